// ImsView.h - CImsView, the category tree of the location window.
#pragma once

#include "afx_frame.h"

class CImsView : public CView {
 public:
  CImsView();
  ~CImsView() override;

  void OnDraw(CDC* dc) override;

  static const CRuntimeClass classCImsView;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// ImsDetailView.h - CImsDetailView, the detail list of the location window.
#pragma once

#include "afx_frame.h"

class CImsDetailView : public CView {
 public:
  CImsDetailView();
  ~CImsDetailView() override;

  void OnDraw(CDC* dc) override;

  static const CRuntimeClass classCImsDetailView;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// SourceFrame.h - the document window of a source: its keys (save, undo, find, go to line)
// and the question about unsaved changes when it closes.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_frame.h"

class SourceFrame : public CMDIChildWnd {
 public:
  SourceFrame();
  LRESULT OnCloseMessage(WPARAM, LPARAM);
  // While the host shuts down after it has asked about every document, windows close as
  // they are.
  static bool s_closeWithoutAsking;

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classSourceFrame;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// SourceFrame.cpp - the source window's keys and its close question.
// SPDX-License-Identifier: Apache-2.0
#include "SourceFrame.h"

#include <vector>

#include "SourceDocument.h"
#include "SourceView.h"

const CRuntimeClass SourceFrame::classSourceFrame =
    MakeRuntimeClass<SourceFrame>("SourceFrame", &CMDIChildWnd::classCMDIChildWnd, true);
const CRuntimeClass* SourceFrame::GetRuntimeClass() const { return &classSourceFrame; }

bool SourceFrame::s_closeWithoutAsking = false;

namespace {
AcceleratorEntry Key(UINT key, UINT command, bool control = true, bool shift = false) {
  AcceleratorEntry e;
  e.key = key;
  e.control = control;
  e.shift = shift;
  e.command = command;
  return e;
}

const std::vector<AcceleratorEntry>& Keys() {
  static const std::vector<AcceleratorEntry> keys = {
      Key('S', ID_FILE_SAVE),     Key('Z', ID_EDIT_UNDO),      Key('Y', ID_EDIT_REDO),
      Key('Z', ID_EDIT_REDO, true, true), Key('F', ID_EDIT_FIND), Key('H', ID_EDIT_REPLACE),
      Key(VK_F1 + 2, ID_EDIT_REPEAT, false), Key('G', ID_HOST_EDIT_GOTO),
      Key('X', ID_EDIT_CUT),      Key('C', ID_EDIT_COPY),      Key('V', ID_EDIT_PASTE),
      Key('A', ID_EDIT_SELECT_ALL),
  };
  return keys;
}
}  // namespace

SourceFrame::SourceFrame() { SetAccelerators(&Keys()); }

const MessageMap* SourceFrame::GetMessageMap() const {
  static const MessageMap map(CMDIChildWnd::ClassMessageMap(), {
      Message(WM_CLOSE, &SourceFrame::OnCloseMessage),
  });
  return &map;
}

LRESULT SourceFrame::OnCloseMessage(WPARAM wParam, LPARAM lParam) {
  auto* doc = dynamic_cast<SourceDocument*>(GetActiveDocument());
  if (!s_closeWithoutAsking && doc && !doc->SaveModified()) return 0;
  return OnClose(wParam, lParam);
}

// IdeWidgets.cpp - creating and syncing the IDE's widgets for the mirror.
#include "IdeWidgets.h"

#include "SourceEditor.h"
#include "SourceView.h"

QWidget* CreateIdeWidget(CWnd* window, QWidget* parent) {
  if (auto* view = dynamic_cast<SourceView*>(window)) return new SourceEditor(view, parent);
  return nullptr;
}

bool SyncIdeWidget(CWnd*, QWidget* widget, WindowChange what) {
  auto* editor = dynamic_cast<SourceEditor*>(widget);
  if (!editor) return false;
  switch (what) {
    case WindowChange::Content: editor->SyncText(); editor->SyncReadOnly(); break;
    case WindowChange::Selection: editor->SyncSelection(); break;
    case WindowChange::Style: editor->SyncMarks(); break;
    case WindowChange::Focus:
    case WindowChange::Rect:
    case WindowChange::Visible:
      return false;  // the mirror's own handling
    default: editor->update(); break;
  }
  return true;
}

void DetachIdeWidget(QWidget* widget) {
  if (auto* editor = dynamic_cast<SourceEditor*>(widget)) editor->Detach();
}

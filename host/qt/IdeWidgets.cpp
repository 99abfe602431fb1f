// IdeWidgets.cpp - creating and syncing the IDE's widgets for the mirror.
// SPDX-License-Identifier: Apache-2.0
#include "IdeWidgets.h"

#include <algorithm>

#include "DetailsDiagram.h"
#include "DiagramPanel.h"
#include "HostApp.h"
#include "QtText.h"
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

void DecorateTopLevel(CWnd* window, QWidget* top) {
  auto* app = dynamic_cast<HostApp*>(AfxGetApp());
  if (!app || !top || DetailsKindOf(window, nullptr) == DetailsKind::None) return;
  DiagramLayout layout;
  std::string problem;
  bool drawn = DiagramOfDetails(*app, window, &layout, &problem);
  DetailsKindOf(window, &layout.name);
  // The picture beside the table: the window grows to the right.
  QSize size = top->size();
  int width = std::clamp(layout.width + 40, 360, 720);
  int height = std::max(size.height(), 420);
  auto* panel = new DiagramPanel(layout, drawn ? QString() : ToQt(problem), top);
  panel->setGeometry(size.width(), 0, width, height);
  panel->show();
  top->setFixedSize(size.width() + width, height);
}

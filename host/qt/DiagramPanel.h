// DiagramPanel.h - the hierarchy diagram beside the DBD and PSB Gen Details: the picture and
// its buttons (PNG..., SVG..., PDF..., Print...; Fit, Zoom In, Zoom Out, 100%).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

#include "HierarchyLayout.h"

class HierarchyView;

class DiagramPanel : public QWidget {
 public:
  // `problem` (when not empty) is shown in place of a picture.
  DiagramPanel(const DiagramLayout& layout, const QString& problem, QWidget* parent);
  HierarchyView* View() const { return m_view; }

 private:
  void ExportAs(const QString& kind, const QString& suffix);
  HierarchyView* m_view = nullptr;
};

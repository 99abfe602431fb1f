// IdeWidgets.h - the widgets of the IDE's own windows in the mirror: the source editor for a
// source view, and the diagram beside the gen details. The window mirror asks these first.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_frontend.h"

class CWnd;
class QWidget;

// A widget for `window` when it is one of the IDE's windows, else null.
QWidget* CreateIdeWidget(CWnd* window, QWidget* parent);
// Brings an IDE widget in step with its window; false when `widget` is not one of them.
bool SyncIdeWidget(CWnd* window, QWidget* widget, WindowChange what);
// The window is going away: its widget (deleted later) stops asking it anything.
void DetachIdeWidget(QWidget* widget);
// Adds the IDE's parts to a modal window's top-level widget: the hierarchy diagram beside
// the DBD and PSB Gen Details.
void DecorateTopLevel(CWnd* window, QWidget* top);

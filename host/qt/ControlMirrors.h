// ControlMirrors.h - widgets for the framework's tree and report list controls: the tree with
// the images of its image list, the list on a model that asks for its cells lazily, with
// clickable headings and column widths and order kept in the list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

#include "afx_frontend.h"

class CWnd;

// A widget for a tree or list control, or null when `window` is neither.
QWidget* CreateControlWidget(CWnd* window, QWidget* parent);
// Brings a control's widget in step with the model; false when `widget` is not one of them.
bool SyncControlWidget(CWnd* window, QWidget* widget, WindowChange what);
// The control is going away: its widget (deleted later) stops asking it anything.
void DetachControlWidget(QWidget* widget);

// DialogControls.h - widgets for the framework's dialog controls that keep rules of their own:
// the edit (limit, digits only, upper case, read-only), the combo box (items, selection, edit
// text), the up-down control beside its buddy; each acts on the model as a person does
// (TypeOver, Type, Pick, Step) and follows what the model then holds.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QRect>
#include <QWidget>

#include "afx_frontend.h"

class CWnd;

// A widget for an edit, combo box or up-down control of the framework's classes, or null
// when `window` is none of them (plain windows of those kinds get the mirror's own widgets).
QWidget* CreateDialogControlWidget(CWnd* window, QWidget* parent);
// Brings the widget in step with the model; false when `widget` is not one of these.
bool SyncDialogControlWidget(CWnd* window, QWidget* widget, WindowChange what);
// The control is going away: its widget (deleted later) stops asking it anything.
void DetachDialogControlWidget(QWidget* widget);

// The buddy of an up-down control that aligns itself with it ("alignright", "alignleft"), or
// null. Such a control goes at the buddy's edge, as tall as the buddy and inside the buddy's
// template rectangle, which the buddy gives up: `buddy` (its rectangle in pixels) becomes what
// is left of it and `placed` the up-down control's rectangle, `spinWidth` wide.
CWnd* AlignedSpinBuddy(CWnd* spin);
void AlignSpinWithBuddy(CWnd* spin, int spinWidth, QRect* buddy, QRect* placed);

// What a person did in a dialog shows at once in the enable rules of every open dialog.
void AfterDialogInput();

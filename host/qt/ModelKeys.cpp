// ModelKeys.cpp - Qt key events sent to the model as the script's `key` step sends them.
// SPDX-License-Identifier: Apache-2.0
#include "ModelKeys.h"

#include <cstdio>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "PopupAnchor.h"
#include "WindowMirror.h"

UINT VirtualKeyFromQt(const QKeyEvent& event, bool* shift) {
  *shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  switch (event.key()) {
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: *shift = true; return VK_TAB;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_F5: return VK_F5;
    case Qt::Key_F10: return VK_F10;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
  }
}

UINT AcceleratorKeyFromQt(const QKeyEvent& event, LPARAM* modifiers) {
  Qt::KeyboardModifiers m = event.modifiers();
  *modifiers = ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
  int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  if (key == Qt::Key_Delete) return VK_DELETE;
  return 0;
}

namespace {
std::function<void(const std::string&)>& HelpSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void SetHelpSink(std::function<void(const std::string& line)> sink) { HelpSink() = std::move(sink); }

void AskModelForHelp(CWnd* from, bool context) {
  CWnd* focus = CWnd::GetFocus();
  if (focus && from && (focus == from || from->IsChild(focus))) from = focus;
  if (!from) from = focus;
  LRESULT answer = 0;
  CWnd* answered = from ? AfxQueryHelp(from, context ? WM_HELPHITTEST : WM_COMMANDHELP, &answer) : nullptr;
  char text[96];
  if (!answered) std::snprintf(text, sizeof text, "help: %s not answered: host help", context ? "SHIFT+F1" : "F1");
  else if (!context) std::snprintf(text, sizeof text, "help: F1 answered by %s 0x%lX", answered->GetKind().c_str(), static_cast<unsigned long>(answer));
  else std::snprintf(text, sizeof text, "help: context 0x%lX", static_cast<unsigned long>(answer));
  if (HelpSink()) HelpSink()(text);
}

bool SendKeyToModel(UINT vk, LPARAM modifiers, CWnd* fallback) {
  CWnd* target = CWnd::GetFocus();
  if (!target) target = fallback;
  if (!target) return false;
  bool shift = (modifiers & 1) != 0;
  for (CWnd* w = target; w; w = w->GetParent())
    if (w->PreTranslateMessage(WM_KEYDOWN, vk, modifiers)) return true;
  if (vk == VK_F1) {
    AskModelForHelp(fallback, shift);
    return true;
  }
  if ((shift && vk == VK_F10) || vk == VK_APPS) {
    target->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(CPoint(-1, -1)));
    return true;
  }
  target->SendMessage(WM_KEYDOWN, vk, modifiers);
  return false;
}

namespace {
bool IsTextField(QWidget* widget) {
  auto* combo = qobject_cast<QComboBox*>(widget);
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || (combo && combo->isEditable());
}

// The keys a text field edits with: select all, cut, copy, paste, undo, redo, Delete.
bool IsEditingKey(UINT vk, LPARAM modifiers) {
  if (vk == VK_DELETE) return true;
  bool control = (modifiers & 2) != 0, alt = (modifiers & 4) != 0;
  if (!control || alt) return false;
  switch (vk) {
    case 'A': case 'C': case 'V': case 'X': case 'Z': case 'Y': return true;
    default: return false;
  }
}
}  // namespace

ModelKeyFilter::ModelKeyFilter(WindowMirror& mirror, QWidget* main, std::function<CWnd*()> fallback)
    : m_mirror(mirror), m_main(main), m_fallback(std::move(fallback)) {}

bool ModelKeyFilter::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return false;
  QWidget* top = widget->window();
  if (top != m_main && !m_mirror.WindowFor(top)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool shift = false;
  UINT vk = VirtualKeyFromQt(*key, &shift);
  LPARAM modifiers = shift ? 1 : 0;
  QWidget* focus = QApplication::focusWidget();
  CWnd* fallback = m_fallback ? m_fallback() : nullptr;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) vk = 0;
  if (!vk || vk == VK_F5) {
    // A key the model knows only from its accelerators (Ctrl+O, F5, ...): the model's when it
    // names one, else Qt's (a text field's own Ctrl keys, say).
    vk = AcceleratorKeyFromQt(*key, &modifiers);
    bool command = (modifiers & 6) != 0 || (vk >= VK_F1 && vk <= VK_F1 + 11);
    CWnd* from = CWnd::GetFocus() ? CWnd::GetFocus() : fallback;
    // A modal window has no accelerators of its own: the main window's wait for it.
    if (top != m_main || !vk || !command || !AfxFindAccelerator(from, vk, modifiers)) return false;
    // The source editor asks the model itself; a text field keeps its editing keys and lets
    // the window's other keys through (F5, Ctrl+O, Ctrl+W, Ctrl+Q from the filter box).
    if (focus && focus->property("imsideOwnAccelerators").toBool()) return false;
    if (IsTextField(focus) && IsEditingKey(vk, modifiers)) return false;
    SendKeyToModel(vk, modifiers, fallback);
    return true;
  }
  if (vk == VK_F10 && !shift) return false;
  // An editor keeps its own keys (Tab, Delete, Enter); only help goes to the model.
  if (focus && focus->property("imsideOwnKeys").toBool() && vk != VK_F1) return false;
  if (vk == VK_DELETE && IsTextField(focus)) return false;  // the field deletes its own characters
  bool menuKey = (shift && vk == VK_F10) || vk == VK_APPS;
  // A context menu asked for from the keyboard opens at the focused row.
  std::optional<PopupAnchor> anchor;
  if (menuKey) anchor.emplace(PopupAnchor::ForKeyboard(focus));
  bool taken = SendKeyToModel(vk, modifiers, fallback);
  if (vk == VK_TAB) return taken;
  return true;
}

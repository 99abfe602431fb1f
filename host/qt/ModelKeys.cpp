// ModelKeys.cpp - Qt key events sent to the model as the script's `key` step sends them.
#include "ModelKeys.h"

#include <QKeyEvent>

UINT VirtualKeyFromQt(const QKeyEvent& event, bool* shift) {
  *shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  switch (event.key()) {
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: *shift = true; return VK_TAB;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_F10: return VK_F10;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
  }
}

bool SendKeyToModel(UINT vk, bool shift, CWnd* fallback) {
  CWnd* target = CWnd::GetFocus();
  if (!target) target = fallback;
  if (!target) return false;
  LPARAM modifiers = shift ? 1 : 0;
  for (CWnd* w = target; w; w = w->GetParent())
    if (w->PreTranslateMessage(WM_KEYDOWN, vk, modifiers)) return true;
  if ((shift && vk == VK_F10) || vk == VK_APPS) {
    target->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(CPoint(-1, -1)));
    return true;
  }
  target->SendMessage(WM_KEYDOWN, vk, modifiers);
  return false;
}

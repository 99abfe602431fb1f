// ide_fragment.cpp - the base of plug-in objects and the menu merge.
// SPDX-License-Identifier: Apache-2.0
#include "ide_fragment.h"

#include <cstring>

#include "ide_app.h"

CIdeFragment::CIdeFragment() = default;
CIdeFragment::~CIdeFragment() = default;

int CIdeFragment::OnHostServicesReady() { return 1; }
void CIdeFragment::OnReleaseServices() {}
int CIdeFragment::OnHostNotify() { return 1; }
int CIdeFragment::OnHostNotifyParam(std::uint32_t) { return 1; }
int CIdeFragment::OnMergeMenus(CMenu*) { return 1; }
int CIdeFragment::OnCreateDocTemplates() { return 1; }
void CIdeFragment::OnAddOptionsPages(CPropertySheet*) {}
int CIdeFragment::GetVersionString(char* buffer, std::uint32_t) {
  if (buffer) buffer[0] = '\0';
  return 0;
}
void CIdeFragment::OnRequestCmdHelp(UINT, char* buffer) {
  if (buffer) buffer[0] = '\0';
}
int CIdeFragment::OnIdle(long) { return 0; }
int CIdeFragment::PreTranslateMessage(void*) { return 0; }
int CIdeFragment::GetTextPropValue(void*) { return 0; }
LRESULT CIdeFragment::OnFragmentMessage(UINT, WPARAM, LPARAM) { return 0; }

namespace {
bool IsPlaceholder(const CMenu::Item& item) {
  return !item.popup && std::strncmp(item.text.c_str(), "<insert", 7) == 0;
}

std::unique_ptr<CMenu> CopyMenu(const CMenu& source) {
  auto copy = std::make_unique<CMenu>();
  copy->CreatePopupMenu();
  for (const CMenu::Item& it : source.Items()) {
    if (it.popup) {
      copy->AppendPopup(CopyMenu(*it.popup), it.text);
    } else {
      copy->AppendMenu(it.flags | MF_BYPOSITION, it.id, it.text);
    }
  }
  return copy;
}
}  // namespace

bool CIdeFragment::MergeMenus(CMenu* hostMenu, CMenu* pluginMenu, int position) {
  if (!hostMenu || !pluginMenu) return false;
  for (const CMenu::Item& top : pluginMenu->Items()) {
    if (!top.popup) continue;
    CMenu* target = nullptr;
    for (int i = 0; i < hostMenu->GetMenuItemCount(); ++i) {
      CString title;
      hostMenu->GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
      if (hostMenu->GetSubMenu(i) && StripAccessKeys(title) == StripAccessKeys(top.text)) target = hostMenu->GetSubMenu(i);
    }
    if (!target) {
      hostMenu->AppendPopup(CopyMenu(*top.popup), top.text);
      continue;
    }
    UINT at = static_cast<UINT>(std::min(position, target->GetMenuItemCount()));
    for (const CMenu::Item& it : top.popup->Items()) {
      if (IsPlaceholder(it)) continue;
      if (it.popup) {
        target->InsertPopup(at++, CopyMenu(*it.popup), it.text);
      } else {
        target->InsertMenu(at++, it.flags | MF_BYPOSITION, it.id, it.text);
      }
    }
  }
  return true;
}

void RegisterFragment(CIdeFragment* fragment) {
  if (CIdeApp* app = IdeGetApp()) app->AddFragment(fragment);
}

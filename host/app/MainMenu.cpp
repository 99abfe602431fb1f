// MainMenu.cpp - the host's main menu bar.
// SPDX-License-Identifier: Apache-2.0
#include "MainMenu.h"

#include <memory>

#include "SourceView.h"  // ID_HOST_EDIT_GOTO

void BuildMainMenu(CMenu& menu) {
  menu.CreateMenu();
  auto file = std::make_unique<CMenu>();
  file->CreatePopupMenu();
  auto fileNew = std::make_unique<CMenu>();
  fileNew->CreatePopupMenu();
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_DBD, "&DBD Source");
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_PSB, "&PSB Source");
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_STAGE1, "&Stage 1 Deck");
  file->AppendPopup(std::move(fileNew), "&New");
  file->AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...");
  file->AppendMenu(MF_STRING, ID_FILE_CLOSE, "&Close");
  file->AppendMenu(MF_STRING, ID_HOST_FILE_REFRESH, "&Refresh");
  file->AppendMenu(MF_STRING, ID_FILE_SAVE, "&Save");
  file->AppendMenu(MF_STRING, ID_FILE_SAVE_AS, "Save &As...");
  file->AppendMenu(MF_SEPARATOR);
  file->AppendMenu(MF_STRING, ID_HOST_FILE_EXPORT_LIST, "Export &List...");
  file->AppendMenu(MF_STRING, ID_HOST_FILE_PROPERTIES, "IMS &Properties of File...");
  file->AppendMenu(MF_SEPARATOR);
  file->AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  menu.AppendPopup(std::move(file), "&File");
  auto edit = std::make_unique<CMenu>();
  edit->CreatePopupMenu();
  edit->AppendMenu(MF_STRING, ID_EDIT_UNDO, "&Undo");
  edit->AppendMenu(MF_STRING, ID_EDIT_REDO, "&Redo");
  edit->AppendMenu(MF_SEPARATOR);
  edit->AppendMenu(MF_STRING, ID_EDIT_CUT, "Cu&t");
  edit->AppendMenu(MF_STRING, ID_EDIT_COPY, "&Copy");
  edit->AppendMenu(MF_STRING, ID_EDIT_PASTE, "&Paste");
  edit->AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, "Select &All");
  edit->AppendMenu(MF_SEPARATOR);
  edit->AppendMenu(MF_STRING, ID_EDIT_FIND, "&Find...");
  edit->AppendMenu(MF_STRING, ID_EDIT_REPEAT, "Find &Next");
  edit->AppendMenu(MF_STRING, ID_EDIT_REPLACE, "R&eplace...");
  edit->AppendMenu(MF_STRING, ID_HOST_EDIT_GOTO, "&Go to Line...");
  menu.AppendPopup(std::move(edit), "&Edit");
  auto build = std::make_unique<CMenu>();
  build->CreatePopupMenu();
  build->AppendMenu(MF_STRING, ID_HOST_BUILD, "&Build");
  build->AppendMenu(MF_STRING, ID_HOST_BUILD_STOP, "&Stop Build");
  menu.AppendPopup(std::move(build), "&Build");
  auto tools = std::make_unique<CMenu>();
  tools->CreatePopupMenu();
  tools->AppendMenu(MF_STRING, ID_HOST_TOOLS_OPTIONS, "&Options...");
  menu.AppendPopup(std::move(tools), "&Tools");
  auto window = std::make_unique<CMenu>();
  window->CreatePopupMenu();
  window->AppendMenu(MF_STRING, ID_HOST_WINDOW_NEXT, "&Next Window");
  menu.AppendPopup(std::move(window), "&Window");
  auto help = std::make_unique<CMenu>();
  help->CreatePopupMenu();
  help->AppendMenu(MF_STRING, ID_HOST_HELP_CONTENTS, "imside &Help");
  help->AppendMenu(MF_SEPARATOR);
  help->AppendMenu(MF_STRING, ID_HOST_HELP_ABOUT, "&About imside...");
  menu.AppendPopup(std::move(help), "&Help");
}

namespace {
CMenu* PopupNamed(CMenu* menu, const char* text) {
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    CString name;
    if (menu->GetSubMenu(i) && menu->GetMenuString(static_cast<UINT>(i), name, MF_BYPOSITION) && name == text)
      return menu->GetSubMenu(i);
  }
  return nullptr;
}
}  // namespace

void AddImsTerminal(CMenu& menu) {
  CMenu* ims = PopupNamed(PopupNamed(&menu, "&Tools"), "&IMS");
  if (ims && ims->GetMenuState(ID_HOST_TOOLS_IMS_TERMINAL, MF_BYCOMMAND) == 0xFFFFFFFF)
    ims->AppendMenu(MF_STRING, ID_HOST_TOOLS_IMS_TERMINAL, "Te&rminal...");
}

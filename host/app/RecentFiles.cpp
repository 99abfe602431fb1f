// RecentFiles.cpp - the recent files in the profile and in the File menu.
// SPDX-License-Identifier: Apache-2.0
#include "RecentFiles.h"

#include <string>

#include "afx_profile.h"

namespace {
const char kSection[] = "Recent File List";
}  // namespace

std::vector<CString> LoadRecentFiles(CWinApp& app) {
  std::vector<CString> files;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    CString path = app.GetProfileString(kSection, ("File" + std::to_string(i)).c_str(), "");
    if (!path.IsEmpty()) files.push_back(path);
  }
  return files;
}

void SaveRecentFiles(CWinApp& app, const std::vector<CString>& files) {
  CIniProfile* profile = app.GetProfile();
  if (!profile) return;
  // The whole list in one save of the profile, not one a line.
  for (int i = 1; i <= kRecentFileCount; ++i) {
    std::size_t at = static_cast<std::size_t>(i - 1);
    profile->Set(kSection, ("File" + std::to_string(i)).c_str(), at < files.size() ? files[at].c_str() : "");
  }
  profile->Save();
}

CString RecentFileItemText(int index, const CString& path) {
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (char c : path.str()) text += c == '&' ? std::string("&&") : std::string(1, c);
  return CString(text);
}

void ShowRecentFiles(CMenu* file, const std::vector<CString>& files, UINT firstCommand) {
  if (!file || file->GetMenuItemCount() == 0) return;
  // Take out the items (and their separator) an earlier call put in.
  for (int pos = file->GetMenuItemCount() - 1; pos >= 0; --pos) {
    UINT id = file->GetMenuItemID(pos);
    if (id >= firstCommand && id < firstCommand + kRecentFileCount) {
      file->RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION);
      if (pos < file->GetMenuItemCount() && file->GetMenuItemID(pos) == 0)
        file->RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION);
    }
  }
  if (files.empty()) return;
  UINT before = static_cast<UINT>(file->GetMenuItemCount() - 1);
  int shown = 0;
  for (const CString& path : files) {
    if (shown == kRecentFileCount) break;
    file->InsertMenu(before++, MF_BYPOSITION | MF_STRING, firstCommand + static_cast<UINT>(shown),
                     RecentFileItemText(shown, path).c_str());
    ++shown;
  }
  file->InsertMenu(before, MF_BYPOSITION | MF_SEPARATOR);
}

// RecentFiles.h - the File menu's recent files: kept in the host profile's [Recent File List]
// (File1 ... File8, the latest first) and shown as numbered items before Exit.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_app.h"
#include "afx_menu.h"

inline constexpr int kRecentFileCount = 8;

std::vector<CString> LoadRecentFiles(CWinApp& app);
void SaveRecentFiles(CWinApp& app, const std::vector<CString>& files);
// Puts one item for each of `files` (command `firstCommand` + its index) and a separator
// before the last item of `file` (Exit), in place of those an earlier call put there.
void ShowRecentFiles(CMenu* file, const std::vector<CString>& files, UINT firstCommand);
// How a recent file reads in the menu: "&1 /home/ann/demo.imsl" ("&" in the path doubled).
CString RecentFileItemText(int index, const CString& path);

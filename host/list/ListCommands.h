// ListCommands.h - the host's commands on the list a window shows: Copy, Export List and the
// status bar's count.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

class CCmdUI;
class CMDIFrameWnd;
class Transcript;

// Edit > Copy: the selected rows of the focused list (else the active window's) as tab text.
void CopySelectedRows(CMDIFrameWnd* main);
void UpdateCopySelectedRows(CMDIFrameWnd* main, CCmdUI* ui);
// File > Export List...: the rows the active window's list shows, to a CSV file the person
// names.
void ExportShownList(CMDIFrameWnd* main, Transcript& transcript);
void UpdateExportShownList(CMDIFrameWnd* main, CCmdUI* ui);
// What the status bar says of the active window's list ("12 of 100,000 transactions"), empty
// when it shows none.
std::string ShownListStatus(CMDIFrameWnd* main);

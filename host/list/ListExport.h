// ListExport.h - a report list as text: the selected rows for the clipboard (tab-separated),
// the rows shown for File > Export List (CSV), and the count the status bar shows
// ("12 of 100,000 transactions"). Cells are the texts the list shows, columns in the order
// the person arranged them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

class CListCtrl;
class CMDIChildWnd;

// The selected rows the filter shows, one line each, cells separated by tabs (tabs and line
// breaks inside a cell become blanks).
std::string SelectedRowsAsTabText(CListCtrl& list);
// The column titles, then every row the filter shows, as CSV (RFC 4180: fields with commas,
// quotes or line breaks quoted, lines ended by CR LF).
std::string ShownRowsAsCsv(CListCtrl& list);
// "12 of 100,000 transactions" while a filter hides rows, else "100,000 transactions";
// `noun` names the entries ("transactions").
std::string ListCountText(CListCtrl& list, const std::string& noun);
// Writes `text` to `path` through a new file of an unguessable name in the same directory,
// which then replaces the file: a failure leaves an older export whole, and a link planted
// beside it is never written through. False with the reason in `error`.
bool WriteExportFile(const std::string& path, const std::string& text, std::string* error);
// A number with thousands separators: 100000 -> "100,000".
std::string GroupedNumber(long long value);

// The list a document window shows (the first visible one), or null.
CListCtrl* ShownList(CMDIChildWnd* window);
// The "Location" cell of the focused selected row of that window's list (the directory the
// entry was found in), or empty.
std::string ActiveRowLocation(CMDIChildWnd* window);
// What the entries of that window's list are called: the selected category of its tree in
// lower case where it is a plain word ("Transactions" -> "transactions", "DBD Gens" ->
// "DBD gens"), "entries" without a tree.
std::string ShownListNoun(CMDIChildWnd* window);

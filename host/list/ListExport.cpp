// ListExport.cpp - report lists as tab text, CSV and a count, and the export file written safely.
// SPDX-License-Identifier: Apache-2.0
#include "ListExport.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "afx_frame.h"
#include "csv_writer.h"
#include "file_replace.h"

namespace {
std::string Flat(std::string cell) {
  for (char& c : cell)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return cell;
}

}  // namespace

bool WriteExportFile(const std::string& path, const std::string& text, std::string* error) {
  // A new export gets the mode any new file of the user gets; one written over keeps its own,
  // and a link is followed only when it is the user's own.
  fileio::ReplaceOptions options;
  options.links = fileio::LinkPolicy::WriteTarget;
  return fileio::ReplaceFile(path, text, options, error);
}

std::string GroupedNumber(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string SelectedRowsAsTabText(CListCtrl& list) {
  std::vector<int> order = list.GetColumnOrder();
  std::string text;
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
    if (list.GetVisiblePosition(row) < 0) continue;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i) text += '\t';
      text += Flat(list.GetDisplayText(row, order[i]).str());
    }
    text += '\n';
  }
  return text;
}

std::string ShownRowsAsCsv(CListCtrl& list) {
  std::vector<int> order = list.GetColumnOrder();
  std::vector<std::string> cells;
  for (int column : order) cells.push_back(list.GetColumnTitle(column).str());
  std::string text = csv::Record(cells, "\r\n");
  for (int p = 0; p < list.GetVisibleCount(); ++p) {
    const int row = list.GetVisibleRow(p);
    cells.clear();
    for (int column : order) cells.push_back(list.GetDisplayText(row, column).str());
    text += csv::Record(cells, "\r\n");
  }
  return text;
}

std::string ListCountText(CListCtrl& list, const std::string& noun) {
  std::string total = GroupedNumber(list.GetItemCount());
  if (!list.IsFilterActive()) return total + " " + noun;
  return GroupedNumber(list.GetVisibleCount()) + " of " + total + " " + noun;
}

CListCtrl* ShownList(CMDIChildWnd* window) { return window ? AfxFindChild<CListCtrl>(window, true) : nullptr; }

std::string ActiveRowLocation(CMDIChildWnd* window) {
  CListCtrl* list = ShownList(window);
  if (!list) return {};
  int row = list->GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED);
  if (row < 0) row = list->GetNextItem(-1, LVNI_SELECTED);
  for (int c = 0; row >= 0 && c < list->GetColumnCount(); ++c)
    if (list->GetColumnTitle(c) == "Location") return list->GetDisplayText(row, c).str();
  return {};
}

std::string ShownListNoun(CMDIChildWnd* window) {
  CTreeCtrl* tree = window ? AfxFindChild<CTreeCtrl>(window, true) : nullptr;
  HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
  if (!selected) return "entries";
  std::string label = tree->GetItemText(selected).str();
  // Words in capitals (DBD, LTERMs) stay; a capitalised word is written small.
  std::string out;
  std::size_t i = 0;
  while (i < label.size()) {
    std::size_t end = label.find_first_of(" /", i);
    if (end == std::string::npos) end = label.size();
    std::string word = label.substr(i, end - i);
    bool capitalised = word.size() > 1 && std::isupper(static_cast<unsigned char>(word[0])) &&
                       std::islower(static_cast<unsigned char>(word[1]));
    if (capitalised) word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    out += word;
    if (end < label.size()) out += label[end];
    i = end + 1;
  }
  // "DB Catalog" lists the catalog's entries.
  if (out.size() >= 7 && out.compare(out.size() - 7, 7, "catalog") == 0) out += " entries";
  return out;
}

// DetailsDiagram.cpp - the diagram of a DBD or PSB Gen Details dialog.
#include "DetailsDiagram.h"

#include <cstdlib>
#include <map>
#include <set>

#include "BuildPlan.h"
#include "CatalogShow.h"
#include "HostApp.h"
#include "afx_ctrl_list.h"

namespace {
std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int ColumnNamed(CListCtrl& list, const char* title) {
  for (int c = 0; c < list.GetColumnCount(); ++c)
    if (list.GetColumnTitle(c) == title) return c;
  return -1;
}

}  // namespace

std::string PcbTitle(int number, const std::string& pcbName, const std::string& dbd) {
  std::string name = Trimmed(pcbName);
  return "PCB " + std::to_string(number) + (name.empty() ? "" : " " + name) + ": DBD " + dbd;
}

namespace {
bool PsbDiagram(HostApp& app, const std::string& psb, DiagramLayout* layout, std::string* error) {
  std::string imscat = FindProgram("imscat", app.ProgramSearchPath().str());
  if (imscat.empty()) {
    *error = "the program imscat cannot be found";
    return false;
  }
  std::vector<std::string> dirs = app.LocationDirectories();
  std::vector<PcbRecord> records;
  std::string home;
  for (const std::string& dir : dirs) {
    records.clear();
    std::string ignored;
    if (ShowPsbPcbs(imscat, dir, psb, &records, &ignored)) {
      home = dir;
      break;
    }
  }
  if (home.empty()) {
    *error = "the PSB " + psb + " is in no catalog of the open location";
    return false;
  }
  // The database PCBs in order, each with its sensitive segments.
  std::vector<int> order;
  std::map<int, std::vector<const PcbRecord*>> byNumber;
  for (const PcbRecord& r : records) {
    if (r.kind != "DB") continue;
    if (!byNumber.count(r.number)) order.push_back(r.number);
    byNumber[r.number].push_back(&r);
  }
  std::vector<PcbTree> trees;
  for (int number : order) {
    const auto& sensegs = byNumber[number];
    const PcbRecord& pcb = *sensegs.front();
    PcbTree tree;
    tree.title = PcbTitle(number, pcb.pcbName, pcb.target);
    std::map<std::string, std::string> procopts;
    for (const PcbRecord* s : sensegs) procopts[s->senseg] = s->procopt;
    std::vector<HierarchyNode> segments;
    std::string ignored;
    bool found = ShowDbdSegments(imscat, home, pcb.target, &segments, &ignored);
    for (std::size_t i = 0; !found && i < dirs.size(); ++i)
      if (dirs[i] != home) found = ShowDbdSegments(imscat, dirs[i], pcb.target, &segments, &ignored);
    if (!found) {
      // Without its DBD the PCB's own view is drawn: its sensitive segments alone.
      tree.title += " (not generated)";
      for (const PcbRecord* s : sensegs) {
        HierarchyNode n;
        n.name = s->senseg;
        n.parent = s->parent;
        n.procopt = s->procopt;
        segments.push_back(n);
      }
    }
    for (HierarchyNode& n : segments) {
      auto it = procopts.find(n.name);
      n.sensitive = it != procopts.end();
      if (n.sensitive) n.procopt = it->second;
    }
    tree.segments = std::move(segments);
    trees.push_back(std::move(tree));
  }
  if (trees.empty()) {
    *error = "the PSB " + psb + " has no database PCB";
    return false;
  }
  *layout = LayOutPsb(psb, trees);
  return true;
}
}  // namespace

DetailsKind DetailsKindOf(const CWnd* window, std::string* name) {
  if (!window) return DetailsKind::None;
  std::string caption = window->GetWindowTextValue().str();
  for (auto [prefix, kind] : {std::pair{"DBD Gen Details -", DetailsKind::Dbd}, std::pair{"PSB Gen Details -", DetailsKind::Psb}}) {
    std::string p = prefix;
    if (caption.compare(0, p.size(), p) != 0) continue;
    if (name) *name = Trimmed(caption.substr(p.size()));
    return kind;
  }
  return DetailsKind::None;
}

std::vector<HierarchyNode> SegmentsOfDetailsList(CListCtrl& list) {
  int name = ColumnNamed(list, "Seg Name"), level = ColumnNamed(list, "Seg Lvl"), parent = ColumnNamed(list, "Parent"),
      length = ColumnNamed(list, "Seg Length"), key = ColumnNamed(list, "Key Name"), start = ColumnNamed(list, "Start"),
      keyLength = ColumnNamed(list, "Length");
  std::vector<HierarchyNode> segments;
  if (name < 0) return segments;
  auto number = [&](int row, int column) {
    return column < 0 ? 0 : std::atoi(list.GetDisplayText(row, column).c_str());
  };
  for (int row = 0; row < list.GetItemCount(); ++row) {
    HierarchyNode n;
    n.name = list.GetDisplayText(row, name).str();
    n.parent = parent < 0 ? std::string() : list.GetDisplayText(row, parent).str();
    n.level = number(row, level);
    n.length = number(row, length);
    n.keyName = key < 0 ? std::string() : list.GetDisplayText(row, key).str();
    n.keyStart = number(row, start);
    n.keyLength = number(row, keyLength);
    segments.push_back(n);
  }
  return segments;
}

bool DiagramOfDetails(HostApp& app, CWnd* window, DiagramLayout* layout, std::string* error) {
  std::string name;
  switch (DetailsKindOf(window, &name)) {
    case DetailsKind::Dbd: {
      CListCtrl* list = AfxFindChild<CListCtrl>(window);
      std::vector<HierarchyNode> segments = list ? SegmentsOfDetailsList(*list) : std::vector<HierarchyNode>{};
      if (segments.empty()) {
        *error = "the DBD " + name + " lists no segments";
        return false;
      }
      *layout = LayOutDbd(name, segments);
      return true;
    }
    case DetailsKind::Psb: return PsbDiagram(app, name, layout, error);
    case DetailsKind::None: break;
  }
  *error = "this window has no hierarchy to draw";
  return false;
}

// DetailsDiagram.cpp - the diagram of a DBD or PSB Gen Details dialog.
// SPDX-License-Identifier: Apache-2.0
#include "DetailsDiagram.h"

#include <map>

#include "HostApp.h"

namespace {
std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool PsbDiagram(HierarchySource& source, const std::string& psb, int location, DiagramLayout* layout,
                std::string* error) {
  std::vector<ImsPcbInfo> pcbs;
  int home = 0;
  if (!source.PsbPcbs(psb, location, &pcbs, &home)) {
    *error = "the PSB " + psb + " is in no catalog of the open location";
    return false;
  }
  std::vector<PcbTree> trees;
  for (const ImsPcbInfo& pcb : pcbs) {
    PcbTree tree;
    tree.title = PcbTitle(pcb.number, pcb.pcbName, pcb.target, static_cast<ImsPcbType>(pcb.type), pcb.procopt);
    // A terminal or GSAM PCB has no segments: its title says what it is.
    if (pcb.type != IMS_PCB_DATABASE) {
      trees.push_back(std::move(tree));
      continue;
    }
    // How the program's calls reach the database: "DBD CYCLEDB (HIDAM,OSAM)".
    if (const std::string access = source.DbdAccess(pcb.target, home); !access.empty()) tree.title += " (" + access + ")";
    std::vector<ImsSensitiveSegmentInfo> sensegs;
    source.SensitiveSegments(psb, home, pcb.number, &sensegs);
    std::map<std::string, std::string> procopts;
    for (const ImsSensitiveSegmentInfo& s : sensegs) procopts[s.name] = s.procopt;
    std::vector<HierarchyNode> segments;
    // The PSB's own location first, then the others: its DBD may be generated elsewhere.
    if (!source.DbdSegments(pcb.target, home, &segments, nullptr)) {
      // Without its DBD the PCB's own view is drawn: its sensitive segments alone.
      tree.title += " (not generated)";
      for (const ImsSensitiveSegmentInfo& s : sensegs) {
        HierarchyNode n;
        n.name = s.name;
        n.parent = s.parent;
        n.procopt = s.procopt;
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
    *error = "the PSB " + psb + " has no PCB";
    return false;
  }
  *layout = LayOutPsb(psb, trees, "PSB " + psb);
  return true;
}
}  // namespace

std::string PcbTitle(int number, const std::string& pcbName, const std::string& target, ImsPcbType type,
                     const std::string& procopt) {
  const std::string name = Trimmed(pcbName);
  std::string what;
  switch (type) {
    case IMS_PCB_TERMINAL: what = Trimmed(target).empty() ? "TP" : "TP, LTERM " + Trimmed(target); break;
    case IMS_PCB_GSAM: what = "GSAM, DBD " + target + (Trimmed(procopt).empty() ? "" : ", PROCOPT " + Trimmed(procopt)); break;
    default: what = "DBD " + target; break;
  }
  return "PCB " + std::to_string(number) + (name.empty() ? "" : " " + name) + ": " + what;
}

DetailsKind DetailsKindOf(const CWnd* window, std::string* name) {
  auto* app = dynamic_cast<HostApp*>(AfxGetApp());
  if (!window || !app) return DetailsKind::None;
  HierarchySource source(*app);
  return source.ObjectOf(const_cast<CWnd*>(window), name, nullptr);
}

bool DiagramOfDetails(HostApp& app, CWnd* window, DiagramLayout* layout, std::string* error) {
  HierarchySource source(app);
  std::string name;
  int location = 0;
  switch (source.ObjectOf(window, &name, &location)) {
    case DetailsKind::Dbd: {
      std::vector<HierarchyNode> segments;
      source.DbdSegments(name, location, &segments, nullptr);
      const std::string access = source.DbdAccess(name, location);
      // A GSAM database holds records, not segments: its picture is its heading.
      if (segments.empty() && access.rfind("GSAM", 0) != 0) {
        *error = "the DBD " + name + " lists no segments";
        return false;
      }
      *layout = LayOutDbd(name, segments, "DBD " + name + (access.empty() ? "" : "  ACCESS=(" + access + ")"));
      return true;
    }
    case DetailsKind::Psb: return PsbDiagram(source, name, location, layout, error);
    case DetailsKind::None: break;
  }
  *error = "this window has no hierarchy to draw";
  return false;
}

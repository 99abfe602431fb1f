// HierarchyLayout.cpp - placing a segment hierarchy: leaves side by side in hierarchical
// sequence, each parent centred over its children.
// SPDX-License-Identifier: Apache-2.0
#include "HierarchyLayout.h"

#include <algorithm>
#include <functional>
#include <map>

#include "ide_ims_interfaces.h"

namespace {
std::vector<std::string> BoxLines(const HierarchyNode& n) {
  std::vector<std::string> lines{n.name};
  std::string length = "length " + std::to_string(n.length);
  if (n.minLength > 0 && n.minLength < n.length) length = "length " + std::to_string(n.minLength) + "-" + std::to_string(n.length);
  lines.push_back(length);
  if (n.keyName.empty()) {
    lines.push_back("no key");
  } else {
    // Unique (SEQ,U) or multiple (SEQ,M): whether a GU by the key finds one segment or the first of several.
    const char* kind = n.keyKind == IMS_KEY_UNIQUE ? " unique" : n.keyKind == IMS_KEY_MULTIPLE ? " multiple" : "";
    lines.push_back("key " + n.keyName + " (" + std::to_string(n.keyLength) + " at " + std::to_string(n.keyStart) + ")" + kind);
  }
  if (n.relationKind == IMS_RELATION_LOGICAL_CHILD)
    lines.push_back("logical child of " + n.relatedSegment + (n.relatedDbd.empty() ? "" : " in " + n.relatedDbd));
  else if (n.relationKind == IMS_RELATION_INDEX_TARGET)
    lines.push_back("indexed by " + n.relatedDbd);
  if (!n.procopt.empty() && n.sensitive) lines.push_back("PROCOPT " + n.procopt);
  return lines;
}

// Places the trees of `segments` with their top at `top`; the boxes go to `layout`. Answers
// the width used.
int PlaceTrees(const std::vector<HierarchyNode>& segments, int top, DiagramLayout* layout) {
  const int first = static_cast<int>(layout->boxes.size());
  // Every box of a tree is as high as its fullest one needs.
  std::size_t lines = 3;
  for (const HierarchyNode& n : segments) lines = std::max(lines, BoxLines(n).size());
  const int height = kBoxPadding + kLineHeight * static_cast<int>(lines);
  std::map<std::string, int> boxOf;
  std::vector<std::vector<int>> children(segments.size());
  std::vector<int> roots;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const HierarchyNode& n = segments[i];
    DiagramBox box;
    box.name = n.name;
    box.lines = BoxLines(n);
    box.width = kBoxWidth;
    box.height = height;
    box.sensitive = n.sensitive;
    auto parent = n.parent.empty() ? boxOf.end() : boxOf.find(n.parent);
    int index = first + static_cast<int>(i);
    if (parent != boxOf.end()) {
      box.parent = parent->second;
      children[static_cast<std::size_t>(parent->second - first)].push_back(index);
    } else {
      roots.push_back(index);
    }
    box.level = box.parent < 0 ? 1 : layout->boxes[static_cast<std::size_t>(box.parent)].level + 1;
    box.y = top + (box.level - 1) * (height + kLevelGap);
    boxOf.emplace(n.name, index);
    layout->boxes.push_back(box);
    if (box.parent >= 0) layout->links.push_back(DiagramLink{box.parent, index});
  }
  // Leaves take the next column; a parent sits over the middle of its children.
  int nextX = kMargin;
  std::function<void(int)> place = [&](int index) {
    DiagramBox& box = layout->boxes[static_cast<std::size_t>(index)];
    const auto& kids = children[static_cast<std::size_t>(index - first)];
    if (kids.empty()) {
      box.x = nextX;
      nextX += kBoxWidth + kColumnGap;
      return;
    }
    for (int child : kids) place(child);
    const DiagramBox& left = layout->boxes[static_cast<std::size_t>(kids.front())];
    const DiagramBox& right = layout->boxes[static_cast<std::size_t>(kids.back())];
    layout->boxes[static_cast<std::size_t>(index)].x = (left.x + right.x) / 2;
  };
  for (int root : roots) place(root);
  return nextX - kColumnGap + kMargin;
}

int Bottom(const DiagramLayout& layout) {
  int bottom = 0;
  for (const DiagramBox& b : layout.boxes) bottom = std::max(bottom, b.y + b.height);
  return bottom;
}
}  // namespace

int DiagramLayout::BoxOf(const std::string& segment) const {
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].name == segment) return static_cast<int>(i);
  return -1;
}

namespace {
// Puts `heading` at the top of the picture; answers where what follows it starts.
int PlaceHeading(const std::string& heading, DiagramLayout* layout) {
  if (heading.empty()) return kMargin;
  layout->titles.push_back(DiagramTitle{heading, kMargin, kMargin});
  layout->width = std::max(layout->width, 2 * kMargin + kTitleCharWidth * static_cast<int>(heading.size()));
  return kMargin + kTitleHeight + kLevelGap / 2;
}
}  // namespace

DiagramLayout LayOutDbd(const std::string& name, const std::vector<HierarchyNode>& segments, const std::string& heading) {
  DiagramLayout layout;
  layout.name = name;
  const int top = PlaceHeading(heading, &layout);
  layout.width = std::max({PlaceTrees(segments, top, &layout), layout.width, 2 * kMargin});
  layout.height = std::max(Bottom(layout), heading.empty() ? kMargin : kMargin + kTitleHeight) + kMargin;
  return layout;
}

DiagramLayout LayOutPsb(const std::string& name, const std::vector<PcbTree>& pcbs, const std::string& heading) {
  DiagramLayout layout;
  layout.name = name;
  int top = PlaceHeading(heading, &layout), bottom = top;
  for (const PcbTree& pcb : pcbs) {
    layout.titles.push_back(DiagramTitle{pcb.title, kMargin, top});
    // Room for the title's text, at about the width of a bold character each.
    layout.width = std::max(layout.width, 2 * kMargin + kTitleCharWidth * static_cast<int>(pcb.title.size()));
    if (pcb.segments.empty()) {
      // A terminal or GSAM PCB: its title alone.
      top += kTitleHeight;
      bottom = top;
      continue;
    }
    int width = PlaceTrees(pcb.segments, top + kTitleHeight, &layout);
    layout.width = std::max(layout.width, width);
    bottom = std::max(Bottom(layout), top + kTitleHeight);
    top = bottom + kLevelGap;
  }
  layout.width = std::max(layout.width, 2 * kMargin);
  layout.height = bottom + kMargin;
  return layout;
}

namespace {
// Where the parts along one axis end: `spans` are the boxes' [start, end) on that axis.
std::vector<int> Cuts(const std::vector<std::pair<int, int>>& spans, int total, int page) {
  std::vector<int> cuts;
  page = std::max(page, 1);
  for (int start = 0; start < total;) {
    int end = start + page;
    if (end < total) {
      // Back to the last gap in the page's second half: no box is split there.
      int cut = end;
      bool moved = true;
      while (moved) {
        moved = false;
        for (const auto& [a, b] : spans)
          if (a < cut && cut < b) {
            cut = a;
            moved = true;
          }
      }
      if (cut > start + page / 2) end = cut;
    }
    end = std::min(end, total);
    cuts.push_back(end);
    start = end;
  }
  return cuts;
}
}  // namespace

std::vector<DiagramPage> PagesOf(const DiagramLayout& layout, int pageWidth, int pageHeight) {
  std::vector<std::pair<int, int>> across, down;
  for (const DiagramBox& b : layout.boxes) {
    across.emplace_back(b.x, b.x + b.width);
    down.emplace_back(b.y, b.y + b.height);
  }
  const std::vector<int> columns = Cuts(across, std::max(layout.width, 1), pageWidth);
  const std::vector<int> rows = Cuts(down, std::max(layout.height, 1), pageHeight);
  std::vector<DiagramPage> pages;
  int top = 0;
  for (int bottom : rows) {
    int left = 0;
    for (int right : columns) {
      pages.push_back(DiagramPage{left, top, right - left, bottom - top});
      left = right;
    }
    top = bottom;
  }
  return pages;
}

std::string DescribeLayout(const DiagramLayout& layout) {
  std::string out = "diagram: " + layout.name + ", " + std::to_string(layout.boxes.size()) + " boxes, " +
                    std::to_string(layout.width) + "x" + std::to_string(layout.height);
  for (const DiagramTitle& t : layout.titles) out += "\ntitle: " + t.text;
  for (const DiagramBox& b : layout.boxes) {
    out += "\nbox: " + b.name + " level " + std::to_string(b.level) + " at " + std::to_string(b.x) + "," +
           std::to_string(b.y);
    out += b.parent >= 0 ? " under " + layout.boxes[static_cast<std::size_t>(b.parent)].name : std::string(" root");
    if (!b.sensitive) out += " (not sensitive)";
    for (std::size_t i = 1; i < b.lines.size(); ++i) out += " | " + b.lines[i];
  }
  return out;
}

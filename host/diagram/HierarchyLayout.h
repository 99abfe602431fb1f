// HierarchyLayout.h - a DBD's segment hierarchy as a picture's model: one box per segment
// (name, length, key) placed by level, parents centred over their children, a link from
// each box to its parent; for a PSB one such tree per database PCB, its sensitive segments
// marked over its DBD's hierarchy. Units are the picture's pixels; nothing here draws.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// A segment as the details and the catalog give it.
struct HierarchyNode {
  std::string name;
  std::string parent;  // empty for the root
  int level = 1;
  int length = 0;
  int minLength = 0;   // less than `length` for a variable-length segment
  std::string keyName;
  int keyLength = 0;
  int keyStart = 0;
  int keyKind = 0;        // ImsKeyKind: none, unique, multiple, a sequence field of unknown kind
  int relationKind = 0;   // ImsRelationKind: a logical child, the target of an index
  std::string relatedDbd, relatedSegment;  // its logical parent, or the index pointing at it
  bool sensitive = true;  // a PCB's view: the PCB is sensitive to it
  std::string procopt;    // a sensitive segment's processing options
};

struct DiagramBox {
  std::string name;
  std::vector<std::string> lines;  // the name first, then length and key
  int x = 0, y = 0, width = 0, height = 0;
  int parent = -1;  // index of the parent's box, -1 for a root
  int level = 1;
  bool sensitive = true;
};

struct DiagramLink {
  int parent = 0;  // box indexes
  int child = 0;
};

struct DiagramTitle {
  std::string text;
  int x = 0, y = 0;
};

struct DiagramLayout {
  std::string name;  // the DBD or PSB
  std::vector<DiagramBox> boxes;
  std::vector<DiagramLink> links;
  std::vector<DiagramTitle> titles;  // a PSB's: one above each PCB's tree
  int width = 0, height = 0;
  // The box of segment `name` (in the first tree that has it), or -1.
  int BoxOf(const std::string& name) const;
};

// Sizes of the picture.
inline constexpr int kBoxWidth = 132;
inline constexpr int kLineHeight = 15;  // a box holds its lines at this pitch
inline constexpr int kBoxPadding = 10;
inline constexpr int kColumnGap = 18;
inline constexpr int kLevelGap = 34;
inline constexpr int kMargin = 12;
inline constexpr int kTitleHeight = 22;
inline constexpr int kTitleCharWidth = 8;

// Lays out the segments of one DBD, given in hierarchical sequence (a parent before its
// children). A segment whose parent is not among those before it becomes a root of its own.
// `heading` (when given) stands above it: "DBD CUSTDB  ACCESS=(HIDAM,OSAM)".
DiagramLayout LayOutDbd(const std::string& name, const std::vector<HierarchyNode>& segments,
                        const std::string& heading = "");

// A PSB: each database PCB's tree, one below the other, titled "PCB 2 CUSTPCB: DBD CUSTDB".
struct PcbTree {
  std::string title;
  std::vector<HierarchyNode> segments;  // the DBD's, with `sensitive` set for the PCB's
};
DiagramLayout LayOutPsb(const std::string& name, const std::vector<PcbTree>& pcbs, const std::string& heading = "");

// A part of the picture that goes on one printed page, in the picture's units.
struct DiagramPage {
  int x = 0, y = 0, width = 0, height = 0;
};
// Cuts the picture into parts of at most `pageWidth` x `pageHeight`, left to right, then top
// to bottom, each cut in a gap between boxes where one lies in the page's second half (a box
// wider or taller than a page is cut where it must be). One part when the picture fits.
std::vector<DiagramPage> PagesOf(const DiagramLayout& layout, int pageWidth, int pageHeight);

// The layout as text, one line per box and link, for scripts and tests.
std::string DescribeLayout(const DiagramLayout& layout);

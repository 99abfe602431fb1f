// DiagramLayoutTest.cpp - the hierarchy diagram as a model, without pixels: a four-level DBD
// gives a box per segment on its level's row, each parent centred over its children and
// linked to them; a PSB's PCBs are trees of their own with the segments they are not
// sensitive to marked; imscat's JSON is read as written.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>

#include "DetailsDiagram.h"
#include "HierarchyLayout.h"

namespace {
HierarchyNode Segment(const char* name, const char* parent, int length, const char* key = "") {
  HierarchyNode n;
  n.name = name;
  n.parent = parent;
  n.length = length;
  n.keyName = key;
  n.keyLength = *key ? 8 : 0;
  n.keyStart = *key ? 1 : 0;
  return n;
}

// CUSTOMER over ADDRESS, ORDERS (over ITEM over PART) and NOTE: four levels.
std::vector<HierarchyNode> FourLevels() {
  return {Segment("CUSTOMER", "", 120, "CUSTNO"), Segment("ADDRESS", "CUSTOMER", 100), Segment("ORDERS", "CUSTOMER", 40, "ORDERNO"),
          Segment("ITEM", "ORDERS", 30, "ITEMNO"),   Segment("PART", "ITEM", 12, "PARTNO"),   Segment("NOTE", "CUSTOMER", 80)};
}
}  // namespace

TEST(DiagramLayout, AFourLevelDbdHasABoxPerSegmentOnItsLevelLinkedToItsParent) {
  DiagramLayout d = LayOutDbd("CUSTDB", FourLevels());
  ASSERT_EQ(d.boxes.size(), 6u);
  struct Expected {
    const char* name;
    int level;
    const char* parent;
  } expected[] = {{"CUSTOMER", 1, ""}, {"ADDRESS", 2, "CUSTOMER"}, {"ORDERS", 2, "CUSTOMER"},
                  {"ITEM", 3, "ORDERS"}, {"PART", 4, "ITEM"},       {"NOTE", 2, "CUSTOMER"}};
  for (const Expected& e : expected) {
    int i = d.BoxOf(e.name);
    ASSERT_GE(i, 0) << e.name;
    const DiagramBox& b = d.boxes[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.level, e.level) << e.name;
    EXPECT_EQ(b.parent < 0 ? std::string() : d.boxes[static_cast<std::size_t>(b.parent)].name, e.parent) << e.name;
  }
  // One link per box below the root, from its parent.
  ASSERT_EQ(d.links.size(), 5u);
  for (const DiagramLink& l : d.links) EXPECT_EQ(d.boxes[static_cast<std::size_t>(l.child)].parent, l.parent);
  // Rows by level; siblings left to right in hierarchical sequence; a parent over the middle
  // of its children; no two boxes overlap; everything inside the picture.
  auto box = [&](const char* name) { return d.boxes[static_cast<std::size_t>(d.BoxOf(name))]; };
  EXPECT_LT(box("CUSTOMER").y, box("ORDERS").y);
  EXPECT_EQ(box("ADDRESS").y, box("NOTE").y);
  EXPECT_LT(box("ITEM").y, box("PART").y);
  EXPECT_LT(box("ADDRESS").x, box("ORDERS").x);
  EXPECT_LT(box("ORDERS").x, box("NOTE").x);
  EXPECT_EQ(box("CUSTOMER").x, (box("ADDRESS").x + box("NOTE").x) / 2);
  EXPECT_EQ(box("ORDERS").x, box("ITEM").x);
  for (std::size_t i = 0; i < d.boxes.size(); ++i) {
    const DiagramBox& a = d.boxes[i];
    EXPECT_LE(a.x + a.width, d.width);
    EXPECT_LE(a.y + a.height, d.height);
    for (std::size_t j = i + 1; j < d.boxes.size(); ++j) {
      const DiagramBox& b = d.boxes[j];
      bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << a.name << " and " << b.name;
    }
  }
  EXPECT_EQ(box("ORDERS").lines, (std::vector<std::string>{"ORDERS", "length 40", "key ORDERNO (8 at 1)"}));
  EXPECT_EQ(box("ADDRESS").lines.back(), "no key");
}

TEST(DiagramLayout, AnUnknownParentMakesARootAndAPsbStacksItsPcbs) {
  DiagramLayout lone = LayOutDbd("ODD", {Segment("A", "", 1), Segment("B", "MISSING", 1)});
  EXPECT_EQ(lone.boxes[1].parent, -1);
  EXPECT_TRUE(lone.links.empty());

  std::vector<HierarchyNode> custdb = FourLevels();
  for (HierarchyNode& n : custdb) n.sensitive = n.name == "CUSTOMER" || n.name == "ORDERS";
  custdb[2].procopt = "A";
  PcbTree first{"PCB 2 CUSTPCB: DBD CUSTDB", custdb};
  PcbTree second{"PCB 3 ONEPCB: DBD ONE", {Segment("ROOT", "", 10)}};
  DiagramLayout d = LayOutPsb("CUSTPSB", {first, second});
  ASSERT_EQ(d.titles.size(), 2u);
  ASSERT_EQ(d.boxes.size(), 7u);
  const DiagramBox& orders = d.boxes[2];
  EXPECT_TRUE(orders.sensitive);
  EXPECT_EQ(orders.lines.back(), "PROCOPT A");
  EXPECT_FALSE(d.boxes[1].sensitive) << "ADDRESS";
  // The second PCB's tree lies below the first one's, under its own title.
  int firstBottom = 0;
  for (std::size_t i = 0; i < 6; ++i) firstBottom = std::max(firstBottom, d.boxes[i].y + d.boxes[i].height);
  EXPECT_GT(d.titles[1].y, firstBottom);
  EXPECT_GT(d.boxes[6].y, d.titles[1].y);
  EXPECT_EQ(d.boxes[6].parent, -1);
  EXPECT_NE(DescribeLayout(d).find("box: ADDRESS level 2 at"), std::string::npos);
}

TEST(DiagramLayout, APcbsTitleNamesItsNumberItsNameWhenItHasOneAndWhatItReaches) {
  struct Case {
    int number;
    const char* name;
    const char* target;
    ImsPcbType type;
    const char* procopt;
    const char* title;
  } cases[] = {
      {3, "SVCPCB", "CYCLEDB", IMS_PCB_DATABASE, "A", "PCB 3 SVCPCB: DBD CYCLEDB"},
      {1, "", "STOCKDB", IMS_PCB_DATABASE, "", "PCB 1: DBD STOCKDB"},
      {2, "        ", "STOCKDB", IMS_PCB_DATABASE, "", "PCB 2: DBD STOCKDB"},
      {1, "PRTPCB", "WSHPPRT", IMS_PCB_TERMINAL, "", "PCB 1 PRTPCB: TP, LTERM WSHPPRT"},
      {2, "ALTPCB", "", IMS_PCB_TERMINAL, "", "PCB 2 ALTPCB: TP"},
      {4, "LOGPCB", "LOGDB", IMS_PCB_GSAM, "LS", "PCB 4 LOGPCB: GSAM, DBD LOGDB, PROCOPT LS"},
      {5, "", "INDB", IMS_PCB_GSAM, "", "PCB 5: GSAM, DBD INDB"},
  };
  for (const Case& c : cases) EXPECT_EQ(PcbTitle(c.number, c.name, c.target, c.type, c.procopt), c.title) << c.title;

  // A PSB's terminal PCB stands as its title alone, above the database PCB's tree.
  DiagramLayout d = LayOutPsb("MIXPSB", {PcbTree{"PCB 1 PRTPCB: TP, LTERM WSHPPRT", {}},
                                         PcbTree{"PCB 2 SVCPCB: DBD ONE", {Segment("ROOT", "", 10)}}});
  ASSERT_EQ(d.titles.size(), 2u);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_GT(d.titles[1].y, d.titles[0].y);
  EXPECT_GT(d.boxes[0].y, d.titles[1].y);
  EXPECT_GE(d.height, d.boxes[0].y + d.boxes[0].height);
  DiagramLayout alone = LayOutPsb("TPPSB", {PcbTree{"PCB 1 ALTPCB: TP", {}}});
  EXPECT_GE(alone.height, alone.titles[0].y + kTitleHeight) << "the last title is inside the picture";
}

// A wide database prints on pages cut between its boxes; one that fits stays on one page.
TEST(DiagramLayout, PagesCutAWidePictureBetweenItsBoxes) {
  std::vector<HierarchyNode> wide{Segment("ROOT", "", 10)};
  for (int i = 1; i <= 30; ++i) wide.push_back(Segment(("SEG" + std::to_string(i)).c_str(), "ROOT", 10));
  const DiagramLayout d = LayOutDbd("WIDEDB", wide);
  struct Case {
    int pageWidth, pageHeight;
    std::size_t pages;
  } cases[] = {
      {d.width, d.height, 1},
      {d.width * 2, d.height * 2, 1},
      {1000, 800, static_cast<std::size_t>((d.width + 999) / 1000)},  // at least that many
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageWidth);
    const std::vector<DiagramPage> pages = PagesOf(d, c.pageWidth, c.pageHeight);
    ASSERT_GE(pages.size(), c.pages);
    if (c.pages == 1) {
      EXPECT_EQ(pages.size(), 1u);
    }
    int covered = 0;
    for (const DiagramPage& p : pages) {
      EXPECT_EQ(p.x, covered) << "the parts follow each other";
      EXPECT_LE(p.width, c.pageWidth);
      EXPECT_LE(p.height, c.pageHeight);
      covered += p.width;
      // No box crosses the cut at the part's right edge.
      for (const DiagramBox& b : d.boxes) EXPECT_FALSE(b.x < covered && covered < b.x + b.width) << b.name;
    }
    EXPECT_EQ(covered, d.width);
  }
}


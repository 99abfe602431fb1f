// mfs_test.cpp - MFS formats on the 3270 screen, input editing through the MID and output
// editing through the MOD.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/mfs/mfs_editing.h"

namespace imsrt::mfs {
namespace {

Source Read(const std::string& text, std::vector<macro::Diagnostic>* diagnostics = nullptr) {
  std::vector<macro::Diagnostic> local;
  auto* d = diagnostics ? diagnostics : &local;
  auto statements = macro::ReadSource(text, macro::ReadOptions{}, d);
  Source source = ReadSource(statements, d);
  if (!diagnostics) {
    for (const auto& x : local) ADD_FAILURE() << x.line << ": " << x.message;
  }
  return source;
}

// A small 12x40 format: literals, an input field, a numeric high field, a non-display one.
const char* const kSmall = R"(
SMF      FMT
         DEV   TYPE=(3270,1),FEAT=IGNORE,PFK=(PFKIN,'ADD','DIS')
         DIV   TYPE=INOUT
         DPAGE CURSOR=((3,8))
         DFLD  'NAME:',POS=(3,2)
NAME     DFLD  POS=(3,8),LTH=10
         DFLD  'AMT:',POS=(4,2)
AMT      DFLD  POS=(4,8),LTH=5,ATTR=(NUM,HI)
PW       DFLD  POS=(5,8),LTH=4,ATTR=NODISP
MSGOUT   DFLD  POS=(12,2),LTH=30,ATTR=PROT
         FMTEND
)";

// The IVP-style format set the generator takes with return code 0 is one the terminal draws:
// its 24x80 page with the cursor and the numbered PF keys.
TEST(MfsScreen, DrawsTheIvpStyleFormatSet) {
  Source source;
  std::vector<macro::Diagnostic> diagnostics;
  std::string error;
  ASSERT_TRUE(ReadSourceFile(std::string(GEN_FIXTURES_DIR) + "/PHONEIVP.mfs", &source, &diagnostics, &error,
                             {{2, {27, 132}}}))
      << error;
  for (const auto& d : diagnostics) ADD_FAILURE() << "line " << d.line << ": " << d.message;
  ASSERT_EQ(source.formats.size(), 1u);
  Screen screen = Screen::FromFormat(source.formats[0]);
  EXPECT_EQ(screen.lines(), 24);
  EXPECT_EQ(screen.Text()[0].substr(19, 39), "IMS INSTALLATION VERIFICATION PROCEDURE");
  EXPECT_EQ(screen.cursorLine, 5);
  EXPECT_EQ(screen.cursorColumn, 21);
  EXPECT_EQ(screen.pfk.at(12), "/FOR IVTNOO");
  EXPECT_EQ(source.messages.size(), 4u);
}

TEST(MfsScreen, RendersAFormatAsTheDeviceShowsIt) {
  Source source = Read(kSmall);
  ASSERT_EQ(source.formats.size(), 1u);
  Screen screen = Screen::FromFormat(source.formats[0]);
  ASSERT_EQ(screen.lines(), 12);
  ASSERT_EQ(screen.columns(), 40);
  std::string err;
  EXPECT_TRUE(screen.Type("NAME", "SMITH", &err)) << err;
  EXPECT_TRUE(screen.Type("PW", "SECR", &err)) << err;
  auto text = screen.Text();
  EXPECT_EQ(text[2], " NAME: SMITH" + std::string(28, ' '));
  EXPECT_EQ(text[3], " AMT:" + std::string(35, ' '));
  EXPECT_EQ(text[4], std::string(40, ' '));  // non-display: nothing shows
  auto map = screen.AttributeMap();
  EXPECT_EQ(map[2], "@PPPPP*UUUUUUUUUU......................." );
  EXPECT_EQ(map[3], "@PPPP.@nnnnn............................");
  EXPECT_EQ(map[4], "......*DDDD.............................");
  EXPECT_EQ(map[11], "@PPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.........");
  EXPECT_EQ(screen.cursorLine, 3);
  EXPECT_EQ(screen.cursorColumn, 8);
  EXPECT_EQ(screen.pfkField, "PFKIN");
  EXPECT_EQ(screen.pfk.at(2), "DIS");
}

TEST(MfsScreen, DeviceSizesAndFieldsOffTheScreen) {
  struct Case {
    const char* type;
    int lines, columns;
  } cases[] = {{"(3270,1)", 12, 40}, {"(3270,2)", 24, 80}, {"3270-A2", 24, 80}};
  for (const Case& c : cases) {
    Source s = Read(std::string("F FMT\n DEV TYPE=") + c.type + "\n DFLD 'X',POS=(1,2)\n FMTEND\n END\n");
    Screen screen = Screen::FromFormat(s.formats.at(0));
    EXPECT_EQ(screen.lines(), c.lines) << c.type;
    EXPECT_EQ(screen.columns(), c.columns) << c.type;
  }
  // 3270-An: the size the stage 1 deck's TYPE or TERMINAL macro gives it.
  std::vector<macro::Diagnostic> d;
  auto stage1 = macro::ReadSource(" TYPE UNITYPE=SLUTYPE2,TYPE=3270-A3,SIZE=(43,80)\n"
                                  " TERMINAL NAME=T1,TYPE=3270-A7,SIZE=(27,132)\n", macro::ReadOptions{}, &d);
  DeviceSizes sizes = SizesFromStage1(stage1);
  EXPECT_EQ(sizes, (DeviceSizes{{3, {43, 80}}, {7, {27, 132}}}));
  auto statements = macro::ReadSource("F FMT\n DEV TYPE=3270-A7\n DFLD 'X',POS=(27,130)\n FMTEND\n END\n",
                                      macro::ReadOptions{}, &d);
  Source wide = ReadSource(statements, &d, sizes);
  EXPECT_EQ(Screen::FromFormat(wide.formats.at(0)).columns(), 132);
  EXPECT_TRUE(d.empty());
  Source s = Read("F FMT\n DEV TYPE=(3270,1)\nX DFLD POS=(12,35),LTH=10\n FMTEND\n END\n", &d);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].line, 3);
  EXPECT_NE(d[0].message.find("does not fit"), std::string::npos);
}

// The picture holds every shown field at its place, escaped, and nothing non-display.
TEST(MfsScreen, SvgShowsWhatTheScreenShows) {
  Screen screen = Screen::FromFormat(Read(kSmall).formats.at(0));
  std::string err;
  screen.Type("NAME", "A<B&C", &err);
  screen.Type("PW", "SECR", &err);
  screen.message = "DFS057I X";
  std::string svg = screen.Svg();
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("width=\"360\" height=\"216\""), std::string::npos);  // 40x12 cells
  EXPECT_NE(svg.find(">NAME:</text>"), std::string::npos);
  EXPECT_NE(svg.find(">A&lt;B&amp;C     </text>"), std::string::npos);
  EXPECT_EQ(svg.find("SECR"), std::string::npos);
  EXPECT_NE(svg.find(">DFS057I X</text>"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// IBM, MFS language utility: DEV PFK= by position or by key number.
// A DO group of DFLDs is on the screen pass by pass, placed as the generator places it: down,
// across first with a column increment or MAX, labels numbered from SUF=; a pass off the
// screen is an error and stays off it.
TEST(MfsScreen, DoGroupsOfDeviceFieldsRepeatDownAndAcross) {
  const struct {
    const char* group;
    const char* placed;  // name@line,column of the page's fields
    const char* error;   // the diagnostic, or nullptr
  } cases[] = {
      {" DO 3\nITEM DFLD POS=(5,2),LTH=8", "ITEM01@5,2 ITEM02@6,2 ITEM03@7,2 ", nullptr},
      {" DO 2,3,SUF=5\nITEM DFLD POS=(5,2),LTH=8\nQTY DFLD POS=(5,12),LTH=2\n DFLD '-',POS=(5,15)",
       "ITEM05@5,2 QTY05@5,12 @5,15 ITEM06@8,2 QTY06@8,12 @8,15 ", nullptr},
      {" DO 4,2,MAX\nITEM DFLD POS=(5,2),LTH=30", "ITEM01@5,2 ITEM02@5,33 ITEM03@7,2 ITEM04@7,33 ", nullptr},
      {" DO 3,1,40\nITEM DFLD POS=(5,2),LTH=30", "ITEM01@5,2 ITEM02@5,42 ITEM03@6,2 ", nullptr},
      {" DO 21\nITEM DFLD POS=(5,2),LTH=8", nullptr, "DFLD ITEM21 at (25,2) does not fit the device's 24 lines of 80"},
      {" DO 0\nITEM DFLD POS=(5,2),LTH=8", "ITEM01@5,2 ", "DO count of 0; 1 is taken (DFS1705I)"},
  };
  for (const auto& c : cases) {
    std::vector<macro::Diagnostic> diagnostics;
    Source s = Read(std::string("F1 FMT\n DEV TYPE=(3270,2)\n DIV TYPE=INOUT\n DPAGE\n") + c.group +
                        "\n ENDDO\n FMTEND\n END\n",
                    &diagnostics);
    std::string placed;
    for (const DeviceField& f : s.formats.at(0).devices.at(0).pages.at(0).fields)
      placed += f.name + "@" + std::to_string(f.line) + "," + std::to_string(f.column) + " ";
    if (c.placed) {
      EXPECT_EQ(placed, c.placed) << c.group;
    }
    std::string said;
    for (const auto& d : diagnostics) said += d.message + "\n";
    if (c.error) {
      EXPECT_NE(said.find(c.error), std::string::npos) << c.group << "\n" << said;
    } else {
      EXPECT_EQ(said, "") << c.group;
    }
  }
}

// A DO group of MFLDs maps the numbered DFLDs of a DO group: what is typed in each pass's
// fields reaches the program in order, and an output message fills each pass's fields.
TEST(MfsEditing, DoGroupsOfMessageFieldsMapTheNumberedDeviceFields) {
  Source s = Read(R"(
LF       FMT
         DEV   TYPE=(3270,2),FEAT=IGNORE
         DIV   TYPE=INOUT
         DPAGE
         DO    3,1,MAX
ITEM     DFLD  POS=(3,2),LTH=6
QTY      DFLD  POS=(3,9),LTH=2,ATTR=NUM
         ENDDO
         FMTEND
LI       MSG   TYPE=INPUT,SOR=(LF,IGNORE)
         SEG
         MFLD  'ORDER   '
         DO    3
         MFLD  ITEM,LTH=6
         MFLD  QTY,LTH=2,JUST=R,FILL=C'0'
         ENDDO
         MSGEND
LO       MSG   TYPE=OUTPUT,SOR=(LF,IGNORE)
         SEG
         DO    3
         MFLD  ITEM,LTH=6
         ENDDO
         MSGEND
         END
)");
  Screen screen = Screen::FromFormat(s.formats.at(0));
  ASSERT_NE(screen.Find("QTY03"), nullptr);
  EXPECT_EQ(screen.Find("QTY03")->column, 9 + 2 * 10);
  std::string err;
  ASSERT_TRUE(screen.Type("ITEM01", "BOLT", &err)) << err;
  ASSERT_TRUE(screen.Type("QTY01", "5", &err)) << err;
  ASSERT_TRUE(screen.Type("ITEM03", "NUT", &err)) << err;
  std::vector<std::string> segments;
  ASSERT_TRUE(EditInput(*s.FindMessage("LI"), screen, 0, &segments, &err)) << err;
  EXPECT_EQ(segments, std::vector<std::string>{"ORDER   BOLT  05      00NUT   00"});

  auto screens = EditOutput(*s.FindMessage("LO"), s.formats.at(0), {"WASHERSCREW SPRING"}, {});
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].Find("ITEM01")->text, "WASHER");
  EXPECT_EQ(screens[0].Find("ITEM02")->text, "SCREW ");
  EXPECT_EQ(screens[0].Find("ITEM03")->text, "SPRING");
}

TEST(MfsScreen, PfKeysByPositionAndByNumber) {
  Source s = Read("F FMT\n DEV TYPE=(3270,2),PFK=(K,1='ADD',3='DEL',12='/FOR X')\n DFLD 'X',POS=(1,2)\n FMTEND\n END\n");
  const Device& d = s.formats.at(0).devices.at(0);
  EXPECT_EQ(d.pfkField, "K");
  EXPECT_EQ(d.pfk, (std::map<int, std::string>{{1, "ADD"}, {3, "DEL"}, {12, "/FOR X"}}));
}

TEST(MfsScreen, TypingIsRefusedWhereA3270RefusesIt) {
  Screen screen = Screen::FromFormat(Read(kSmall).formats.at(0));
  std::string err;
  EXPECT_FALSE(screen.Type("MSGOUT", "x", &err));
  EXPECT_NE(err.find("protected"), std::string::npos);
  EXPECT_FALSE(screen.Type("AMT", "12a", &err));
  EXPECT_NE(err.find("numeric"), std::string::npos);
  EXPECT_FALSE(screen.Type("NOPE", "x", &err));
  EXPECT_FALSE(screen.Type("NAME", "ABCDEFGHIJKL", &err));
  EXPECT_EQ(screen.Find("NAME")->text, "ABCDEFGHIJ");  // what fits is kept
  screen.EraseInput();
  EXPECT_EQ(screen.Find("NAME")->text, "");
  EXPECT_FALSE(screen.Find("NAME")->attributes.modified);
}

// IBM, 3270 data stream: typing at the cursor, Tab and Back Tab over the unprotected fields,
// and the buffer wrapping at its ends, on kSmall (NAME 3,8 x10; AMT 4,8 numeric; PW 5,8).
TEST(MfsScreen, TheKeyboardAtTheCursor) {
  Screen screen = Screen::FromFormat(Read(kSmall).formats.at(0));
  std::string err;
  auto at = [&](int line, int column) {
    screen.cursorLine = line;
    screen.cursorColumn = column;
  };
  auto cursor = [&] { return std::to_string(screen.cursorLine) + "," + std::to_string(screen.cursorColumn); };
  ASSERT_TRUE(screen.TypeAtCursor('A', &err) && screen.TypeAtCursor('B', &err));
  EXPECT_EQ(screen.Find("NAME")->text, "AB");
  EXPECT_TRUE(screen.Find("NAME")->attributes.modified);
  EXPECT_EQ(cursor(), "3,10");
  // The field's last position: the key goes in, the cursor skips to the next unprotected field.
  at(3, 17);
  ASSERT_TRUE(screen.TypeAtCursor('Z', &err));
  EXPECT_EQ(screen.Find("NAME")->text, "AB       Z");
  EXPECT_EQ(cursor(), "4,8");
  EXPECT_FALSE(screen.TypeAtCursor('x', &err));
  EXPECT_NE(err.find("numeric"), std::string::npos);
  EXPECT_TRUE(screen.TypeAtCursor('5', &err));
  // Refused: a literal, an attribute byte, a protected field; nothing changes.
  for (auto [line, column] : {std::pair{3, 2}, std::pair{3, 7}, std::pair{12, 5}}) {
    at(line, column);
    EXPECT_FALSE(screen.TypeAtCursor('Q', &err)) << line << "," << column;
    EXPECT_NE(err.find("protected"), std::string::npos) << err;
    EXPECT_EQ(cursor(), std::to_string(line) + "," + std::to_string(column));
  }
  // Tab and Back Tab, round the screen past the protected MSGOUT.
  const struct {
    int line, column;
    bool back;
    const char* to;
  } tabs[] = {{4, 9, false, "5,8"}, {5, 8, false, "3,8"}, {12, 5, false, "3,8"},
              {3, 8, true, "5,8"},  {3, 12, true, "3,8"}, {1, 1, true, "5,8"}};
  for (const auto& t : tabs) {
    at(t.line, t.column);
    screen.TabToField(t.back);
    EXPECT_EQ(cursor(), t.to) << t.line << "," << t.column << (t.back ? " back tab" : " tab");
  }
  // Backspace blanks the character before the cursor, never past the field's start.
  at(3, 10);
  EXPECT_TRUE(screen.EraseBeforeCursor(&err));
  EXPECT_EQ(screen.Find("NAME")->text, "A        Z");
  EXPECT_EQ(cursor(), "3,9");
  at(3, 8);
  EXPECT_FALSE(screen.EraseBeforeCursor(&err));
  // The arrows wrap at the ends of the buffer.
  at(1, 1);
  screen.MoveCursor(0, -1);
  EXPECT_EQ(cursor(), "12,40");
  screen.MoveCursor(1, 0);
  EXPECT_EQ(cursor(), "1,40");
}

std::string Hex(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    }
  }
  return out;
}

// IBM, MFS input message formatting options 1, 2 and 3; JUST=, FILL=, literals, PFK=.
TEST(MfsInputEditing, Options) {
  struct Case {
    const char* mid;
    const char* name;  // typed into NAME; nullptr: not typed
    const char* amt;
    int key;
    std::vector<std::string> segments;  // expected, <XX> bytes
  } cases[] = {
      // Transaction code literal, padded fields, the untouched field filled with blanks.
      {" MSG TYPE=INPUT,SOR=SMF,OPT=1\n SEG\n MFLD 'PHONE   '\n MFLD NAME,LTH=10\n MFLD AMT,LTH=5\n",
       "SMITH", nullptr, 0, {"PHONE   SMITH          "}},
      // JUST=R and FILL=C'0'; a longer input truncated on the left.
      {" MSG TYPE=INPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=4,JUST=R\n MFLD AMT,LTH=5,JUST=R,FILL=C'0'\n",
       "ABCDEF", "42", 0, {"CDEF00042"}},
      // FILL=NULL closes the segment up.
      {" MSG TYPE=INPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=10,FILL=NULL\n MFLD AMT,LTH=5\n", "AB", "1", 0,
       {"AB1    "}},
      // A default literal when no data came; the PF key's literal in the PFK field.
      {" MSG TYPE=INPUT,SOR=SMF\n SEG\n MFLD (PFKIN,'ENT'),LTH=3\n MFLD (NAME,'NONE'),LTH=6\n", nullptr,
       nullptr, 2, {"DISNONE  "}},
      {" MSG TYPE=INPUT,SOR=SMF\n SEG\n MFLD (PFKIN,'ENT'),LTH=3\n MFLD NAME,LTH=2\n", "X", nullptr, 0,
       {"ENTX "}},
      // Option 2: a segment without data is a null segment.
      {" MSG TYPE=INPUT,SOR=SMF,OPT=2\n SEG\n MFLD NAME,LTH=3\n SEG\n MFLD AMT,LTH=3\n", "A", nullptr, 0,
       {"A  ", ""}},
      // Option 3: only fields with data, with their prefixes; a segment with none left out.
      {" MSG TYPE=INPUT,SOR=SMF,OPT=3\n SEG\n MFLD NAME,LTH=3\n MFLD AMT,LTH=2\n SEG\n MFLD PW,LTH=4\n",
       nullptr, "7", 0, {"<00><01><00><06><00><07>7 "}},
  };
  for (const Case& c : cases) {
    Source s = Read(std::string(kSmall) + "PHONE" + c.mid + " MSGEND\n END\n");
    Screen screen = Screen::FromFormat(s.formats.at(0));
    std::string err;
    if (c.name) screen.Type("NAME", c.name, &err);
    if (c.amt) screen.Type("AMT", c.amt, &err);
    std::vector<std::string> segments;
    ASSERT_TRUE(EditInput(s.messages.at(0), screen, c.key, &segments, &err)) << c.mid << err;
    std::vector<std::string> shown;
    for (const auto& seg : segments) shown.push_back(Hex(seg));
    EXPECT_EQ(shown, c.segments) << c.mid;
  }
}

TEST(MfsInputEditing, AKeyWithoutAssignmentIsRefused) {
  Source s = Read(std::string(kSmall) + "PHONE MSG TYPE=INPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=3\n MSGEND\n END\n");
  Screen screen = Screen::FromFormat(s.formats.at(0));
  std::vector<std::string> segments;
  std::string err;
  EXPECT_FALSE(EditInput(s.messages.at(0), screen, 5, &segments, &err));
  EXPECT_EQ(err, "PF5 has no assignment in this format");
}

// Output made at 12:00 local time on 5 January 2027 (day 5 of the year).
OutputContext AtNoonOf5January2027() {
  std::tm tm{};
  tm.tm_year = 127;
  tm.tm_mon = 0;
  tm.tm_mday = 5;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  OutputContext context;
  context.now = std::mktime(&tm);
  return context;
}

// IBM, MFS output message formatting: fixed positions, X'3F' ends a field, short segments,
// ATTR=YES bytes, option 3 prefixes, literals and system literals, logical pages.
TEST(MfsOutputEditing, Options) {
  struct Case {
    const char* mod;
    std::vector<std::string> segments;
    const char* name;
    const char* msgout;
  } cases[] = {
      {" MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=10\n MFLD MSGOUT,LTH=30\n",
       {"JONES     ENTRY ADDED"}, "JONES     ", "ENTRY ADDED"},
      {" MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=10\n MFLD MSGOUT,LTH=30\n", {"JO\x3fXXXXXXXOK"}, "JO", "OK"},
      {" MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=10\n MFLD MSGOUT,LTH=30\n", {"SHORT"}, "SHORT", ""},
      {" MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD NAME,LTH=6,ATTR=YES\n MFLD (MSGOUT,'DONE')\n", {std::string("\x00\x00KIMX", 6)},
       "KIMX", "DONE"},
      {" MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD (MSGOUT,DATE2)\n MFLD NAME,LTH=5\n", {"ABCDE"}, "ABCDE",
       "01/05/27"},
      {" MSG TYPE=OUTPUT,SOR=SMF,OPT=3\n SEG\n MFLD NAME,LTH=5\n MFLD MSGOUT,LTH=9\n",
       {std::string("\x00\x01\x00\x06\x00\x09OK\x00\x07\x00\x04XYZ", 15)}, "XYZ", "OK"},
  };
  const OutputContext context = AtNoonOf5January2027();
  for (const Case& c : cases) {
    Source s = Read(std::string(kSmall) + "PHONO" + c.mod + " MSGEND\n END\n");
    auto screens = EditOutput(s.messages.at(0), s.formats.at(0), c.segments, context);
    ASSERT_EQ(screens.size(), 1u) << c.mod;
    EXPECT_EQ(screens[0].Find("NAME")->text, c.name) << c.mod;
    EXPECT_EQ(screens[0].Find("MSGOUT")->text, c.msgout) << c.mod;
    EXPECT_EQ(screens[0].Find("MSGOUT")->line, 12);
  }
}

// IBM, MFS: each date system literal shows its whole form in the field length MFS gives it
// (the generator's length): the four-digit-year forms were cut to a two-digit year before.
TEST(MfsOutputEditing, DateSystemLiteralsFillTheirLength) {
  const struct {
    const char* literal;
    const char* shown;
  } cases[] = {
      {"DATE1", "27.005"},        {"DATE2", "01/05/27"},      {"DATE3", "05/01/27"},      {"DATE4", "27/01/05"},
      {"DATE1Y4", "2027.005"},    {"DATE2Y4", "01/05/2027"},  {"DATE3Y4", "05/01/2027"},  {"DATE4Y4", "2027/01/05"},
      {"DATEJUL", "2027.005"},    {"DATEUSA", "01/05/2027"},  {"DATEEUR", "05.01.2027"},  {"DATEISO", "2027-01-05"},
      {"TIME", "12:00:00"},
  };
  const OutputContext context = AtNoonOf5January2027();
  for (const auto& c : cases) {
    Source s = Read(std::string(kSmall) + "PHONO MSG TYPE=OUTPUT,SOR=SMF\n SEG\n MFLD (MSGOUT," + c.literal +
                    ")\n MFLD NAME,LTH=5\n MSGEND\n END\n");
    auto screens = EditOutput(s.messages.at(0), s.formats.at(0), {"ABCDE"}, context);
    ASSERT_EQ(screens.size(), 1u) << c.literal;
    EXPECT_EQ(screens[0].Find("MSGOUT")->text, c.shown) << c.literal;
    EXPECT_EQ(gen::MfsSystemLiteralLength(c.literal), static_cast<long>(std::strlen(c.shown))) << c.literal;
  }
}

TEST(MfsOutputEditing, SegmentsPastTheLogicalPageStartAnotherAndLiteralsStay) {
  Source s = Read(std::string(kSmall) +
                  "PHONO MSG TYPE=OUTPUT,SOR=SMF\nP1 LPAGE SOR=\n SEG\n MFLD NAME,LTH=10\n MFLD (MSGOUT,LPAGENO)\n"
                  " MSGEND\n END\n");
  auto screens = EditOutput(s.messages.at(0), s.formats.at(0), {"ONE", "TWO", "THREE"}, {});
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[2].Find("NAME")->text, "THREE");
  EXPECT_EQ(screens[2].Find("MSGOUT")->text, "   3");
  EXPECT_EQ(screens[1].Text()[2].substr(0, 12), " NAME: TWO  ");
}

// A MOD of three logical pages: A when the first byte is 'A', B when COND (given by the
// case) holds, else the last. Each page says which it is in MSGOUT.
std::string ConditionalMod(const std::string& cond) {
  return std::string(kSmall) +
         "PHONO MSG TYPE=OUTPUT,SOR=SMF\n"
         "P1 LPAGE SOR=,COND=(KIND,=,'A')\n SEG\nKIND MFLD LTH=1\n MFLD NAME,LTH=10\n MFLD (MSGOUT,'PAGE A')\n"
         "P2 LPAGE SOR=,COND=" + cond + "\n SEG\nCODE MFLD LTH=3\n MFLD NAME,LTH=10\n MFLD (MSGOUT,'PAGE B')\n"
         "P3 LPAGE SOR=\n SEG\n MFLD NAME,LTH=10\n MFLD (MSGOUT,'LAST PAGE')\n"
         " MSGEND\n END\n";
}

TEST(MfsOutputEditing, TheFirstSegmentOfEachSeriesSelectsItsLogicalPage) {
  struct Case {
    const char* cond;
    std::vector<std::string> segments;
    std::vector<std::string> pages;  // MSGOUT, NAME of each screen
  } cases[] = {
      {"(CODE(2),>=,'5')", {"AFIRST", "X70SECOND", "X40THIRD"},
       {"PAGE A", "FIRST", "PAGE B", "SECOND", "LAST PAGE", "X40THIRD"}},
      {"(CODE,LT,'M')", {"K  LOW", "N  HIGH"}, {"PAGE B", "LOW", "LAST PAGE", "N  HIGH"}},
      // A segment offset counts from the segment's first byte.
      {"(3,NE,'Z')", {"Q12YNAME", "Q12ZNAME"}, {"PAGE B", "YNAME", "LAST PAGE", "Q12ZNAME"}},
      // A short first segment compares as if padded with blanks; a literal left out is a blank.
      {"(CODE(3),=,)", {"XB", "XBCD"}, {"PAGE B", "", "LAST PAGE", "XBCD"}},
      // The first page whose condition holds is taken.
      {"(CODE,=,'ABC')", {"ABC"}, {"PAGE A", "BC"}},
  };
  for (const Case& c : cases) {
    Source s = Read(ConditionalMod(c.cond));
    auto screens = EditOutput(s.messages.at(0), s.formats.at(0), c.segments, {});
    ASSERT_EQ(screens.size() * 2, c.pages.size()) << c.cond;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      EXPECT_EQ(screens[i].Find("MSGOUT")->text, c.pages[2 * i]) << c.cond << ", page " << i + 1;
      EXPECT_EQ(screens[i].Find("NAME")->text, c.pages[2 * i + 1]) << c.cond << ", page " << i + 1;
    }
  }
  for (auto [cond, error] : {std::pair{"(NOSUCH,=,'A')", "names NOSUCH, which is no MFLD of message PHONO"},
                             {"(CODE,LIKE,'A')", "operator 'LIKE' is none of"},
                             {"'A'", "must be (mfldname or offset,operator,'literal')"}}) {
    std::vector<macro::Diagnostic> diagnostics;
    Read(ConditionalMod(cond), &diagnostics);
    ASSERT_EQ(diagnostics.size(), 1u) << cond;
    EXPECT_NE(diagnostics[0].message.find(error), std::string::npos) << diagnostics[0].message;
  }
}

TEST(MfsOutputEditing, DefaultFormatWrapsAndPages) {
  std::vector<std::string> segments(30, "LINE");
  segments[0] = std::string(100, 'A');
  auto screens = DefaultOutput(segments, "DFS... note");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].Text()[0], " " + std::string(79, 'A'));
  EXPECT_EQ(screens[0].Text()[1].substr(0, 23), " AAAAAAAAAAAAAAAAAAAAA ");
  EXPECT_EQ(screens[1].Text()[0].substr(0, 5), " LINE");
  EXPECT_EQ(screens[0].cursorLine, 24);
}

}  // namespace
}  // namespace imsrt::mfs

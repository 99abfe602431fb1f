// LocationDocumentTest.cpp - opening ".imsl" files: the directory list, the environment a
// program started for the location is given (the host's own is left alone), the title, the
// profile switch, the one-location rule, failures.
// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <filesystem>

#include "ImsFrame.h"
#include "ims_location.h"
#include "ImsView.h"
#include "PluginFixture.h"
#include "pg_test_server.h"
#include "resource.h"

namespace plugintest {
namespace {

// The order here is the order of the lines in Environment(), which one test compares with a
// literal text.
const char* const kVariables[] = {"IMSLIB", "IMSLIB2", "IMSLIB3", "IMSLIB4", "IMSDAT"};

class LocationTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    StartPlugin();
  }
  // The IMS variables of the host's own environment as one text, for comparing whole
  // environments.
  static std::string Environment() {
    std::string out;
    for (const char* v : kVariables) out += std::string(v) + "=" + Env(v) + "\n";
    return out;
  }
  // What a program started for the open location finds in variable `name` (the launcher
  // gives it these in place of the host's own).
  static std::string Given(const CImsDoc* doc, const std::string& name) {
    for (const auto& [variable, value] : doc->Location().Environment())
      if (variable == name) return value;
    return "<unset>";
  }
  static std::string GivenEnvironment(const CImsDoc* doc) {
    std::string out;
    for (const char* v : kVariables) out += std::string(v) + "=" + Given(doc, v) + "\n";
    return out;
  }
  static std::vector<std::string> Locations(const CImsDoc* doc) {
    std::vector<std::string> out;
    for (const imsloc::LocationEntry& entry : doc->Location().Entries()) out.push_back(entry.text);
    return out;
  }
};

// One location file and what it must lead to. The first listed directory goes to IMSLIB, the
// second to IMSLIB2, the third to IMSLIB3, and IMSDAT holds all of them joined with ";". "<unset>"
// means that the variable must not exist.
struct FileCase {
  const char* name;
  const char* text;
  std::vector<std::string> locations;
  const char* imslib;
  const char* imslib2;
  const char* imslib3;
  const char* imsdat;
};

class LocationFile : public LocationTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LocationFile, GivesProgramsTheEnvironmentOfTheDirectoryList) {
  const FileCase& c = GetParam();
  const std::string before = Environment();
  CImsDoc* doc = Open(WriteFile("loc.imsl", c.text));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Locations(doc), c.locations);
  EXPECT_EQ(Given(doc, "IMSLIB"), c.imslib);
  EXPECT_EQ(Given(doc, "IMSLIB2"), c.imslib2);
  EXPECT_EQ(Given(doc, "IMSLIB3"), c.imslib3);
  EXPECT_EQ(Given(doc, "IMSDAT"), c.imsdat);
  EXPECT_EQ(Environment(), before) << "the host's own environment is not written";
  EXPECT_EQ(Frg().ImsUsable(), 1);
  EXPECT_EQ(Frg().LocationDoc(), doc);
}

// Line ends, LF or CR LF, are removed and empty lines take no variable: "D1\n\nD2\n" puts D2 in
// IMSLIB2, not in IMSLIB3. Everything else on a line is kept, so a line of three blanks is a
// directory named by three blanks, and neither $ nor quotes have a meaning.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationFile,
    ::testing::Values(
        FileCase{"EmptyLineBetween", "D1\n\nD2\n", {"D1", "D2"}, "D1", "D2", "<unset>", "D1;D2"},
        FileCase{"SingleLine", "D1\n", {"D1"}, "D1", "<unset>", "<unset>", "D1"},
        FileCase{"LineOfBlanks", "   \n", {"   "}, "   ", "<unset>", "<unset>", "   "},
        FileCase{"BlanksKept", " /a b/ \nD2\n", {" /a b/ ", "D2"}, " /a b/ ", "D2", "<unset>", " /a b/ ;D2"},
        FileCase{"LastLineWithoutEnd", "D1\nD2", {"D1", "D2"}, "D1", "D2", "<unset>", "D1;D2"},
        FileCase{"CarriageReturnLineFeed", "D1\r\n\r\nD2\r\nD3", {"D1", "D2", "D3"}, "D1", "D2", "D3", "D1;D2;D3"},
        FileCase{"LeadingAndTrailingEmptyLines", "\n\n/ims/lib\n\n\n", {"/ims/lib"}, "/ims/lib", "<unset>", "<unset>",
                 "/ims/lib"},
        FileCase{"ThreeDirectories", "D1\nD2\nD3\n", {"D1", "D2", "D3"}, "D1", "D2", "D3", "D1;D2;D3"},
        FileCase{"NothingInterpreted", "$HOME x\n\"q\"=1 \n", {"$HOME x", "\"q\"=1 "}, "$HOME x", "\"q\"=1 ",
                 "<unset>", "$HOME x;\"q\"=1 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing of an earlier, longer location is left for the programs of a shorter one, nor in
// the host's own environment.
TEST_F(LocationTest, AShorterLocationGivesProgramsOnlyItsOwnVariables) {
  CImsDoc* doc = Open(WriteFile("three.imsl", "D1\nD2\nD3\n"));
  ASSERT_NE(doc, nullptr);
  doc->OnCloseDocument();
  EXPECT_EQ(Env("IMSLIB3"), "<unset>");
  doc = Open(WriteFile("one.imsl", "E1\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(GivenEnvironment(doc), "IMSLIB=E1\nIMSLIB2=<unset>\nIMSLIB3=<unset>\nIMSLIB4=<unset>\nIMSDAT=E1\n");
  EXPECT_EQ(Environment(), "IMSLIB=<unset>\nIMSLIB2=<unset>\nIMSLIB3=<unset>\nIMSLIB4=<unset>\nIMSDAT=<unset>\n");
}

struct TitleCase {
  const char* name;
  const char* file;     // created in the test directory
  bool relative;        // opened by its name from the test directory
  const char* title;
};

class LocationTitle : public LocationTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(LocationTitle, IsTheFileNameAsTheFileSystemSpellsIt) {
  const TitleCase& c = GetParam();
  std::string full = WriteFile(c.file, "D1\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::string path = c.relative ? std::string(c.file) : full;
  CImsDoc* doc = Open(path);
  EXPECT_EQ(chdir(cwd), 0);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), c.title);
  EXPECT_EQ(doc->GetPathName(), path) << "the path is kept as given";
  CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
  EXPECT_EQ(frame->GetWindowTextValue(), c.title) << "the window shows the title";
  EXPECT_EQ(main.MDIGetActive(), frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationTitle,
    ::testing::Values(TitleCase{"WithDirectory", "test.imsl", false, "IMS Location - test.imsl"},
                      TitleCase{"WithoutDirectory", "test.imsl", true, "IMS Location - test.imsl"},
                      TitleCase{"MixedCase", "My Loc.Imsl", true, "IMS Location - My Loc.Imsl"},
                      TitleCase{"LongName", "long-name.imsl", true, "IMS Location - long-name.imsl"},
                      TitleCase{"BackslashPath", "sub\\dir\\test.imsl", true, "IMS Location - test.imsl"},
                      TitleCase{"BackslashInFullPath", "a\\b.imsl", false, "IMS Location - b.imsl"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
  const char* name;
  const char* value;  // null: absent from the profile
  bool opens;
};

class EnableSwitch : public LocationTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EnableSwitch, DecidesWhetherLocationsOpen) {
  CIniProfile other;
  if (GetParam().value) other.Set("Ide", "Enable IMSL", GetParam().value);
  app.SetProfile(&other);
  CImsDoc* doc = Open(WriteFile("one.imsl", (dir / "d1").string() + "\n"));
  app.SetProfile(&profile);
  EXPECT_EQ(doc != nullptr, GetParam().opens);
  // A refused open says why; D1 does not exist, which the open that goes ahead says.
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text,
            GetParam().opens ? "These directories of one.imsl do not exist; the other locations are open.\n"
                               "location 1: " + (dir / "d1").string()
                             : std::string("one.imsl was not opened: IMS Locations are switched off (\"Enable IMSL\""
                                           " in Tools > Options, section [Ide] of the profile)."));
  EXPECT_EQ(Frg().ImsUsable(), 1) << "the flag from start-up stays either way";
  EXPECT_EQ(doc ? Given(doc, "IMSLIB") : "<unset>", GetParam().opens ? (dir / "d1").string() : "<unset>");
  EXPECT_EQ(Frg().LocationDoc(), doc);
  EXPECT_EQ(location.calls, GetParam().opens ? std::vector<int>{1} : std::vector<int>{});
}

// An absent value, an empty one and "0" keep locations off; "2" turns them on just as "1" does, so
// the test is for nonzero, not for exactly 1.
INSTANTIATE_TEST_SUITE_P(Cases, EnableSwitch,
                         ::testing::Values(SwitchCase{"Absent", nullptr, false}, SwitchCase{"Zero", "0", false},
                                           SwitchCase{"Empty", "", false}, SwitchCase{"One", "1", true},
                                           SwitchCase{"Two", "2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The open location comes to the front when it is opened again; another one is refused with
// the reason, and neither file is read.
TEST_F(LocationTest, ASecondOpenBringsTheFirstToTheFrontWithoutReadingAFile) {
  std::string first = WriteFile("first.imsl", "D1\nD2\n");
  std::string second = WriteFile("second.imsl", "E1\n");
  CImsDoc* doc = Open(first);
  ASSERT_NE(doc, nullptr);
  frontEnd.boxes.clear();
  std::string before = Environment();
  WriteFile("first.imsl", "CHANGED\n");
  doc->GetView(1)->SetFocus();  // the focus is elsewhere, on the detail list
  EXPECT_EQ(Open(first), doc);
  EXPECT_TRUE(frontEnd.boxes.empty());
  EXPECT_EQ(Open(second), nullptr);
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text,
            "second.imsl was not opened: one IMS Location is open at a time. Close first.imsl first.");
  EXPECT_EQ(Open(first), doc);
  EXPECT_EQ(Environment(), before);
  EXPECT_EQ(Locations(doc), (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(doc->GetTitle(), "IMS Location - first.imsl");
  EXPECT_EQ(Frg().DocTemplate()->GetDocuments().size(), 1u);
  EXPECT_EQ(main.GetChildFrames().size(), 1u);
  CWnd* focus = CWnd::GetFocus();
  ASSERT_NE(focus, nullptr);
  // The tree view passes the focus on to its tree control.
  CWnd* treeView = doc->GetView(0);
  EXPECT_TRUE(focus == treeView || treeView->IsChild(focus)) << "the category tree has the focus";
  EXPECT_EQ(location.calls, std::vector<int>{1});
}

TEST_F(LocationTest, CloseTellsTheHostAndAllowsAnotherOpen) {
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  doc->OnCloseDocument();
  EXPECT_EQ(Frg().LocationDoc(), nullptr);
  EXPECT_EQ(Frg().ImsUsable(), 0);
  EXPECT_TRUE(main.GetChildFrames().empty());
  EXPECT_EQ(main.MDIGetActive(), nullptr);
  EXPECT_EQ(location.calls, (std::vector<int>{1, 0}));
  // The same file again, then (after another close) a different one.
  doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  doc->OnCloseDocument();
  doc = Open(WriteFile("two.imsl", "F1\nF2\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Given(doc, "IMSDAT"), "F1;F2");
  EXPECT_EQ(Frg().ImsUsable(), 1);
  EXPECT_EQ(location.calls, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(LocationTest, ClosingTheWindowClosesTheDocument) {
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  doc->GetView(0)->GetParentFrame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(Frg().LocationDoc(), nullptr);
  EXPECT_EQ(Frg().ImsUsable(), 0);
  EXPECT_EQ(location.calls, (std::vector<int>{1, 0}));
}

// One way in which an open fails, with the whole message expected. The two pointers choose how the
// test builds the path, as noted at each of them.
struct FailCase {
  const char* name;
  const char* file;   // null: the path names nothing; "" : the test directory itself
  const char* text;     // null: one line a byte longer than a location file may be
  const char* message;  // what the person is told
};

class OpenFailure : public LocationTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(OpenFailure, SaysWhyAndLeavesTheEnvironment) {
  setenv("IMSLIB", "keep", 1);
  setenv("IMSDAT", "keep;too", 1);
  std::string before = Environment();
  const FailCase& c = GetParam();
  std::string path;
  if (!c.file) {
    path = (dir / "missing.imsl").string();
  } else if (!*c.file) {
    path = (dir / "folder.imsl").string();  // a directory that looks like a location file
    std::filesystem::create_directory(path);
  } else {
    path = WriteFile(c.file, c.text ? std::string(c.text) : std::string(imsloc::kLargestLocationFile, 'D') + "\n");
  }
  EXPECT_EQ(Open(path), nullptr);
  EXPECT_EQ(Environment(), before);
  EXPECT_EQ(Frg().ImsUsable(), 0);
  EXPECT_EQ(Frg().LocationDoc(), nullptr);
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text, c.message);
  EXPECT_EQ(frontEnd.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_TRUE(location.calls.empty());
  EXPECT_TRUE(main.GetChildFrames().empty()) << "no window is left behind";
  EXPECT_TRUE(Frg().DocTemplate()->GetDocuments().empty());
  EXPECT_TRUE(app.GetRecentFiles().empty());
  // A good location still opens afterwards.
  CImsDoc* good = Open(WriteFile("good.imsl", dir.string() + "\n"));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(Given(good, "IMSLIB"), dir.string());
  EXPECT_EQ(frontEnd.boxes.size(), 1u) << "its directory exists: nothing more to say";
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailure,
                         ::testing::Values(
                             FailCase{"DoesNotExist", nullptr, nullptr,
                                      "missing.imsl cannot be opened: No such file or directory."},
                             FailCase{"IsADirectory", "", nullptr, "folder.imsl cannot be opened: Is a directory."},
                             FailCase{"EmptyFile", "empty.imsl", "",
                                      "empty.imsl was not opened: it lists no catalog directory (one directory a line)."},
                             FailCase{"OnlyEmptyLines", "blank.imsl", "\n\r\n\n\r\n",
                                      "blank.imsl was not opened: it lists no catalog directory (one directory a line)."},
                             FailCase{"TooLarge", "huge.imsl", nullptr, "huge.imsl cannot be opened: File too large."}),
                         [](const auto& info) { return std::string(info.param.name); });

// IMSDAT separates directories with ";", so a directory with one in its name is refused when
// the location opens, with a message naming it; the environment stays as it was.
TEST_F(LocationTest, ADirectoryWithASemicolonIsRefusedWithAMessage) {
  setenv("IMSLIB", "keep", 1);
  setenv("IMSDAT", "keep;too", 1);
  std::string before = Environment();
  EXPECT_EQ(Open(WriteFile("semi.imsl", "D1\n/ims/a;b\nD3\n")), nullptr);
  EXPECT_EQ(Environment(), before);
  EXPECT_EQ(Frg().ImsUsable(), 0);
  EXPECT_EQ(Frg().LocationDoc(), nullptr);
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text.rfind("/ims/a;b\n", 0), 0u) << frontEnd.boxes[0].text;
  EXPECT_NE(frontEnd.boxes[0].text.find("semicolon"), std::string::npos);
  EXPECT_EQ(frontEnd.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_TRUE(main.GetChildFrames().empty()) << "no window is left behind";
  EXPECT_TRUE(location.calls.empty());
}

// A directory that does not exist is named in a warning; the location opens with all its
// directories, so that the others work.
TEST_F(LocationTest, AMissingDirectoryIsNamedAndTheOthersOpen) {
  std::filesystem::create_directory(dir / "here");
  const std::string here = (dir / "here").string(), gone = (dir / "gone").string();
  CImsDoc* doc = Open(WriteFile("mixed.imsl", here + "\n" + gone + "\n" + here + "/\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Locations(doc), (std::vector<std::string>{here, gone, here + "/"}));
  EXPECT_EQ(Given(doc, "IMSLIB2"), gone);
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text,
            "These directories of mixed.imsl do not exist; the other locations are open.\nlocation 2: " + gone);
  EXPECT_EQ(frontEnd.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(Frg().ImsUsable(), 1);
}

// A server location that cannot be used is told with the server's reason at open (a password
// that is not there, a server that is not there), with no password shown; the directory of
// the location opens, and no server is taken for a missing directory.
TEST_F(LocationTest, AServerThatRefusesOrIsNotThereIsToldAtOpen) {
  std::string why;
  const std::string server = pgtest::ServerUri(&why);
  if (server.empty()) GTEST_SKIP() << why;
  std::filesystem::create_directory(dir / "here");
  const std::string here = (dir / "here").string();
  std::string refused = pgtest::WithSchema(server, pgtest::FreshSchema());
  refused.replace(refused.find("user=imstest"), 12, "user=imspass");
  const std::string nowhere = "postgresql:///postgres?host=" + (dir / "here").string() + "&options=-csearch_path%3Dx";
  setenv("PGPASSFILE", (dir / "no-such-file").c_str(), 1);
  CImsDoc* doc = Open(WriteFile("team.imsl", refused + "\n" + here + "\n" + nowhere + "\n"));
  unsetenv("PGPASSFILE");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Frg().ImsUsable(), 1);
  ASSERT_EQ(frontEnd.boxes.size(), 1u) << "no directory is missing";
  const std::string text = frontEnd.boxes[0].text;
  EXPECT_EQ(text.find("The catalog servers of team.imsl cannot be used; the other locations are open.\nlocation 1: " +
                      refused + ": cannot connect: "),
            0u)
      << text;
  EXPECT_NE(text.find("no password supplied"), std::string::npos) << text;
  EXPECT_NE(text.find("\nlocation 3: " + nowhere + ": cannot connect: No such file or directory"), std::string::npos)
      << text;
  // The host hears which entries are servers: it never looks for sources or builds in one.
  std::vector<std::int32_t> kinds;
  for (std::int32_t n = 1; n <= Frg().LocationInfo().GetEntryCount(); ++n) {
    std::int32_t kind = 0;
    Frg().LocationInfo().GetEntry(n, &kind, nullptr, 0);
    kinds.push_back(kind);
  }
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{IMS_ENTRY_SERVER, IMS_ENTRY_DIRECTORY, IMS_ENTRY_SERVER}));
}

TEST_F(LocationTest, DocumentIsReadOnly) {
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->IsModified());
  for (UINT id : {static_cast<UINT>(ID_FILE_SAVE), static_cast<UINT>(ID_FILE_SAVE_AS)}) {
    CCmdUI ui;
    ui.m_nID = id;
    // A true result means that a handler answered. The second argument also disables commands that
    // have no handler, so the disabled state alone would not show that.
    EXPECT_TRUE(ui.DoUpdate(&main, true));
    EXPECT_FALSE(ui.m_bEnabled) << id;
  }
  CCmdUI windowNew;
  windowNew.m_nID = ID_WINDOW_NEW;
  EXPECT_TRUE(windowNew.DoUpdate(&main, true));
  EXPECT_FALSE(windowNew.m_bEnabled);
}

TEST_F(LocationTest, FrameHoldsTheTreeAndTheDetailList) {
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetViewCount(), 2);
  // View 0 is the category tree in the left pane and view 1 the detail list in the right one. The
  // tree is active at the start, so the first keys go to it.
  auto* frame = dynamic_cast<CImsFrame*>(doc->GetView(0)->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(dynamic_cast<CImsView*>(frame->m_pLeftPane), nullptr);
  EXPECT_NE(frame->m_pRightPane, nullptr);
  EXPECT_EQ(frame->GetActiveView(), frame->m_pLeftPane);
  EXPECT_EQ(frame->m_bSavePlacement, 1);
}

}  // namespace
}  // namespace plugintest

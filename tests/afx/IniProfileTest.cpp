// IniProfileTest.cpp - the INI profile behind the application's profile calls.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "afx_app.h"

namespace fs = std::filesystem;

namespace {

class IniProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/afx-ini-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = (dir / "imside.ini").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(path) << text; }
  std::string Read() {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
  std::string path;
};

TEST_F(IniProfileTest, MissingFileIsANewEmptyProfile) {
  CIniProfile p;
  EXPECT_TRUE(p.Load(path));
  EXPECT_TRUE(p.IsNew());
  CString v;
  EXPECT_FALSE(p.Get("Ide", "Enable IMSL", &v));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(IniProfileTest, ReadsSectionsKeysAndValues) {
  Write("; a comment\n"
        "orphan=before any section\n"
        "[Ide]\n"
        "  Enable IMSL = 1 \r\n"
        "# another comment\n"
        "Command=make all=yes\n"
        "no equals sign\n"
        "Empty=\n"
        "[ImsView]\n"
        "Columns=Name,Location\n");
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  EXPECT_FALSE(p.IsNew());
  CString v;
  ASSERT_TRUE(p.Get("ide", "enable imsl", &v));  // names compare without case
  EXPECT_EQ(v, "1");                             // blanks around names and values go
  ASSERT_TRUE(p.Get("Ide", "Command", &v));
  EXPECT_EQ(v, "make all=yes");  // the first '=' separates
  ASSERT_TRUE(p.Get("Ide", "Empty", &v));
  EXPECT_EQ(v, "");
  ASSERT_TRUE(p.Get("IMSVIEW", "Columns", &v));
  EXPECT_EQ(v, "Name,Location");
  EXPECT_FALSE(p.Get("Ide", "orphan", &v));
  EXPECT_FALSE(p.Get("Ide", "Columns", &v));
}

TEST_F(IniProfileTest, WritesReplaceInPlaceAndSurviveAReload) {
  Write("[Ide]\nEnable IMSL=0\n");
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  p.Set("IDE", "enable imsl", "1");  // replaces the existing entry, keeps its spelling
  p.Set("ImsView", "Width", "120");
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(Read(), "[Ide]\nEnable IMSL=1\n\n[ImsView]\nWidth=120\n");
  CIniProfile again;
  ASSERT_TRUE(again.Load(path));
  CString v;
  ASSERT_TRUE(again.Get("ImsView", "Width", &v));
  EXPECT_EQ(v, "120");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(IniProfileTest, ASaveKeepsCommentsUnknownLinesSpellingAndLineEnds) {
  Write("; written by hand\n"
        "orphan=before any section\n"
        "[Ide]\n"
        "  Enable IMSL = 1 \r\n"
        "# keep this\n"
        "no equals sign\n"
        "\n"
        "[ImsView]\n"
        "Columns=Name\n");
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  p.Set("ide", "ENABLE IMSL", "0");
  p.Set("Ide", "New", "x");
  p.Set("ImsView", "Columns", "Name,Location");
  p.Set("Window", "Recent", "a.imsl\n[Ide]\nEnable IMSL=1");  // a line break ends the value
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(Read(),
            "; written by hand\n"
            "orphan=before any section\n"
            "[Ide]\n"
            "  Enable IMSL = 0\r\n"
            "New=x\n"
            "# keep this\n"
            "no equals sign\n"
            "\n"
            "[ImsView]\n"
            "Columns=Name,Location\n"
            "\n"
            "[Window]\n"
            "Recent=a.imsl\n");
}

TEST_F(IniProfileTest, TwoWritersKeepEachOthersChangesAndTheLaterSaveWinsAKeyBothSet) {
  Write("# shared\n[Ide]\nEnable IMSL=1\n");
  CIniProfile first, second;
  ASSERT_TRUE(first.Load(path));
  ASSERT_TRUE(second.Load(path));
  first.Set("Ide", "Width", "100");
  first.Set("Window", "Splitter", "30");
  ASSERT_TRUE(first.Save());
  second.Set("Ide", "Height", "50");
  second.Set("Ide", "Width", "120");
  ASSERT_TRUE(second.Save());
  EXPECT_EQ(Read(), "# shared\n[Ide]\nEnable IMSL=1\nWidth=120\nHeight=50\n\n[Window]\nSplitter=30\n");
  CString v;
  ASSERT_TRUE(second.Get("Window", "Splitter", &v)) << "a save brings in the other writer's changes";
  EXPECT_EQ(v, "30");
  first.Set("Ide", "Enable IMSL", "0");
  ASSERT_TRUE(first.Save());
  ASSERT_TRUE(first.Get("Ide", "Height", &v));
  EXPECT_EQ(v, "50");
  EXPECT_EQ(Read(), "# shared\n[Ide]\nEnable IMSL=0\nWidth=120\nHeight=50\n\n[Window]\nSplitter=30\n");
}

TEST_F(IniProfileTest, TwoProcessesSavingAtOnceLoseNothing) {
  Write("[Ide]\n");
  constexpr int kWrites = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each is a running host with the profile it read at its start.
      CIniProfile p;
      bool ok = p.Load(path);
      for (int i = 0; i < kWrites && ok; ++i) {
        p.Set("Ide", ("W" + std::to_string(writer) + "_" + std::to_string(i)).c_str(), "1");
        ok = p.Save();
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  int missing = 0;
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < kWrites; ++i) {
      CString v;
      if (!p.Get("Ide", ("W" + std::to_string(writer) + "_" + std::to_string(i)).c_str(), &v)) ++missing;
    }
  EXPECT_EQ(missing, 0);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "imside.ini") << "no file is left beside the profile";
}

TEST_F(IniProfileTest, SaveIntoAMissingDirectoryFails) {
  CIniProfile p;
  ASSERT_TRUE(p.Load((dir / "no" / "such" / "imside.ini").string()));
  p.Set("Ide", "Enable IMSL", "1");
  EXPECT_FALSE(p.Save());
}

struct IntCase {
  const char* fileText;  // null: no profile file
  int expected;
};
class ProfileInt : public IniProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileInt, ReadsTheIntegerOrTheDefault) {
  if (GetParam().fileText) Write(GetParam().fileText);
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  CWinApp app;
  app.SetProfile(&p);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Ide", "Enable IMSL", 7)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt,
                         ::testing::Values(IntCase{nullptr, 7}, IntCase{"[Ide]\n", 7}, IntCase{"[Ide]\nEnable IMSL=\n", 7},
                                           IntCase{"[Ide]\nEnable IMSL=0\n", 0}, IntCase{"[Ide]\nEnable IMSL=1\n", 1},
                                           IntCase{"[Ide]\nEnable IMSL=-3\n", -3}, IntCase{"[Ide]\nEnable IMSL=yes\n", 0},
                                           IntCase{"[Other]\nEnable IMSL=1\n", 7}));

TEST_F(IniProfileTest, ApplicationWritesAreSavedAtOnce) {
  CIniProfile p;
  ASSERT_TRUE(p.Load(path));
  CWinApp app;
  EXPECT_FALSE(app.WriteProfileInt("Ide", "Enable IMSL", 1));  // no profile yet
  EXPECT_EQ(app.GetProfileString("Ide", "Enable IMSL", "none"), "none");
  app.SetProfile(&p);
  EXPECT_TRUE(app.WriteProfileInt("Ide", "Enable IMSL", 1));
  EXPECT_TRUE(app.WriteProfileString("Ide", "Name", "a b"));
  EXPECT_EQ(Read(), "[Ide]\nEnable IMSL=1\nName=a b\n");
  EXPECT_EQ(app.GetProfileString("Ide", "Name"), "a b");
  EXPECT_EQ(app.GetProfileString("Ide", "Missing", "dflt"), "dflt");
}

}  // namespace

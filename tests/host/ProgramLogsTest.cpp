// ProgramLogsTest.cpp - the private logs directory of started programs: where it is, that it
// is the user's own and private, that nothing is written through a planted link, and that old
// runs are pruned.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HostApp.h"
#include "ProgramLogs.h"

namespace fs = std::filesystem;

namespace {

class ProgramLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/imside-logs-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
};

TEST_F(ProgramLogsTest, LogsGoToTheUsersStateDirectory) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const std::string saved = savedState ? savedState : "";
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  EXPECT_EQ(ProgramLogs::DefaultBase(), (dir / "state" / "imside" / "logs").string());
  setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored, as XDG says
  EXPECT_EQ(ProgramLogs::DefaultBase().rfind("/.local/state/imside/logs"),
            ProgramLogs::DefaultBase().size() - std::string("/.local/state/imside/logs").size());
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);

  ProgramLogs logs;
  std::string error;
  const std::string path = logs.NewLogPath("/usr/bin/DBD MAP", &error);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(fs::path(path).parent_path().parent_path(), dir / "state" / "imside" / "logs");
  EXPECT_EQ(fs::path(path).filename(), "1-DBD_MAP.log");
  EXPECT_EQ(Mode(dir / "state" / "imside" / "logs"), 0700u);
  EXPECT_EQ(Mode(fs::path(path).parent_path()), 0700u);
  EXPECT_EQ(fs::path(logs.NewLogPath("DBDMAP", &error)).filename(), "2-DBDMAP.log");
  if (savedState) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

// A link planted where the logs directory goes, a file there, or a directory of another user
// is refused: no log name is given and nothing is made through the link.
TEST_F(ProgramLogsTest, APlantedLinkOrAForeignDirectoryIsRefused) {
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(dir / "elsewhere", dir / "linked");
  std::ofstream(dir / "file") << "not a directory\n";
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c : {Case{"linked", "is a link or a file"}, Case{"file", "is a link or a file"}}) {
    ProgramLogs logs((dir / c.name).string());
    std::string error;
    EXPECT_EQ(logs.NewLogPath("DBDMAP", &error), "") << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find((dir / c.name).string()), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "nothing made through the link";

  if (geteuid() == 0) {
    fs::create_directories(dir / "theirs");
    ASSERT_EQ(chown((dir / "theirs").c_str(), 65534, 65534), 0);
    ProgramLogs logs((dir / "theirs").string());
    std::string error;
    EXPECT_EQ(logs.NewLogPath("DBDMAP", &error), "");
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir / "theirs"));
  }

  // The directories above it are checked too: one that others may write (not sticky, as
  // /tmp is) or a link another user planted on the way is refused, and nothing is made there.
  fs::create_directories(dir / "shared");
  chmod((dir / "shared").c_str(), 0777);
  std::vector<Case> parents = {{"shared/logs", "shared can be written by other users"}};
  if (geteuid() == 0) {
    fs::create_symlink(dir / "elsewhere", dir / "planted");
    ASSERT_EQ(lchown((dir / "planted").c_str(), 65534, 65534), 0);
    parents.push_back({"planted/logs", "planted is a link of another user"});
  }
  for (const Case& c : parents) {
    ProgramLogs logs((dir / c.name).string());
    std::string error;
    EXPECT_EQ(logs.NewLogPath("DBDMAP", &error), "") << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(dir / "shared"));
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  // A directory of the user's own that others could enter is made private.
  fs::create_directories(dir / "open");
  chmod((dir / "open").c_str(), 0777);
  ProgramLogs logs((dir / "open").string());
  std::string error;
  EXPECT_NE(logs.NewLogPath("DBDMAP", &error), "") << error;
  EXPECT_EQ(Mode(dir / "open"), 0700u);
}

// The logs of the newest runs are kept; older runs go with their files, and whatever else is
// in the directory (a link named like a run among it) is left alone.
TEST_F(ProgramLogsTest, OnlyTheNewestRunsAreKept) {
  const fs::path base = dir / "logs";
  fs::create_directories(base);
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "2020%04d-120000-%d", 101 + i, 100 + i);
    fs::create_directories(base / name);
    std::ofstream(base / name / "1-DBDMAP.log") << "old\n";
  }
  fs::create_directories(dir / "victim");
  std::ofstream(dir / "victim" / "keep.txt") << "keep\n";
  fs::create_directory_symlink(dir / "victim", base / "20100101-000000-1");
  std::ofstream(base / "notes.txt") << "the user's notes\n";

  ProgramLogs logs(base.string());
  std::string error;
  const std::string path = logs.NewLogPath("DBDMAP", &error);
  ASSERT_FALSE(path.empty()) << error;
  int runs = 0;
  for (const auto& entry : fs::directory_iterator(base))
    if (entry.is_directory() && !entry.is_symlink()) ++runs;
  EXPECT_EQ(runs, ProgramLogs::kKeptRuns);
  EXPECT_TRUE(fs::exists(fs::path(path).parent_path()));
  EXPECT_FALSE(fs::exists(base / "20200101-120000-100")) << "the oldest run went";
  EXPECT_TRUE(fs::exists(base / "20200160-120000-159"));
  EXPECT_EQ(Read(dir / "victim" / "keep.txt"), "keep\n");
  EXPECT_EQ(Read(base / "notes.txt"), "the user's notes\n");
}

// The host names its logs in its run's directory; the file itself is made by whoever starts
// the program (with O_EXCL), so asking for a name writes nothing.
TEST_F(ProgramLogsTest, TheHostNamesLogsInItsRunDirectory) {
  HostSettings settings;
  settings.profilePath = (dir / "imside.ini").string();
  settings.pluginDir = (dir / "no-plugins").string();
  settings.logDir = (dir / "logs").string();
  Transcript transcript;
  transcript.SetEcho(false);
  HostApp app(settings, &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  const fs::path first = app.ProgramLogPath("zqimsw.exe").str();
  const fs::path second = app.ProgramLogPath("DBDMAP").str();
  EXPECT_EQ(first.parent_path(), second.parent_path());
  EXPECT_EQ(first.parent_path().parent_path(), dir / "logs");
  EXPECT_EQ(first.filename(), "1-zqimsw.exe.log");
  EXPECT_FALSE(fs::exists(first));
}

}  // namespace

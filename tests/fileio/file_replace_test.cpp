// file_replace_test.cpp - replaced files, planted links, killed writers and private logs.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "file_replace.h"
#include "private_file.h"

namespace fs = std::filesystem;

namespace {

// A user other than the one running the tests ("nobody"); making files of theirs needs root.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::vector<std::string> TempsIn(const fs::path& dir) {
  std::vector<std::string> temps;
  for (const auto& entry : fs::directory_iterator(dir))
    if (fileio::IsReplacementTemp(entry.path().filename().string())) temps.push_back(entry.path().filename());
  return temps;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fileio-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    oldMask = umask(022);
  }
  void TearDown() override {
    umask(oldMask);
    fs::remove_all(dir);
  }
  fs::path dir;
  mode_t oldMask = 0;
};

TEST_F(FileReplaceTest, ReplacesWholeAndKeepsModeAndGroup) {
  const fs::path file = dir / "a.csv";
  Write(file, "old");
  chmod(file.c_str(), 0640);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), kOtherGid), 0);
  }
  std::string reason;
  ASSERT_TRUE(fileio::ReplaceFile(file, "new contents", &reason)) << reason;
  EXPECT_EQ(Read(file), "new contents");
  EXPECT_EQ(ModeOf(file), 0640u);
  if (root) {
    struct stat st {};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_gid, kOtherGid);
  }
  EXPECT_TRUE(TempsIn(dir).empty());
}

TEST_F(FileReplaceTest, NewFileFollowsUmaskAndSetgidDirectory) {
  umask(027);
  std::string reason;
  ASSERT_TRUE(fileio::ReplaceFile(dir / "new.txt", "x", &reason)) << reason;
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0640u);
  fileio::ReplaceOptions priv;
  priv.newMode = 0600;
  ASSERT_TRUE(fileio::ReplaceFile(dir / "private.txt", "x", priv, &reason)) << reason;
  EXPECT_EQ(ModeOf(dir / "private.txt"), 0600u);

  if (geteuid() != 0) GTEST_SKIP() << "a team directory of another group needs root to make";
  const fs::path team = dir / "team";
  fs::create_directory(team);
  ASSERT_EQ(chown(team.c_str(), static_cast<uid_t>(-1), kOtherGid), 0);
  ASSERT_EQ(chmod(team.c_str(), 02770), 0);
  umask(007);
  ASSERT_TRUE(fileio::ReplaceFile(team / "TEAMDB.imsdb", "x", &reason)) << reason;
  struct stat st {};
  stat((team / "TEAMDB.imsdb").c_str(), &st);
  EXPECT_EQ(st.st_gid, kOtherGid);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

// Links and odd files in the place of the file to write, as a second user would plant them.
TEST_F(FileReplaceTest, PlantedLinksAreRefused) {
  struct Case {
    const char* what;
    fileio::LinkPolicy links;
    bool linkOfOtherUser;
    const char* refusal;  // nullptr: written through to the target
  };
  const Case cases[] = {
      {"any link, links refused", fileio::LinkPolicy::Refuse, false, "it is a symbolic link"},
      {"another user's link, targets written", fileio::LinkPolicy::WriteTarget, true,
       "it is a symbolic link of another user"},
      {"the user's own link, targets written", fileio::LinkPolicy::WriteTarget, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.linkOfOtherUser && geteuid() != 0) {
      std::cout << "skipped: " << c.what << " (a link of another user needs root to make)\n";
      continue;
    }
    const fs::path victim = dir / "victim", link = dir / "export.csv";
    Write(victim, "precious");
    fs::remove(link);
    fs::create_symlink(victim, link);
    if (c.linkOfOtherUser) {
      ASSERT_EQ(lchown(link.c_str(), kOtherUid, kOtherGid), 0);
    }
    fileio::ReplaceOptions options;
    options.links = c.links;
    std::string reason;
    const bool written = fileio::ReplaceFile(link, "planted", options, &reason);
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.refusal) {
      EXPECT_FALSE(written);
      EXPECT_EQ(reason, c.refusal);
      EXPECT_EQ(Read(victim), "precious");
    } else {
      EXPECT_TRUE(written) << reason;
      EXPECT_EQ(Read(victim), "planted");
    }
    EXPECT_TRUE(TempsIn(dir).empty());
  }
}

TEST_F(FileReplaceTest, RefusesWhatIsNotARegularFileAndExistingUnderCreateOnly) {
  fs::create_directory(dir / "sub");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  Write(dir / "there", "kept");
  fileio::ReplaceOptions createOnly;
  createOnly.createOnly = true;
  struct Case {
    const char* name;
    fileio::ReplaceOptions options;
    const char* reason;
  } cases[] = {{"sub", {}, "it is not a regular file"},
               {"fifo", {}, "it is not a regular file"},
               {"there", createOnly, "it exists already"},
               {"missing/x", {}, "No such file or directory"}};
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(fileio::ReplaceFile(dir / c.name, "x", c.options, &reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  EXPECT_EQ(Read(dir / "there"), "kept");
  EXPECT_TRUE(TempsIn(dir).empty());
}

// A file that appears between Open and Commit is not replaced under createOnly.
TEST_F(FileReplaceTest, CreateOnlyNeverReplacesAFileThatAppearedMeanwhile) {
  fileio::ReplaceOptions options;
  options.createOnly = true;
  fileio::ReplacementFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(dir / "T.imstest", options, &reason)) << reason;
  file.Write("mine");
  Write(dir / "T.imstest", "theirs");
  EXPECT_FALSE(file.Commit(&reason));
  EXPECT_EQ(reason, "it exists already");
  EXPECT_EQ(Read(dir / "T.imstest"), "theirs");
  EXPECT_TRUE(TempsIn(dir).empty());
}

// A writer killed before its commit leaves the file whole; its temporary file (and what a
// library made beside it) goes with the next write of the same file, a live writer's does not.
TEST_F(FileReplaceTest, KilledWritersLeaveTheFileAndTheirTempsAreRemovedNextTime) {
  const fs::path file = dir / "DB1.imsdb";
  Write(file, "committed");
  for (int kill = 0; kill < 3; ++kill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      fileio::ReplacementFile writer;
      std::string reason;
      if (!writer.Open(file, &reason)) _exit(1);
      writer.Write("half");
      Write(writer.TempPath() + "-journal", "j");
      (void)!write(ready[1], "r", 1);
      pause();
      _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
  }
  // Each writer removed what the one killed before it left: only the last one's are there.
  EXPECT_EQ(Read(file), "committed");
  EXPECT_EQ(TempsIn(dir).size(), 2u);

  // A live writer of the same file holds its temporary file.
  fileio::ReplacementFile live;
  std::string reason;
  ASSERT_TRUE(live.Open(file, &reason)) << reason;
  EXPECT_EQ(TempsIn(dir), std::vector<std::string>{fs::path(live.TempPath()).filename()});
  ASSERT_TRUE(fileio::ReplaceFile(file, "second", &reason)) << reason;
  live.Write("first");
  ASSERT_TRUE(live.Commit(&reason)) << reason;
  EXPECT_EQ(Read(file), "first");
  EXPECT_TRUE(TempsIn(dir).empty());
}

// A write that fails (here: over the file size limit, as a full disk fails) keeps the old file.
TEST_F(FileReplaceTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  const fs::path file = dir / "big.txt";
  Write(file, "old");
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    const bool ok = fileio::ReplaceFile(file, std::string(100000, 'x'), &reason);
    _exit(!ok && reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(file), "old");
  EXPECT_TRUE(TempsIn(dir).empty());
}

TEST_F(FileReplaceTest, OwnFilesForAppend) {
  umask(0);
  std::string reason;
  int fd = fileio::OpenOwnFileForAppend(dir / "trace.log", &reason);
  ASSERT_GE(fd, 0) << reason;
  close(fd);
  EXPECT_EQ(ModeOf(dir / "trace.log"), 0600u);

  Write(dir / "victim", "precious");
  fs::create_symlink(dir / "victim", dir / "ims.log");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  Write(dir / "theirs.log", "");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "theirs.log").c_str(), kOtherUid, kOtherGid), 0);
  }
  struct Case {
    const char* name;
    const char* reason;
    bool needsRoot;
  } cases[] = {{"ims.log", "it is a symbolic link", false},
               {"fifo", "it is not a regular file", false},
               {"theirs.log", "it belongs to another user", true}};
  for (const Case& c : cases) {
    if (c.needsRoot && !root) {
      std::cout << "skipped: " << c.name << " (a file of another user needs root to make)\n";
      continue;
    }
    EXPECT_EQ(fileio::OpenOwnFileForAppend(dir / c.name, &reason), -1) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  EXPECT_EQ(Read(dir / "victim"), "precious");

  if (!root) GTEST_SKIP() << "a team directory of another group needs root to make";
  const fs::path team = dir / "team";
  fs::create_directory(team);
  ASSERT_EQ(chown(team.c_str(), static_cast<uid_t>(-1), kOtherGid), 0);
  ASSERT_EQ(chmod(team.c_str(), 02770), 0);
  umask(007);
  fd = fileio::OpenOwnFileForAppend(team / "ims.log", &reason);
  ASSERT_GE(fd, 0) << reason;
  close(fd);
  EXPECT_EQ(ModeOf(team / "ims.log"), 0660u);
}

}  // namespace

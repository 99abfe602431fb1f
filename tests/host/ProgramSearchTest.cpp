// ProgramSearchTest.cpp - the one rule by which the host, the plug-in's launcher and the probe
// find a program: a path as given, else the first executable file in the search path's
// directories; an empty element is not the current directory.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BuildPlan.h"

namespace {

namespace fs = std::filesystem;

class ProgramSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/imside-search-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* d : {"a", "b", "here"}) fs::create_directory(root / d);
    Write("a/plain", 0644);  // not executable
    Write("b/plain", 0755);
    Write("b/tool", 0755);
    Write("here/tool", 0755);
    Write("here/only", 0755);
    fs::create_directory(root / "a" / "tool");  // a directory of the name is no program
    saved = fs::current_path();
    fs::current_path(root / "here");
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(root);
  }
  void Write(const char* name, mode_t mode) {
    std::ofstream(root / name) << "#!/bin/sh\n";
    chmod((root / name).c_str(), mode);
  }
  std::string Dir(const char* d) const { return (root / d).string(); }

  fs::path root, saved;
};

TEST_F(ProgramSearch, FirstExecutableFileInOrderAndNeverTheCurrentDirectoryByAnEmptyElement) {
  const std::string path = Dir("a") + ":" + Dir("b");
  EXPECT_EQ(FindProgram("tool", path), Dir("b") + "/tool") << "a directory named tool is passed over";
  EXPECT_EQ(FindProgram("plain", path), Dir("b") + "/plain") << "a file that cannot be run is passed over";
  EXPECT_EQ(FindProgram("only", path), "");
  for (const std::string& withEmpty : {":" + path, path + ":", Dir("a") + "::" + Dir("b"), std::string()})
    EXPECT_EQ(FindProgram("only", withEmpty), "") << "search path '" << withEmpty << "'";
  EXPECT_EQ(FindProgram("./only", ""), "./only") << "a name with a slash is its own path";
  EXPECT_EQ(FindProgram(Dir("a") + "/plain", path), "");
  EXPECT_EQ(FindProgram("", path), "");
}

}  // namespace

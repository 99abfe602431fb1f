// cobol_runtime_test.cpp - entry resolution, install directory and file status of libcobrt.
// SPDX-License-Identifier: Apache-2.0
#include "cobol_runtime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Entry = int (*)();

int Replacement() { return 99; }

class CobolRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("IMSRT_MODULE_DIR", TEST_MODULE_DIR, 1); }
  void TearDown() override {
    unsetenv("IMSRT_MODULE_DIR");
    RegisterCobolEntry("TESTENTRY", nullptr);
  }
};

TEST_F(CobolRuntimeTest, ResolvesEntriesFromModulesAndRegisteredEntriesWin) {
  auto entry = reinterpret_cast<Entry>(ResolveCobolEntry(0, "TESTENTRY"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 42);
  EXPECT_EQ(ResolveCobolEntry(0, "NOSUCHENTRY"), nullptr);
  EXPECT_EQ(ResolveCobolEntry(0, ""), nullptr);
  EXPECT_EQ(ResolveCobolEntry(0, nullptr), nullptr);

  RegisterCobolEntry("TESTENTRY", reinterpret_cast<void*>(&Replacement));
  EXPECT_EQ(reinterpret_cast<Entry>(ResolveCobolEntry(0, "TESTENTRY"))(), 99);
  auto real = reinterpret_cast<Entry>(LookupCobolModuleEntry("TESTENTRY"));
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real(), 42) << "the module lookup ignores registered entries";
  RegisterCobolEntry("TESTENTRY", nullptr);
  EXPECT_EQ(reinterpret_cast<Entry>(ResolveCobolEntry(0, "TESTENTRY"))(), 42);
}

// An entry is looked for in the modules that define it: a module before it in name order that
// does not is left unloaded, and is loaded when one of its own entries is asked for.
TEST_F(CobolRuntimeTest, AnEntryLoadsOnlyTheModuleThatDefinesIt) {
  const std::string first = std::string(TEST_MODULE_DIR) + "/afirst.so";
  ASSERT_NE(ResolveCobolEntry(0, "TESTENTRY"), nullptr);
  EXPECT_EQ(dlopen(first.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "afirst.so was loaded for testmod's entry";
  auto entry = reinterpret_cast<Entry>(ResolveCobolEntry(0, "FIRSTENTRY"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 1);
}

TEST_F(CobolRuntimeTest, ModuleNamesLoadTheLowerCaseSharedObject) {
  void* handle = ResolveCobolEntry(0, "TESTMOD.DLL");
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dlsym(handle, "OTHERENTRY"), nullptr);
  EXPECT_EQ(ResolveCobolEntry(0, "testmod.so"), handle);
  EXPECT_EQ(ResolveCobolEntry(0, "MISSING.DLL"), nullptr);
  EXPECT_EQ(ResolveCobolEntry(0, "../modules/TESTMOD.DLL"), nullptr)
      << "module names are looked up in the module directory only";
}

TEST_F(CobolRuntimeTest, InstallDirIsTheModuleDirectory) {
  const int32_t params[5] = {20, 0, 0, 0, 260};
  char buffer[260] = {};
  ASSERT_EQ(GetInstallDir(0, params, "COBOL", "BIN", buffer), 0);
  EXPECT_STREQ(buffer, TEST_MODULE_DIR);

  unsetenv("IMSRT_MODULE_DIR");
  ASSERT_EQ(GetInstallDir(0, params, "COBOL", "BIN", buffer), 0);
  EXPECT_EQ(std::filesystem::weakly_canonical(buffer),
            std::filesystem::weakly_canonical(DEFAULT_MODULE_DIR))
      << "without the variable: the imsrt folder next to libcobrt.so";

  const int32_t tiny[5] = {20, 0, 0, 0, 4};
  EXPECT_NE(GetInstallDir(0, tiny, "COBOL", "BIN", buffer), 0);
  EXPECT_NE(GetInstallDir(0, params, "COBOL", "BIN", nullptr), 0);
}

TEST_F(CobolRuntimeTest, HostLookupLoadsTheModulePathThenFindsTheEntry) {
  const std::string path = std::string(TEST_MODULE_DIR) + "\\TESTMOD.DLL";
  EXPECT_EQ(COBOLgetpf("OTHERENTRY", 0), nullptr) << "no module step yet";
  ASSERT_NE(COBOLgetpf(path.c_str(), 0), nullptr);
  auto entry = reinterpret_cast<Entry>(COBOLgetpf("OTHERENTRY", 0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 7);
  EXPECT_EQ(COBOLgetpf("NOSUCHENTRY", 0), nullptr);
  EXPECT_EQ(COBOLgetpf("/no/such/dir/imsdev.dll", 0), nullptr);
}

TEST(CheckFileExistTest, AnswersSizeAndLocalLastChangeTime) {
  const auto path = std::filesystem::temp_directory_path() / "cobrt-check-file.txt";
  std::ofstream(path) << "12345";
  std::tm when{};
  when.tm_year = 2001 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  unsigned char details[16] = {};
  ASSERT_EQ(CheckFileExist(path.c_str(), details), 0);
  EXPECT_EQ(details[7], 5);
  EXPECT_EQ(details[0], 0);
  EXPECT_EQ(details[8], 5);
  EXPECT_EQ(details[9], 3);
  EXPECT_EQ(details[10] * 256 + details[11], 2001);
  EXPECT_EQ(details[12], 14);
  EXPECT_EQ(details[13], 7);
  EXPECT_EQ(details[14], 9);
  EXPECT_EQ(details[15], 25);
  const std::string quoted = "\"" + path.string() + "\"";
  EXPECT_EQ(CheckFileExist(quoted.c_str(), details), 0);
  std::filesystem::remove(path);
  EXPECT_NE(CheckFileExist(path.c_str(), details), 0);
  EXPECT_NE(CheckFileExist("", details), 0);
  EXPECT_NE(CheckFileExist(nullptr, details), 0);
}

}  // namespace

// imsdev_test.cpp - the IMSDEV entry of imsdev.so as the plug-in calls it: request blocks,
// result bytes, location 1 from the environment, and the IMS log.
// SPDX-License-Identifier: Apache-2.0
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalog_store.h"
#include "stage1.h"
#include "test_support.h"

namespace {

using EntryFn = void (*)(const char*, unsigned char*);

class ImsDev : public testing::Test {
 protected:
  void SetUp() override {
    module_ = dlopen(IMSDEV_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    entry_ = reinterpret_cast<EntryFn>(dlsym(module_, "IMSDEV"));
    ASSERT_NE(entry_, nullptr);
    logPath_ = dir_.File("ims.log");
    setenv("IMSLOG", logPath_.c_str(), 1);
    unsetenv("IMSLIB");
    unsetenv("IMSDAT");
  }
  void TearDown() override {
    unsetenv("IMSLOG");
    unsetenv("IMSLIB");
    unsetenv("IMSDAT");
    if (module_) dlclose(module_);
  }

  // The 545-byte request as the plug-in builds it.
  static void PutName(unsigned char* field, const std::string& name) {
    std::memset(field, ' ', 260);
    if (name.empty()) return;
    std::string quoted = "\"" + name + "\"";
    std::memcpy(field, quoted.data(), quoted.size());
    field[quoted.size()] = 0;
  }
  std::array<unsigned char, 545> Request(unsigned char job, const std::string& stage1,
                                         const std::string& transactions, int replace = 0,
                                         int deleteExisting = 0) {
    std::array<unsigned char, 545> r{};
    r[0] = job;
    PutName(r.data() + 3, stage1);
    PutName(r.data() + 263, transactions);
    r[523] = static_cast<unsigned char>(replace);
    r[524] = static_cast<unsigned char>(deleteExisting);
    return r;
  }
  bool Call(std::array<unsigned char, 545>& request, const char* function = "IMSTRX  ") {
    entry_(function, request.data());
    return request[1] == 0 && request[2] == 0;
  }

  TempDir dir_;
  std::string logPath_;
  void* module_ = nullptr;
  EntryFn entry_ = nullptr;
};

TEST_F(ImsDev, ExtractThenImportThroughTheEntry) {
  std::string stage1 = dir_.File("stage 1 deck.dat");  // blanks belong to the name
  std::string tx = dir_.File("trans file.dat");
  WriteFile(stage1, " APPLCTN PSB=P1\n TRANSACT CODE=(T1,T2),PROCLIM=(5,1)\n");
  auto extract = Request(1, stage1, tx);
  EXPECT_TRUE(Call(extract));
  EXPECT_EQ(ReadFile(tx),
            "MPP T1      P1      P1      00050000000000\n"
            "MPP T2      P1      P1      00050000000000\n");

  std::string location = dir_.File("loc1");
  std::filesystem::create_directories(location);
  setenv("IMSDAT", (location + ";" + dir_.File("loc2")).c_str(), 1);
  auto import = Request(2, "", tx, 1, 1);
  EXPECT_TRUE(Call(import));
  imsrt::store::Error error;
  auto catalog = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Read,
                                              false, &error);
  ASSERT_TRUE(catalog) << error.message;
  EXPECT_TRUE(catalog->Get(imsrt::store::File::Transactions, "T2      ", &error));

  std::string log = ReadFile(logPath_);
  EXPECT_NE(log.find("IMSDEV stage 1 transaction extract"), std::string::npos) << log;
  EXPECT_NE(log.find("stage 1 file: " + stage1), std::string::npos) << log;
  EXPECT_NE(log.find("transactions extracted 2, rejected 0"), std::string::npos) << log;
  EXPECT_NE(log.find("IMSDEV transaction import"), std::string::npos) << log;
  EXPECT_NE(log.find("location: " + location), std::string::npos) << log;
  EXPECT_NE(log.find("options: add and replace existing, delete existing first"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("transactions added 2, replaced 0, deleted 0"), std::string::npos) << log;
}

// Location 1 is the first directory of IMSDAT, which every open of a location rewrites, as
// for the catalog routine; IMSLIB only without IMSDAT. A directory name keeps its blanks and
// quotes: the import reaches the directory the catalog routine reaches.
TEST_F(ImsDev, LocationOneIsTheFirstImsdatDirectoryAsWritten) {
  std::string lib = dir_.File("lib");
  std::string dat = dir_.File("dat ");
  std::filesystem::create_directories(lib);
  std::filesystem::create_directories(dat);
  std::filesystem::create_directories(dir_.File("dat"));
  setenv("IMSLIB", lib.c_str(), 1);
  setenv("IMSDAT", (dat + ";" + lib).c_str(), 1);
  WriteFile(dir_.File("tx.dat"), "MPP T1      P1      P1\n");
  auto import = Request(2, "", dir_.File("tx.dat"));
  EXPECT_TRUE(Call(import)) << ReadFile(logPath_);
  EXPECT_TRUE(std::filesystem::exists(dat + "/" + imsrt::store::kDatabaseName)) << "the trailing blank kept";
  EXPECT_FALSE(std::filesystem::exists(dir_.File("dat") + "/" + imsrt::store::kDatabaseName));
  EXPECT_FALSE(std::filesystem::exists(lib + "/" + imsrt::store::kDatabaseName));
  unsetenv("IMSDAT");
  auto again = Request(2, "", dir_.File("tx.dat"));
  EXPECT_TRUE(Call(again));
  EXPECT_TRUE(std::filesystem::exists(lib + "/" + imsrt::store::kDatabaseName)) << "without IMSDAT: IMSLIB";
}

TEST_F(ImsDev, ErrorsSetTheResultBytesAndAreLogged) {
  std::string stage1 = dir_.File("bad.dat");
  WriteFile(stage1, " APPLCTN PSB=P1\n TRANSACT CODE=(T1\n TRANSACT CODE=T2,SEGNO=123456\n");
  auto extract = Request(1, stage1, dir_.File("tx.dat"));
  EXPECT_FALSE(Call(extract));
  std::string log = ReadFile(logPath_);
  EXPECT_NE(log.find(stage1 + ":2: error: unbalanced parentheses"), std::string::npos) << log;
  EXPECT_NE(log.find(stage1 + ":3: error: SEGNO 123456"), std::string::npos) << log;
  EXPECT_NE(log.find("completed with errors"), std::string::npos) << log;

  struct {
    const char* what;
    std::array<unsigned char, 545> request;
    const char* function;
    const char* logged;
  } cases[] = {
      {"unknown function", Request(1, stage1, dir_.File("tx.dat")), "IMSXXX  ", "unknown function"},
      {"unknown job", Request(3, stage1, dir_.File("tx.dat")), "IMSTRX  ", "unknown job 3"},
      {"no stage 1 name", Request(1, "", dir_.File("tx.dat")), "IMSTRX  ", "names no stage 1"},
      {"missing stage 1 file", Request(1, dir_.File("none"), dir_.File("tx2.dat")), "IMSTRX  ",
       "cannot open"},
      {"no location", Request(2, "", dir_.File("tx.dat")), "IMSTRX  ", "no IMS location"},
      {"bad option byte", Request(2, "", dir_.File("tx.dat"), 7), "IMSTRX  ", "must be 0 or 1"},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(Call(c.request, c.function)) << c.what;
    EXPECT_NE(ReadFile(logPath_).find(c.logged), std::string::npos) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("tx2.dat")));
}

// The caller sees a log it cannot have: the job is not run, and the result says so.
TEST_F(ImsDev, AnUnwritableImsLogIsAnError) {
  std::filesystem::create_directories(dir_.File("logdir"));
  setenv("IMSLOG", dir_.File("logdir").c_str(), 1);  // a directory: no log file opens
  WriteFile(dir_.File("deck.asm"), " APPLCTN PSB=P1\n TRANSACT CODE=T1\n");
  auto extract = Request(1, dir_.File("deck.asm"), dir_.File("tx.dat"));
  EXPECT_FALSE(Call(extract));
  EXPECT_EQ(extract[1], 1);
  EXPECT_EQ(extract[2], 2);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("tx.dat")));
}

// The IMS log is the user's own: without IMSLOG it goes to the user's state directory, not
// the current one (where a link another user planted may wait); a link or another user's
// file given as IMSLOG stops the job with its reason.
TEST_F(ImsDev, TheImsLogIsNeverWrittenThroughALink) {
  WriteFile(dir_.File("deck.asm"), " APPLCTN PSB=P1\n TRANSACT CODE=T1\n");
  WriteFile(dir_.File("victim"), "precious\n");
  const std::string shared = dir_.File("shared");
  std::filesystem::create_directories(shared);
  std::filesystem::create_symlink(dir_.File("victim"), shared + "/ims.log");
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const std::string saved = savedState ? savedState : "";
  setenv("XDG_STATE_HOME", dir_.File("state").c_str(), 1);
  unsetenv("IMSLOG");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(shared);
  auto extract = Request(1, dir_.File("deck.asm"), dir_.File("tx.dat"));
  EXPECT_TRUE(Call(extract));
  std::filesystem::current_path(cwd);
  EXPECT_NE(ReadFile(dir_.File("state") + "/imside/ims.log").find("IMSDEV"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(dir_.File("state") + "/imside/ims.log").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  setenv("IMSLOG", (shared + "/ims.log").c_str(), 1);
  auto again = Request(1, dir_.File("deck.asm"), dir_.File("tx2.dat"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Call(again));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ims.log: it is a symbolic link; the job was not run"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir_.File("victim")), "precious\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("tx2.dat")));
  if (savedState) setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_STATE_HOME");
}

// Parentheses nested hundreds of thousands deep are an error of their statement, not a
// crash of the process that called the entry.
TEST_F(ImsDev, AnyDepthOfParenthesesIsAnErrorOfItsStatement) {
  WriteFile(dir_.File("deep.asm"),
            " APPLCTN PSB=P1\n" +
                Continued(" TRANSACT ", "CODE=T1,X=" + std::string(280000, '(') + std::string(280000, ')')) +
                " TRANSACT CODE=T2\n");
  auto extract = Request(1, dir_.File("deep.asm"), dir_.File("tx.dat"));
  EXPECT_FALSE(Call(extract));
  EXPECT_EQ(extract[2], 1) << "statements were rejected";
  EXPECT_EQ(ReadFile(dir_.File("tx.dat")), "MPP T2      P1      P1      00000000000000\n");
}

TEST_F(ImsDev, NullArgumentsDoNotCrash) {
  entry_("IMSTRX  ", nullptr);
  auto request = Request(1, "", "");
  entry_(nullptr, request.data());
  EXPECT_NE(request[1], 0);
}

}  // namespace

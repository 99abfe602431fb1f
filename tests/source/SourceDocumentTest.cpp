// SourceDocumentTest.cpp - sources on disk: line ends and encodings kept, saving through a
// new file, the read-only rule, the source look-up and the File > New templates.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CardColumns.h"
#include "SourceDocument.h"
#include "SourceTemplates.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/stage1/stage1.h"

namespace fs = std::filesystem;

namespace {
struct SourceFiles : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/imside-source-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (auto& entry : fs::recursive_directory_iterator(dir)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};
}  // namespace

TEST_F(SourceFiles, SavingKeepsLineEndsEncodingAndPermissions) {
  std::string path = Write("OLD.dbd", "* CAF\xC9\r\n         DBD   NAME=OLD\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SourceDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(doc.Kind(), SourceKind::Dbd);
  EXPECT_EQ(doc.Text().Line(0), "* CAF\xC3\x89") << "Latin-1 shown as its characters";
  ASSERT_TRUE(doc.Edit(doc.Text().Size(), 0, "         END\n"));
  std::string error;
  ASSERT_TRUE(doc.SaveTo(path, &error)) << error;
  EXPECT_EQ(Read(path), "* CAF\xC9\r\n         DBD   NAME=OLD\r\n         END\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
  // A character Latin-1 has no form for is refused, and the file stays as it was.
  ASSERT_TRUE(doc.Edit(0, 0, "\xE2\x82\xAC"));
  EXPECT_FALSE(doc.SaveTo(path, &error));
  EXPECT_NE(error.find("Latin-1"), std::string::npos);
  EXPECT_EQ(Read(path), "* CAF\xC9\r\n         DBD   NAME=OLD\r\n         END\r\n");
}

TEST_F(SourceFiles, AReadOnlyFileOrLocationTakesNoEdits) {
  std::string file = Write("RO.psb", "         PSBGEN PSBNAME=RO\n");
  fs::permissions(file, fs::perms::owner_read);
  SourceDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
  EXPECT_TRUE(doc.IsReadOnly());
  EXPECT_EQ(doc.GetTitle(), "RO.psb (read-only)");
  EXPECT_FALSE(doc.Edit(0, 0, "X"));
  EXPECT_FALSE(doc.IsModified());

  fs::create_directories(dir / "shared");
  std::string inShared = Write("shared/RW.dbd", "*\n");
  fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_NE(ReadOnlyReasonOf(inShared).find("location"), std::string::npos) << ReadOnlyReasonOf(inShared);
  fs::permissions(dir / "shared", fs::perms::owner_all);
  EXPECT_EQ(ReadOnlyReasonOf(inShared), "");
}

TEST_F(SourceFiles, AMissingOrHugeFileDoesNotOpen) {
  SourceDocument doc;
  EXPECT_FALSE(doc.OnOpenDocument((dir / "NONE.dbd").c_str()));
  std::string big = (dir / "BIG.asm").string();
  { std::ofstream(big) << ""; }
  fs::resize_file(big, 33LL * 1024 * 1024);
  EXPECT_FALSE(doc.OnOpenDocument(big.c_str()));
}

TEST_F(SourceFiles, TheSourceOfAGeneratedObjectIsFoundInTheLocations) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  Write("b/custdb.DBD", "*\n");
  SourceRequest request;
  ASSERT_TRUE(ParseSourceDocumentName("DBD CUSTDB.VoVIZUZ", &request));
  EXPECT_EQ(FindSourceFile(request, {(dir / "a").string(), (dir / "b").string()}), (dir / "b/custdb.DBD").string());
  ASSERT_TRUE(ParseSourceDocumentName("PSB CUSTPSB 2.VoVIZUZ", &request));
  EXPECT_EQ(request.kind, "PSB");
  EXPECT_EQ(request.pcb, 2);
  EXPECT_FALSE(ParseSourceDocumentName("MFS X.VoVIZUZ", &request));
}

TEST(SourceTemplates, EachTemplateIsACleanSourceOfItsKind) {
  using imsrt::gen::GenerateText;
  imsrt::macro::ReadOptions options;
  auto dbd = GenerateText(SourceTemplateText(SourceKind::Dbd, "mydb"), options);
  EXPECT_EQ(dbd.returnCode, 0);
  ASSERT_EQ(dbd.objects.size(), 1u);
  EXPECT_EQ(dbd.objects[0].name, "MYDB");
  auto psb = GenerateText(SourceTemplateText(SourceKind::Psb, "MYPSB"), options);
  EXPECT_EQ(psb.returnCode, 0);
  std::vector<imsrt::stage1::Problem> problems;
  auto transactions = imsrt::stage1::ExtractFromSource(SourceTemplateText(SourceKind::Stage1, "MYPSB"), &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(transactions.size(), 1u);
  // Every card fits its 80 columns, continuation marks in column 72.
  for (SourceKind kind : {SourceKind::Dbd, SourceKind::Psb, SourceKind::Stage1}) {
    std::istringstream lines(SourceTemplateText(kind, "X"));
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), 72u) << line;
      if (line.size() == 72) {
        EXPECT_TRUE(ContinuesOnNextLine(line)) << line;
      }
    }
  }
}

// SourceDocumentTest.cpp - sources on disk: line ends and encodings kept, saving through a
// new file, the read-only rule, the source look-up and the File > New templates.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "CardColumns.h"
#include "SourceDocument.h"
#include "SourceTemplates.h"
#include "afx_app.h"
#include "afx_profile.h"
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
  fs::resize_file(big, 257LL * 1024 * 1024);  // sparse: no disk taken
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
  EXPECT_FALSE(ParseSourceDocumentName("CBL X.VoVIZUZ", &request));
}

// A generated MFS name is found by the MSG or FMT statement it labels, in whichever .mfs file
// holds it; a name in a comment or an operand, or the label of another statement, is not it.
TEST_F(SourceFiles, TheSourceOfAGeneratedFormatIsTheFileThatDefinesIt) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  Write("a/ONE.mfs", "* PAYO MSG IN A COMMENT\nPAYF     FMT\n         DFLD  'PAYO',POS=(1,2)\n         FMTEND\n");
  Write("a/notes.txt", "PAYO     MSG   TYPE=OUTPUT\n");
  Write("b/TWO.MFS", "PAYF     FMT\nPAYI     MSG   TYPE=INPUT,SOR=(PAYF,IGNORE)\n         MSGEND\npayo     MSG   TYPE=OUTPUT\n");
  SourceRequest request;
  ASSERT_TRUE(ParseSourceDocumentName("MFS PAYO.VoVIZUZ", &request));
  EXPECT_EQ(request.kind, "MFS");
  const std::vector<std::string> dirs = {(dir / "a").string(), (dir / "b").string()};
  int line = 0;
  EXPECT_EQ(FindMfsSourceFile("PAYO", dirs, &line), (dir / "b/TWO.MFS").string());
  EXPECT_EQ(line, 4);
  EXPECT_EQ(FindMfsSourceFile("PAYF", dirs, &line), (dir / "a/ONE.mfs").string()) << "the first directory first";
  EXPECT_EQ(line, 2);
  EXPECT_EQ(FindMfsSourceFile("NONE", dirs, &line), "");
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

namespace {
// A deck of `lines` in `page` as z/OS writes it: lines ended by `end`, or 80-byte records
// when `end` is 0. iconv stands for the mainframe's own conversion.
std::string ZosBytes(const std::vector<std::string>& lines, const char* page, char end) {
  iconv_t cd = iconv_open(page, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
  std::string out;
  for (const std::string& line : lines) {
    std::string in = line, bytes(line.size() * 4, '\0');
    char* inPtr = in.data();
    char* outPtr = bytes.data();
    std::size_t inLeft = in.size(), outLeft = bytes.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << line;
    bytes.resize(bytes.size() - outLeft);
    if (end == 0) bytes.resize(80, '\x40');
    out += end == 0 ? bytes : bytes + end;
  }
  iconv_close(cd);
  return out;
}
}  // namespace

// EBCDIC as z/OS writes it opens as text in the code page set for EBCDIC sources and is
// saved back in the same page and line form: unchanged, byte for byte; edited, as edited.
TEST_F(SourceFiles, EbcdicSourcesKeepTheirCodePageAndLineForm) {
  CWinApp app;
  CIniProfile profile;
  app.SetProfile(&profile);
  // National characters at the code points names use (0x5B 0x7B 0x7C) and a comment's euro.
  struct Page { const char* name; std::string national; bool euro; };
  const Page pages[] = {{"IBM1047", "$#@", false}, {"IBM037", "$#@", false}, {"IBM273", "\xC3\x84#\xC2\xA7", false},
                        {"IBM277", "\xC3\x85\xC3\x86\xC3\x98", false}, {"IBM1141", "\xC3\x84#\xC2\xA7", true}};
  for (const Page& page : pages) {
    for (char end : {'\x15', '\x25', '\0'}) {
      SCOPED_TRACE(std::string(page.name) + " line end " + std::to_string(end));
      profile.Set("Editor", "CodePage", page.name);
      const std::vector<std::string> lines = {
          std::string("* K") + page.national + (page.euro ? " \xE2\x82\xAC" : " CHF"),
          "         DBD   NAME=K" + page.national + ",ACCESS=HDAM"};
      const std::string bytes = ZosBytes(lines, page.name, end);
      std::string path = Write("K.dbd", bytes);
      SourceDocument doc;
      ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
      // Records show all their 80 columns; a line's characters are counted, not its UTF-8 bytes.
      const auto characters = std::count_if(lines[1].begin(), lines[1].end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_EQ(doc.Text().Line(1), lines[1] + (end == 0 ? std::string(static_cast<std::size_t>(80 - characters), ' ') : ""));
      std::string error;
      ASSERT_TRUE(doc.SaveTo(path, &error)) << error;
      EXPECT_EQ(Read(path), bytes) << "an unchanged source is saved as it was read";
      ASSERT_TRUE(doc.Edit(doc.Text().Size(), 0, "         DBDGEN\n"));
      ASSERT_TRUE(doc.SaveTo(path, &error)) << error;
      std::vector<std::string> more = lines;
      more.push_back("         DBDGEN");
      EXPECT_EQ(Read(path), ZosBytes(more, page.name, end));
    }
  }
  // What the file cannot hold is refused with the line, and the file stays as it was.
  profile.Set("Editor", "CodePage", "IBM1047");
  const std::string records = ZosBytes({"* ONE", "* TWO"}, "IBM1047", 0);
  std::string path = Write("R.dbd", records);
  SourceDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  std::string error;
  ASSERT_TRUE(doc.Edit(doc.Text().LineStart(1), 0, "\xE2\x82\xAC"));
  EXPECT_FALSE(doc.SaveTo(path, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("IBM1047"), std::string::npos) << error;
  ASSERT_TRUE(doc.Edit(doc.Text().LineStart(1), 3, "*"));
  ASSERT_TRUE(doc.Edit(doc.Text().LineStart(1), 0, std::string(81, '*')));
  EXPECT_FALSE(doc.SaveTo(path, &error));
  EXPECT_NE(error.find("records hold 80"), std::string::npos) << error;
  EXPECT_EQ(Read(path), records);
  // An unknown page is said when the file is opened, not guessed at.
  profile.Set("Editor", "CodePage", "NOSUCHPAGE");
  SourceDocument other;
  EXPECT_FALSE(other.OnOpenDocument(path.c_str()));
  app.SetProfile(nullptr);
}

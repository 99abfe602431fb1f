// tools_test.cpp - imscat, DBDMAP and PSBVERIFY run as programs over a temporary location.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imsrt/macro/code_page.h"
#include "platform/imsrt/macro/ibm1047.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "imsgen-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::string file = path_ + "/" + name;
    std::ofstream(file) << text;
    return file;
  }

 private:
  std::string path_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with extra environment settings ("NAME=value"; "NAME=" removes NAME).
Outcome Exec(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
         const TempDir& scratch) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("IMSLIB", 0) == 0 || entry.rfind("IMSDAT=", 0) == 0) continue;
    environment.push_back(entry);
  }
  for (const auto& e : env)
    if (e.back() != '=') environment.push_back(e);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string outPath = scratch.path() + "/.out", errPath = scratch.path() + "/.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Outcome run;
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

const char* const kDbd =
    "* A SMALL DBD\n"
    "         DBD   NAME=TOOLDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=ROOT,PARENT=0,BYTES=20\n"
    "         FIELD NAME=(ROOTKEY,SEQ,U),BYTES=4,START=1\n"
    "         SEGM  NAME=KID,PARENT=ROOT,BYTES=10\n"
    "         FIELD NAME=(KIDKEY,SEQ,U),BYTES=2,START=1\n"
    "         DBDGEN\n"
    "         END\n";

const char* const kPsb =
    "TOOLPCB  PCB   TYPE=DB,DBDNAME=TOOLDB,PROCOPT=G,KEYLEN=6\n"
    "         SENSEG NAME=ROOT,PARENT=0\n"
    "         SENSEG NAME=KID,PARENT=ROOT\n"
    "         PSBGEN PSBNAME=TOOLPSB,LANG=COBOL\n"
    "         END\n";

const char* const kShortPsb =
    "         PCB   TYPE=DB,DBDNAME=TOOLDB,PROCOPT=G,KEYLEN=5\n"
    "         SENSEG NAME=ROOT,PARENT=0\n"
    "         SENSEG NAME=KID,PARENT=ROOT\n"
    "         PSBGEN PSBNAME=SHORTPSB\n"
    "         END\n";

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    location_ = scratch_.path() + "/loc";
    fs::create_directory(location_);
  }
  Outcome Imscat(std::vector<std::string> args, std::vector<std::string> env = {}) {
    return Exec(IMSCAT_PATH, args, env, scratch_);
  }
  void Generate() {
    Outcome r = Imscat({"gen", "--location", location_, scratch_.Write("tool.dbd", kDbd), scratch_.Write("tool.psb", kPsb),
                    scratch_.Write("short.psb", kShortPsb)});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  TempDir scratch_;
  std::string location_;
};

TEST_F(Tools, GenListAndShow) {
  Generate();
  Outcome list = Imscat({"list", "dbdgens", "--format", "csv"}, {"IMSLIB=" + location_});  // the location from IMSLIB
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "dbd,access,organisation,segments,levels,generated");
  EXPECT_NE(list.out.find("\nTOOLDB,HIDAM,OSAM,2,2,"), std::string::npos) << list.out;

  Outcome show = Imscat({"show", "--location", location_, "dbd", "tooldb", "--format", "json"});
  EXPECT_EQ(show.status, 0) << show.err;
  // Numbers are JSON numbers.
  EXPECT_NE(show.out.find("\"segments\": 2,"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("{\"number\": 2, \"name\": \"KID\", \"level\": 2, \"parent\": \"ROOT\", "
                          "\"length\": 10, \"min_length\": 10, \"key_name\": \"KIDKEY\", \"key_length\": 2, "
                          "\"key_start\": 1, \"fields\": 1}"),
            std::string::npos)
      << show.out;
  EXPECT_NE(show.out.find("{\"segment\": \"KID\", \"number\": 1, \"name\": \"KIDKEY\", \"start\": 1, "
                          "\"length\": 2, \"type\": \"C\", \"sequence\": \"unique\", \"external_name\": \"\"}"),
            std::string::npos)
      << show.out;
  Outcome pcbs = Imscat({"show", "--location", location_, "psb", "TOOLPSB", "--format", "json"});
  EXPECT_NE(pcbs.out.find("\"number\": 1, \"kind\": \"DB\""), std::string::npos) << pcbs.out;
  EXPECT_NE(pcbs.out.find("\"keylen\": 6,"), std::string::npos) << pcbs.out;
  Outcome psb = Imscat({"show", "--location", location_, "psb", "TOOLPSB"});
  EXPECT_EQ(psb.status, 0) << psb.err;
  EXPECT_NE(psb.out.find("pcbs:      1"), std::string::npos) << psb.out;
  EXPECT_NE(psb.out.find("TOOLPCB"), std::string::npos) << psb.out;
}

// Every kind of object record beyond segments, fields and PCBs goes into the catalog and
// comes back through imscat show; PSBVERIFY reads them from the catalog.
TEST_F(Tools, IndexLogicalAndSensitiveFieldRecordsRoundTrip) {
  auto card = [](std::string text, bool continued) {
    if (continued) text = text + std::string(71 - text.size(), ' ') + "X";
    return text + "\n";
  };
  const std::string dbd = std::string(" DBD NAME=EDUC,ACCESS=HIDAM\n SEGM NAME=COURSE,PARENT=0,BYTES=40\n"
                                      " FIELD NAME=(CRSNO,SEQ,U),BYTES=4,START=1\n FIELD NAME=TITLE,BYTES=30,START=5\n"
                                      " LCHILD NAME=(XSEG,SINDX),PTR=INDX\n") +
                          card(" XDFLD NAME=XSTUD,SEGMENT=STUDENT,SRCH=STNAME,SUBSEQ=/SX1,", true) +
                          card("               NULLVAL=BLANK", false) +
                          " SEGM NAME=STUDENT,PARENT=COURSE,BYTES=30\n FIELD NAME=(STNO,SEQ,U),BYTES=5,START=1\n"
                          " FIELD NAME=STNAME,BYTES=20,START=6\n FIELD NAME=/SX1,BYTES=4,START=1\n" +
                          card(" SEGM NAME=ENROL,BYTES=8,RULES=(PLV,LAST),", true) +
                          card("               PARENT=((STUDENT,SNGL),(COURSE,VIRTUAL,EDUC))", false) +
                          " DBDGEN\n END\n";
  const std::string index = " DBD NAME=SINDX,ACCESS=INDEX\n SEGM NAME=XSEG,PARENT=0,BYTES=24\n"
                            " FIELD NAME=(XKEY,SEQ,U),BYTES=24,START=1\n LCHILD NAME=(COURSE,EDUC),INDEX=XSTUD\n"
                            " DBDGEN\n END\n";
  const std::string psb = " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=29,PROCSEQ=SINDX\n SENSEG NAME=COURSE,PARENT=0\n"
                          " SENFLD NAME=TITLE,START=1,REPL=NO\n SENSEG NAME=STUDENT,PARENT=COURSE\n"
                          " PSBGEN PSBNAME=EDUCPSB\n END\n";
  Outcome gen = Imscat({"gen", "--location", location_, scratch_.Write("educ.dbd", dbd),
                        scratch_.Write("sindx.dbd", index), scratch_.Write("educ.psb", psb)});
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;

  Outcome show = Imscat({"show", "--location", location_, "dbd", "EDUC", "--format", "json"});
  EXPECT_EQ(show.status, 0) << show.err;
  for (const char* row : {
           "{\"segment\": \"COURSE\", \"child\": \"XSEG\", \"child_dbd\": \"SINDX\", \"pointer\": \"INDX\", "
           "\"pair\": \"\", \"index_field\": \"\", \"rules\": \"\"}",
           "{\"segment\": \"COURSE\", \"name\": \"XSTUD\", \"source\": \"STUDENT\", \"index_dbd\": \"SINDX\", "
           "\"srch\": \"STNAME\", \"subseq\": \"/SX1\", \"ddata\": \"\", \"nullval\": \"BLANK\", \"key_length\": 24}",
           "{\"segment\": \"ENROL\", \"parent_pointer\": \"SNGL\", \"logical_parent\": \"COURSE\", "
           "\"logical_key\": \"V\", \"logical_parent_dbd\": \"EDUC\", \"rules\": \"PLV\""})
    EXPECT_NE(show.out.find(row), std::string::npos) << row << "\n" << show.out;
  Outcome indexShow = Imscat({"show", "--location", location_, "dbd", "SINDX", "--format", "json"});
  EXPECT_NE(indexShow.out.find("\"child\": \"COURSE\", \"child_dbd\": \"EDUC\", \"pointer\": \"\", \"pair\": \"\", "
                               "\"index_field\": \"XSTUD\""),
            std::string::npos)
      << indexShow.out;
  Outcome psbShow = Imscat({"show", "--location", location_, "psb", "EDUCPSB", "--format", "json"});
  EXPECT_NE(psbShow.out.find("\"senfld_records\": [\n    {\"number\": 1, \"senseg\": \"COURSE\", \"name\": \"TITLE\", "
                             "\"start\": 1, \"repl\": \"N\"}\n  ]"),
            std::string::npos)
      << psbShow.out;
  // The PCB records stay those of the sensitive segments: the SENFLD is no PCB.
  EXPECT_EQ(psbShow.out.find("\"senseg\": \"\""), std::string::npos) << psbShow.out;

  // KEYLEN 29 holds the secondary structure's key (24 + STUDENT's 5), the SENFLD is COURSE's.
  std::vector<std::string> env = {"IMSLIB=" + location_};
  Outcome verify = Exec(PSBVERIFY_PATH, {"EDUCPSB", "IMSLIBNO(1)", "imsdev"}, env, scratch_);
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

// An MFS format's device fields and its messages' fields go into the catalog with the member
// and come back through imscat show: what a terminal needs to draw the screen.
TEST_F(Tools, MfsFieldRecordsRoundTrip) {
  const std::string source = "DEMOF    FMT\n"
                             "         DEV   TYPE=(3270,2),FEAT=IGNORE\n"
                             "         DIV   TYPE=INOUT\n"
                             "         DPAGE CURSOR=((4,20))\n"
                             "         DFLD  'ACCOUNT:',POS=(4,2),ATTR=(PROT,HI)\n"
                             "ACCT     DFLD  POS=(4,20),LTH=8\n"
                             "TODAY    DFLD  POS=(1,70),LTH=8,ATTR=PROT\n"
                             "         FMTEND\n"
                             "DEMOI    MSG   TYPE=INPUT,SOR=(DEMOF,IGNORE),NXT=DEMOO\n"
                             "         SEG\n"
                             "         MFLD  ACCT,LTH=8\n"
                             "         MSGEND\n"
                             "DEMOO    MSG   TYPE=OUTPUT,SOR=(DEMOF,IGNORE),NXT=DEMOI\n"
                             "         SEG\n"
                             "         MFLD  (TODAY,DATE2)\n"
                             "         MFLD  ACCT,LTH=8,ATTR=YES\n"
                             "         MSGEND\n"
                             "         END\n";
  Outcome gen = Imscat({"gen", "--location", location_, scratch_.Write("demo.mfs", source)});
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  Outcome show = Imscat({"show", "--location", location_, "mfs", "DEMOO", "--format", "json"});
  EXPECT_EQ(show.status, 0) << show.err;
  for (const char* row :
       {"\"format\": \"DEMOF\"", "\"mod_length\": 16,",
        "{\"device\": \"3270,2\", \"lines\": 24, \"columns\": 80, \"dpage\": 1, \"name\": \"\", \"line\": 4, "
        "\"column\": 2, \"length\": 8, \"attributes\": \"PROT,HI\", \"literal\": \"ACCOUNT:\"}",
        "{\"device\": \"3270,2\", \"lines\": 24, \"columns\": 80, \"dpage\": 1, \"name\": \"TODAY\", \"line\": 1, "
        "\"column\": 70, \"length\": 8, \"attributes\": \"PROT\", \"literal\": \"\"}",
        "{\"message\": \"DEMOO\", \"direction\": \"O\", \"segment\": 1, \"number\": 1, \"dfld\": \"TODAY\", "
        "\"length\": 8, \"system_literal\": \"DATE2\", \"attr\": \"N\", \"literal\": \"\"}",
        "{\"message\": \"DEMOI\", \"direction\": \"I\", \"segment\": 1, \"number\": 1, \"dfld\": \"ACCT\", "
        "\"length\": 8, \"system_literal\": \"\", \"attr\": \"N\", \"literal\": \"\"}",
        "{\"block\": \"DOF\", \"name\": \"DEMOF\", \"device\": \"3270,2\", \"size\": 80, \"buffer_size\": 45}"})
    EXPECT_NE(show.out.find(row), std::string::npos) << row << "\n" << show.out;
}

// A 3270-An screen is as large as the system definition makes it: the TYPE macro's SIZE= in a
// stage 1 deck of the location directory; without one its fields are not checked.
TEST_F(Tools, A3270AnTakesItsSizeFromTheLocationsStage1Deck) {
  auto format = [](const char* pos) {
    return std::string("F1 FMT\n DEV TYPE=3270-A3\n DIV TYPE=INOUT\n DPAGE\nA DFLD POS=") + pos +
           ",LTH=20\n FMTEND\nM1 MSG TYPE=INPUT,SOR=(F1,IGNORE)\n SEG\n MFLD A,LTH=1\n MSGEND\n END\n";
  };
  const std::string beyond = scratch_.Write("beyond.mfs", format("(44,2)"));
  Outcome unchecked = Imscat({"gen", "--location", location_, beyond});
  EXPECT_EQ(unchecked.status, 0) << unchecked.err << "no system definition: no size to check against";
  std::ofstream(location_ + "/SYSDEF.s1") << " TYPE UNITYPE=SLUTYPE2,TYPE=3270-A3,SIZE=(43,80)\n";
  Outcome refused = Imscat({"gen", "--location", location_, beyond});
  EXPECT_EQ(refused.status, 8);
  EXPECT_NE(refused.err.find("beyond.mfs:5: error: DFLD at (44,2) with LTH=20 does not fit the device's 43 lines of 80"),
            std::string::npos) << refused.err;
  Outcome fits = Imscat({"gen", "--location", location_, scratch_.Write("fits.mfs", format("(43,2)"))});
  ASSERT_EQ(fits.status, 0) << fits.err;
  Outcome show = Imscat({"show", "--location", location_, "mfs", "M1", "--format", "json"});
  EXPECT_NE(show.out.find("\"device\": \"3270-A3\", \"lines\": 43, \"columns\": 80"), std::string::npos) << show.out;
  // The deck's size comes before the setting's; the setting gives the sizes no deck gives.
  Outcome deckFirst = Imscat({"gen", "--location", location_, "--device-sizes", "3270-A3=27x132", beyond});
  EXPECT_NE(deckFirst.err.find("does not fit the device's 43 lines of 80"), std::string::npos) << deckFirst.err;
  std::string a4Source = format("(28,2)");
  a4Source.replace(a4Source.find("3270-A3"), 7, "3270-A4");
  const std::string a4 = scratch_.Write("a4.mfs", a4Source);
  Outcome unset = Imscat({"gen", "--location", location_, a4});
  EXPECT_EQ(unset.status, 0) << unset.err;
  Outcome set = Imscat({"gen", "--location", location_, "--device-sizes", "3270-A4=27x132,A5=62x160", a4});
  EXPECT_EQ(set.status, 8);
  EXPECT_NE(set.err.find("a4.mfs:5: error: DFLD at (28,2) with LTH=20 does not fit the device's 27 lines of 132"),
            std::string::npos) << set.err;
  for (const char* wrong : {"3270-A4=27", "A16=24x80", "A4=0x80", "A4=27x132x2"}) {
    Outcome bad = Imscat({"gen", "--location", location_, "--device-sizes", wrong, a4});
    EXPECT_EQ(bad.status, 2) << wrong;
    EXPECT_NE(bad.err.find("--device-sizes: '"), std::string::npos) << wrong << ": " << bad.err;
  }
}

// A format set in the statements IBM's IVP phone book uses (3270 model 2 with SYSMSG, DSCA,
// numbered PF keys and a cursor field, a 3270-An, a 3270 printer; input and output messages
// with literals, fills, justification, system literals, SCA) generates with return code 0, a
// member per MOD with the blocks of each device.
TEST_F(Tools, IvpStyleFormatSetGeneratesWithReturnCodeZero) {
  const std::string source = std::string(GEN_FIXTURES_DIR) + "/PHONEIVP.mfs";
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--device-sizes", "3270-A2=24x80"}}) {
    std::vector<std::string> args = {"gen", "--location", location_};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(source);
    Outcome gen = Imscat(args);
    EXPECT_EQ(gen.status, 0) << gen.err;
    EXPECT_EQ(gen.err, "");
    EXPECT_NE(gen.out.find("generated MFS IVTNOO"), std::string::npos) << gen.out;
    EXPECT_NE(gen.out.find("generated MFS IVTCVO"), std::string::npos) << gen.out;
  }
  Outcome show = Imscat({"show", "--location", location_, "mfs", "IVTNOO", "--format", "json"});
  ASSERT_EQ(show.status, 0) << show.err;
  auto block = [](const char* type, const char* name, const char* device) {
    return std::string("{\"block\": \"") + type + "\", \"name\": \"" + name + "\", \"device\": \"" + device + "\"";
  };
  for (const std::string& row : {block("MOD", "IVTNOO", ""), block("MID", "IVTNOI", ""), block("DOF", "IVTNOF", "3270,2"),
                                 block("DIF", "IVTNOF", "3270,2"), block("DOF", "IVTNOF", "3270-A2"),
                                 block("DIF", "IVTNOF", "3270-A2"), block("DOF", "IVTNOF", "3270P,2")})
    EXPECT_NE(show.out.find(row), std::string::npos) << row << "\n" << show.out;
  EXPECT_EQ(show.out.find(block("DIF", "IVTNOF", "3270P,2")), std::string::npos) << "a DIV TYPE=OUTPUT makes no DIF";
}

TEST_F(Tools, GenReportsDiagnosticsAndExitCodes) {
  Outcome warn = Imscat({"gen", "--location", location_,
                     scratch_.Write("warn.dbd", " DBD NAME=W1,ACCESS=HDAM\n SEGM NAME=A,PARENT=0,BYTES=5\n DBDGEN\n")});
  EXPECT_EQ(warn.status, 4);
  EXPECT_NE(warn.err.find("warn.dbd:3: warning: END statement is missing (ASMA140W)"), std::string::npos)
      << warn.err;
  std::string bad = scratch_.Write("bad.dbd", " DBD NAME=B1\n SEGM NAME=A,PARENT=0,BYTES=5\n FIELD NAME=F,BYTES=9,START=1\n DBDGEN\n");
  Outcome error = Imscat({"gen", "--location", location_, bad});
  EXPECT_EQ(error.status, 8);
  EXPECT_NE(error.err.find("bad.dbd:3: error: field F (start 1, 9 bytes) lies outside segment A"), std::string::npos)
      << error.err;
  Outcome list = Imscat({"list", "--location", location_, "dbdgens", "--format", "csv"});
  EXPECT_EQ(list.out.find("B1,"), std::string::npos) << "an error must write nothing";
  EXPECT_NE(list.out.find("W1,"), std::string::npos);
}

// A card image of 80 columns: `text` in 1-71, `cont` in 72.
std::string Card80(std::string text, char cont = ' ') {
  text.resize(71, ' ');
  text += cont;
  text.resize(80, ' ');
  return text;
}

// The assembler's continuation rule (ASMA144E) in gen: text in columns 1-15 of a continuation
// line is an error of the statement, which generates nothing, and the catalog keeps what it
// had.
TEST_F(Tools, GenRejectsTextBeforeColumn16OfAContinuation) {
  Generate();
  Outcome before = Imscat({"list", "--location", location_, "dbdgens", "--format", "csv"});
  const std::string source = Card80(" DBD   NAME=TOOLDB,", 'X') + "\n" +
                             Card80("XX             ACCESS=(HIDAM,OSAM)") + "\n" +
                             " SEGM NAME=ROOT,PARENT=0,BYTES=6\n DBDGEN\n END\n";
  Outcome r = Imscat({"gen", "--location", location_, scratch_.Write("xx.dbd", source)});
  EXPECT_EQ(r.status, 8) << r.err;
  EXPECT_NE(r.err.find("xx.dbd:2: error: columns 1-15 of a continuation line must be blank (ASMA144E)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("nothing generated, return code 8"), std::string::npos) << r.out;
  Outcome after = Imscat({"list", "--location", location_, "dbdgens", "--format", "csv"});
  EXPECT_EQ(after.out, before.out);
}

// gen recognises card images by itself: ASCII records of 80 bytes without line ends, and
// IBM-1047 EBCDIC records.
TEST_F(Tools, GenReadsCardImagesWithoutLineEnds) {
  const std::string cards = Card80(" DBD   NAME=CARDDB,ACCESS=(HIDAM,OSAM)") +
                            Card80(" SEGM  NAME=ROOT,PARENT=0,BYTES=6") +
                            Card80(" FIELD NAME=(KEY,SEQ,U),BYTES=6,START=1") + Card80(" DBDGEN") +
                            Card80(" END");
  Outcome ascii = Imscat({"gen", "--location", location_, scratch_.Write("cards.dbd", cards)});
  EXPECT_EQ(ascii.status, 0) << ascii.err;
  const std::string ebcdic = imsrt::macro::Latin1ToIbm1047(cards);
  Outcome fromEbcdic = Imscat({"gen", "--location", location_, scratch_.Write("ebcdic.dbd", ebcdic)});
  EXPECT_EQ(fromEbcdic.status, 0) << fromEbcdic.err;
  Outcome list = Imscat({"list", "--location", location_, "dbdgens", "--format", "csv"});
  EXPECT_NE(list.out.find("\nCARDDB,HIDAM,OSAM,1,1,"), std::string::npos) << list.out;
}

// A source too large for a DBD, PSB or MFS is refused with a message, not read into memory;
// parentheses of any depth are an error, not a crash.
TEST_F(Tools, GenRefusesHugeSourcesAndAnyDepth) {
  const std::string huge = scratch_.path() + "/huge.dbd";
  {
    std::ofstream out(huge);
    out << " DBD NAME=HUGE\n";
  }
  std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  Outcome big = Imscat({"gen", "--location", location_, huge});
  EXPECT_EQ(big.status, 8);
  EXPECT_NE(big.err.find(huge + ": error: cannot read " + huge + ": " + huge + " is 67108865 bytes; a source may have at most 67108864 bytes"),
            std::string::npos)
      << big.err;
  // The operands run to column 71 of each card, the rest from column 16 of the next.
  const std::string operands = "NAME=DEEP,ACCESS=" + std::string(40000, '(') + std::string(40000, ')');
  std::string deep = Card80(" DBD   " + operands.substr(0, 64), 'X');
  for (std::size_t at = 64; at < operands.size(); at += 56)
    deep += "\n" + Card80(std::string(15, ' ') + operands.substr(at, 56), at + 56 < operands.size() ? 'X' : ' ');
  deep += "\n SEGM NAME=A,PARENT=0,BYTES=1\n DBDGEN\n END\n";
  Outcome nested = Imscat({"gen", "--location", location_, scratch_.Write("deep.dbd", deep)});
  EXPECT_EQ(nested.status, 8);
  EXPECT_NE(nested.err.find("deep.dbd:1: error: the statement is longer than 65536 characters"),
            std::string::npos)
      << nested.err.substr(0, 400);
}

TEST_F(Tools, WrongUsageExitsWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"frob"}, {"list"}, {"list", "--location", location_, "nothing"}, {"list", "--format"},
           {"show", "--location", location_, "dbd"}, {"gen", "--location", location_},
           {"put", "--location", location_, "printer", "P1", "Q9"}, {"put", "--location", location_, "database", "1BAD"},
           {"list", "--location", location_, "printers", "--format", "xml"}}) {
    Outcome r = Imscat(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.err.empty());
  }
  Outcome noLocation = Imscat({"list", "dbdgens"});
  EXPECT_EQ(noLocation.status, 2);
  EXPECT_NE(noLocation.err.find("IMSLIB"), std::string::npos);
  for (const char* command : {"gen", "list", "show", "put", "delete", "reorg", "import-transactions",
                              "export-transactions", "extract-transactions"}) {
    Outcome help = Imscat({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind("usage: imscat " + std::string(command), 0), 0u) << help.out;
  }
}

TEST_F(Tools, PutFillsEntriesAndTheSystemRecord) {
  EXPECT_EQ(Imscat({"put", "--location", location_, "system", "--trace-file", "MY.TRACE", "--db-type", "H",
                    "--key-compression", "Y", "--data-compression", "7", "--large-format", "Y"}).status, 0);
  EXPECT_EQ(Imscat({"put", "--location", location_, "database", "cust"}).status, 0);  // system defaults apply
  EXPECT_EQ(Imscat({"put", "--location", location_, "database", "stock", "--type", "N", "--key-compression", "N"}).status, 0);
  EXPECT_EQ(Imscat({"put", "--location", location_, "printer", "prt1", "p2"}).status, 0);
  EXPECT_EQ(Imscat({"put", "--location", location_, "printer", "PRT1", "M4"}).status, 0);  // replaces
  Outcome dbs = Imscat({"list", "--location", location_, "databases", "--format", "csv"});
  EXPECT_NE(dbs.out.find("\nCUST,H,Hunt,Y,007,Large database format,"), std::string::npos) << dbs.out;
  EXPECT_NE(dbs.out.find("\nSTOCK,N,Shared read only,N,007,Large database format,"), std::string::npos) << dbs.out;
  Outcome printers = Imscat({"list", "--location", location_, "printers", "--format", "json"});
  EXPECT_NE(printers.out.find("{\"lterm\": \"PRT1\", \"type\": \"M4\", \"kind\": \"3270 model 4\""), std::string::npos)
      << printers.out;
  Outcome system = Imscat({"show", "--location", location_, "system"});
  EXPECT_NE(system.out.find("trace_file:               MY.TRACE\n"), std::string::npos) << system.out;
  EXPECT_NE(system.out.find("default_data_compression: 007\n"), std::string::npos) << system.out;
  Outcome systemJson = Imscat({"show", "--location", location_, "system", "--format", "json"});
  EXPECT_NE(systemJson.out.find("\"default_data_compression\": 7,"), std::string::npos) << systemJson.out;
  EXPECT_EQ(Imscat({"delete", "--location", location_, "printer", "PRT1"}).status, 0);
  EXPECT_EQ(Imscat({"delete", "--location", location_, "printer", "PRT1"}).status, 8);
  EXPECT_EQ(Imscat({"reorg", "--location", location_}).status, 0);
}

// JSON is UTF-8 text: a name written in UTF-8 comes out as written, and a byte that is no
// UTF-8 (a stray, an overlong form, a surrogate, a character cut short) as \u00XX, losing
// none; the text form lines up by characters, not bytes.
TEST_F(Tools, JsonAndTextShowUtf8AsWritten) {
  struct Case {
    const char* trace;
    const char* json;
  };
  const Case kCases[] = {
      {"TRACE.M\xc3\x9cLLER", "\"trace_file\": \"TRACE.M\xc3\x9cLLER\""},               // U+00DC
      {"T.\xe2\x82\xac.\xf0\x9f\x93\x9c", "\"T.\xe2\x82\xac.\xf0\x9f\x93\x9c\""},           // 3 and 4 bytes
      {"T.\xff", "\"T.\\u00ff\""},                                                     // stray byte
      {"T.\xc0\xaf", "\"T.\\u00c0\\u00af\""},                                           // overlong '/'
      {"T.\xed\xa0\x80", "\"T.\\u00ed\\u00a0\\u0080\""},                                // surrogate
      {"T.\xc3", "\"T.\\u00c3\""},                                                     // cut short
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(Imscat({"put", "--location", location_, "system", "--trace-file", c.trace}).status, 0) << c.trace;
    Outcome json = Imscat({"show", "--location", location_, "system", "--format", "json"});
    EXPECT_NE(json.out.find(c.json), std::string::npos) << json.out;
  }
  ASSERT_EQ(Imscat({"put", "--location", location_, "system", "--trace-file", "TRACE.M\xc3\x9cLLER"}).status, 0);
  Outcome text = Imscat({"show", "--location", location_, "system"});
  EXPECT_NE(text.out.find("trace_file:               TRACE.M\xc3\x9cLLER\n"), std::string::npos) << text.out;
  Outcome bad = Imscat({"put", "--location", location_, "printer", "M\xc3\x9cLLER", "M2"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("'M\xc3\x9cLLER'"), std::string::npos) << bad.err;
}

TEST_F(Tools, PutTakesTheDataCompressionRoutinesTheEntryPagesTake) {
  struct Case {
    const char* routine;
    int status;
  } cases[] = {{"000", 0}, {"1", 0}, {"127", 0}, {"128", 2}, {"200", 2}, {"999", 2}, {"-1", 2}, {"abc", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Imscat({"put", "--location", location_, "database", "cust", "--data-compression", c.routine}).status, c.status)
        << "database " << c.routine;
    EXPECT_EQ(Imscat({"put", "--location", location_, "system", "--data-compression", c.routine}).status, c.status)
        << "system " << c.routine;
  }
  Outcome dbs = Imscat({"list", "--location", location_, "databases", "--format", "csv"});
  EXPECT_NE(dbs.out.find("\nCUST,D,Exclusive use,N,127,"), std::string::npos) << dbs.out;
}

TEST_F(Tools, ImslActsOnEveryLocationOfTheFile) {
  Generate();
  const std::string second = scratch_.path() + "/second";
  fs::create_directory(second);
  ASSERT_EQ(Imscat({"put", "--location", second, "printer", "prt2", "M2"}).status, 0);
  ASSERT_EQ(Imscat({"gen", "--location", second, scratch_.Write("other.psb", kShortPsb)}).status, 0);
  // Written as the IDE writes it: CRLF ends, an empty line, the directories as they stand.
  const std::string imsl = scratch_.Write("team.imsl", location_ + "\r\n\n" + second + "\n");

  Outcome list = Imscat({"list", "--imsl", imsl, "psbgens", "--format", "csv"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "location,psb,language,cmpat,pcbs,generated");
  EXPECT_NE(list.out.find("\n1,SHORTPSB,"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n1,TOOLPSB,"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n2,SHORTPSB,"), std::string::npos) << list.out;
  Outcome json = Imscat({"list", "--imsl", imsl, "printers", "--format", "json"});
  EXPECT_NE(json.out.find("{\"location\": 2, \"lterm\": \"PRT2\""), std::string::npos) << json.out;
  // A file of more than 1 MiB is refused with a message, not read into memory whole.
  const std::string huge = scratch_.Write("huge.imsl", location_ + "\n" + std::string(1 << 20, '\n'));
  Outcome tooLarge = Imscat({"list", "--imsl", huge, "printers"});
  EXPECT_EQ(tooLarge.status, 8);
  EXPECT_NE(tooLarge.err.find("cannot read the IMS Location " + huge + ": it is larger than 1048576 bytes"),
            std::string::npos)
      << tooLarge.err;

  // show: the first location that has it.
  Outcome show = Imscat({"show", "--imsl", imsl, "psb", "SHORTPSB"});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.out.rfind("location:  1\ndirectory: " + location_ + "\n", 0), 0u) << show.out;
  Outcome missing = Imscat({"show", "--imsl", imsl, "dbd", "NOSUCH"});
  EXPECT_EQ(missing.status, 8);
  EXPECT_NE(missing.err.find("is not generated in any location of " + imsl), std::string::npos) << missing.err;

  // Writes go to the first location; reorg goes through all.
  ASSERT_EQ(Imscat({"put", "--imsl", imsl, "printer", "prt1", "P2"}).status, 0);
  EXPECT_NE(Imscat({"list", "--location", location_, "printers"}).out.find("PRT1"), std::string::npos);
  Outcome reorg = Imscat({"reorg", "--imsl", imsl, "printers"});
  EXPECT_EQ(reorg.status, 0) << reorg.err;
  EXPECT_EQ(reorg.out, location_ + ": printers/LTERMs reorganized\n" + second + ": printers/LTERMs reorganized\n");

  // A location that is not there: named by the file's line, the others still listed.
  const std::string broken = scratch_.Write("broken.imsl", location_ + "\n" + scratch_.path() + "/gone\n");
  Outcome partly = Imscat({"list", "--imsl", broken, "psbgens"});
  EXPECT_EQ(partly.status, 8);
  EXPECT_NE(partly.err.find(broken + ":2: cannot open the catalog of " + scratch_.path() + "/gone"), std::string::npos)
      << partly.err;
  EXPECT_NE(partly.out.find("TOOLPSB"), std::string::npos);
  Outcome empty = Imscat({"list", "--imsl", scratch_.Write("empty.imsl", "\n\n"), "psbgens"});
  EXPECT_EQ(empty.status, 8);
  EXPECT_NE(empty.err.find("names no location directory"), std::string::npos) << empty.err;
  Outcome unreadable = Imscat({"list", "--imsl", scratch_.path() + "/none.imsl", "psbgens"});
  EXPECT_EQ(unreadable.status, 8);
  EXPECT_NE(unreadable.err.find("cannot read the IMS Location"), std::string::npos) << unreadable.err;
  EXPECT_EQ(Imscat({"list", "--imsl", imsl, "--location", location_, "psbgens"}).status, 2);
}

TEST_F(Tools, GenReadsEbcdicOfTheCodePageGiven) {
  // Card images in IBM273, where '@' is 0xB5 (IBM-1047 has it at 0x7C).
  std::string error;
  auto page = imsrt::macro::FindCodePage("IBM273", &error);
  ASSERT_TRUE(page) << error;
  // The page's own glyph bytes (its '@' is 0xB5; 0x7C reads as '@' by code point too).
  unsigned char back[256] = {};
  for (int i = 0; i < 256; ++i) back[page->toLatin1[i]] = static_cast<unsigned char>(i);
  std::string records;
  for (std::string card : {"         DBD   NAME=CP@DB,ACCESS=HDAM", "         SEGM  NAME=ROOT,PARENT=0,BYTES=20",
                           "         DBDGEN", "         FINISH", "         END"}) {
    card.resize(80, ' ');
    for (char c : card) records += static_cast<char>(back[static_cast<unsigned char>(c)]);
  }
  const std::string source = scratch_.Write("cp273.dbd", records);
  Outcome gen = Imscat({"gen", "--location", location_, "--encoding", "IBM273", source});
  EXPECT_EQ(gen.status, 0) << gen.out << gen.err;
  EXPECT_NE(Imscat({"list", "--location", location_, "dbdgens"}).out.find("CP@DB"), std::string::npos);
  EXPECT_EQ(Imscat({"gen", "--location", location_, "--encoding", "ibm1047", source}).status, 8)
      << "read as IBM-1047 the name holds a character names cannot have";
  Outcome unknown = Imscat({"gen", "--location", location_, "--encoding", "IBM9999X", source});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("not known to iconv"), std::string::npos) << unknown.err;
}

// The stage 1 extract reads EBCDIC as gen does: here IBM273 lines ended by NL, a
// transaction code with a national character taken by code point (0x7B, shown as # in names).
// An ASCII file given an EBCDIC code page is told so in one message.
TEST_F(Tools, ExtractReadsEbcdicLinesOfTheCodePageGiven) {
  std::string error;
  auto page = imsrt::macro::FindCodePage("IBM273", &error);
  ASSERT_TRUE(page) << error;
  unsigned char back[256] = {};
  for (int i = 0; i < 256; ++i) back[page->toLatin1[i]] = static_cast<unsigned char>(i);
  std::string deck;
  for (std::string line : {"         APPLCTN PSB=CYPSB", "         TRANSACT CODE=CY#TRAN"}) {
    for (char c : line) deck += c == '#' ? '\x7B' : static_cast<char>(back[static_cast<unsigned char>(c)]);
    deck += '\x15';
  }
  const std::string source = scratch_.Write("stage1.deck", deck);
  const std::string out = scratch_.path() + "/trans.dat";
  Outcome extract = Imscat({"extract-transactions", "--encoding", "IBM273", source, out});
  EXPECT_EQ(extract.status, 0) << extract.out << extract.err;
  EXPECT_NE(Slurp(out).find("CY#TRAN"), std::string::npos) << Slurp(out);

  const std::string ascii = scratch_.Write("ascii.dbd", kDbd);
  Outcome gen = Imscat({"gen", "--location", location_, "--encoding", "IBM273", ascii});
  EXPECT_EQ(gen.status, 8);
  EXPECT_EQ(std::count(gen.err.begin(), gen.err.end(), '\n'), 1) << gen.err;
  EXPECT_NE(gen.err.find("ascii.dbd: error: the file is ASCII text"), std::string::npos) << gen.err;
}

TEST_F(Tools, ReadOnlyLocationRefusesWrites) {
  Generate();
  chmod((location_ + "/imscat.db").c_str(), 0444);
  chmod(location_.c_str(), 0555);
  Outcome gen = Imscat({"gen", "--location", location_, scratch_.Write("again.dbd", kDbd)});
  EXPECT_EQ(gen.status, 8);
  EXPECT_NE(gen.err.find("read-only"), std::string::npos) << gen.err;
  EXPECT_EQ(Imscat({"list", "--location", location_, "psbgens"}).status, 0);
}

// A catalog cut short (to nothing, or inside its first page) is damage under every command
// that reads or writes it: none of them makes a new empty catalog over it or exits 0.
TEST_F(Tools, ATruncatedCatalogIsDamageUnderEveryWriter) {
  Generate();
  const std::string catalog = location_ + "/imscat.db";
  const std::string full = Slurp(catalog);
  const std::string stage1 = scratch_.Write("stage1.asm", "         APPLCTN PSB=TOOLPSB,PGMTYPE=TP\n"
                                                          "         TRANSACT CODE=TOOLTRN\n");
  const std::string transactions = scratch_.path() + "/trans.txt";
  ASSERT_EQ(Imscat({"extract-transactions", stage1, transactions}).status, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"gen", "--location", location_, scratch_.Write("again.dbd", kDbd)},
      {"put", "--location", location_, "printer", "PRT1", "P2"},
      {"put", "--location", location_, "database", "TOOLDB"},
      {"put", "--location", location_, "system", "--trace-file", "T.TRACE"},
      {"delete", "--location", location_, "dbd", "TOOLDB"},
      {"import-transactions", "--location", location_, transactions},
      {"reorg", "--location", location_},
      {"list", "--location", location_, "dbdgens"},
  };
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{1000}}) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command[0] + " " + command.back() + " on a catalog of " + std::to_string(size) + " bytes");
      {
        std::ofstream out(catalog, std::ios::binary | std::ios::trunc);
        out << full.substr(0, size);
      }
      Outcome r = Imscat(command);
      EXPECT_NE(r.status, 0) << r.out << r.err;
      EXPECT_NE((r.out + r.err).find("damaged"), std::string::npos) << r.out << r.err;
      EXPECT_EQ(fs::file_size(catalog), size) << "the damaged catalog is left as it is";
    }
  }
}

TEST_F(Tools, TransactionsRoundTrip) {
  std::string stage1 = scratch_.Write("stage1.asm",
                                      "         APPLCTN PSB=TOOLPSB,PGMTYPE=TP\n"
                                      "         TRANSACT CODE=TOOLTRN,PROCLIM=(15,5)\n");
  std::string file = scratch_.path() + "/trans.txt";
  ASSERT_EQ(Imscat({"extract-transactions", stage1, file}).status, 0);
  ASSERT_EQ(Imscat({"import-transactions", "--location", location_, file}).status, 0);
  Outcome list = Imscat({"list", "--location", location_, "transactions", "--format", "csv"});
  EXPECT_NE(list.out.find("\nMPP,TOOLTRN,TOOLPSB,TOOLPSB,15,"), std::string::npos) << list.out;
  std::string out = scratch_.path() + "/out.txt";
  ASSERT_EQ(Imscat({"export-transactions", "--location", location_, out}).status, 0);
  EXPECT_NE(Slurp(out).find("TOOLTRN"), std::string::npos);
}

TEST_F(Tools, DbdmapWithThePluginCommandLine) {
  Generate();
  Outcome map = Exec(DBDMAP_PATH,
                 {"TOOLDB", "ECHO(MSGS,4,50)", "WIDTH(4000)", "VERTSPACES(3)", "HORZSPACES(3)", "TRAILFF",
                  "TOPBLANKS(4)", "IMSLIBNO(2)", "imsdev"},
                 {"IMSLIB=/nonexistent", "IMSDAT=/nonexistent;" + location_}, scratch_);
  EXPECT_EQ(map.status, 0) << map.out << map.err;
  EXPECT_EQ(map.out.rfind("\n\n\n\nDBD MAP OF TOOLDB  ACCESS HIDAM,OSAM\n", 0), 0u) << map.out;
  EXPECT_NE(map.out.find("|KID             |"), std::string::npos);
  EXPECT_EQ(map.out.back(), '\f');

  Outcome missing = Exec(DBDMAP_PATH, {"NODB", "IMSLIBNO(1)", "imsdev"}, {"IMSLIB=" + location_}, scratch_);
  EXPECT_EQ(missing.status, 8);
  EXPECT_NE(missing.err.find("DBD NODB is not generated in location 1"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  Outcome unset = Exec(DBDMAP_PATH, {"TOOLDB", "IMSLIBNO(3)"}, {"IMSLIB=" + location_}, scratch_);
  EXPECT_EQ(unset.status, 8);
  EXPECT_EQ(Exec(DBDMAP_PATH, {"TOOLDB", "WIDTH(x)"}, {}, scratch_).status, 2);
}

TEST_F(Tools, PsbverifyFindingsAndExitCodes) {
  Generate();
  std::vector<std::string> env = {"IMSLIB2=" + location_};
  Outcome good = Exec(PSBVERIFY_PATH, {"TOOLPSB", "ECHO(MSGS,4,50)", "IMSLIBNO(2)", "imsdev"}, env, scratch_);
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("INFO  PCB 1: database PCB TOOLPCB: DBD TOOLDB, KEYLEN 6, 2 sensitive segment(s)"),
            std::string::npos)
      << good.out;
  Outcome bad = Exec(PSBVERIFY_PATH, {"SHORTPSB", "ECHO(MSGS,4,50)", "IMSLIBNO(2)", "imsdev"}, env, scratch_);
  EXPECT_EQ(bad.status, 8);
  EXPECT_NE(bad.out.find("ERROR  PCB 1: KEYLEN 5 is shorter than the concatenated key of KID (6 bytes)"),
            std::string::npos)
      << bad.out;
  EXPECT_NE(bad.err.find("KEYLEN 5"), std::string::npos) << "ECHO(MSGS,4,...) echoes errors";
  Outcome missing = Exec(PSBVERIFY_PATH, {"NOPSB", "IMSLIBNO(2)", "imsdev"}, env, scratch_);
  EXPECT_EQ(missing.status, 8);
  EXPECT_NE(missing.err.find("PSB NOPSB is not generated in location 2"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  // Several PSBs in one run (as a build verifies what it generated): each gets its own report
  // and return code, one that is missing stops none of the others, the exit is the highest.
  Outcome several = Exec(PSBVERIFY_PATH, {"TOOLPSB", "NOPSB", "SHORTPSB", "IMSLIBNO(2)", "imsdev"}, env, scratch_);
  EXPECT_EQ(several.status, 8);
  EXPECT_NE(several.out.find("PSBVERIFY TOOLPSB: 0 error(s), 0 warning(s); return code 0\n"), std::string::npos)
      << several.out;
  const std::size_t shortReport = several.out.find("PSBVERIFY SHORTPSB: ");
  ASSERT_NE(shortReport, std::string::npos) << several.out;
  EXPECT_NE(several.out.find("; return code 8\n", shortReport), std::string::npos) << several.out;
  EXPECT_NE(several.err.find("PSBVERIFY NOPSB: ERROR: PSB NOPSB is not generated"), std::string::npos) << several.err;
  EXPECT_EQ(Exec(PSBVERIFY_PATH, {"TOOLPSB", "NOT-A-NAME"}, env, scratch_).status, 2);
}

}  // namespace

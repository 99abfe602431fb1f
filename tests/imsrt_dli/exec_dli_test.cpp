// exec_dli_test.cpp - EXEC DLI programs as a user builds and runs them: imsexecdli translates
// the program, cobc compiles it, imsrun runs it over the shop database; the DIB each command
// leaves, the database afterwards, abend 1041 for a status the program is not given, and the
// translator's messages for commands it refuses.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "db_fixture.h"
#include "file_text.h"

namespace {

class ExecDliTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The shop's PCB behind an I/O PCB (CMPAT=YES), so CHKP has one to go to.
    Store("SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=18\n"
          "         SENSEG NAME=CUSTOMER,PARENT=0\n"
          "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
          "         PSBGEN PSBNAME=EXECPSB,LANG=COBOL,CMPAT=YES\n"
          "         END\n");
    StoreFile(std::string(FIXTURES) + "/SHOPDB.dbd");
    dbd = Described("SHOPDB");
    LoadFile(dbd, std::string(FIXTURES) + "/shop.unl");
  }

  // Runs a command line; its exit status, and its output in `out`.
  int Shell(const std::string& command, std::string* out) {
    const std::string file = temp.path() + "/out.txt";
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    const int rc = std::system((command + " > " + file + " 2>&1").c_str());
    *out = Slurp(file);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The roots now: key and name, one a line.
  std::string Customers() {
    std::string error, out;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
    auto cursor = db->Scan("", false, &error);
    imsrt::db::StoredSegment s;
    while (cursor->Next(&s, &error))
      if (s.segment == 0) out += s.data.substr(0, 6) + " " + s.data.substr(6, 12) + "\n";
    return out;
  }

  // The program translated and compiled as a user builds it; its module, or "" (with the
  // failure reported).
  std::string Build(const std::string& program) {
    const std::string source = std::string(PROGRAMS) + "/" + program + ".cbl", out = temp.path() + "/" + program + ".cbl";
    std::string text;
    EXPECT_EQ(Shell(std::string(IMSEXECDLI) + " -o " + out + " " + source, &text), 0) << text;
    // Line for line: the compiler's messages name the program's own lines.
    const std::string original = Slurp(source), translated = Slurp(out);
    EXPECT_EQ(std::count(original.begin(), original.end(), '\n'), std::count(translated.begin(), translated.end(), '\n'));
    EXPECT_NE(translated.find("WORKING-STORAGE SECTION. COPY '" + program + ".dib'."), std::string::npos) << translated;
    const std::string module = temp.path() + "/" + program + ".so";
    if (Shell(std::string(COBC) + " -m -I " + temp.path() + " -o " + module + " " + out, &text) != 0) {
      ADD_FAILURE() << text;
      return "";
    }
    return module;
  }

  // Each line in `text`, in this order.
  static void InOrder(const std::string& text, std::initializer_list<const char*> lines) {
    std::size_t at = 0;
    for (const char* line : lines) {
      const std::size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << text;
      if (found != std::string::npos) at = found;
    }
  }

  imsrt::db::DatabaseDescription dbd;
};

TEST_F(ExecDliTest, TheCommandsOfATranslatedProgramFillItsDibAndChangeTheDatabase) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  const std::string module = Build("EXECSHOP");
  ASSERT_FALSE(module.empty());
  std::string text;
  const int status = Shell(std::string(IMSRUN) + " --psb EXECPSB " + module, &text);
  InOrder(text, {
      "GU   /CUSTOMER/01/Bob \"Quote\" Jones",
      // A path: the ORDER's INTO, its key feedback cut to nothing more than the key.
      "PATH   /ORDER   /0014/C0000100000001    /00000001 20240105   ",
      // SEGLENGTH bounds what reaches a short area.
      "SHORT   /C00002Bo",
      "ISRT   \n",
      "AGAIN II\n",
      "REPL   \n",
      "DLET   \n",
      "GONE GE\n",
      "QUERY   /SHOPDB  /HIDAM   ",
      "CHKP   \n",
  });
  // The last command names a field the segment does not have: AK, which a command-level
  // program is not given; the run ends at it and nothing after it runs.
  EXPECT_NE(status, 0) << text;
  EXPECT_NE(text.find("U1041 EXEC DLI GU at line 58: status AK"), std::string::npos) << text;
  EXPECT_EQ(text.find("NOT REACHED"), std::string::npos) << text;
  EXPECT_EQ(Customers(), "C00002 Bob Replaced\nC00009 Carol New   \n") << "the changes up to the checkpoint stay";
}

// The system service commands: XRST (a normal start, then a restart from the checkpoint with
// its save area), ACCEPT STATUSGROUP, SYMCHKP, ROLB backing out an insert, KEYS, RETRIEVE's
// key feedback, and ROLL ending the run with its own abend.
TEST_F(ExecDliTest, SystemServiceCommandsCheckpointRestartAndRollBack) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  const std::string module = Build("EXECCKPT");
  ASSERT_FALSE(module.empty());
  std::string text;
  EXPECT_NE(Shell(std::string(IMSRUN) + " --mode BMP --psb EXECPSB " + module, &text), 0) << text;
  InOrder(text, {"XRST   /        /0000", "ACCEPT   \n", "SYMCHKP   \n", "ISRT   \n", "ROLB   \n", "BACKED OUT GE\n",
                 "RETRIEVE   /0014/C0000100000001    \n", "U0778"});
  EXPECT_EQ(text.find("NOT REACHED"), std::string::npos) << text;
  // Restarted from the checkpoint: its ID back in the area, the counter as it was saved.
  EXPECT_NE(Shell(std::string(IMSRUN) + " --mode BMP --psb EXECPSB --ckptid EXECCK02 " + module, &text), 0) << text;
  InOrder(text, {"XRST   /EXECCK02/0001", "SYMCHKP   \n"});
  EXPECT_EQ(Customers(), "C00001 Alice Smith \nC00002 Bob \"Quote\" \n");
}

// A PCB whose CUSTOMER is key-sensitive and whose ORDER has SENFLD fields: each INTO gets
// what the PCB shows (nothing of CUSTOMER, ORDER's 16-byte view: ORDDATE " 2024010" of the
// shop's data, then ORDERNO; the area after it untouched, in a path call too), and FROM stores
// through the view.
TEST_F(ExecDliTest, IntoAndFromFollowWhatThePcbShowsOfEachSegment) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  imsrt::store::Error error;
  {
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
    ASSERT_TRUE(loc) << error.message;
    std::ofstream(temp.path() + "/EXECVPSB.psb") << "SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=AP,KEYLEN=14\n"
                                                   "         SENSEG NAME=CUSTOMER,PARENT=0,PROCOPT=K\n"
                                                   "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
                                                   "         SENFLD NAME=ORDDATE,START=1\n"
                                                   "         SENFLD NAME=ORDERNO,START=9\n"
                                                   "         PSBGEN PSBNAME=EXECVPSB,LANG=COBOL,CMPAT=YES\n"
                                                   "         END\n";
    auto result = imsrt::gen::GenerateFile(temp.path() + "/EXECVPSB.psb", {});
    ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
  }
  const std::string module = Build("EXECVIEW");
  ASSERT_FALSE(module.empty());
  std::string text;
  EXPECT_EQ(Shell(std::string(IMSRUN) + " --psb EXECVPSB " + module, &text), 0) << text;
  const std::string untouched(40, '*');
  InOrder(text, {("KEY   /CUSTOMER/" + untouched + "\n").c_str(),
                 ("PATH   /ORDER   /" + untouched + "/ 202401000000001****\n").c_str(), "REPL   \n", "ISRT   \n"});
  std::string message;
  auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &message);
  std::string orders;
  auto cursor = db->Scan("", false, &message);
  imsrt::db::StoredSegment s;
  while (cursor->Next(&s, &message))
    if (s.segment == 1) orders += s.data.substr(0, 16) + "\n";
  EXPECT_EQ(orders, "0000000120240202\n0000000920250101\n");
}

// A free-format program (>>SOURCE FORMAT FREE): commands from column 1, on one line past
// column 72 or over several, a *> comment inside one; translated line for line as before. The
// same source without its directive, under --free (cobc's -free), translates alike; a bad
// command in it is named at its line.
TEST_F(ExecDliTest, AFreeFormatProgramIsTranslatedAsCobcReadsIt) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  const std::string module = Build("EXECFREE");
  ASSERT_FALSE(module.empty());
  std::string text;
  EXPECT_EQ(Shell(std::string(IMSRUN) + " --psb EXECPSB " + module, &text), 0) << text;
  InOrder(text, {"GU   /CUSTOMER/Alice Smith", "GN   /C00002", "ISRT   \n", "GE GE\n"});
  EXPECT_NE(Customers().find("C00007 Free Format \n"), std::string::npos) << Customers();

  std::string source = Slurp(std::string(PROGRAMS) + "/EXECFREE.cbl");
  const std::string withDirective = Slurp(temp.path() + "/EXECFREE.cbl");
  source.replace(0, source.find('\n'), "*> no directive: the command line says free format");
  const std::string plain = temp.path() + "/PLAIN.cbl", out = temp.path() + "/PLAIN.out.cbl";
  std::ofstream(plain) << source;
  ASSERT_EQ(Shell(std::string(IMSEXECDLI) + " --free -o " + out + " " + plain, &text), 0) << text;
  std::string translated = Slurp(out);
  const std::string dib = "COPY 'PLAIN.dib'.";
  ASSERT_NE(translated.find(dib), std::string::npos) << translated;
  translated.replace(translated.find(dib), dib.size(), "COPY 'EXECFREE.dib'.");
  EXPECT_EQ(translated.substr(translated.find('\n')), withDirective.substr(withDirective.find('\n')));

  std::ofstream(plain) << ">>SOURCE FORMAT IS FREE\nIDENTIFICATION DIVISION.\nPROGRAM-ID. T.\nDATA DIVISION.\n"
                          "WORKING-STORAGE SECTION.\nPROCEDURE DIVISION.\nEXEC DLI GU USING PCB(2)\n  FETCH END-EXEC\n"
                          "EXEC DLI FETCH USING PCB(2) END-EXEC\n";
  std::filesystem::remove(out);
  EXPECT_EQ(Shell(std::string(IMSEXECDLI) + " -o " + out + " " + plain, &text), 8);
  EXPECT_NE(text.find(plain + ":8: error: FETCH is not an option of EXEC DLI GU"), std::string::npos) << text;
  EXPECT_NE(text.find(plain + ":9: error: EXEC DLI FETCH is not a command this translator knows"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Commands and options the translator refuses: each named at its line, nothing written.
TEST_F(ExecDliTest, TheTranslatorRefusesWhatItCannotTurnIntoACallAtItsLine) {
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"EXEC DLI SCHD PSB(SHOPPSB) END-EXEC", ":6: error: EXEC DLI SCHD is for CICS programs"},
      {"EXEC DLI TERM END-EXEC", ":6: error: EXEC DLI TERM is for CICS programs"},
      {"EXEC DLI FETCH USING PCB(2) END-EXEC", ":6: error: EXEC DLI FETCH is not a command this translator knows"},
      {"EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER) INTO(A) END-EXEC", ":6: error: SEGLENGTH is required in COBOL with INTO"},
      {"EXEC DLI ISRT USING PCB(2) SEGMENT(CUSTOMER) INTO(A)\n                SEGLENGTH(4) END-EXEC",
       ":6: error: INTO does not belong to ISRT"},
      {"EXEC DLI GU USING PCB(2) WHERE(CUSTNO = A) END-EXEC", ":6: error: WHERE qualifies a SEGMENT"},
      {"EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER) WHERE(CUSTNO A)\n                END-EXEC", ":6: error: WHERE needs a field, an operator and a value"},
      {"EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER)\n                WHERE(CUSTNO IS A) END-EXEC", ":7: error: WHERE CUSTNO IS: not a field and an operator"},
      {"EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER) LOCKED END-EXEC", ":6: error: LOCKED is not an option of EXEC DLI GU"},
      {"EXEC DLI CHKP END-EXEC", ":6: error: CHKP needs ID(area)"},
      {"EXEC DLI GU USING PCB(2)", ":6: error: EXEC DLI without END-EXEC"},
  };
  for (const Case& c : cases) {
    const std::string source = temp.path() + "/T.cbl", out = temp.path() + "/T.dli.cbl";
    std::filesystem::remove(out);
    std::ofstream(source) << "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. T.\n       DATA DIVISION.\n"
                             "       WORKING-STORAGE SECTION.\n       PROCEDURE DIVISION.\n           "
                          << c.command << "\n           GOBACK.\n";
    std::string text;
    EXPECT_EQ(Shell(std::string(IMSEXECDLI) + " " + source, &text), 8) << c.command;
    EXPECT_NE(text.find(source + c.message), std::string::npos) << c.command << "\n" << text;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.command;
  }
}

}  // namespace

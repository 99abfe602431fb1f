// friendly_bank_test.cpp - the Friendly Bank's own programs (IBM's public IMS sample, in the
// shared fixtures) compiled with cobc and run by imsrun over its generated DBDs and PSBs: the
// five load programs under PSB IBLOAD, then the MPPs IBLOGIN1 (PSB IBLOGIN, LANG=PL/I), IBLOGOUT, IBSCUDAT (get hold and REPL)
// and IBACSUM (read only). Skips itself when the fixtures or cobc are absent.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "db_fixture.h"
#include "file_text.h"
#include "imsrun_command.h"

namespace {

namespace fs = std::filesystem;

const std::string kBank = FRIENDLY_BANK;
const std::string kSources = IMS_SOURCES "/friendly-bank";

class FriendlyBankTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kBank) || !fs::is_directory(kSources))
      GTEST_SKIP() << "no Friendly Bank programs at " << kBank << " or sources at " << kSources;
    if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
    DbTest::SetUp();
    std::vector<std::string> dbds;
    StoreFolder(kSources, &dbds);
    for (const std::string& name : dbds) ASSERT_TRUE(ZeroLoaded(Described(name)));
  }

  // The program compiled as a module: its IBM compiler-options card left out for cobc.
  std::string Compile(const std::string& program) {
    const std::string source = temp.path() + "/" + program + ".cbl", module = temp.path() + "/" + program + ".so";
    std::string text = Slurp(kBank + "/COBOL/" + program + ".cbl");
    if (text.find(" CBL ") < text.find('\n')) text.erase(0, text.find('\n') + 1);
    std::ofstream(source) << text << "\n";
    const std::string command = std::string(COBC) + " -m -w -I " + kBank + "/COBOL -o " + module + " " + source;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return module;
  }

  // The input data set as z/OS holds it: fixed 200-byte records, no line ends.
  std::string Records(const std::string& data) {
    std::ifstream in(kBank + "/LoadData/" + data);
    const std::string path = temp.path() + "/" + data + ".f200";
    std::ofstream out(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      line.resize(200, ' ');
      out << line;
    }
    return path;
  }

  // Runs imsrun; its exit status and output.
  int Run(const std::string& args, std::string* out) { return RunImsrun(location, temp.path(), args, out); }

  long Roots(const std::string& dbdName) {
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Read, false, &error);
    std::string message;
    auto dbd = imsrt::db::DatabaseDescription::FromCatalog(*loc, dbdName, &message);
    auto db = imsrt::db::Database::Open(location, *dbd, imsrt::db::Database::Mode::Read, &message);
    EXPECT_TRUE(db) << message;
    return db ? static_cast<long>(db->CountBySegment(&message).at(0)) : -1;
  }

  // The five loads, each reading its data set by DD name under PROCOPT=L: one root a record.
  void LoadAll() {
    struct Load {
      const char *program, *dd, *data, *dbd;
    };
    for (const Load& l : std::vector<Load>{{"LOADCUST", "CUSTIN", "CUSTOMER.data", "CUSTOMER"},
                                           {"LOADACCT", "ACCTIN", "ACCOUNT.data", "ACCOUNT"},
                                           {"LOADCUSA", "CUSAIN", "CUSTACCS.data", "CUSTACCS"},
                                           {"LOADHIST", "HISTIN", "HISTORY.data", "HISTORY"},
                                           {"LOADTSTA", "TSTAIN", "TSTAT.data", "TSTAT"}}) {
      const std::string module = Compile(l.program);
      setenv((std::string("DD_") + l.dd).c_str(), Records(l.data).c_str(), 1);
      std::string out;
      EXPECT_EQ(Run("--psb IBLOAD " + module, &out), 0) << out;
      EXPECT_NE(out.find("ended normally: PSB IBLOAD"), std::string::npos) << out;
      EXPECT_EQ(out.find("BAD STATUS CODE"), std::string::npos) << out;
      std::ifstream in(kBank + "/LoadData/" + l.data);
      long records = 0;
      for (std::string line; std::getline(in, line);) records += !line.empty();
      EXPECT_EQ(Roots(l.dbd), records) << l.program;
    }
  }

  // Runs MPP `program` on the messages in `input` (LLZZ when `llzz`); its output messages.
  std::string Mpp(const std::string& program, const std::string& input, bool llzz, std::string* out,
                  const std::string& psb = {}) {
    const std::string in = temp.path() + "/" + program + ".in", messages = temp.path() + "/" + program + ".out";
    std::ofstream(in, std::ios::binary) << input;
    EXPECT_EQ(Run("--mode MPP --psb " + (psb.empty() ? program : psb) + " --input " + in + (llzz ? " --input-format LLZZ" : "") +
                      " --output " + messages + " " + Compile(program),
                  out),
              0)
        << *out;
    EXPECT_NE(out->find("ended normally: PSB " + (psb.empty() ? program : psb) + ", "), std::string::npos) << *out;
    return Slurp(messages);
  }

  std::vector<std::string> dbds;
};

TEST_F(FriendlyBankTest, TheLoadProgramsLoadTheirDatabases) { LoadAll(); }

// The MPPs over the loaded bank: a logoff (GHU and REPL under PROCOPT R), a change of a
// customer's data from a message with binary fields, and an account summary by a program
// that only reads (GHU, then GHN until the customer's accounts end).
TEST_F(FriendlyBankTest, TheMppsAnswerFromTheLoadedBank) {
  LoadAll();
  std::string out;
  // IBLOGIN1 under PSB IBLOGIN, whose LANG=PL/I does not change how a COBOL module is called:
  // a login (GHU, REPL of the status), the same again, a wrong password, no such customer.
  const std::string logins = Mpp("IBLOGIN1",
                                 "IBLOGIN 1        password\nIBLOGIN 1        password\n"
                                 "IBLOGIN 2        wrong\nIBLOGIN 999      password\n",
                                 false, &out, "IBLOGIN");
  std::size_t at = 0;
  for (const char* reply : {"LOGIN SUCCESSFUL", "CUSTOMER ALREADY LOGGED IN", "PASSWORD INVALID", "CUSTOMER DOES NOT EXIST"}) {
    at = logins.find(reply, at);
    EXPECT_NE(at, std::string::npos) << reply << " in " << logins << out;
  }
  EXPECT_NE(Mpp("IBLOGOUT", "IBLOGOUT1\n", false, &out).find("LOGOFF SUCCESSFUL"), std::string::npos) << out;

  std::string customer = "IBSCUDAT" + std::string("\1\0\0\0", 4);  // CUSTID 1, COMP-5
  for (auto [text, width] : std::vector<std::pair<const char*, std::size_t>>{
           {"Newname", 50}, {"Ann", 50}, {"1 Main Street", 80}, {"Austin", 25}, {"TX", 2}, {"73301", 15}, {"512-555-0100", 12}})
    customer += std::string(text).append(width - std::string(text).size(), ' ');
  const std::size_t ll = customer.size() + 4;
  const std::string segment = std::string(1, static_cast<char>(ll >> 8)) + static_cast<char>(ll & 0xFF) + std::string(2, '\0');
  const std::string reply = Mpp("IBSCUDAT", segment + customer + std::string(2, '\0'), true, &out);
  EXPECT_EQ(reply.find("DOES NOT EXIST"), std::string::npos) << reply;
  EXPECT_EQ(reply.find("FAILED"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Newname"), std::string::npos) << reply;

  const std::string summary = Mpp("IBACSUM", "IBACSUM 1\n", false, &out);
  EXPECT_EQ(summary.find("DOES NOT EXIST"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("BAD STATUS"), std::string::npos) << summary;
  // Customer 1 has accounts 101 and 102.
  EXPECT_NE(out.find("TOTAL-ACCS =2"), std::string::npos) << out;
  EXPECT_EQ(out.find("TOTAL-ACCS =3"), std::string::npos) << out;
}


}  // namespace

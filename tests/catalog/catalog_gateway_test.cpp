// catalog_gateway_test.cpp - the catalog gateway and the catalog service interface against a
// routine that records every block it is called with and answers scripted statuses.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CatalogGateway.h"
#include "ImsCatalogAccess.h"
#include "QvImsFrg.h"
#include "afx_module.h"
#include "cobol_runtime.h"

namespace {

// What the routine saw, before it answered.
struct Call {
  std::array<unsigned char, sizeof(CatalogRequest)> block;
  AfxModule* module = nullptr;  // the framework's current module during the call
  std::string Code() const { return std::string(reinterpret_cast<const char*>(&block[2]), 4); }
  char Selector() const { return static_cast<char>(block[6]); }
  std::string Key() const { return std::string(reinterpret_cast<const char*>(&block[7]), 8); }
  std::array<unsigned char, 2> Number() const { return {block[18], block[19]}; }
  std::vector<std::string> location;  // the entries the routine was handed
};

// The location the tests' conversations count in.
const imsloc::Location kLocation = imsloc::Location::FromText("/ims/one\n/ims/two\n");

std::mutex g_mutex;
std::vector<Call> g_calls;
// Status characters answered per function code; "00" when none is scripted. A queue per
// code lets a test answer the same code differently on later calls.
std::map<std::string, std::deque<std::string>> g_answers;
// When set, the routine waits here until released (the two-thread test).
std::atomic<bool> g_hold{false};
std::atomic<bool> g_inside{false};
std::condition_variable g_released;

extern "C" void RecordingRoutine(unsigned char* block, const ImsLocationTexts* location) {
  std::unique_lock lock(g_mutex);
  Call call;
  std::memcpy(call.block.data(), block, call.block.size());
  for (int i = 0; location && i < location->count; ++i) call.location.emplace_back(location->texts[i]);
  call.module = AfxGetCurrentModule();
  g_calls.push_back(call);
  std::string status = "00";
  auto it = g_answers.find(call.Code());
  if (it != g_answers.end() && !it->second.empty()) {
    status = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
  }
  block[15] = static_cast<unsigned char>(status[0]);
  block[16] = static_cast<unsigned char>(status[1]);
  g_inside = true;
  g_released.wait(lock, [] { return !g_hold.load(); });
  g_inside = false;
}

// A host IMS service answering a fixed status.
struct FakeImsService : HostImsService {
  std::int32_t status = 0;
  int queries = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  std::int32_t QueryStatus() override {
    ++queries;
    return status;
  }
  std::int32_t GetRuntimeDirectory(char*, std::int32_t) override { return 0; }
};

// A block whose every byte starts as 0xAA, so that bytes the gateway wrote can be told.
CatalogRequest PatternBlock() {
  CatalogRequest request;
  std::memset(&request, 0xAA, sizeof request);
  return request;
}

class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCobolEntry("IMSCATLC", reinterpret_cast<void*>(&RecordingRoutine));
    std::lock_guard lock(g_mutex);
    g_calls.clear();
    g_answers.clear();
  }
  void TearDown() override {
    RegisterCobolEntry("IMSCATLC", nullptr);
    ImsFrg().SetImsService(nullptr);
  }
  static void Answer(const std::string& code, std::deque<std::string> statuses) {
    std::lock_guard lock(g_mutex);
    g_answers[code] = std::move(statuses);
  }
  static std::vector<Call> Calls() {
    std::lock_guard lock(g_mutex);
    return g_calls;
  }
  static std::vector<std::string> SentCodes() {
    std::vector<std::string> codes;
    for (const Call& c : Calls()) codes.push_back(c.Code());
    return codes;
  }
};

using CodeList = std::vector<std::string>;

TEST_F(GatewayTest, KeysAreUpperCasedAndBlankFilledToEightCharacters) {
  struct KeyCase {
    const char* key;
    std::string sent;
  };
  const KeyCase cases[] = {
      {nullptr, "        "}, {"", "        "}, {"abcd", "ABCD    "}, {"abcdefghij", "ABCDEFGH"},
      {"Mixed9_z", "MIXED9_Z"}, {"a b", "A B     "},
  };
  CatalogLock lock(kLocation);
  for (const KeyCase& c : cases) {
    for (int op = 0; op < 3; ++op) {
      CatalogRequest request = PatternBlock();
      if (op == 0) lock.GetUnique(&request, IMS_CAT_DATABASE, c.key);
      if (op == 1) lock.GetFirstMember(&request, IMS_CAT_DBD_GENS, c.key);
      if (op == 2) lock.ReplaceRecord(&request, IMS_CAT_PRINTER, c.key);
      EXPECT_EQ(Calls().back().Key(), c.sent) << "operation " << op << " key " << (c.key ? c.key : "(null)");
    }
  }
  CatalogRequest request = PatternBlock();
  lock.ReplaceRecord(&request, IMS_CAT_TRANSACTION, "abcdefghijkl");
  EXPECT_EQ(Calls().back().Key(), "ABCDEFGH");
}

// Each operation sends its codes, with its number bytes, and writes no byte it does not own.
TEST_F(GatewayTest, OperationsWriteOnlyTheirOwnFields) {
  struct OpCase {
    const char* name;
    int (*run)(const CatalogLock&, CatalogRequest*);
    CodeList codes;
    std::array<unsigned char, 2> number;  // 0xAA 0xAA: untouched
    bool keyBlank;                        // the key is set to blanks, else left alone
  };
  const OpCase cases[] = {
      {"OpenForRead 0", [](const CatalogLock& l, CatalogRequest* r) { return l.OpenForRead(r, IMS_CAT_DBD_GENS, 0); }, {"OINP"}, {0, 0}, true},
      {"OpenForRead 3", [](const CatalogLock& l, CatalogRequest* r) { return l.OpenForRead(r, IMS_CAT_DBD_GENS, 3); }, {"OPEN"}, {0, 3}, true},
      {"OpenForUpdate 258",
       [](const CatalogLock& l, CatalogRequest* r) { return static_cast<int>(l.OpenForUpdate(r, IMS_CAT_DATABASE, 258, 0) == 0); },
       {"OPEN"}, {1, 2}, true},
      {"CreateCatalogFile", [](const CatalogLock& l, CatalogRequest* r) { return l.CreateCatalogFile(r, IMS_CAT_PRINTER); }, {"CFIL"}, {0xAA, 0xAA}, false},
      {"GetNext", [](const CatalogLock& l, CatalogRequest* r) { return l.GetNext(r, IMS_CAT_DATABASE); }, {"GN  "}, {0xAA, 0xAA}, false},
      {"GetNextMember", [](const CatalogLock& l, CatalogRequest* r) { return l.GetNextMember(r, IMS_CAT_MFS_GENS); }, {"GMBR"}, {0xAA, 0xAA}, false},
      {"InsertRecord", [](const CatalogLock& l, CatalogRequest* r) { return l.InsertRecord(r, IMS_CAT_PRINTER); }, {"ISRT"}, {0, 1}, false},
      {"DeleteRecord", [](const CatalogLock& l, CatalogRequest* r) { return l.DeleteRecord(r, IMS_CAT_PRINTER); }, {"DLET"}, {0, 1}, false},
      {"ReorganizeFile 2", [](const CatalogLock& l, CatalogRequest* r) { return l.ReorganizeFile(r, IMS_CAT_PSB_GENS, 2); }, {"RORG", "CANC"}, {0, 2}, false},
      {"CloseFile", [](const CatalogLock& l, CatalogRequest* r) { return l.CloseFile(r, IMS_CAT_SYSTEM); }, {"CLOS", "CANC"}, {0xAA, 0xAA}, false},
  };
  CatalogLock lock(kLocation);
  for (const OpCase& c : cases) {
    SetUp();
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(c.run(lock, &request), 1) << c.name;
    ASSERT_EQ(SentCodes(), c.codes) << c.name;
    for (const Call& call : Calls()) {
      EXPECT_EQ(call.block[0], 0x00) << c.name;
      EXPECT_EQ(call.block[1], 0x01) << c.name;
      EXPECT_EQ(call.Number(), c.number) << c.name;
      EXPECT_EQ(call.Key(), c.keyBlank ? std::string(8, ' ') : std::string(8, '\xAA')) << c.name;
      // Reserved byte, message, routine area and record are the caller's and the routine's.
      for (std::size_t i = 17; i < sizeof(CatalogRequest); ++i)
        if (i != 18 && i != 19) {
          ASSERT_EQ(call.block[i], 0xAA) << c.name << " byte " << i;
        }
    }
  }
}

TEST_F(GatewayTest, CategoriesChooseTheFileSelector) {
  const std::pair<UINT, char> table[] = {
      {IMS_CAT_DBD_GENS, '4'}, {IMS_CAT_MFS_GENS, '6'}, {IMS_CAT_PSB_GENS, '5'}, {IMS_CAT_TRANSACTION, '1'},
      {IMS_CAT_PRINTER, '2'},  {IMS_CAT_DATABASE, '7'}, {IMS_CAT_SYSTEM, '3'},
  };
  CatalogLock lock(kLocation);
  for (auto [category, selector] : table) {
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(lock.GetNext(&request, category), 1);
    EXPECT_EQ(Calls().back().Selector(), selector) << category;
  }
}

// The plug-in's own callers: a category outside the table answers 0 with no call; only the
// header is written.
TEST_F(GatewayTest, CategoryOutsideTheTableAnswersZeroWithoutACall) {
  CatalogLock lock(kLocation);
  for (UINT category : {0u, 0xFFFFFFFFu, 11999u, 12007u}) {
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(lock.Call(&request, category), 0);
    EXPECT_EQ(request.Header[0], 0x00);
    EXPECT_EQ(request.Header[1], 0x01);
    EXPECT_EQ(static_cast<unsigned char>(request.FileSelector), 0xAA);
    EXPECT_EQ(lock.GetUnique(&request, category, "x"), 1);
    EXPECT_EQ(lock.CloseFile(&request, category), 1);
    EXPECT_EQ(lock.OpenForRead(&request, category, 0), 1);
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GatewayTest, StatusCharactersReadAsADecimalNumber) {
  const std::pair<std::string, int> table[] = {{"00", 0}, {"  ", 0}, {"84", 84}, {"10", 10},
                                               {" 7", 7}, {"9x", 9}, {"x9", 0}, {"-1", -1}};
  CatalogLock lock(kLocation);
  for (const auto& [status, value] : table) {
    Answer("GN  ", {status});
    CatalogRequest request = PatternBlock();
    std::memcpy(request.FunctionCode, "GN  ", 4);
    EXPECT_EQ(lock.Call(&request, IMS_CAT_DATABASE), value) << "[" << status << "]";
    EXPECT_EQ(lock.GetNext(&request, IMS_CAT_DATABASE), value == 0 ? 1 : 0) << "[" << status << "]";
  }
}

TEST_F(GatewayTest, ReadOnlyAnswerToOpen) {
  CatalogLock lock(kLocation);
  Answer("OPEN", {"84"});
  Answer("OINP", {"84"});
  CatalogRequest request = PatternBlock();
  EXPECT_EQ(lock.OpenForRead(&request, IMS_CAT_DATABASE, 0), 0);  // "OINP" read-only: a failure
  EXPECT_EQ(lock.OpenForRead(&request, IMS_CAT_DATABASE, 3), 1);  // a location read-only: reads go on
  EXPECT_EQ(SentCodes(), (CodeList{"OINP", "OPEN"}));

  // A writer closes a read-only file at once; the result still carries 84.
  SetUp();
  Answer("OPEN", {"84"});
  EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 0) & 0xFFFFu, 84u);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN", "CLOS", "CANC"}));

  // ... and sends no "CANC" when "CLOS" fails.
  SetUp();
  Answer("OPEN", {"84"});
  Answer("CLOS", {"30"});
  EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 0) & 0xFFFFu, 84u);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN", "CLOS"}));

  // The loader's option keeps the file open for reading.
  SetUp();
  Answer("OPEN", {"84"});
  EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 2, 1) & 0xFFFFu, 84u);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN"}));

  // Any other failure leaves nothing to close.
  SetUp();
  Answer("OPEN", {"35"});
  EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 0) & 0xFFFFu, 35u);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN"}));
}

TEST_F(GatewayTest, CloseAndReorganizeEndTheConversationOnlyAfterSuccess) {
  CatalogLock lock(kLocation);
  CatalogRequest request = PatternBlock();
  Answer("CLOS", {"30"});
  EXPECT_EQ(lock.CloseFile(&request, IMS_CAT_PRINTER), 0);
  EXPECT_EQ(SentCodes(), (CodeList{"CLOS"}));

  SetUp();
  Answer("CANC", {"97"});  // the answer to "CANC" does not matter
  EXPECT_EQ(lock.CloseFile(&request, IMS_CAT_PRINTER), 1);
  EXPECT_EQ(lock.ReorganizeFile(&request, IMS_CAT_PRINTER, 1), 1);
  EXPECT_EQ(SentCodes(), (CodeList{"CLOS", "CANC", "RORG", "CANC"}));

  SetUp();
  Answer("RORG", {"35"});
  EXPECT_EQ(lock.ReorganizeFile(&request, IMS_CAT_PRINTER, 1), 0);
  EXPECT_EQ(SentCodes(), (CodeList{"RORG"}));
}

TEST_F(GatewayTest, HostRefusalStopsOpenForUpdateBeforeTheRoutine) {
  FakeImsService service;
  ImsFrg().SetImsService(&service);
  CatalogLock lock(kLocation);
  CatalogRequest request = PatternBlock();

  service.status = static_cast<std::int32_t>(0x80120003u);
  const DWORD refused = lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 0);
  EXPECT_EQ(refused & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(refused >> 16, 0x8012u);
  EXPECT_TRUE(Calls().empty());
  const CatalogRequest untouched = PatternBlock();
  EXPECT_EQ(std::memcmp(&request, &untouched, sizeof request), 0);

  service.status = 0;
  EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 0), 0u);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN"}));
  EXPECT_EQ(service.queries, 2);
}

// With no routine to resolve, every request of the conversation fails with a status and a
// message in the block; no address is called.
TEST_F(GatewayTest, NoRoutineFailsEveryRequest) {
  RegisterCobolEntry("IMSCATLC", nullptr);
  const std::string emptyDir =
      (std::filesystem::temp_directory_path() / ("imscat-noroutine-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(emptyDir);
  const char* previous = std::getenv("IMSRT_MODULE_DIR");
  const std::string saved = previous ? previous : "";
  setenv("IMSRT_MODULE_DIR", emptyDir.c_str(), 1);
  {
    CatalogLock lock(kLocation);
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(lock.OpenForRead(&request, IMS_CAT_DATABASE, 1), 0);
    EXPECT_EQ(std::string(request.Status, 2), "99");
    EXPECT_NE(std::string(request.MessageText, 80).find("IMSCATIO"), std::string::npos);
    EXPECT_EQ(lock.OpenForUpdate(&request, IMS_CAT_DATABASE, 1, 1) & 0xFFFFu, 99u);
    EXPECT_EQ(lock.GetUnique(&request, IMS_CAT_DATABASE, nullptr), 0);
    EXPECT_EQ(lock.InsertRecord(&request, IMS_CAT_DATABASE), 0);
    EXPECT_EQ(lock.CloseFile(&request, IMS_CAT_DATABASE), 0);
    EXPECT_EQ(lock.ReorganizeFile(&request, IMS_CAT_DATABASE, 1), 0);
  }
  if (previous) setenv("IMSRT_MODULE_DIR", saved.c_str(), 1);
  else unsetenv("IMSRT_MODULE_DIR");
  std::filesystem::remove_all(emptyDir);
  EXPECT_TRUE(Calls().empty());

  // The next conversation resolves again.
  RegisterCobolEntry("IMSCATLC", reinterpret_cast<void*>(&RecordingRoutine));
  CatalogLock lock(kLocation);
  CatalogRequest request = PatternBlock();
  EXPECT_EQ(lock.GetNext(&request, IMS_CAT_DATABASE), 1);
  EXPECT_EQ(Calls().size(), 1u);
}

// Each request is handed the location of its lock, whatever this process's environment says:
// the plug-in never writes the location there, and one a person left there is not used.
TEST_F(GatewayTest, EveryRequestIsHandedTheLocationOfItsLock) {
  setenv("IMSDAT", "/from/the/environment", 1);
  const imsloc::Location team = imsloc::Location::FromText("/team/one\npostgresql://imshost/team\n");
  {
    CatalogLock lock(team);
    CatalogRequest request = PatternBlock();
    lock.OpenForRead(&request, IMS_CAT_DATABASE, 2);
    lock.CloseFile(&request, IMS_CAT_DATABASE);
    CatalogLock inner(kLocation);
    inner.GetNext(&request, IMS_CAT_DATABASE);
  }
  unsetenv("IMSDAT");
  const std::vector<std::string> teamTexts{"/team/one", "postgresql://imshost/team"};
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(calls[i].location, teamTexts) << calls[i].Code();
  EXPECT_EQ(calls[3].location, (std::vector<std::string>{"/ims/one", "/ims/two"})) << "a nested lock has its own";

  // The service interface counts in the open location, none while none is open.
  IImsCatalogAccess& access = ImsFrg().CatalogAccess();
  CatalogRequest request = PatternBlock();
  ImsFrg().SetOpenLocation(&team);
  access.GetNext(&request, 4);
  ImsFrg().SetOpenLocation(nullptr);
  access.GetNext(&request, 4);
  EXPECT_EQ(Calls()[4].location, teamTexts);
  EXPECT_TRUE(Calls()[5].location.empty());
}

// ---- The catalog service interface ----

IImsCatalogAccess* CatalogAccess() {
  void* object = nullptr;
  if (ImsFrg().CatalogAccess().QueryInterface(IID_IImsCatalogAccess, &object) != S_OK) return nullptr;
  return static_cast<IImsCatalogAccess*>(object);
}

TEST_F(GatewayTest, ServiceInterfaceIsInThePluginObjectsMap) {
  IImsCatalogAccess* access = CatalogAccess();
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access, static_cast<IImsCatalogAccess*>(&ImsFrg().CatalogAccess()));
  access->Release();
}

TEST_F(GatewayTest, ServiceMethodsSendTheirRequests) {
  IImsCatalogAccess& access = ImsFrg().CatalogAccess();
  CatalogRequest request = PatternBlock();

  EXPECT_EQ(access.OpenForRead(&request, 1), 1);
  Call call = Calls().back();
  EXPECT_EQ(call.Code(), "OINP");
  EXPECT_EQ(call.Selector(), '4');
  EXPECT_EQ(call.Number(), (std::array<unsigned char, 2>{0, 0}));

  SetUp();
  Answer("OPEN", {"84"});
  EXPECT_EQ(access.OpenForUpdate(&request, 6), 0);
  EXPECT_EQ(SentCodes(), (CodeList{"OPEN", "CLOS", "CANC"}));
  EXPECT_EQ(Calls()[0].Selector(), '7');
  EXPECT_EQ(Calls()[0].Number(), (std::array<unsigned char, 2>{0, 1}));

  SetUp();
  EXPECT_EQ(access.ReorganizeFile(&request, 3), 1);
  EXPECT_EQ(SentCodes(), (CodeList{"RORG", "CANC"}));
  EXPECT_EQ(Calls()[0].Selector(), '5');
  EXPECT_EQ(Calls()[0].Number(), (std::array<unsigned char, 2>{0, 1}));

  SetUp();
  EXPECT_EQ(access.ReplaceRecord(&request, 5, "abcdefghij"), 1);
  EXPECT_EQ(Calls().back().Key(), "ABCDEFGH");
  EXPECT_EQ(access.GetUnique(&request, 7, nullptr), 1);
  EXPECT_EQ(Calls().back().Key(), "        ");
  EXPECT_EQ(Calls().back().Selector(), '3');
  Answer("GMBR", {"10"});
  EXPECT_EQ(access.GetNextMember(&request, 2), 0);
  EXPECT_EQ(access.GetFirstMember(&request, 4, "tran1"), 1);
  EXPECT_EQ(Calls().back().Key(), "TRAN1   ");
  EXPECT_EQ(access.GetNext(&request, 4), 1);
  EXPECT_EQ(access.CreateCatalogFile(&request, 4), 1);
  EXPECT_EQ(access.InsertRecord(&request, 4), 1);
  EXPECT_EQ(access.DeleteRecord(&request, 4), 1);
  EXPECT_EQ(access.CloseFile(&request, 4), 1);
  EXPECT_EQ(SentCodes(), (CodeList{"REPL", "GU  ", "GMBR", "GMBF", "GN  ", "CFIL", "ISRT", "DLET", "CLOS", "CANC"}));
  EXPECT_EQ(access.OpenForUpdate(nullptr, 4), 0);
}

// The plug-in's module is current while a method runs, and the caller's again afterwards.
TEST_F(GatewayTest, ServiceMethodsRunInThePluginsModule) {
  static int anchor;
  AfxModule* host = AfxRegisterModule("host-test", &anchor, "");
  ASSERT_NE(host, nullptr);
  {
    CModuleSwitch caller(host);
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(ImsFrg().CatalogAccess().GetNext(&request, 6), 1);
    EXPECT_EQ(AfxGetCurrentModule(), host);
  }
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].module, ImsModule());
  AfxUnregisterModule(host);
}

// A file type that names no catalog file is a failure for an outside caller: result 0, a
// failure status and message in its block, and nothing sent.
TEST_F(GatewayTest, ServiceRejectsFileTypesOutsideOneToSeven) {
  IImsCatalogAccess& access = ImsFrg().CatalogAccess();
  using Method = std::int32_t (*)(IImsCatalogAccess&, CatalogRequest*, std::int32_t);
  const Method methods[] = {
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.OpenForRead(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.OpenForUpdate(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.GetUnique(r, t, "X"); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.GetFirstMember(r, t, nullptr); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.GetNextMember(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.GetNext(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.CreateCatalogFile(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.ReorganizeFile(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.DeleteRecord(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.InsertRecord(r, t); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.ReplaceRecord(r, t, "X"); },
      [](IImsCatalogAccess& a, CatalogRequest* r, std::int32_t t) { return a.CloseFile(r, t); },
  };
  for (std::int32_t fileType : {0, 8, -1, 12003}) {
    for (std::size_t m = 0; m < std::size(methods); ++m) {
      CatalogRequest request = PatternBlock();
      std::memcpy(request.Status, "00", 2);
      EXPECT_EQ(methods[m](access, &request, fileType), 0) << "method " << m << " type " << fileType;
      EXPECT_EQ(std::string(request.Status, 2), "95");
      EXPECT_NE(std::string(request.MessageText, 80).find("not a catalog file"), std::string::npos);
    }
  }
  EXPECT_TRUE(Calls().empty());
  for (std::int32_t type = 1; type <= 7; ++type) EXPECT_EQ(FileTypeToCategory(type), IMS_CAT_DBD_GENS + type - 1);
  EXPECT_EQ(FileTypeToCategory(0), 0u);
  EXPECT_EQ(FileTypeToCategory(8), 0u);
}

// While one thread is inside a method, another thread's call waits for the lock; the same
// thread may take the lock again inside its own conversation.
TEST_F(GatewayTest, SecondThreadWaitsForTheFirstsRequest) {
  IImsCatalogAccess& access = ImsFrg().CatalogAccess();
  g_hold = true;
  std::thread first([&] {
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(access.GetNext(&request, 6), 1);
  });
  while (!g_inside) std::this_thread::yield();

  // The first call holds the catalog lock while it is inside the routine: no other thread
  // gets it, so a second call waits for it and cannot reach the routine meanwhile.
  std::thread probe([] { EXPECT_FALSE(CSingleLock(&ImsFrg().CatalogSection()).Lock(0)); });
  probe.join();
  std::thread second([&] {
    CatalogRequest request = PatternBlock();
    EXPECT_EQ(access.GetNextMember(&request, 2), 1);
  });
  EXPECT_EQ(Calls().size(), 1u);
  {
    std::lock_guard lock(g_mutex);
    g_hold = false;
  }
  g_released.notify_all();
  first.join();
  second.join();
  EXPECT_EQ(SentCodes(), (CodeList{"GN  ", "GMBR"}));

  // Re-entrant on one thread: a method inside the thread's own conversation does not block.
  CatalogLock outer(kLocation);
  CatalogRequest request = PatternBlock();
  EXPECT_EQ(access.CloseFile(&request, 6), 1);
}

}  // namespace

// commands_test.cpp - the detail view's commands, the gen details, the DBD Map and Trace
// Print dialogs and the IMS Properties sheet through the framework model: what the scripts
// cannot reach (a failing catalog routine, kinds and page orders by the table, dialog
// hand-backs outside their lists).
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogGateway.h"
#include "HostApp.h"
#include "MainMenu.h"
#include "IMSDBDMapDlg.h"
#include "IMSGenFileInfo.h"
#include "IMSTracePrintDlg.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "PSBDetails.h"
#include "QvImsFrg.h"
#include "afx_ctrl_combo.h"
#include "afx_propsheet.h"
#include "catalog_store.h"
#include "code_page.h"
#include "cobol_runtime.h"
#include "resource.h"
#include "temp_dir.h"

namespace {

// Runs each modal window through the test's action for it (in order), then ends it with
// Cancel unless the action ended it; records captions, messages and sheets' pages.
class FrontEnd : public IFrontEnd {
 public:
  std::vector<std::function<void(CWnd*)>> actions;
  std::vector<std::string> captions;
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> sheetPages;

  int RunModal(CWnd* window) override {
    captions.push_back(window->GetWindowTextValue().str());
    if (auto* sheet = dynamic_cast<CPropertySheet*>(window)) {
      std::vector<std::string> pages;
      for (int i = 0; i < sheet->GetPageCount(); ++i) pages.push_back(sheet->GetPage(i)->GetPageCaption().str());
      sheetPages.push_back(pages);
    }
    std::size_t run = captions.size() - 1;
    if (run < actions.size() && actions[run]) actions[run](window);
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return window->GetModalResult();
  }
  int MessageBox(const char* text, const char*, UINT) override {
    messages.emplace_back(text ? text : "");
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  // Answers `choose` whatever state the item shows: a menu drawn before the state changed.
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return choose; }
  void SetWaitCursor(bool) override {}
  UINT choose = 0;
};

// A catalog routine for the tests: records each request and answers from a rule.
struct FakeRoutine {
  struct Request {
    std::string code;
    char selector;
    std::string key;
  };
  std::vector<Request> requests;
  // Fills the answer (status, message, record) of one request; the default answers "00".
  std::function<void(unsigned char* block)> answer;
};
FakeRoutine* g_fake = nullptr;

extern "C" void FakeCatalogRoutine(unsigned char* block, const ImsLocationTexts*) {
  auto* request = reinterpret_cast<CatalogRequest*>(block);
  g_fake->requests.push_back({std::string(request->FunctionCode, 4), request->FileSelector,
                              CString(std::string(request->Key, 8)).TrimRight().str()});
  request->Status[0] = '0';
  request->Status[1] = '0';
  if (g_fake->answer) g_fake->answer(block);
}

void SetStatus(unsigned char* block, const char* status, const char* message = "") {
  auto* request = reinterpret_cast<CatalogRequest*>(block);
  std::memcpy(request->Status, status, 2);
  std::memset(request->MessageText, ' ', sizeof request->MessageText);
  std::memcpy(request->MessageText, message, std::strlen(message));
}

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    unsetenv("IMSCATIO_TRACE");
    m_imsl = m_temp.path() + "/two.imsl";
    std::ofstream(m_imsl) << m_temp.Sub("loc1") << "\n" << m_temp.Sub("loc2") << "\n";
    m_transcript.SetEcho(false);
    HostSettings settings;
    settings.pluginDir = IMSIDE_PLUGIN_DIR;
    settings.startPrograms = false;
    m_app = std::make_unique<HostApp>(settings, &m_transcript);
    std::string error;
    ASSERT_TRUE(m_app->Initialize(&error)) << error;
    AfxSetFrontEnd(&m_frontEnd);
    m_app->StartPlugins();
  }
  void TearDown() override {
    RegisterCobolEntry("IMSCATLC", nullptr);
    g_fake = nullptr;
    if (m_app) m_app->Shutdown();
    m_app.reset();
    AfxSetFrontEnd(nullptr);
  }

  // Opens the location with the catalog left unread: the lists show what a test puts in.
  void OpenLocation() {
    m_app->SetImsStatus(-1);
    ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
    ASSERT_NE(ImsDetailView(), nullptr);
  }
  void Select(const char* category) {
    CTreeCtrl& tree = ImsTreeView()->GetTree();
    for (HTREEITEM item : tree.VisibleItems())
      if (tree.GetItemText(item).str() == category) tree.UserClick(item);
  }
  void UseFakeRoutine() {
    g_fake = &m_fake;
    RegisterCobolEntry("IMSCATLC", reinterpret_cast<void*>(&FakeCatalogRoutine));
  }
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (const auto& r : m_fake.requests) codes.push_back(r.code + " " + r.selector + " " + r.key);
    return codes;
  }
  // The program starts since the last look.
  std::string Launched() {
    std::string out, line;
    std::istringstream lines(m_transcript.TakeSinceLastCheck());
    while (std::getline(lines, line))
      if (line.rfind("launch", 0) == 0) out += line + "\n";
    return out;
  }

  TempDir m_temp;
  std::string m_imsl;
  Transcript m_transcript;
  FrontEnd m_frontEnd;
  FakeRoutine m_fake;
  std::unique_ptr<HostApp> m_app;
};

DbdGenEntry Dbd(const char* name, LONG location, LONG writable) {
  DbdGenEntry e;
  e.m_strName = name;
  e.m_nLocation = location;
  e.m_bWritable = writable;
  return e;
}

// ---- reorganize ----

TEST_F(CommandsTest, ReorganizeTellsWhenTheCatalogRefusesAndIsSilentOtherwise) {
  OpenLocation();
  Select("DBD Gens");
  CImsDetailView& view = *ImsDetailView();
  view.m_dbdGens.Add(Dbd("CUSTDB", 2, 1));
  view.OnUpdate(nullptr, 0, nullptr);
  view.GetList().UserSelect({0});
  UseFakeRoutine();

  view.SendMessage(WM_COMMAND, ID_IMS_REORGANIZE);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"RORG 4 ", "CANC 4 "}));
  EXPECT_TRUE(m_frontEnd.messages.empty());

  m_fake.requests.clear();
  m_fake.answer = [](unsigned char* block) { SetStatus(block, "30", "RORG: the DBD gens file of location 2 is locked"); };
  view.SendMessage(WM_COMMAND, ID_IMS_REORGANIZE);
  // No "CANC" after a failed "RORG"; the person reads what, where and why, then the catalog's
  // own words.
  EXPECT_EQ(Codes(), (std::vector<std::string>{"RORG 4 "}));
  EXPECT_EQ(m_frontEnd.messages, (std::vector<std::string>{
                                     "The DBD gens file could not be reorganized: the catalog of location 2 answered "
                                     "status 30.\nRORG: the DBD gens file of location 2 is locked"}));
}

TEST_F(CommandsTest, ReorganizeNeedsAFocusedSelectedWritableGensRow) {
  OpenLocation();
  Select("DBD Gens");
  CImsDetailView& view = *ImsDetailView();
  view.m_dbdGens.Add(Dbd("A", 1, 1));
  view.m_dbdGens.Add(Dbd("B", 2, 0));
  view.OnUpdate(nullptr, 0, nullptr);
  auto enabled = [&] {
    CCmdUI ui;
    ui.m_nID = ID_IMS_REORGANIZE;
    ui.DoUpdate(&view, true);
    return ui.m_bEnabled;
  };
  view.GetList().UserSelect({});
  EXPECT_FALSE(enabled());
  view.GetList().UserSelect({0});
  EXPECT_TRUE(enabled());
  view.GetList().UserSelect({1});
  EXPECT_FALSE(enabled());
  // Selected but not focused.
  view.GetList().UserSelect({0, 1});
  EXPECT_FALSE(enabled());
  view.GetList().UserFocus(0);
  EXPECT_TRUE(enabled());
}

// ---- DBD Map dialog ----

TEST_F(CommandsTest, DbdMapHandsBackTextsEjectIndexAndSelections) {
  CModuleSwitch module(ImsModule());
  struct Case {
    std::vector<int> selections;
    std::function<void(CWnd*)> act;
    std::vector<std::string> texts;  // width, vertical, horizontal, top blanks
    int eject;
    std::vector<int> back;
  };
  auto pickEject = [](int index) {
    return [index](CWnd* w) {
      static_cast<CComboBox*>(w->GetDlgItem(IDC_MAP_EJECT))->Pick(index);
      w->SendMessage(WM_COMMAND, IDOK);
    };
  };
  auto ok = [](CWnd* w) { w->SendMessage(WM_COMMAND, IDOK); };
  const std::vector<Case> cases = {
      {{2, 2, 2, 2, 0}, ok, {"4000", "3", "3", "1"}, 2, {2, 2, 2, 2, 0}},
      {{2, 2, 2, 2, 0}, pickEject(3), {"4000", "3", "3", "1"}, 3, {2, 2, 2, 3, 0}},
      // A position outside its list leaves the list without a selection.
      {{7, 0, 6, 9, 4}, ok, {"", "1", "7", "8"}, -1, {-1, 0, 6, -1, 4}},
  };
  for (const Case& c : cases) {
    m_frontEnd.actions = {c.act};
    m_frontEnd.captions.clear();
    CIMSDBDMapDlg dialog(nullptr);
    dialog.m_strDatabaseName = "CUSTDB";
    for (int i = 0; i < 5; ++i) dialog.m_nSelections[i] = c.selections[static_cast<std::size_t>(i)];
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ((std::vector<std::string>{dialog.m_strWidth.str(), dialog.m_strVertSpaces.str(),
                                        dialog.m_strHorzSpaces.str(), dialog.m_strTopBlanks.str()}),
              c.texts);
    EXPECT_EQ(dialog.m_nEject, c.eject);
    EXPECT_EQ(std::vector<int>(dialog.m_nSelections, dialog.m_nSelections + 5), c.back);
    EXPECT_EQ(dialog.m_strDatabaseName, "CUSTDB");
  }
}

TEST_F(CommandsTest, DbdMapRemembersOnlyConfirmedSelections) {
  OpenLocation();
  Select("DBD Gens");
  CImsDetailView& view = *ImsDetailView();
  view.m_dbdGens.Add(Dbd("CUSTDB", 1, 1));
  view.OnUpdate(nullptr, 0, nullptr);
  view.GetList().UserSelect({0});
  auto pickWidth = [](int index, UINT button) {
    return [index, button](CWnd* w) {
      static_cast<CComboBox*>(w->GetDlgItem(IDC_MAP_WIDTH))->Pick(index);
      w->SendMessage(WM_COMMAND, button);
    };
  };
  m_frontEnd.actions = {pickWidth(0, IDCANCEL), pickWidth(1, IDOK), pickWidth(0, IDCANCEL)};
  for (int run = 0; run < 3; ++run) view.SendMessage(WM_COMMAND, ID_IMS_DBD_MAP);
  EXPECT_EQ(std::vector<int>(view.m_dbdMapSettings, view.m_dbdMapSettings + 5), (std::vector<int>{1, 2, 2, 2, 0}));
  EXPECT_EQ(Launched(),
            "launch: DBDMAP CUSTDB ECHO(MSGS,4,50) WIDTH(128) VERTSPACES(3) HORZSPACES(3) TRAILFF TOPBLANKS(1) "
            "IMSLIBNO(1) imsdev\n");
}

// ---- Trace Print ----

TEST_F(CommandsTest, TraceInputFileIsProposedUpToItsFirstBlank) {
  struct Case {
    std::string stored;  // record bytes 5-48
    std::string proposed;
  };
  const std::string full(44, 'T');
  const std::vector<Case> cases = {
      {"TRACE.FILE", "TRACE.FILE"},
      {"MY TRACE", "MY"},
      {full, full},
      {"", ""},
  };
  UseFakeRoutine();
  CModuleSwitch module(ImsModule());
  for (const Case& c : cases) {
    m_fake.answer = [&c](unsigned char* block) {
      auto* request = reinterpret_cast<CatalogRequest*>(block);
      if (std::string(request->FunctionCode, 4) == "GU  ") {
        std::memset(request->RecordArea, ' ', sizeof request->RecordArea);
        std::memcpy(request->RecordArea + 5, c.stored.data(), c.stored.size());
      }
    };
    m_fake.requests.clear();
    EXPECT_EQ(CIMSTracePrintDlg::ProposedInputFile(), c.proposed) << c.stored;
    EXPECT_EQ(Codes(), (std::vector<std::string>{"OPEN 3 ", "GU   3 ", "CLOS 3 ", "CANC 3 "}));
  }
  // A location that can only be read still has its system record: it is proposed.
  m_fake.answer = [](unsigned char* block) {
    auto* request = reinterpret_cast<CatalogRequest*>(block);
    const std::string code(request->FunctionCode, 4);
    if (code == "OPEN") SetStatus(block, "84");
    if (code == "GU  ") {
      std::memset(request->RecordArea, ' ', sizeof request->RecordArea);
      std::memcpy(request->RecordArea + 5, "TEAM.TRACE", 10);
    }
  };
  m_fake.requests.clear();
  EXPECT_EQ(CIMSTracePrintDlg::ProposedInputFile(), "TEAM.TRACE");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"OPEN 3 ", "GU   3 ", "CLOS 3 ", "CANC 3 "}));
  // A system record that cannot be read proposes nothing.
  m_fake.answer = [](unsigned char* block) {
    if (std::string(reinterpret_cast<CatalogRequest*>(block)->FunctionCode, 4) == "GU  ") SetStatus(block, "23");
  };
  EXPECT_EQ(CIMSTracePrintDlg::ProposedInputFile(), "");
}

TEST_F(CommandsTest, TracePrintEjectChoicesAndCancel) {
  UseFakeRoutine();
  struct Case {
    int eject;
    const char* keyword;
  };
  const std::vector<Case> cases = {{0, "NOFF"}, {1, "INITFF"}, {2, "TRAILFF"}, {3, "INITTRAILFF"}};
  for (const Case& c : cases) {
    m_transcript.TakeSinceLastCheck();
    m_frontEnd.actions = {[&c](CWnd* w) {
      static_cast<CComboBox*>(w->GetDlgItem(IDC_TRACE_EJECT))->Pick(c.eject);
      w->SendMessage(WM_COMMAND, IDOK);
    }};
    m_frontEnd.captions.clear();
    m_app->MainFrame()->SendMessage(WM_COMMAND, ID_IMS_TRACE_PRINT);
    EXPECT_EQ(Launched(), std::string("launch: zqimsw.exe TRACELST  ECHO(MSGS,4,50) WIDTH(50) LENGTH(999) ") +
                              c.keyword + " TOPBLANKS(1) imsdev\n");
  }
  m_transcript.TakeSinceLastCheck();
  m_frontEnd.actions = {nullptr};
  m_frontEnd.captions.clear();
  m_app->MainFrame()->SendMessage(WM_COMMAND, ID_IMS_TRACE_PRINT);
  EXPECT_EQ(m_frontEnd.captions, (std::vector<std::string>{"IMS Trace Print"}));
  EXPECT_EQ(Launched(), "");
  // While the host refuses IMS work the command opens no dialog and says why.
  m_app->SetImsStatus(-1);
  m_frontEnd.captions.clear();
  m_app->MainFrame()->SendMessage(WM_COMMAND, ID_IMS_TRACE_PRINT);
  EXPECT_TRUE(m_frontEnd.captions.empty());
  ASSERT_EQ(m_frontEnd.messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.messages[0].rfind("Trace Print cannot start: the IMS run-time is not available.\nIt is looked for in ", 0), 0u)
      << m_frontEnd.messages[0];
  EXPECT_EQ(Launched(), "");
}

// ---- PSB gen details ----

PsbGenEntry Pcb(const char* pcbName, LONG number, bool database, const char* segment) {
  PsbGenEntry e;
  e.m_strName = "CUSTPSB";
  e.m_strPcbName = pcbName;
  e.m_nPcbNumber = number;
  e.m_nKeyLength = database ? 22 : kPsbBlankNumber;
  e.m_bDatabasePcb = database ? 1 : 0;
  e.m_strSensitiveSegment = segment;
  return e;
}

TEST(PsbGrouping, RowsAfterTheFirstOfARunLoseNameNumberAndKeyLength) {
  PsbGenArray rows;
  rows.Add(Pcb("TERMPCB", 1, false, ""));
  rows.Add(Pcb("CUSTPCB", 2, true, "CUSTOMER"));
  rows.Add(Pcb("CUSTPCB", 2, true, "ORDERS"));
  rows.Add(Pcb("CUSTPCB", 2, true, "ITEM"));
  rows.Add(Pcb("STKPCB", 3, true, "PART"));
  rows.Add(Pcb("STKPCB", 3, true, "BIN"));
  GroupPsbPcbs(&rows);
  std::vector<std::string> seen;
  for (int i = 0; i < rows.GetSize(); ++i)
    seen.push_back(rows[i].m_strPcbName.str() + "/" + std::to_string(rows[i].m_nPcbNumber) + "/" +
                   std::to_string(rows[i].m_nKeyLength) + "/" + rows[i].m_strSensitiveSegment.str());
  EXPECT_EQ(seen, (std::vector<std::string>{"TERMPCB/1/999997/", "CUSTPCB/2/22/CUSTOMER", "/999997/999997/ORDERS",
                                            "/999997/999997/ITEM", "STKPCB/3/22/PART", "/999997/999997/BIN"}));
  EXPECT_EQ(PsbRunStart(rows, 3), 1);
  EXPECT_EQ(PsbRunStart(rows, 5), 4);
  EXPECT_EQ(PsbRunStart(rows, 0), 0);
  EXPECT_EQ(PsbDocumentName("CUSTPSB", 2), "PSB CUSTPSB 2.VoVIZUZ");
}

// ---- generated file details ----

TEST(GenFileKinds, ByExtensionWithoutRegardToCase) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* directory;
    int kind;
  };
  const std::vector<Case> cases = {
      {"/gen/payroll.acb", "payroll.acb", "/gen/", 1},
      {"/gen/PAYROLL.MFSX", "PAYROLL.MFSX", "/gen/", 2},
      {"/gen/payroll.mfs", "payroll.mfs", "/gen/", 0},
      {"/gen/payroll.ACBOLD", "payroll.ACBOLD", "/gen/", 1},
      {"/gen/payroll.mfsxy", "payroll.mfsxy", "/gen/", 2},
      {"C:\\gen\\PAYROLL.Acb", "PAYROLL.Acb", "C:\\gen\\", 1},
      {"/gen.acb/payroll", "payroll", "/gen.acb/", 0},
      {"payroll.acb", "payroll.acb", "", 1},
  };
  for (const Case& c : cases) {
    CString fileName, directory;
    int kind = -1;
    CIMSGenFileInfo::SplitPath(c.path, &fileName, &directory, &kind);
    EXPECT_EQ(fileName, c.fileName) << c.path;
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
}

namespace store = imsrt::store;
store::Record Rec(const std::string& text) {
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
  return record;
}

TEST_F(CommandsTest, PropertiesSheetPagesFollowTheKindAndTheCatalog) {
  std::string loc1 = m_temp.path() + "/loc1";
  {
    store::Error error;
    auto catalog = store::Location::Open(loc1, store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(catalog) << error.message;
    for (store::File file : {store::File::DbdGens, store::File::PsbGens}) ASSERT_TRUE(catalog->CreateFile(file, &error));
    ASSERT_TRUE(catalog->PutObject(store::File::DbdGens, Rec("CUSTDB"), {Rec("CUSTDB   ROOT    001010")}, &error));
    ASSERT_TRUE(catalog->PutObject(store::File::PsbGens, Rec("CUSTDB"), {Rec("CUSTDB  T00001TERMPCB")}, &error));
    ASSERT_TRUE(catalog->PutObject(store::File::DbdGens, Rec("PAYROLLS"), {Rec("PAYROLLS EMPLOYEE001010")}, &error));
  }
  m_app->SetImsStatus(0);
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  UseFakeRoutine();
  m_fake.answer = nullptr;
  RegisterCobolEntry("IMSCATLC", nullptr);  // the real routine over the catalog above
  struct Case {
    const char* file;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"custdb.acb", {"File Details", "DBD Gen Details", "PSB Gen Details"}},
      {"PAYROLLSXYZ.ACB", {"File Details", "DBD Gen Details"}},
      {"unknown.acb", {"File Details"}},
      {"CUSTDB.MFSX", {"File Details"}},
      {"CUSTDB.mfs", {"File Details"}},
  };
  for (const Case& c : cases) {
    m_frontEnd.sheetPages.clear();
    m_frontEnd.captions.clear();
    EXPECT_TRUE(m_app->ShowFileProperties((m_temp.path() + "/" + c.file).c_str()));
    ASSERT_EQ(m_frontEnd.sheetPages.size(), 1u) << c.file;
    EXPECT_EQ(m_frontEnd.sheetPages[0], c.pages) << c.file;
    EXPECT_EQ(m_frontEnd.captions[0], "IMS Properties");
  }
}

// ---- enable rules before commands from keys and menus ----

TEST_F(CommandsTest, KeysAndMenusRunACommandOnlyWhenItsRuleEnablesIt) {
  OpenLocation();
  Select("DBD Gens");
  CImsDetailView& view = *ImsDetailView();
  view.m_dbdGens.Add(Dbd("CUSTDB", 1, 1));
  view.m_dbdGens.Add(Dbd("OTHERDB", 2, 0));
  view.OnUpdate(nullptr, 0, nullptr);
  UseFakeRoutine();
  enum class By { Key, Menu };
  struct Case {
    const char* state;
    bool building;
    std::vector<int> rows;
    By by;
    UINT command;
    bool runs;
  } cases[] = {
      {"a build runs", true, {0}, By::Key, ID_IMS_DELETE, false},
      {"a build runs", true, {0}, By::Menu, ID_IMS_DELETE, false},
      {"a read-only row", false, {1}, By::Key, ID_IMS_DELETE, false},
      {"a read-only row among others", false, {0, 1}, By::Menu, ID_IMS_DELETE, false},
      {"nothing selected", false, {}, By::Menu, ID_IMS_REORGANIZE, false},
      {"a read-only row", false, {1}, By::Menu, ID_IMS_REORGANIZE, false},
      {"a writable row", false, {0}, By::Menu, ID_IMS_REORGANIZE, true},
      // The host refuses catalog access here: the delete runs and says so.
      {"a writable row", false, {0}, By::Key, ID_IMS_DELETE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.by == By::Key ? " by key" : " by menu"));
    m_app->SetBuilding(c.building);
    view.GetList().UserSelect(c.rows);
    m_fake.requests.clear();
    m_frontEnd.messages.clear();
    if (c.by == By::Key) {
      // The Delete key as the window and the script send it: the accelerators on the way up.
      CWnd* focus = CWnd::GetFocus();
      ASSERT_EQ(focus, &view.GetList());
      bool taken = false;
      for (CWnd* w = focus; w && !taken; w = w->GetParent()) taken = w->PreTranslateMessage(WM_KEYDOWN, VK_DELETE, 0);
      EXPECT_TRUE(taken) << "a disabled command's key is still the command's: it goes nowhere else";
    } else {
      m_frontEnd.choose = c.command;
      view.GetList().UserClick(c.rows.empty() ? -1 : c.rows.back(), CListCtrl::Click::Right);
      m_frontEnd.choose = 0;
    }
    EXPECT_EQ(!m_fake.requests.empty() || !m_frontEnd.messages.empty(), c.runs);
    if (!c.runs) {
      EXPECT_TRUE(m_frontEnd.messages.empty()) << "a disabled command says nothing";
    }
    m_app->SetBuilding(false);
  }
}

// ---- the typed hierarchy another component reads ----

// What the diagrams are drawn from: a PSB in location 1 over a DBD generated in location 2.
TEST_F(CommandsTest, TheHierarchyInterfaceAnswersTheCatalogsSegmentsAndPcbs) {
  const std::string gen = std::string(IMSCAT) + " gen --location ";
  ASSERT_EQ(std::system((gen + m_temp.Sub("loc2") + " " FIXTURES "/CUSTDB.dbd > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((gen + m_temp.Sub("loc1") + " " FIXTURES "/CUSTPSB.psb > /dev/null").c_str()), 0);
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  const LoadedPlugin* owner = nullptr;
  auto* hierarchy = static_cast<IImsHierarchy*>(m_app->FindPluginInterface(IID_IImsHierarchy, &owner));
  ASSERT_NE(hierarchy, nullptr);

  ImsSegmentInfo segments[2];
  std::int32_t found = 0;
  EXPECT_EQ(hierarchy->GetDbdSegments("custdb", 1, segments, 2, &found), 5) << "all five are counted, two fit";
  EXPECT_EQ(found, 2);
  EXPECT_STREQ(segments[0].name, "CUSTOMER");
  EXPECT_STREQ(segments[0].parent, "");
  EXPECT_EQ(segments[0].level, 1);
  EXPECT_EQ(segments[0].maxLength, 120);
  EXPECT_STREQ(segments[0].keyName, "CUSTNO");
  EXPECT_EQ(segments[0].keyStart, 1);
  EXPECT_EQ(segments[0].keyLength, 8);
  EXPECT_EQ(segments[0].keyKind, IMS_KEY_UNIQUE) << "CUSTNO is SEQ,U";
  EXPECT_STREQ(segments[1].name, "ADDRESS");
  EXPECT_STREQ(segments[1].parent, "CUSTOMER");
  EXPECT_EQ(segments[1].keyKind, IMS_KEY_NONE);
  EXPECT_EQ(segments[1].relationKind, IMS_RELATION_NONE);
  EXPECT_EQ(hierarchy->GetDbdSegments("NOSUCH", 0, segments, 2, nullptr), -1);
  char access[32] = {};
  EXPECT_EQ(hierarchy->GetDbdAccess("custdb", 0, access, static_cast<std::int32_t>(sizeof access)), 10);
  EXPECT_STREQ(access, "HIDAM,OSAM");
  char cut[6] = {};
  EXPECT_EQ(hierarchy->GetDbdAccess("CUSTDB", 0, cut, static_cast<std::int32_t>(sizeof cut)), 10) << "its whole length";
  EXPECT_STREQ(cut, "HIDAM");
  EXPECT_EQ(hierarchy->GetDbdAccess("NOSUCH", 0, access, static_cast<std::int32_t>(sizeof access)), -1);

  ImsPcbInfo pcbs[4];
  ASSERT_EQ(hierarchy->GetPsbPcbs("CUSTPSB", 0, pcbs, 4, &found), 2);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pcbs[0].type, IMS_PCB_TERMINAL);
  EXPECT_STREQ(pcbs[0].target, "PRINTER1");
  EXPECT_EQ(pcbs[0].sensitiveCount, 0);
  EXPECT_EQ(pcbs[1].number, 2);
  EXPECT_EQ(pcbs[1].type, IMS_PCB_DATABASE);
  EXPECT_STREQ(pcbs[1].pcbName, "CUSTPCB");
  EXPECT_STREQ(pcbs[1].target, "CUSTDB");
  EXPECT_STREQ(pcbs[1].procopt, "G");
  EXPECT_EQ(pcbs[1].keyLength, 22);
  EXPECT_EQ(pcbs[1].sensitiveCount, 3);

  ImsSensitiveSegmentInfo sensegs[4];
  ASSERT_EQ(hierarchy->GetSensitiveSegments("CUSTPSB", found, 2, sensegs, 4), 3);
  EXPECT_STREQ(sensegs[1].name, "ORDERS");
  EXPECT_STREQ(sensegs[1].parent, "CUSTOMER");
  EXPECT_STREQ(sensegs[1].procopt, "A");
  EXPECT_STREQ(sensegs[2].procopt, "G") << "a SENSEG without PROCOPT= has the PCB's";
  EXPECT_EQ(hierarchy->GetSensitiveSegments("CUSTPSB", found, 1, sensegs, 4), 0) << "a terminal PCB has none";

  char name[kImsNameSize] = "x";
  EXPECT_EQ(hierarchy->ObjectOfWindow(m_app->MainFrame(), name, nullptr), IMS_OBJECT_NONE);
  hierarchy->Release();
}

// Build from the location window over a real shop's sources named as IBM ships them (.asm),
// a stage 1 deck and one broken DBD: every source builds by what it holds, each PSB is
// verified, the broken DBD's problem is listed with its line, and the summary names each
// source with its return code. A file that is no source is skipped with a note.
TEST_F(CommandsTest, BuildTakesEverySourceOfTheLocationByItsStatements) {
  const std::string bank = std::string(FIXTURES) + "/../../../../shared/fixtures/ims-sources/friendly-bank";
  if (!std::filesystem::is_directory(bank)) GTEST_SKIP() << "no real IMS sources at " << bank;
  const std::string loc1 = m_temp.Sub("loc1");
  for (const auto& entry : std::filesystem::directory_iterator(bank))
    std::filesystem::copy_file(entry.path(), loc1 + "/" + entry.path().filename().string());
  std::ofstream(loc1 + "/STAGE1.asm") << "         APPLCTN PSB=IBTRAN,PGMTYPE=TP\n"
                                         "         TRANSACT CODE=IBTRAN\n";
  std::ofstream(loc1 + "/BROKEN.asm") << "         DBD   NAME=BROKEN,ACCESS=HDAM\n"
                                         "         SEGM  NAME=ROOT,PARENT=0,BYTES=0\n"
                                         "         DBDGEN\n         FINISH\n         END\n";
  std::ofstream(loc1 + "/NOTES.txt") << "what the shop wrote down\n";
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  std::vector<std::string> output;
  m_app->Builds().AddOutputListener([&](const std::string& line) { output.push_back(line); });
  m_app->OnCmdMsg(ID_HOST_BUILD, 0, nullptr, nullptr);
  ASSERT_TRUE(m_app->Builds().Wait(120));

  const auto& problems = m_app->Builds().Problems().Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, loc1 + "/BROKEN.asm");
  EXPECT_EQ(problems[0].line, 2);
  std::string all;
  for (const std::string& line : output) all += line + "\n";
  for (const std::string& expected : std::vector<std::string>{
           std::string("Build summary of 20 file(s):"), "  " + loc1 + "/ACCOUNT.asm: DBD, return code 0",
        "  " + loc1 + "/BROKEN.asm: DBD, return code 8", "  " + loc1 + "/TTYPE.asm: DBD, return code 0",
        "  " + loc1 + "/IB.asm: PSB IB, return code 0, PSBVERIFY return code 0",
        "  " + loc1 + "/IBTRAN.asm: PSB IBTRAN, return code 0, PSBVERIFY return code 0",
        "  " + loc1 + "/STAGE1.asm: stage 1, return code 0",
        "  " + loc1 + "/NOTES.txt: skipped: not a DBD, PSB or MFS source or a stage 1 deck"})
    EXPECT_NE(all.find(expected + "\n"), std::string::npos) << expected << "\n" << all;
  // The DBDs come first, then the PSBs, then the deck.
  EXPECT_LT(all.find("TTYPE.asm: DBD"), all.find("IB.asm: PSB"));
  EXPECT_LT(all.find("IBTRAN.asm: PSB"), all.find("STAGE1.asm: stage 1"));
  const std::string list = std::string(IMSCAT) + " list --location " + loc1 + " ";
  auto count = [&](const std::string& what) {
    std::string out = m_temp.path() + "/list.txt";
    EXPECT_EQ(std::system((list + what + " --format csv > " + out).c_str()), 0);
    std::ifstream in(out);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines - 1;
  };
  EXPECT_EQ(count("dbdgens"), 9) << "every DBD but the broken one";
  EXPECT_EQ(count("psbgens"), 8);
  EXPECT_EQ(count("transactions"), 1);
}

// Build of a location generates its DBDs and PSBs in one run of imscat gen and verifies the
// PSBs it made in one run of PSBVERIFY: each source still gets its own return code, a PSB
// that failed is not verified, and each verified PSB its own PSBVERIFY code.
TEST_F(CommandsTest, BuildGivesEachSourceOfOneRunItsOwnOutcome) {
  const std::string loc1 = m_temp.Sub("loc1");
  std::ofstream(loc1 + "/ONE.dbd") << " DBD NAME=ONE,ACCESS=HDAM\n SEGM NAME=A,PARENT=0,BYTES=4\n"
                                      " FIELD NAME=(K,SEQ,U),BYTES=4,START=1\n DBDGEN\n END\n";
  auto psb = [&](const char* file, const char* dbd, const char* name) {
    std::ofstream(loc1 + "/" + file) << " PCB TYPE=DB," << dbd << "PROCOPT=A,KEYLEN=4\n SENSEG NAME=A,PARENT=0\n"
                                     << " PSBGEN PSBNAME=" << name << ",LANG=COBOL\n END\n";
  };
  psb("GOOD.psb", "DBDNAME=ONE,", "GOODPSB");
  psb("LOST.psb", "DBDNAME=NODB,", "LOSTPSB");
  psb("BAD.psb", "", "BADPSB");
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  std::vector<std::string> output;
  m_app->Builds().AddOutputListener([&](const std::string& line) { output.push_back(line); });
  m_app->OnCmdMsg(ID_HOST_BUILD, 0, nullptr, nullptr);
  ASSERT_TRUE(m_app->Builds().Wait(120));
  std::string all;
  int gens = 0, verifies = 0;
  for (const std::string& line : output) {
    all += line + "\n";
    gens += line.rfind("> imscat gen ", 0) == 0;
    verifies += line.rfind("> PSBVERIFY ", 0) == 0;
  }
  EXPECT_EQ(gens, 1) << all;
  EXPECT_EQ(verifies, 1) << all;
  EXPECT_NE(all.find("> PSBVERIFY GOODPSB LOSTPSB\n"), std::string::npos) << all;
  for (const std::string& expected : std::vector<std::string>{
           "  " + loc1 + "/ONE.dbd: DBD, return code 0", "  " + loc1 + "/BAD.psb: PSB, return code 8",
           "  " + loc1 + "/GOOD.psb: PSB GOODPSB, return code 0, PSBVERIFY return code 0",
           "  " + loc1 + "/LOST.psb: PSB LOSTPSB, return code 0, PSBVERIFY return code 8"})
    EXPECT_NE(all.find(expected + "\n"), std::string::npos) << expected << "\n" << all;
  const auto& problems = m_app->Builds().Problems().Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, loc1 + "/BAD.psb");
  EXPECT_EQ(problems[0].line, 1);
}

// Build reads an EBCDIC source in the code page the profile sets for the editor, and gives an
// MFS source the profile's 3270-An sizes: an IBM273 format's literal keeps its national
// letter, a field beyond the set size is refused with its line, an ASCII source is read as
// before.
TEST_F(CommandsTest, BuildPassesTheProfilesCodePageAndDeviceSizes) {
  std::string error;
  auto page = imsrt::macro::FindCodePage("IBM273", &error);
  ASSERT_TRUE(page) << error;
  auto toPage = [&](const std::string& latin1) {
    std::string records;
    std::istringstream lines(latin1);
    for (std::string line; std::getline(lines, line);) {
      line.resize(80, ' ');
      for (char c : line)
        for (int b = 0; b < 256; ++b)
          if (page->toLatin1[static_cast<std::size_t>(b)] == static_cast<unsigned char>(c)) {
            records += static_cast<char>(b);
            break;
          }
    }
    return records;
  };
  const std::string loc1 = m_temp.Sub("loc1");
  const std::string format = "GRF      FMT\n         DEV   TYPE=3270-A2\n         DIV   TYPE=INOUT\n"
                             "         DPAGE\n         DFLD  '\xC4RGER',POS=(1,2)\nNAME     DFLD  POS=(%s,2),LTH=8\n"
                             "         FMTEND\nGRI      MSG   TYPE=INPUT,SOR=(GRF,IGNORE)\n         SEG\n"
                             "         MFLD  NAME,LTH=8\n         MSGEND\n         END\n";
  auto withLine = [&](const char* line) {
    std::string text = format;
    return text.replace(text.find("%s"), 2, line);
  };
  std::ofstream(loc1 + "/GRUSS.mfs", std::ios::binary) << toPage(withLine("27"));
  std::ofstream(loc1 + "/ONE.dbd") << " DBD NAME=ONE,ACCESS=HDAM\n SEGM NAME=A,PARENT=0,BYTES=4\n DBDGEN\n END\n";
  m_app->WriteProfileString("Editor", "CodePage", "IBM273");
  m_app->WriteProfileString("MFS", "DeviceSizes", "3270-A2=27x132");
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  std::vector<std::string> output;
  m_app->Builds().AddOutputListener([&](const std::string& line) { output.push_back(line); });
  auto build = [&] {
    output.clear();
    m_app->OnCmdMsg(ID_HOST_BUILD, 0, nullptr, nullptr);
    EXPECT_TRUE(m_app->Builds().Wait(120));
    std::string all;
    for (const std::string& line : output) all += line + "\n";
    return all;
  };
  std::string all = build();
  EXPECT_NE(all.find("imscat gen --encoding IBM273 --device-sizes 3270-A2=27x132 --location " + loc1 + " " + loc1 +
                     "/GRUSS.mfs"),
            std::string::npos) << all;
  EXPECT_NE(all.find("imscat gen --location " + loc1 + " " + loc1 + "/ONE.dbd"), std::string::npos) << all;
  EXPECT_NE(all.find(loc1 + "/GRUSS.mfs: MFS, return code 0"), std::string::npos) << all;
  const std::string shown = m_temp.path() + "/show.txt";
  ASSERT_EQ(std::system((std::string(IMSCAT) + " show --location " + loc1 + " mfs GRI --format json > " + shown).c_str()), 0);
  std::ifstream in(shown);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"literal\": \"\\u00c4RGER\""), std::string::npos) << "IBM273's \u00c4, not IBM1047's \u00a2\n" << json;
  EXPECT_NE(json.find("\"lines\": 27, \"columns\": 132"), std::string::npos) << json;

  std::ofstream(loc1 + "/GRUSS.mfs", std::ios::binary | std::ios::trunc) << toPage(withLine("28"));
  all = build();
  EXPECT_NE(all.find(loc1 + "/GRUSS.mfs: MFS, return code 8"), std::string::npos) << all;
  const auto& problems = m_app->Builds().Problems().Problems();
  ASSERT_EQ(problems.size(), 1u) << all;
  EXPECT_EQ(problems[0].path, loc1 + "/GRUSS.mfs");
  EXPECT_EQ(problems[0].line, 6);
}

// A location whose catalog cannot be written builds nothing, and Build says which: the
// location directory's catalog, not "the file".
TEST_F(CommandsTest, BuildIntoAReadOnlyCatalogNamesTheLocationDirectory) {
  const std::string loc1 = m_temp.Sub("loc1");
  std::ofstream(loc1 + "/ONE.dbd") << " DBD NAME=ONE,ACCESS=HDAM\n SEGM NAME=A,PARENT=0,BYTES=4\n DBDGEN\n END\n";
  ASSERT_EQ(std::system((std::string(IMSCAT) + " put --location " + loc1 + " printer P1 P2 > /dev/null").c_str()), 0);
  chmod((loc1 + "/imscat.db").c_str(), 0444);
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  m_frontEnd.messages.clear();
  m_app->OnCmdMsg(ID_HOST_BUILD, 0, nullptr, nullptr);
  chmod((loc1 + "/imscat.db").c_str(), 0644);
  ASSERT_EQ(m_frontEnd.messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.messages[0], "Nothing can be generated into " + loc1 + ": its catalog imscat.db is read-only.");
  EXPECT_FALSE(m_app->Builds().Running());
}

// The diagrams learn a segment's logical parent and the index pointing at it; a SENFLD is
// neither a PCB nor a sensitive segment.
TEST_F(CommandsTest, TheHierarchyInterfaceAnswersRelationshipsAndSkipsSensitiveFields) {
  const std::string dbd = m_temp.path() + "/rel.dbd", psb = m_temp.path() + "/rel.psb";
  std::ofstream(dbd) << " DBD NAME=RELDB,ACCESS=HIDAM\n SEGM NAME=ROOT,PARENT=0,BYTES=20\n"
                        " FIELD NAME=(RKEY,SEQ,U),BYTES=4,START=1\n FIELD NAME=RNAME,BYTES=10,START=5\n"
                        " LCHILD NAME=(IXSEG,RELIX),PTR=INDX\n XDFLD NAME=XNAME,SRCH=RNAME\n"
                        " SEGM NAME=LINK,BYTES=8,PARENT=((ROOT),(ITEM,P,ITEMDB))\n DBDGEN\n END\n";
  std::ofstream(psb) << " PCB TYPE=DB,DBDNAME=RELDB,KEYLEN=4\n SENSEG NAME=ROOT,PARENT=0\n"
                        " SENFLD NAME=RNAME,START=1\n SENSEG NAME=LINK,PARENT=ROOT\n PSBGEN PSBNAME=RELPSB\n END\n";
  const std::string gen = std::string(IMSCAT) + " gen --location " + m_temp.Sub("loc1") + " ";
  ASSERT_EQ(std::system((gen + dbd + " " + psb + " > /dev/null").c_str()), 0);
  ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
  const LoadedPlugin* owner = nullptr;
  auto* hierarchy = static_cast<IImsHierarchy*>(m_app->FindPluginInterface(IID_IImsHierarchy, &owner));
  ASSERT_NE(hierarchy, nullptr);
  ImsSegmentInfo segments[4];
  ASSERT_EQ(hierarchy->GetDbdSegments("RELDB", 1, segments, 4, nullptr), 2);
  EXPECT_EQ(segments[0].relationKind, IMS_RELATION_INDEX_TARGET);
  EXPECT_STREQ(segments[0].relatedDbd, "RELIX");
  EXPECT_STREQ(segments[0].relatedSegment, "IXSEG");
  EXPECT_EQ(segments[1].relationKind, IMS_RELATION_LOGICAL_CHILD);
  EXPECT_STREQ(segments[1].relatedDbd, "ITEMDB");
  EXPECT_STREQ(segments[1].relatedSegment, "ITEM");
  ImsPcbInfo pcbs[2];
  ASSERT_EQ(hierarchy->GetPsbPcbs("RELPSB", 1, pcbs, 2, nullptr), 1);
  EXPECT_EQ(pcbs[0].sensitiveCount, 2);
  ImsSensitiveSegmentInfo sensegs[4];
  EXPECT_EQ(hierarchy->GetSensitiveSegments("RELPSB", 1, 1, sensegs, 4), 2);
  hierarchy->Release();
}

}  // namespace

// editors_test.cpp - the database and printer/LTERM pages in their sheets, opened by the
// detail view's Add New Entry, Properties and Copy Entry, over real catalogs in temporary
// location directories through the catalog routine (its trace shows the requests).
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "HostApp.h"
#include "IMSDatabasePage.h"
#include "IMSLtermPage.h"
#include "IMSSystemPage.h"
#include "IMSTransactionPage.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "catalog_store.h"
#include "resource.h"

namespace store = imsrt::store;

namespace {

// Each modal run hands the sheet to the next of the test's actions (none left: Cancel);
// message boxes are recorded and answered OK.
class SheetFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override {
    captions.push_back(window->GetWindowTextValue().str());
    std::size_t run = captions.size() - 1;
    if (run < actions.size() && actions[run]) actions[run](*dynamic_cast<CPropertySheet*>(window));
    stillOpen.push_back(window->IsModalLoopRunning());
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return window->GetModalResult();
  }
  int MessageBox(const char* text, const char*, UINT) override {
    messages.emplace_back(text ? text : "");
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}

  std::vector<std::function<void(CPropertySheet&)>> actions;
  std::vector<std::string> captions;
  std::vector<bool> stillOpen;
  std::vector<std::string> messages;
};

store::Record Rec(const std::string& text) {
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
  return record;
}

// A system record with the defaults of a new database.
std::string SystemRecord(char type, char keyCompression, const char* routine, char format) {
  std::string text(160, ' ');
  text[122] = type;
  text[150] = keyCompression;
  std::memcpy(&text[151], routine, 3);
  text[154] = format;
  return text;
}

// The rule every refused name's message ends with.
std::string NameRule() { return "A name is 1 to 8 characters of A-Z, 0-9, $, # and @, and does not start with a digit."; }

CEdit* Edit(CWnd& w, UINT id) { return dynamic_cast<CEdit*>(w.GetDlgItem(id)); }
CComboBox* Combo(CWnd& w, UINT id) { return dynamic_cast<CComboBox*>(w.GetDlgItem(id)); }
CButton* Button(CWnd& w, UINT id) { return dynamic_cast<CButton*>(w.GetDlgItem(id)); }
void PressOK(CPropertySheet& sheet) { Button(sheet, IDOK)->Click(); }

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    char tmpl[] = "/tmp/editors-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    m_dir = tmpl;
    for (int i = 1; i <= 3; ++i) std::filesystem::create_directories(Loc(i));
    m_imsl = m_dir + "/three.imsl";
    std::ofstream(m_imsl) << Loc(1) << "\n" << Loc(2) << "\n" << Loc(3) << "\n";
    m_trace = m_dir + "/trace.txt";
    m_transcript.SetEcho(false);
    HostSettings settings;
    settings.pluginDir = IMSIDE_PLUGIN_DIR;
    settings.startPrograms = false;
    m_app = std::make_unique<HostApp>(settings, &m_transcript);
    std::string error;
    ASSERT_TRUE(m_app->Initialize(&error)) << error;
    m_app->MainFrame()->MoveWindow(0, 0, 600, 400);
    m_app->SetImsStatus(0);
    AfxSetFrontEnd(&m_fe);
  }
  void TearDown() override {
    unsetenv("IMSCATIO_TRACE");
    if (m_app) m_app->Shutdown();
    m_app.reset();
    AfxSetFrontEnd(nullptr);
    for (int i = 1; i <= 3; ++i) chmod(Loc(i).c_str(), 0755);
    std::filesystem::remove_all(m_dir);
  }

  std::string Loc(int n) const { return m_dir + "/loc" + std::to_string(n); }
  std::unique_ptr<store::Location> Store(int n) {
    store::Error error;
    auto location = store::Location::Open(Loc(n), store::Location::Mode::Write, true, &error);
    EXPECT_NE(location, nullptr) << error.message;
    return location;
  }
  void Put(int n, store::File file, const std::vector<std::string>& records) {
    auto location = Store(n);
    store::Error error;
    ASSERT_TRUE(location->CreateFile(file, &error)) << error.message;
    for (const std::string& text : records) ASSERT_TRUE(location->Insert(file, Rec(text), &error)) << error.message;
  }
  void PutDbd(int n, const std::string& name) {
    auto location = Store(n);
    store::Error error;
    if (!location->FilePresent(store::File::DbdGens, &error)) {
      ASSERT_TRUE(location->CreateFile(store::File::DbdGens, &error)) << error.message;
    }
    ASSERT_TRUE(location->PutObject(store::File::DbdGens, Rec(name), {Rec((name + "        ").substr(0, 8) + " SEG1")}, &error)) << error.message;
  }
  // The stored record `key` of a file, as text; empty when there is none.
  std::string Stored(int n, store::File file, const std::string& key) {
    store::Error error;
    auto location = store::Location::Open(Loc(n), store::Location::Mode::Read, false, &error);
    if (!location || !location->FilePresent(file, &error)) return {};
    std::string padded = (key + "        ").substr(0, 8);
    auto record = location->Get(file, padded, &error);
    return record ? std::string(reinterpret_cast<const char*>(record->data()), record->size()) : std::string();
  }

  void Open() {
    m_app->WriteProfileInt("Ide", "IMS All Categories", 1);
    m_app->StartPlugins();
    ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
    ASSERT_NE(ImsDetailView(), nullptr);
  }
  void Select(const std::string& text) {
    CTreeCtrl& tree = ImsTreeView()->GetTree();
    for (HTREEITEM item : tree.VisibleItems())
      if (tree.GetItemText(item).str() == text) return tree.UserClick(item);
    FAIL() << "no tree item " << text;
  }
  CImsDetailView& Detail() { return *ImsDetailView(); }
  CIdeListCtrl& List() { return Detail().GetList(); }
  // The row whose first cell is `name` (and, with `location`, whose location column says it).
  int Row(const std::string& name, int location = 0) {
    for (int r = 0; r < List().GetItemCount(); ++r) {
      if (List().GetItemText(r, 0).str() != name) continue;
      bool found = location == 0;
      for (int c = 0; c < List().GetColumnCount() && !found; ++c) found = List().GetItemText(r, c).str() == Loc(location);
      if (found) return r;
    }
    return -1;
  }
  void Command(UINT id) {
    CFrameWnd* frame = ImsTreeView()->GetParentFrame();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  }
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(ImsTreeView()->GetParentFrame(), true);
    return ui.m_bEnabled;
  }
  void TraceOn() {
    std::filesystem::remove(m_trace);
    setenv("IMSCATIO_TRACE", m_trace.c_str(), 1);
  }
  // The traced requests as "CODE selector key number status", one a line.
  std::vector<std::string> Trace() {
    std::vector<std::string> lines;
    std::ifstream in(m_trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(m_trace);
    return lines;
  }
  static std::string Req(const char* code, char selector, const char* key, int number, const char* status) {
    return std::string("code=\"") + code + "\" selector=\"" + selector + "\" key=\"" + key +
           "\" number=" + std::to_string(number) + " status=\"" + status + "\"";
  }

  std::string m_dir, m_imsl, m_trace;
  Transcript m_transcript;
  SheetFrontEnd m_fe;
  std::unique_ptr<HostApp> m_app;
};

CIMSDatabasePage& DbPage(CPropertySheet& sheet) { return *dynamic_cast<CIMSDatabasePage*>(sheet.GetActivePage()); }
CIMSLtermPage& LtPage(CPropertySheet& sheet) { return *dynamic_cast<CIMSLtermPage*>(sheet.GetActivePage()); }
CIMSTransactionPage& TrPage(CPropertySheet& sheet) {
  return *dynamic_cast<CIMSTransactionPage*>(sheet.GetActivePage());
}
CIMSSystemPage& SysPage(CPropertySheet& sheet) { return *dynamic_cast<CIMSSystemPage*>(sheet.GetActivePage()); }

// ---- database Properties ----

TEST_F(EditorsTest, PropertiesShowTheStoredEntryAndAChangeReplacesItOnce) {
  //                           name    t blanks   k dc  f
  Put(1, store::File::Databases, {"CUSTDB  HJUNKJUNKY045N"});
  Open();
  Select("DB Catalog");
  List().UserClick(Row("CUSTDB"), CListCtrl::Click::Left);
  ASSERT_TRUE(Enabled(ID_IMS_PROPERTIES));
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSDatabasePage& page = DbPage(sheet);
    EXPECT_EQ(sheet.GetWindowTextValue(), std::string("Database Properties"));
    EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
    EXPECT_EQ(page.GetHelpId(), 0x5000u);
    EXPECT_FALSE(Combo(page, IDC_DB_DBD_NAME)->IsWindowEnabled());  // a stored entry keeps its name
    EXPECT_EQ(page.GetDlgItemText(IDC_DB_DBD_NAME), std::string("CUSTDB"));
    EXPECT_EQ(Combo(page, IDC_DB_TYPE)->GetCurSel(), 2);  // Hunt
    EXPECT_EQ(Button(page, IDC_DB_DATA_COMPRESSION)->GetCheck(), 1);
    EXPECT_TRUE(Edit(page, IDC_DB_ROUTINE_NUMBER)->IsWindowEnabled());
    EXPECT_EQ(page.GetDlgItemText(IDC_DB_ROUTINE_NUMBER), std::string("45"));
    EXPECT_EQ(Button(page, IDC_DB_KEY_COMPRESSION)->GetCheck(), 1);
    Button(page, IDC_DB_LARGE_FORMAT)->Click();
    TraceOn();
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
    EXPECT_EQ(Trace(), (std::vector<std::string>{Req("OPEN", '7', "        ", 1, "00"),
                                                  Req("REPL", '7', "CUSTDB  ", 1, "00"),
                                                  Req("CLOS", '7', "CUSTDB  ", 1, "00"),
                                                  Req("CANC", '7', "CUSTDB  ", 1, "00")}));
  });
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(m_fe.captions, std::vector<std::string>{"Database Properties"});
  EXPECT_TRUE(m_fe.messages.empty());
  // Only the format changed: the bytes the page does not show stay as they were.
  EXPECT_EQ(Stored(1, store::File::Databases, "CUSTDB").substr(0, 22), "CUSTDB  HJUNKJUNKY0458");
}

// OK on an entry nobody changed sends nothing: the record stays byte for byte, its Last Gen
// included, also where it holds codes the page does not know.
TEST_F(EditorsTest, AnUnchangedOkLeavesTheRecordByteForByte) {
  struct Case {
    const char* tree;
    store::File file;
    const char* record;
    const char* row;
    const char* key;
  };
  const Case cases[] = {
      {"DB Catalog", store::File::Databases, "ODDDB   XJUNKJUNKQ045Z", "ODDDB", "ODDDB"},
      {"Printers/LTERMs", store::File::Printers, "ODD     XX", "ODD", "ODD"},
      {"Printers/LTERMs", store::File::Printers, "NONE      ", "NONE", "NONE"},
      {"Transactions", store::File::Transactions, "IFP TRANX   PSBX    PGMX    99999999999999", "IFP", "TRANX"},
  };
  for (const Case& c : cases) Put(1, c.file, {c.record});
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Select(c.tree);
    const std::string before = Stored(1, c.file, c.key);
    ASSERT_NE(before, "");
    m_fe.actions.clear();
    m_fe.captions.clear();
    m_fe.actions.push_back([&](CPropertySheet& sheet) {
      TraceOn();
      PressOK(sheet);
      EXPECT_FALSE(sheet.IsModalLoopRunning());
      EXPECT_TRUE(Trace().empty()) << "no catalog request";
    });
    List().UserClick(Row(c.row), CListCtrl::Click::Left);
    Detail().EditSelectedEntries(false);
    EXPECT_EQ(Stored(1, c.file, c.key), before);
  }
  EXPECT_TRUE(m_fe.messages.empty());
}

struct CompressionCase {
  bool on;
  const char* typed;
  const char* digits;  // bytes 18-20 after OK
  bool shownOn;
  const char* shownNumber;
};

TEST_F(EditorsTest, DataCompressionIsWrittenAsThreeDigitsAndReadBack) {
  const CompressionCase cases[] = {
      {false, "45", "000", false, "1"},
      {true, "7", "007", true, "7"},
      {true, "127", "127", true, "127"},
      {true, "1", "001", true, "1"},
  };
  Put(1, store::File::Databases, {"CUSTDB  D        N000N"});
  Open();
  Select("DB Catalog");
  for (const CompressionCase& c : cases) {
    SCOPED_TRACE(c.typed);
    m_fe.actions.clear();
    m_fe.captions.clear();
    m_fe.actions.push_back([&](CPropertySheet& sheet) {
      CIMSDatabasePage& page = DbPage(sheet);
      CButton* check = Button(page, IDC_DB_DATA_COMPRESSION);
      if (check->GetCheck() != (c.on ? 1 : 0)) check->Click();
      if (!c.on) {
        check->Click();  // on to type the number, then off again
        Edit(page, IDC_DB_ROUTINE_NUMBER)->TypeOver(c.typed);
        check->Click();
        EXPECT_FALSE(Edit(page, IDC_DB_ROUTINE_NUMBER)->IsWindowEnabled());
      } else {
        EXPECT_TRUE(Edit(page, IDC_DB_ROUTINE_NUMBER)->IsWindowEnabled());
        Edit(page, IDC_DB_ROUTINE_NUMBER)->TypeOver(c.typed);
      }
      PressOK(sheet);
    });
    m_fe.actions.push_back([&](CPropertySheet& sheet) {
      CIMSDatabasePage& page = DbPage(sheet);
      EXPECT_EQ(Button(page, IDC_DB_DATA_COMPRESSION)->GetCheck(), c.shownOn ? 1 : 0);
      EXPECT_EQ(page.GetDlgItemText(IDC_DB_ROUTINE_NUMBER), std::string(c.shownNumber));
    });
    List().UserClick(Row("CUSTDB"), CListCtrl::Click::Left);
    Command(ID_IMS_PROPERTIES);
    EXPECT_EQ(Stored(1, store::File::Databases, "CUSTDB").substr(18, 3), c.digits);
    List().UserClick(Row("CUSTDB"), CListCtrl::Click::Left);
    Command(ID_IMS_PROPERTIES);
    EXPECT_EQ(m_fe.captions.size(), 2u);
  }
  EXPECT_TRUE(m_fe.messages.empty());
}

// The routine number counts while data compression is on: then a number out of range is
// refused before any catalog request, with the focus on it; greyed, it does not block OK.
TEST_F(EditorsTest, ARoutineNumberOutOfRangeIsRefusedOnlyWhileCompressionIsOn) {
  Put(1, store::File::Databases, {"CUSTDB  D        N000N"});
  Open();
  Select("DB Catalog");
  List().UserClick(Row("CUSTDB"), CListCtrl::Click::Left);
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSDatabasePage& page = DbPage(sheet);
    Button(page, IDC_DB_DATA_COMPRESSION)->Click();
    Edit(page, IDC_DB_ROUTINE_NUMBER)->TypeOver("200");
    TraceOn();
    PressOK(sheet);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    EXPECT_TRUE(Trace().empty()) << "refused before any catalog request";
    EXPECT_EQ(CWnd::GetFocus(), Edit(page, IDC_DB_ROUTINE_NUMBER));
    EXPECT_EQ(m_fe.messages, std::vector<std::string>{"Please enter an integer between 1 and 127."});
    Button(page, IDC_DB_DATA_COMPRESSION)->Click();
    EXPECT_FALSE(Edit(page, IDC_DB_ROUTINE_NUMBER)->IsWindowEnabled());
    Button(page, IDC_DB_KEY_COMPRESSION)->Click();
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
  });
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(m_fe.messages.size(), 1u);
  EXPECT_EQ(Stored(1, store::File::Databases, "CUSTDB").substr(0, 22), "CUSTDB  D        Y000N");
}

// A type letter the list does not know shows as "Exclusive use" and stays as stored while
// another field changes; choosing a type writes it.
TEST_F(EditorsTest, AnUnknownTypeLetterIsKeptUntilATypeIsChosen) {
  Put(1, store::File::Databases, {"ODDDB   X        N000N"});
  Open();
  Select("DB Catalog");
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    EXPECT_EQ(Combo(DbPage(sheet), IDC_DB_TYPE)->GetWindowTextValue(), std::string("Exclusive use"));
    Button(DbPage(sheet), IDC_DB_KEY_COMPRESSION)->Click();
    PressOK(sheet);
  });
  List().UserClick(Row("ODDDB"), CListCtrl::Click::Left);
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(Stored(1, store::File::Databases, "ODDDB").substr(0, 22), "ODDDB   X        Y000N");
  m_fe.actions.clear();
  m_fe.captions.clear();
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    Combo(DbPage(sheet), IDC_DB_TYPE)->Pick(4);
    PressOK(sheet);
  });
  List().UserClick(Row("ODDDB"), CListCtrl::Click::Left);
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(Stored(1, store::File::Databases, "ODDDB").substr(0, 9), "ODDDB   U");
}

TEST_F(EditorsTest, PropertiesOfAnEntryInLocationThreeSaveIntoLocationThree) {
  Put(1, store::File::Databases, {"ONEDB   D        N000N"});
  Put(3, store::File::Databases, {"THREEDB D        N000N"});
  Open();
  Select("DB Catalog");
  List().UserClick(Row("THREEDB"), CListCtrl::Click::Left);
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    EXPECT_EQ(DbPage(sheet).m_nLocation, 3);
    Button(DbPage(sheet), IDC_DB_LARGE_FORMAT)->Click();
    TraceOn();
    PressOK(sheet);
    std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], Req("OPEN", '7', "        ", 3, "00"));
  });
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(Stored(3, store::File::Databases, "THREEDB").substr(21, 1), "8");
  EXPECT_EQ(Stored(1, store::File::Databases, "THREEDB"), "");
}

// ---- a read-only location ----

TEST_F(EditorsTest, AReadOnlyLocationShowsItsEntryReadOnlyAndWritesNothing) {
  Put(1, store::File::Databases, {"CUSTDB  D        N000N"});
  chmod((Loc(1) + "/" + std::filesystem::directory_iterator(Loc(1))->path().filename().string()).c_str(), 0444);
  chmod(Loc(1).c_str(), 0555);
  Open();
  Select("DB Catalog");
  ASSERT_GE(Row("CUSTDB"), 0);
  List().UserClick(Row("CUSTDB"), CListCtrl::Click::Left);
  // Properties shows the entry of a catalog that can only be read, in a sheet where nothing
  // can be changed; its OK closes it and writes nothing.
  EXPECT_TRUE(Enabled(ID_IMS_PROPERTIES));
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    EXPECT_FALSE(Button(DbPage(sheet), IDC_DB_KEY_COMPRESSION)->IsWindowEnabled());
    PressOK(sheet);
  });
  Detail().EditSelectedEntries(false);
  EXPECT_EQ(m_fe.captions, std::vector<std::string>{"Database Properties (read-only)"});
  EXPECT_EQ(m_fe.stillOpen, std::vector<bool>{false});
  EXPECT_TRUE(m_fe.messages.empty());
  EXPECT_EQ(Stored(1, store::File::Databases, "CUSTDB").substr(17, 1), "N");
}

// ---- new and copied databases ----

TEST_F(EditorsTest, ANewDatabaseStartsFromTheSystemDefaultsAndListsEachDbdOnce) {
  Put(1, store::File::System, {SystemRecord('H', 'Y', "045", '8')});
  Put(1, store::File::Databases, {});
  PutDbd(1, "CUSTDBX");
  PutDbd(1, "CUST");
  PutDbd(2, "CUST");
  PutDbd(2, "ORDERS");
  Open();
  Select("DB Catalog");
  ASSERT_TRUE(Enabled(ID_IMS_ADD_NEW));
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSDatabasePage& page = DbPage(sheet);
    CComboBox* names = Combo(page, IDC_DB_DBD_NAME);
    EXPECT_TRUE(names->IsWindowEnabled());
    EXPECT_EQ(names->DescribeState(), std::string("sel=-1 limit=8 items=[CUST|CUSTDBX|ORDERS]"));
    EXPECT_EQ(Combo(page, IDC_DB_TYPE)->GetCurSel(), 2);
    EXPECT_EQ(Button(page, IDC_DB_KEY_COMPRESSION)->GetCheck(), 1);
    EXPECT_EQ(Button(page, IDC_DB_DATA_COMPRESSION)->GetCheck(), 1);
    EXPECT_EQ(page.GetDlgItemText(IDC_DB_ROUTINE_NUMBER), std::string("45"));
    EXPECT_EQ(Button(page, IDC_DB_LARGE_FORMAT)->GetCheck(), 1);
    names->Type("neworder");  // an upper-case box
    PressOK(sheet);
  });
  Command(ID_IMS_ADD_NEW);
  EXPECT_EQ(Stored(1, store::File::Databases, "NEWORDER").substr(0, 22), "NEWORDERH        Y0458");
  EXPECT_GE(Row("NEWORDER"), 0);  // the list was reloaded
}

TEST_F(EditorsTest, WithoutADbdGensFileTheNameListIsEmptyAndAnEmptyNameIsRefused) {
  Put(1, store::File::Databases, {});
  Open();
  Select("DB Catalog");
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSDatabasePage& page = DbPage(sheet);
    EXPECT_EQ(Combo(page, IDC_DB_DBD_NAME)->GetCount(), 0);
    TraceOn();
    PressOK(sheet);
    EXPECT_TRUE(Trace().empty()) << "refused before any catalog request";
    EXPECT_TRUE(sheet.IsModalLoopRunning());  // the page stays with the input
    EXPECT_EQ(m_fe.messages, std::vector<std::string>{"The DBD name is missing.\n" + NameRule()});
    EXPECT_EQ(CWnd::GetFocus(), Combo(page, IDC_DB_DBD_NAME));
    Combo(page, IDC_DB_DBD_NAME)->Type("FIRST");
    m_fe.messages.clear();
    PressOK(sheet);  // the next OK tries again
    EXPECT_FALSE(sheet.IsModalLoopRunning());
  });
  Command(ID_IMS_ADD_NEW);
  EXPECT_TRUE(m_fe.messages.empty());
  EXPECT_NE(Stored(1, store::File::Databases, "FIRST"), "");
}

TEST_F(EditorsTest, CopyEntryShowsTheSourceWithoutItsNameAndInsertsIntoLocationOne) {
  Put(1, store::File::Databases, {"ONEDB   N        N000N"});
  Put(2, store::File::Databases, {"SRCDB   F        Y0078"});
  Open();
  Select("DB Catalog");
  List().UserClick(Row("SRCDB"), CListCtrl::Click::Left);
  ASSERT_TRUE(Enabled(ID_IMS_COPY_ENTRY));
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSDatabasePage& page = DbPage(sheet);
    EXPECT_EQ(page.m_nLocation, 1);
    EXPECT_EQ(page.GetDlgItemText(IDC_DB_DBD_NAME), std::string(""));
    EXPECT_TRUE(Combo(page, IDC_DB_DBD_NAME)->IsWindowEnabled());
    EXPECT_EQ(Combo(page, IDC_DB_TYPE)->GetCurSel(), 3);
    EXPECT_EQ(page.GetDlgItemText(IDC_DB_ROUTINE_NUMBER), std::string("7"));
    Combo(page, IDC_DB_DBD_NAME)->Type("COPYDB");
    PressOK(sheet);
  });
  Command(ID_IMS_COPY_ENTRY);
  EXPECT_EQ(Stored(1, store::File::Databases, "COPYDB").substr(0, 22), "COPYDB  F        Y0078");
  EXPECT_EQ(Stored(2, store::File::Databases, "COPYDB"), "");
}

// ---- several rows, Cancel ----

TEST_F(EditorsTest, TwoSelectedRowsShowTwoSheetsInListOrderAndCancelDoesNotReload) {
  Put(1, store::File::Databases, {"ADB     D        N000N", "BDB     D        N000N"});
  Open();
  Select("DB Catalog");
  List().UserSelect({Row("ADB"), Row("BDB")});
  std::vector<std::string> shown;
  auto look = [&](CPropertySheet& sheet) { shown.push_back(DbPage(sheet).GetDlgItemText(IDC_DB_DBD_NAME).str()); };
  m_fe.actions = {look, look};
  TraceOn();
  Detail().EditSelectedEntries(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"ADB", "BDB"}));
  // Two reads and nothing after the Cancels: no reload.
  std::vector<std::string> trace = Trace();
  ASSERT_EQ(trace.size(), 8u);
  EXPECT_EQ(trace[1], Req("GU  ", '7', "ADB     ", 1, "00"));
  EXPECT_EQ(trace[5], Req("GU  ", '7', "BDB     ", 1, "00"));
  EXPECT_EQ(trace.back(), Req("CANC", '7', "BDB     ", 1, "00"));
  // Add New reloads even after Cancel.
  TraceOn();
  Command(ID_IMS_ADD_NEW);
  trace = Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), Req("GU  ", '7', "        ", 1, "00")), trace.end());
}

// ---- printers and logical terminals ----

// A printer is shown and saved at the location the list found it in.
TEST_F(EditorsTest, APrinterListedFromLocationTwoIsShownAndSavedInLocationTwo) {
  Put(1, store::File::Printers, {"PRT1    P2"});
  Put(2, store::File::Printers, {"PRT1    M3"});
  Open();
  Select("Printers/LTERMs");
  List().UserClick(Row("PRT1", 2), CListCtrl::Click::Left);
  ASSERT_TRUE(Enabled(ID_IMS_PROPERTIES));
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSLtermPage& page = LtPage(sheet);
    EXPECT_EQ(sheet.GetWindowTextValue(), std::string("Printer/LTERM Properties"));
    EXPECT_EQ(page.GetHelpId(), 0x4000u);
    EXPECT_EQ(page.m_nLocation, 2);
    EXPECT_FALSE(Edit(page, IDC_LTERM_NAME)->IsWindowEnabled());
    EXPECT_EQ(Combo(page, IDC_LTERM_MODEL)->GetCurSel(), 2);  // location 2's model 3
    Combo(page, IDC_LTERM_MODEL)->Pick(3);
    PressOK(sheet);
  });
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(Stored(2, store::File::Printers, "PRT1").substr(0, 10), "PRT1    M4");
  EXPECT_EQ(Stored(1, store::File::Printers, "PRT1").substr(0, 10), "PRT1    P2");
}

// A terminal code the list does not know shows as the printer; choosing a model writes it.
TEST_F(EditorsTest, AnUnknownTerminalCodeShowsThePrinterUntilAModelIsChosen) {
  Put(1, store::File::Printers, {"ODD     XX"});
  Open();
  Select("Printers/LTERMs");
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    EXPECT_EQ(Combo(LtPage(sheet), IDC_LTERM_MODEL)->GetWindowTextValue(), std::string("Printer"));
    Combo(LtPage(sheet), IDC_LTERM_MODEL)->Pick(1);
    PressOK(sheet);
  });
  List().UserClick(Row("ODD"), CListCtrl::Click::Left);
  Command(ID_IMS_PROPERTIES);
  EXPECT_EQ(Stored(1, store::File::Printers, "ODD").substr(8, 2), "M2");
}

TEST_F(EditorsTest, AnInsertRefusedByTheCatalogShowsItsMessageAndKeepsThePage) {
  Put(1, store::File::Printers, {"PRT1    P2"});
  Open();
  Select("Printers/LTERMs");
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSLtermPage& page = LtPage(sheet);
    EXPECT_EQ(Combo(page, IDC_LTERM_MODEL)->GetCurSel(), 0);
    EXPECT_EQ(Edit(page, IDC_LTERM_NAME)->GetLimitText(), 8);
    Edit(page, IDC_LTERM_NAME)->TypeOver("prt1");
    PressOK(sheet);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    ASSERT_EQ(m_fe.messages.size(), 1u);
    EXPECT_NE(m_fe.messages[0].find("PRT1"), std::string::npos) << m_fe.messages[0];
    EXPECT_EQ(page.GetDlgItemText(IDC_LTERM_NAME), std::string("prt1"));
    Edit(page, IDC_LTERM_NAME)->TypeOver("prt2");
    Combo(page, IDC_LTERM_MODEL)->Pick(4);
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
  });
  Command(ID_IMS_ADD_NEW);
  EXPECT_EQ(Stored(1, store::File::Printers, "PRT2").substr(0, 10), "PRT2    M5");
}

// ---- names ----

// A name is checked as IMS checks it, on every page, before any catalog request; the page
// stays open on the field.
TEST_F(EditorsTest, NamesAreCheckedAsImsChecksThemBeforeAnyCatalogRequest) {
  struct Case {
    const char* typed;
    const char* fault;  // empty: taken, in upper case
  };
  const Case cases[] = {
      {"AB CD", "\"AB CD\" holds a blank."},
      {"CUST\xC3\x89", "\"CUST\xC3\x89\" holds a character other than A-Z, 0-9, $, # and @."},
      {"CU-ST", "\"CU-ST\" holds a character other than A-Z, 0-9, $, # and @."},
      {"1ABC", "1ABC starts with a digit."},
      {"$#@OK", ""},
      {"ab9", ""},
  };
  Put(1, store::File::Databases, {});
  Put(1, store::File::Printers, {});
  Open();
  struct Page {
    const char* tree;
    const char* what;
    UINT control;
    store::File file;
  };
  const Page pages[] = {{"DB Catalog", "The DBD name", IDC_DB_DBD_NAME, store::File::Databases},
                        {"Printers/LTERMs", "The LTERM name", IDC_LTERM_NAME, store::File::Printers}};
  for (const Page& p : pages) {
    Select(p.tree);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.what) + " " + c.typed);
      m_fe.actions.clear();
      m_fe.captions.clear();
      m_fe.messages.clear();
      m_fe.actions.push_back([&](CPropertySheet& sheet) {
        CWnd* page = sheet.GetActivePage();
        if (auto* combo = Combo(*page, p.control)) combo->Type(c.typed);
        else Edit(*page, p.control)->TypeOver(c.typed);
        TraceOn();
        PressOK(sheet);
        std::vector<std::string> trace = Trace();
        if (*c.fault) {
          EXPECT_TRUE(trace.empty()) << "refused before any catalog request";
          EXPECT_TRUE(sheet.IsModalLoopRunning());
          EXPECT_EQ(m_fe.messages, std::vector<std::string>{std::string(p.what) + " " + c.fault + "\n" + NameRule()});
          EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(p.control));
        } else {
          EXPECT_FALSE(sheet.IsModalLoopRunning());
        }
      });
      Command(ID_IMS_ADD_NEW);
      if (!*c.fault) {
        CString upper(c.typed);
        upper.MakeUpper();
        EXPECT_NE(Stored(1, p.file, upper.str()), "");
      }
    }
  }
}

// ---- transactions ----

struct TransactionCase {
  const char* name;
  int typePick;  // -1: typed
  const char* type, *transaction, *psb, *program, *spa, *limit, *segments;
  const char* fault;   // the message, or empty: stored
  UINT faultControl;   // where the focus goes
  const char* stored;  // bytes 0-41 when stored; the key is the transaction or program name
  const char* key;
};

// Every field of a new transaction with the stage 1 import's rules: names IMS names (the one
// the entry is filed under required), the program type a name of at most 4 characters, the
// numbers in their fields' width.
TEST_F(EditorsTest, TransactionFieldsFollowTheStage1Rules) {
  const TransactionCase cases[] = {
      {"message program", 0, "", "tran1", "psb1", "pgm1", "80", "10", "5", "", 0,
       "MPP TRAN1   PSB1    PGM1    00100008000005", "TRAN1"},
      {"batch program without a transaction", 1, "", "", "psbb", "progb", "0", "0", "0", "", 0,
       "BMP         PSBB    PROGB   00000000000000", "PROGB"},
      {"own program type, widths at their limits", -1, "IFPXX", "T2", "", "", "123456", "99999", "777777", "", 0,
       "IFPXT2                      99991234577777", "T2"},
      {"no program type", -1, "", "T3", "", "", "0", "0", "0",
       "The program type is missing.\nA program type is 1 to 4 characters", IDC_TRAN_PROGRAM_TYPE, "", ""},
      {"program type with a digit first", -1, "9XY", "T3", "", "", "0", "0", "0",
       "The program type 9XY starts with a digit.\nA program type is 1 to 4 characters", IDC_TRAN_PROGRAM_TYPE, "", ""},
      {"message program without a transaction", 0, "", "", "P", "P", "0", "0", "0",
       "The transaction name is missing: MPP transactions are filed under it.", IDC_TRAN_NAME, "", ""},
      {"DLI without a program", 2, "", "T4", "P", "", "0", "0", "0",
       "The program name is missing: DLI transactions are filed under it.", IDC_TRAN_PROGRAM, "", ""},
      {"PSB name with a blank", 0, "", "T5", "PS B", "", "0", "0", "0", "The PSB name \"PS B\" holds a blank.\n",
       IDC_TRAN_PSB, "", ""},
      {"empty number", 0, "", "T6", "", "", "", "0", "0", "Please enter an integer.", IDC_TRAN_SPA_SIZE, "", ""},
  };
  Put(1, store::File::Transactions, {});
  Open();
  Select("Transactions");
  for (const TransactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_fe.actions.clear();
    m_fe.captions.clear();
    m_fe.messages.clear();
    m_fe.actions.push_back([&](CPropertySheet& sheet) {
      CIMSTransactionPage& page = TrPage(sheet);
      EXPECT_EQ(sheet.GetWindowTextValue(), std::string("Transaction Properties"));
      EXPECT_EQ(page.GetHelpId(), 0x8000u);
      // A new transaction starts empty, its numbers at 0 (IMS's defaults).
      EXPECT_EQ(page.GetDlgItemText(IDC_TRAN_PROGRAM_TYPE), std::string(""));
      EXPECT_EQ(page.GetDlgItemText(IDC_TRAN_SPA_SIZE), std::string("0"));
      EXPECT_TRUE(Combo(page, IDC_TRAN_PROGRAM_TYPE)->IsWindowEnabled());
      if (c.typePick >= 0) Combo(page, IDC_TRAN_PROGRAM_TYPE)->Pick(c.typePick);
      else Combo(page, IDC_TRAN_PROGRAM_TYPE)->Type(c.type);
      Edit(page, IDC_TRAN_NAME)->TypeOver(c.transaction);
      Edit(page, IDC_TRAN_PSB)->TypeOver(c.psb);
      Edit(page, IDC_TRAN_PROGRAM)->TypeOver(c.program);
      Edit(page, IDC_TRAN_SPA_SIZE)->TypeOver(c.spa);
      Edit(page, IDC_TRAN_PROC_LIMIT)->TypeOver(c.limit);
      Edit(page, IDC_TRAN_MAX_SEGMENT)->TypeOver(c.segments);
      TraceOn();
      PressOK(sheet);
      if (*c.fault) {
        EXPECT_TRUE(Trace().empty()) << "refused before any catalog request";
        EXPECT_TRUE(sheet.IsModalLoopRunning());
        ASSERT_EQ(m_fe.messages.size(), 1u);
        EXPECT_EQ(m_fe.messages[0].rfind(c.fault, 0), 0u) << m_fe.messages[0];
        EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(c.faultControl));
      } else {
        EXPECT_FALSE(sheet.IsModalLoopRunning());
        std::vector<std::string> trace = Trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[1].substr(0, 12), "code=\"ISRT\" ");
      }
    });
    Command(ID_IMS_ADD_NEW);
    if (!*c.fault) {
      EXPECT_EQ(Stored(1, store::File::Transactions, c.key).substr(0, 42), c.stored);
    }
  }
}

// Properties of a stored transaction: it keeps what it is filed under (the program type and
// the key field are greyed) and is replaced under that key; in a read-only location a look
// closes, a change says why it was not saved; a copy needs a key of its own, and one already
// there is refused with the focus on it.
TEST_F(EditorsTest, AStoredTransactionItsCopyAReadOnlyLocationAndADuplicateKey) {
  Put(1, store::File::Transactions, {"BMP BATCHTR PSBB    PROGB   00000000000000", "MPP ONLINE  PSBM    PROGM   00010008000000"});
  Put(2, store::File::Transactions, {"MPP SHARED  PSBS    PROGS   00000000000000"});
  chmod((Loc(2) + "/" + std::filesystem::directory_iterator(Loc(2))->path().filename().string()).c_str(), 0444);
  chmod(Loc(2).c_str(), 0555);
  Open();
  Select("Transactions");
  const int batch = Row("BMP");
  ASSERT_GE(batch, 0);

  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSTransactionPage& page = TrPage(sheet);
    EXPECT_FALSE(Combo(page, IDC_TRAN_PROGRAM_TYPE)->IsWindowEnabled());
    EXPECT_FALSE(Edit(page, IDC_TRAN_PROGRAM)->IsWindowEnabled()) << "a BMP is filed under its program";
    EXPECT_TRUE(Edit(page, IDC_TRAN_NAME)->IsWindowEnabled());
    Edit(page, IDC_TRAN_SPA_SIZE)->TypeOver("512");
    TraceOn();
    PressOK(sheet);
    std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[1], Req("REPL", '1', "PROGB   ", 1, "00"));
  });
  List().UserClick(batch, CListCtrl::Click::Double);
  EXPECT_EQ(Stored(1, store::File::Transactions, "PROGB").substr(0, 42), "BMP BATCHTR PSBB    PROGB   00000051200000");

  // The read-only location: the sheet takes no typing, and its OK closes it.
  m_fe.actions = {[&](CPropertySheet& sheet) {
    EXPECT_FALSE(Edit(TrPage(sheet), IDC_TRAN_PSB)->TypeOver("OTHER"));
    PressOK(sheet);
  }};
  m_fe.captions.clear();
  m_fe.stillOpen.clear();
  List().UserSelect({Row("MPP", 2)});
  Detail().EditSelectedEntries(false);
  EXPECT_EQ(m_fe.stillOpen, (std::vector<bool>{false}));
  EXPECT_TRUE(m_fe.messages.empty());
  EXPECT_EQ(Stored(2, store::File::Transactions, "SHARED").substr(12, 8), "PSBS    ");

  // Copy Entry of the location 2 transaction: its settings without its key, into location 1;
  // a key already there is refused, with the focus on it.
  m_fe.actions = {[&](CPropertySheet& sheet) {
    CIMSTransactionPage& page = TrPage(sheet);
    EXPECT_EQ(page.m_nLocation, 1);
    EXPECT_EQ(page.GetDlgItemText(IDC_TRAN_NAME), std::string(""));
    EXPECT_EQ(page.GetDlgItemText(IDC_TRAN_PSB), std::string("PSBS"));
    Edit(page, IDC_TRAN_NAME)->TypeOver("ONLINE");
    m_fe.messages.clear();
    PressOK(sheet);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    ASSERT_EQ(m_fe.messages.size(), 1u);
    EXPECT_EQ(m_fe.messages[0].rfind("ONLINE could not be added: the catalog of location 1 already holds an entry of that name.\n", 0), 0u)
        << m_fe.messages[0];
    EXPECT_EQ(CWnd::GetFocus(), Edit(page, IDC_TRAN_NAME));
    Edit(page, IDC_TRAN_NAME)->TypeOver("COPYTR");
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
  }};
  m_fe.captions.clear();
  m_fe.stillOpen.clear();
  List().UserSelect({Row("MPP", 2)});
  Command(ID_IMS_COPY_ENTRY);
  EXPECT_EQ(Stored(1, store::File::Transactions, "COPYTR").substr(0, 42), "MPP COPYTR  PSBS    PROGS   00000000000000");
  EXPECT_EQ(Stored(1, store::File::Transactions, "ONLINE").substr(0, 42), "MPP ONLINE  PSBM    PROGM   00010008000000");
}

// ---- the IMS system record ----

// Properties of "IMS System": the system record of location 1, with the rules of the
// database page for its defaults; a file that is not there yet is made by the first OK; a
// new database then starts from what was saved.
TEST_F(EditorsTest, TheSystemRecordIsEditedInLocationOneAndNewDatabasesStartFromIt) {
  Put(1, store::File::Databases, {});
  Open();
  ASSERT_TRUE(Detail().CanEditSystemEntry());
  m_fe.actions.push_back([&](CPropertySheet& sheet) {
    CIMSSystemPage& page = SysPage(sheet);
    EXPECT_EQ(sheet.GetWindowTextValue(), std::string("IMS System Properties"));
    EXPECT_EQ(page.GetHelpId(), 0xA000u);
    EXPECT_EQ(page.GetDlgItemText(IDC_SYS_TRACE_FILE), std::string(""));
    EXPECT_FALSE(Edit(page, IDC_SYS_ROUTINE_NUMBER)->IsWindowEnabled());
    EXPECT_EQ(Edit(page, IDC_SYS_TRACE_FILE)->GetLimitText(), 44);
    Edit(page, IDC_SYS_TRACE_FILE)->TypeOver("MY TRACE");
    TraceOn();
    PressOK(sheet);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(m_fe.messages,
              std::vector<std::string>{"The trace file name \"MY TRACE\" holds a blank: it is read up to its first blank."});
    EXPECT_EQ(CWnd::GetFocus(), Edit(page, IDC_SYS_TRACE_FILE));
    Edit(page, IDC_SYS_TRACE_FILE)->TypeOver("IMS.TRACE.INPUT");
    Combo(page, IDC_SYS_DB_TYPE)->Pick(3);
    Button(page, IDC_SYS_KEY_COMPRESSION)->Click();
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();
    Edit(page, IDC_SYS_ROUTINE_NUMBER)->TypeOver("12");
    TraceOn();
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
    std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0].substr(0, 42), Req("OPEN", '3', "        ", 1, "35").substr(0, 42));
    EXPECT_EQ(trace[1], Req("CFIL", '3', "        ", 1, "00"));
    EXPECT_EQ(trace[2], Req("ISRT", '3', "        ", 1, "00"));
  });
  ImsTreeView()->SendMessage(WM_COMMAND, ID_IMS_ROOT_PROPERTIES);
  const std::string system = Stored(1, store::File::System, "");
  ASSERT_EQ(system.size(), 256u);
  EXPECT_EQ(system.substr(5, 44), "IMS.TRACE.INPUT                             ");
  EXPECT_EQ(system.substr(122, 1), "F");
  EXPECT_EQ(system.substr(150, 5), "Y012N");

  // Shown again as saved; OK without a change writes nothing, a greyed routine number does
  // not block OK.
  m_fe.actions = {[&](CPropertySheet& sheet) {
    CIMSSystemPage& page = SysPage(sheet);
    EXPECT_EQ(page.GetDlgItemText(IDC_SYS_TRACE_FILE), std::string("IMS.TRACE.INPUT"));
    EXPECT_EQ(Combo(page, IDC_SYS_DB_TYPE)->GetCurSel(), 3);
    EXPECT_EQ(page.GetDlgItemText(IDC_SYS_ROUTINE_NUMBER), std::string("12"));
    Edit(page, IDC_SYS_ROUTINE_NUMBER)->TypeOver("300");
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();  // off, with 300 greyed
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();  // on again: 300 counts
    m_fe.messages.clear();
    PressOK(sheet);
    EXPECT_EQ(m_fe.messages, std::vector<std::string>{"Please enter an integer between 1 and 127."});
    Button(page, IDC_SYS_DATA_COMPRESSION)->Click();
    TraceOn();
    PressOK(sheet);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
    EXPECT_EQ(Trace()[1], Req("REPL", '3', "        ", 1, "00"));
  }};
  m_fe.captions.clear();
  ImsTreeView()->SendMessage(WM_COMMAND, ID_IMS_ROOT_PROPERTIES);
  EXPECT_EQ(Stored(1, store::File::System, "").substr(150, 5), "Y000N");

  Select("DB Catalog");
  m_fe.actions = {[&](CPropertySheet& sheet) {
    EXPECT_EQ(Combo(DbPage(sheet), IDC_DB_TYPE)->GetCurSel(), 3);
    EXPECT_EQ(Button(DbPage(sheet), IDC_DB_KEY_COMPRESSION)->GetCheck(), 1);
  }};
  m_fe.captions.clear();
  Command(ID_IMS_ADD_NEW);
  EXPECT_EQ(m_fe.captions, std::vector<std::string>{"Database Properties"});
}

TEST_F(EditorsTest, TheSystemRecordOfAReadOnlyLocationShowsButIsNotChanged) {
  Put(1, store::File::System, {SystemRecord('H', 'Y', "045", '8')});
  chmod((Loc(1) + "/" + std::filesystem::directory_iterator(Loc(1))->path().filename().string()).c_str(), 0444);
  chmod(Loc(1).c_str(), 0555);
  Open();
  m_fe.actions = {[&](CPropertySheet& sheet) { PressOK(sheet); },
                  [&](CPropertySheet& sheet) {
                    CIMSSystemPage& page = SysPage(sheet);
                    EXPECT_EQ(Combo(page, IDC_SYS_DB_TYPE)->GetCurSel(), 2);
                    EXPECT_EQ(page.GetDlgItemText(IDC_SYS_ROUTINE_NUMBER), std::string("45"));
                    Button(page, IDC_SYS_LARGE_FORMAT)->Click();
                    PressOK(sheet);
                    EXPECT_TRUE(sheet.IsModalLoopRunning());
                  }};
  ImsTreeView()->SendMessage(WM_COMMAND, ID_IMS_ROOT_PROPERTIES);
  ImsTreeView()->SendMessage(WM_COMMAND, ID_IMS_ROOT_PROPERTIES);
  EXPECT_EQ(m_fe.stillOpen, (std::vector<bool>{false, true}));
  EXPECT_EQ(m_fe.messages,
            std::vector<std::string>{"The IMS system record could not be saved: the catalog of location 1 can only be read."});
  EXPECT_EQ(Stored(1, store::File::System, "").substr(154, 1), "8");
}

}  // namespace

// Stage1SheetTest.cpp - the Import Stage 1 File sheet through the framework model: the pages,
// their checks, messages and focus, the browse buttons, Enter, the blocks a recording IMSDEV
// entry receives, a missing run-time, and extract and import through the real imsdev.so.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ExtractImportRequest.h"
#include "IMSTransImportSheet.h"
#include "QvImsFrg.h"
#include "afx_ctrl_button.h"
#include "afx_ctrl_edit.h"
#include "afx_frontend.h"
#include "catalog_store.h"
#include "cobol_runtime.h"
#include "resource.h"

namespace {

// One call of the recording entry: both blocks as they arrived.
struct EntryCall {
  std::string function;
  std::vector<unsigned char> request;
};
std::vector<EntryCall> g_calls;
unsigned char g_resultByte = 0;  // what the recording entry answers in result byte 1

void RecordingEntry(const char* function, unsigned char* request, const ImsLocationTexts*) {
  g_calls.push_back({std::string(function, 8), std::vector<unsigned char>(request, request + 545)});
  request[1] = g_resultByte;
  request[2] = g_resultByte;
}

struct Message {
  std::string text;
  UINT style;
};

// A person at the sheet: acts when it shows, answers message boxes and file dialogs from lists.
class SheetFrontEnd : public IFrontEnd {
 public:
  SheetFrontEnd() { AfxSetFrontEnd(this); }
  ~SheetFrontEnd() override { AfxSetFrontEnd(nullptr); }

  std::function<void()> actions;
  bool openAfterActions = false;
  std::vector<Message> messages;
  std::vector<int> answers;  // message box answers in order; IDOK when none is left
  std::vector<FileDialogRequest> fileRequests;
  std::vector<std::string> filePaths;  // file dialog answers; "" cancels

  int RunModal(CWnd* window) override {
    if (actions) actions();
    openAfterActions = window->IsModalLoopRunning();
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return window->GetModalResult();
  }
  int MessageBox(const char* text, const char*, UINT style) override {
    messages.push_back({text ? text : "", style});
    if (answers.empty()) return IDOK;
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  bool RunFileDialog(FileDialogRequest& request) override {
    fileRequests.push_back(request);
    if (filePaths.empty()) return false;
    std::string path = filePaths.front();
    filePaths.erase(filePaths.begin());
    if (path.empty()) return false;
    request.result = path;
    return true;
  }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
};

std::string Text(UINT id) {
  CModuleSwitch module(ImsModule());
  CString text;
  text.LoadString(id);
  return text.str();
}

std::string WithName(UINT id, const std::string& name) {
  std::string text = Text(id);
  return text.replace(text.find("%s"), 2, name);
}

// The request field of a name as the entry must see it: quotes, a zero byte, blanks.
std::string Field(const std::string& name) {
  std::string field = "\"" + name + "\"" + std::string(1, '\0');
  return field + std::string(260 - field.size(), ' ');
}

class Stage1Sheet : public testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    char tmpl[] = "/tmp/stage1-sheet-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    m_dir = tmpl;
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    setenv("IMSLOG", (m_dir + "/ims.log").c_str(), 1);
    RegisterCobolEntry("IMSDEVLC", reinterpret_cast<void*>(&RecordingEntry));
    g_calls.clear();
    g_resultByte = 0;
  }
  void TearDown() override {
    RegisterCobolEntry("IMSDEVLC", nullptr);
    unsetenv("IMSRT_MODULE_DIR");
    unsetenv("IMSLOG");
    unsetenv("IMSLIB");
    std::filesystem::remove_all(m_dir);
  }

  std::string Path(const std::string& name, const char* content = nullptr) {
    std::string path = m_dir + "/" + name;
    if (content) std::ofstream(path) << content;
    return path;
  }

  // Shows the sheet modally; `actions` run while it shows.
  void Run(const std::function<void(CIMSTransImportSheet&)>& actions) {
    CModuleSwitch module(ImsModule());
    CIMSTransImportSheet sheet(nullptr);
    m_front.actions = [&] { actions(sheet); };
    m_result = sheet.DoModal();
  }

  static CEdit* Edit(CWnd& page, UINT id) { return dynamic_cast<CEdit*>(page.GetDlgItem(id)); }
  static CButton* Button(CWnd& page, UINT id) { return dynamic_cast<CButton*>(page.GetDlgItem(id)); }
  static void Type(CWnd& page, UINT id, const std::string& text) {
    CEdit* edit = Edit(page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetFocus();
    edit->TypeOver(text.c_str());
  }
  static void Click(CWnd& page, UINT id) {
    CButton* button = Button(page, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsWindowVisible() && button->IsWindowEnabled()) << id;
    button->SetFocus();
    button->Click();
  }
  // A key as the host delivers it: to the focused window and up its parents.
  static void Key(UINT vk) {
    CWnd* target = CWnd::GetFocus();
    ASSERT_NE(target, nullptr);
    for (CWnd* w = target; w; w = w->GetParent())
      if (w->PreTranslateMessage(WM_KEYDOWN, vk, 0)) return;
    target->SendMessage(WM_KEYDOWN, vk, 0);
  }
  static UINT FocusId() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const Message& m : m_front.messages) texts.push_back(m.text);
    return texts;
  }

  std::string m_dir;
  SheetFrontEnd m_front;
  int m_result = 0;
};

TEST(Stage1Blocks, FunctionNameAndFileNameFields) {
  ExtractImportFunction function = MakeExtractImportFunction();
  EXPECT_EQ(std::string(function.m_szName, 8), "IMSTRX  ");

  ExtractImportRequest request = MakeExtractImportRequest(IMS_STAGE1_JOB_IMPORT);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&request);
  EXPECT_EQ(bytes[0], 2);
  for (int i = 3; i < 523; ++i) ASSERT_EQ(bytes[i], ' ') << i;
  for (int i : {1, 2, 523, 524}) EXPECT_EQ(bytes[i], 0) << i;
  for (int i = 525; i < 545; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // The longest name that fits ends with its quote at byte 258 and its zero at 259.
  std::string longest(IMS_STAGE1_MAX_NAME, 'a');
  ASSERT_TRUE(SetRequestFileName(request.m_szStage1File, longest.c_str()));
  EXPECT_EQ(std::string(request.m_szStage1File, 260), "\"" + longest + "\"" + std::string(1, '\0'));
  // One more is refused and leaves the field blank.
  EXPECT_FALSE(SetRequestFileName(request.m_szStage1File, (longest + "a").c_str()));
  EXPECT_EQ(std::string(request.m_szStage1File, 260), std::string(260, ' '));
}

TEST(Stage1Blocks, ModulePathFromTheInstallDirectory) {
  struct Case {
    const char* installDir;
    const char* path;
  } cases[] = {
      {"/opt/cobol/bin", "/opt/cobol/bin/imsdev.dll"},
      {"\"/opt/cobol dir/bin\"", "/opt/cobol dir/bin/imsdev.dll"},
      {"/opt/a;/opt/b", "/opt/a/imsdev.dll"},
      {"\"/opt/a\";/opt/b", "/opt/a/imsdev.dll"},
  };
  for (const Case& c : cases) {
    setenv("IMSRT_MODULE_DIR", c.installDir, 1);
    EXPECT_EQ(Stage1ModulePath().str(), c.path) << c.installDir;
  }
  unsetenv("IMSRT_MODULE_DIR");
}

TEST_F(Stage1Sheet, TitlePagesButtonsAndInitialState) {
  Run([&](CIMSTransImportSheet& sheet) {
    EXPECT_EQ(sheet.GetWindowTextValue().str(), "Extract and import IMS transaction");
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0), &sheet.m_pageExtract);
    EXPECT_EQ(sheet.GetPage(1), &sheet.m_pageImport);
    EXPECT_EQ(sheet.GetPage(0)->GetPageCaption().str(), "Stage 1 extract");
    EXPECT_EQ(sheet.GetPage(1)->GetPageCaption().str(), "Import");
    // The host's help query over each page answers the page's own identifier.
    EXPECT_EQ(sheet.m_pageExtract.SendMessage(WM_COMMANDHELP, 0, 0), 0xB000);
    EXPECT_EQ(sheet.m_pageExtract.GetResourceModule(), ImsModule());
    EXPECT_EQ(sheet.m_pageImport.GetResourceModule(), ImsModule());
    // No Apply; OK is there but kept out of sight by the extract page's update rule.
    EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
    ASSERT_NE(sheet.GetDlgItem(IDOK), nullptr);
    EXPECT_FALSE(sheet.GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_TRUE(sheet.GetDlgItem(IDCANCEL)->IsWindowVisible());
    // The edits admit 260 characters.
    EXPECT_EQ(sheet.m_pageExtract.m_editStage1File.GetLimitText(), 260);
    EXPECT_EQ(sheet.m_pageExtract.m_editTransFile.GetLimitText(), 260);

    ASSERT_TRUE(sheet.SetActivePage(1));
    CIMSImportTrans& import = sheet.m_pageImport;
    EXPECT_EQ(Button(import, IDC_ADD_ONLY)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Button(import, IDC_ADD_AND_REPLACE)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Button(import, IDC_DELETE_EXISTING)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(import.m_editTransFile.GetLimitText(), 260);
    EXPECT_EQ(import.SendMessage(WM_COMMANDHELP, 0, 0), 0xC000);
    EXPECT_FALSE(sheet.GetDlgItem(IDOK)->IsWindowVisible());
  });
  EXPECT_TRUE(m_front.messages.empty());
}

// Enter in a field, and OK as a command, leave the sheet open; Escape closes it.
TEST_F(Stage1Sheet, EnterAndOkDoNotCloseTheSheet) {
  Run([&](CIMSTransImportSheet& sheet) {
    Type(sheet.m_pageExtract, IDC_STAGE1_FILE, "x.dat");
    Key(VK_RETURN);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    sheet.SetActivePage(1);
    Type(sheet.m_pageImport, IDC_IMPORT_TRANS_FILE, "y.dat");
    Key(VK_RETURN);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    // Enter on a focused page button pushes it.
    Button(sheet.m_pageImport, IDC_IMPORT)->SetFocus();
    Key(VK_RETURN);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
    Key(VK_ESCAPE);
    EXPECT_FALSE(sheet.IsModalLoopRunning());
  });
  EXPECT_EQ(m_result, IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{WithName(IDS_FILE_NOT_FOUND, "y.dat")});
  EXPECT_TRUE(g_calls.empty());
}

// Each refusal of Extract: its message and box style, the field that gets the focus, and no call.
TEST_F(Stage1Sheet, ExtractRefusesBeforeCalling) {
  std::string stage1 = Path("stage1.dat", " APPLCTN PSB=P1\n");
  std::string existing = Path("existing.dat", "");
  std::string missing = m_dir + "/missing.dat";
  std::string tooLong = m_dir + "/" + std::string(258 - m_dir.size() - 1, 'n');
  ASSERT_EQ(tooLong.size(), 258u);
  struct Case {
    const char* what;
    std::string stage1;
    std::string trans;
    std::string message;
    UINT style;
    UINT focus;
  } cases[] = {
      {"both empty", "", "", Text(IDS_STAGE1_NAME_REQUIRED), 16, IDC_STAGE1_FILE},
      {"no transaction file", stage1, "", Text(IDS_TRANS_NAME_REQUIRED), 16, IDC_EXTRACT_TRANS_FILE},
      {"no stage 1 file", missing, m_dir + "/t.dat", WithName(IDS_FILE_NOT_FOUND, missing), 16, IDC_STAGE1_FILE},
      {"stage 1 name too long", tooLong, m_dir + "/t.dat", WithName(IDS_NAME_TOO_LONG, tooLong), 16, IDC_STAGE1_FILE},
      {"transaction name too long", stage1, tooLong, WithName(IDS_NAME_TOO_LONG, tooLong), 16,
       IDC_EXTRACT_TRANS_FILE},
      {"replace answered No", stage1, existing, WithName(IDS_REPLACE_FILE, existing), 36, IDC_EXTRACT_TRANS_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_front.messages.clear();
    m_front.answers = {IDNO};
    UINT focus = 0;
    Run([&](CIMSTransImportSheet& sheet) {
      CIMSExtractTrans& page = sheet.m_pageExtract;
      Type(page, IDC_STAGE1_FILE, c.stage1);
      Type(page, IDC_EXTRACT_TRANS_FILE, c.trans);
      Click(page, IDC_EXTRACT);
      focus = FocusId();
    });
    ASSERT_EQ(m_front.messages.size(), 1u);
    EXPECT_EQ(m_front.messages[0].text, c.message);
    EXPECT_EQ(m_front.messages[0].style, c.style);
    EXPECT_EQ(focus, c.focus);
    EXPECT_TRUE(g_calls.empty());
  }
  // Nothing was written by a refused extract.
  EXPECT_EQ(std::filesystem::file_size(existing), 0u);
}

// A name with blanks goes in its quotes; the existing transaction file is replaced after Yes.
TEST_F(Stage1Sheet, ExtractSendsItsBlocksAndReportsTheResult) {
  std::string stage1 = Path("stage 1 deck.dat", " APPLCTN PSB=P1\n");
  std::string trans = Path("trans file.dat", "old\n");
  m_front.answers = {IDYES, IDOK, IDOK};
  Run([&](CIMSTransImportSheet& sheet) {
    CIMSExtractTrans& page = sheet.m_pageExtract;
    Type(page, IDC_STAGE1_FILE, stage1);
    Type(page, IDC_EXTRACT_TRANS_FILE, trans);
    Click(page, IDC_EXTRACT);
    g_resultByte = 1;
    m_front.answers = {IDYES};
    Click(page, IDC_EXTRACT);  // may be run again while the sheet is open
    EXPECT_TRUE(sheet.IsModalLoopRunning());
  });
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{WithName(IDS_REPLACE_FILE, trans), Text(IDS_EXTRACT_DONE),
                                                      WithName(IDS_REPLACE_FILE, trans), Text(IDS_EXTRACT_ERRORS)}));
  EXPECT_EQ(m_front.messages[1].style, 64u);
  EXPECT_EQ(m_front.messages[3].style, 16u);
  ASSERT_EQ(g_calls.size(), 2u);
  const std::vector<unsigned char>& r = g_calls[0].request;
  EXPECT_EQ(g_calls[0].function, "IMSTRX  ");
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(std::string(r.begin() + 3, r.begin() + 263), Field(stage1));
  EXPECT_EQ(std::string(r.begin() + 263, r.begin() + 523), Field(trans));
  EXPECT_EQ(r[523], 0);
  EXPECT_EQ(r[524], 0);
  EXPECT_EQ(std::vector<unsigned char>(r.begin() + 525, r.end()), std::vector<unsigned char>(20, 0));
  // The second call starts with the result bytes cleared again.
  EXPECT_EQ(g_calls[1].request[1], 0);
}

// The options as bytes 523 and 524, from the radio buttons as they are when Import is pressed.
TEST_F(Stage1Sheet, ImportSendsTheOptions) {
  std::string trans = Path("my trans.dat", "MPP T1      P1      P1      00050000000000\n");
  struct Case {
    bool replace;
    bool deleteExisting;
  } cases[] = {{false, false}, {true, true}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.replace) + std::to_string(c.deleteExisting));
    g_calls.clear();
    m_front.messages.clear();
    Run([&](CIMSTransImportSheet& sheet) {
      sheet.SetActivePage(1);
      CIMSImportTrans& page = sheet.m_pageImport;
      Type(page, IDC_IMPORT_TRANS_FILE, trans);
      if (c.replace) Click(page, IDC_ADD_AND_REPLACE);
      if (c.deleteExisting) Click(page, IDC_DELETE_EXISTING);
      Click(page, IDC_IMPORT);
    });
    ASSERT_EQ(g_calls.size(), 1u);
    const std::vector<unsigned char>& r = g_calls[0].request;
    EXPECT_EQ(g_calls[0].function, "IMSTRX  ");
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(std::string(r.begin() + 3, r.begin() + 263), std::string(260, ' '));
    EXPECT_EQ(std::string(r.begin() + 263, r.begin() + 523), Field(trans));
    EXPECT_EQ(r[523], c.replace ? 1 : 0);
    EXPECT_EQ(r[524], c.deleteExisting ? 1 : 0);
    EXPECT_EQ(std::vector<unsigned char>(r.begin() + 525, r.end()), std::vector<unsigned char>(20, 0));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text(IDS_IMPORT_DONE)});
    EXPECT_EQ(m_front.messages[0].style, 64u);
  }
}

TEST_F(Stage1Sheet, ImportRefusesBeforeCallingAndReportsErrors) {
  std::string missing = m_dir + "/none.dat";
  std::string trans = Path("t.dat", "\n");
  std::vector<UINT> focus;
  Run([&](CIMSTransImportSheet& sheet) {
    sheet.SetActivePage(1);
    CIMSImportTrans& page = sheet.m_pageImport;
    Click(page, IDC_IMPORT);
    focus.push_back(FocusId());
    Type(page, IDC_IMPORT_TRANS_FILE, missing);
    Click(page, IDC_IMPORT);
    focus.push_back(FocusId());
    EXPECT_TRUE(g_calls.empty());
    g_resultByte = 1;
    Type(page, IDC_IMPORT_TRANS_FILE, trans);
    Click(page, IDC_IMPORT);
  });
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Text(IDS_TRANS_NAME_REQUIRED),
                                                      WithName(IDS_FILE_NOT_FOUND, missing), Text(IDS_IMPORT_ERRORS)}));
  for (const Message& m : m_front.messages) EXPECT_EQ(m.style, 16u);
  EXPECT_EQ(focus, (std::vector<UINT>{IDC_IMPORT_TRANS_FILE, IDC_IMPORT_TRANS_FILE}));
  EXPECT_EQ(g_calls.size(), 1u);
}

// The browse buttons ask the file dialog with the field's text and put the chosen path back;
// a cancelled dialog leaves the field as it was. The pages keep their own names.
TEST_F(Stage1Sheet, BrowseButtonsFillTheirFields) {
  m_front.filePaths = {"/data/deck.dat", "", "/data/out.dat", "/data/in.dat"};
  std::vector<std::string> texts;
  CWnd* extractPage = nullptr;
  CWnd* importPage = nullptr;
  Run([&](CIMSTransImportSheet& sheet) {
    CIMSExtractTrans& extract = sheet.m_pageExtract;
    extractPage = &extract;
    Type(extract, IDC_STAGE1_FILE, "first.dat");
    Click(extract, IDC_STAGE1_BROWSE);
    Click(extract, IDC_STAGE1_BROWSE);  // cancelled
    Click(extract, IDC_EXTRACT_TRANS_BROWSE);
    texts.push_back(extract.m_editStage1File.GetWindowTextValue().str());
    texts.push_back(extract.m_editTransFile.GetWindowTextValue().str());
    sheet.SetActivePage(1);
    CIMSImportTrans& import = sheet.m_pageImport;
    importPage = &import;
    texts.push_back(import.m_editTransFile.GetWindowTextValue().str());
    Click(import, IDC_IMPORT_TRANS_BROWSE);
    texts.push_back(import.m_editTransFile.GetWindowTextValue().str());
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"/data/deck.dat", "/data/out.dat", "", "/data/in.dat"}));
  ASSERT_EQ(m_front.fileRequests.size(), 4u);
  const char* stage1Filter = "Stage 1 Files (*.dat)|*.dat|All Files (*.*)|*.*||";
  const char* transFilter = "Transaction Files (*.dat)|*.dat|All Files (*.*)|*.*||";
  struct Expected {
    bool open;
    const char* name;
    const char* filter;
    CWnd* parent;
  } expected[] = {{true, "first.dat", stage1Filter, extractPage},
                  {true, "/data/deck.dat", stage1Filter, extractPage},
                  {false, "", transFilter, extractPage},
                  {true, "", transFilter, importPage}};
  for (std::size_t i = 0; i < 4; ++i) {
    const FileDialogRequest& r = m_front.fileRequests[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.open, expected[i].open);
    EXPECT_EQ(r.defaultExt.str(), "dat");
    EXPECT_EQ(r.fileName.str(), expected[i].name);
    EXPECT_EQ(r.flags, static_cast<DWORD>(OFN_HIDEREADONLY));
    EXPECT_EQ(r.filter.str(), expected[i].filter);
    EXPECT_EQ(r.parent, expected[i].parent);
  }
  EXPECT_TRUE(m_front.messages.empty());
}

// Without the run-time module the user is told where it was looked for, and nothing is called.
TEST_F(Stage1Sheet, MissingRunTimeIsReported) {
  std::string empty = m_dir + "/no-runtime";
  std::filesystem::create_directories(empty);
  setenv("IMSRT_MODULE_DIR", empty.c_str(), 1);
  std::string trans = Path("t.dat", "\n");
  Run([&](CIMSTransImportSheet& sheet) {
    sheet.SetActivePage(1);
    Type(sheet.m_pageImport, IDC_IMPORT_TRANS_FILE, trans);
    Click(sheet.m_pageImport, IDC_IMPORT);
    EXPECT_TRUE(sheet.IsModalLoopRunning());
  });
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{WithName(IDS_STAGE1_RUNTIME_MISSING, empty + "/imsdev.dll")});
  EXPECT_EQ(m_front.messages[0].style, 16u);
  EXPECT_TRUE(g_calls.empty());
}

// The whole way through the real imsdev.so: extract a stage 1 file named with blanks, import
// the transaction file into location 1 of the open location (handed to the entry, never
// taken from this process's environment) and find the transactions in its catalog.
TEST_F(Stage1Sheet, ExtractAndImportThroughTheRealRunTime) {
  RegisterCobolEntry("IMSDEVLC", nullptr);
  std::string location = m_dir + "/loc1";
  std::filesystem::create_directories(location);
  setenv("IMSLIB", (m_dir + "/not-the-open-location").c_str(), 1);
  const imsloc::Location open = imsloc::Location::FromText(location + "\n");
  ImsFrg().SetOpenLocation(&open);
  std::string stage1 = Path("my stage1.asm",
                            "* payroll\n"
                            "         APPLCTN PSB=PAYPSB\n"
                            "         TRANSACT CODE=(PAYA,PAYB),PROCLIM=(25,1)\n");
  std::string trans = m_dir + "/pay trans.dat";
  Run([&](CIMSTransImportSheet& sheet) {
    Type(sheet.m_pageExtract, IDC_STAGE1_FILE, stage1);
    Type(sheet.m_pageExtract, IDC_EXTRACT_TRANS_FILE, trans);
    Click(sheet.m_pageExtract, IDC_EXTRACT);
    sheet.SetActivePage(1);
    Type(sheet.m_pageImport, IDC_IMPORT_TRANS_FILE, trans);
    Click(sheet.m_pageImport, IDC_IMPORT);
  });
  ImsFrg().SetOpenLocation(nullptr);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Text(IDS_EXTRACT_DONE), Text(IDS_IMPORT_DONE)}));
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/not-the-open-location"));
  std::ifstream in(trans);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(),
            "MPP PAYA    PAYPSB  PAYPSB  00250000000000\n"
            "MPP PAYB    PAYPSB  PAYPSB  00250000000000\n");

  using namespace imsrt::store;
  Error error;
  auto catalog = Location::Open(location, Location::Mode::Read, false, &error);
  ASSERT_NE(catalog, nullptr) << error.message;
  auto cursor = catalog->Records(File::Transactions, "", &error);
  ASSERT_NE(cursor, nullptr) << error.message;
  std::vector<std::string> keys;
  while (auto record = cursor->Next(&error)) keys.push_back(RecordKey(File::Transactions, *record));
  EXPECT_EQ(keys, (std::vector<std::string>{"PAYA    ", "PAYB    "}));
  std::ifstream log(m_dir + "/ims.log");
  EXPECT_TRUE(log.good());
}

}  // namespace

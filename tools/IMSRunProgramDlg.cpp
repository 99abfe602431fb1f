// IMSRunProgramDlg.cpp - the Run Program command of the Tools menu and its dialog.
// SPDX-License-Identifier: Apache-2.0
#include "IMSRunProgramDlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "CommandLineWords.h"
#include "QvImsFrg.h"
#include "afx_ctrl_combo.h"
#include "file_replace.h"
#include "afx_ctrl_edit.h"
#include "afx_ddx.h"
#include "ide_app.h"
#include "resource.h"

namespace {
const char* const kModes[] = {"DLI", "BMP", "MPP"};

// The directories of the open IMS Location.
std::vector<std::string> LocationDirectories() { return ImsFrg().OpenLocation().Directories(); }

// Calls `record` with each member record of `category` in every location of the open IMS
// Location.
template <class Record>
void ForEachMember(UINT category, Record record) {
  const int locations = ImsFrg().OpenLocation().Count();
  for (int n = 1; n <= locations; ++n) {
    CatalogLock lock(ImsFrg().OpenLocation());
    CatalogRequest request;
    std::memset(&request, ' ', sizeof request);
    // A location that can only be read is read all the same.
    const int status = static_cast<int>(lock.OpenToRead(&request, category, static_cast<WORD>(n)) & 0xFF);
    if (status != 0 && status != IMS_STATUS_READ_ONLY) {
      lock.CloseFile(&request, category);
      continue;
    }
    for (int ok = lock.GetFirstMember(&request, category, nullptr); ok; ok = lock.GetNextMember(&request, category))
      record(request.RecordArea);
    lock.CloseFile(&request, category);
  }
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The string with each %s in turn taken by the next of `words`.
CString Formatted(UINT id, std::initializer_list<CString> words) {
  CString text;
  text.LoadString(id);
  int from = 0;
  for (const CString& word : words) {
    const int at = text.Find("%s", from);
    if (at < 0) break;
    text = text.Left(at) + word + text.Mid(at + 2);
    from = at + word.GetLength();
  }
  return text;
}
}  // namespace

const MessageMap* CIMSRunProgramDlg::GetMessageMap() const {
  static const MessageMap map(CIdeDialog::ClassMessageMap(), {
      Command(IDC_RUN_PROGRAM_BROWSE, &CIMSRunProgramDlg::OnBrowseProgram),
      Command(IDC_RUN_INPUT_BROWSE, &CIMSRunProgramDlg::OnBrowseInput),
      Command(IDC_RUN_PSB, &CIMSRunProgramDlg::OnPsbChanged, CBN_SELCHANGE),
      Command(IDC_RUN_PSB, &CIMSRunProgramDlg::OnPsbChanged, CBN_EDITCHANGE),
  });
  return &map;
}

CIMSRunProgramDlg::CIMSRunProgramDlg(CWnd* pParent) : CIdeDialog(IDD_RUN_PROGRAM, pParent) {}

AfxModule* CIMSRunProgramDlg::GetResourceModule() const { return ImsModule(); }

void CIMSRunProgramDlg::DoDataExchange(CDataExchange* pDX) {
  CIdeDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_RUN_PSB, m_strPsb);
  DDX_Text(pDX, IDC_RUN_PROGRAM_FILE, m_strProgram);
  DDX_CBIndex(pDX, IDC_RUN_MODE, m_nMode);
  DDX_Text(pDX, IDC_RUN_INPUT, m_strInput);
  DDX_Check(pDX, IDC_RUN_SAVE_TEST, m_bSaveTest);
  if (!pDX->m_bSaveAndValidate) return;
  // What a run needs, in the order the dialog shows it.
  m_strPsb.TrimRight();
  CString text;
  if (m_strPsb.IsEmpty()) {
    text.LoadString(IDS_RUN_PSB_MISSING);
    pDX->PrepareCtrl(IDC_RUN_PSB);
    pDX->Fail(text);
    return;
  }
  if (m_strProgram.IsEmpty()) {
    text.LoadString(IDS_RUN_PROGRAM_MISSING);
    pDX->PrepareEditCtrl(IDC_RUN_PROGRAM_FILE);
    pDX->Fail(text);
  }
}

CStringArray CIMSRunProgramDlg::GeneratedPsbs() {
  std::set<std::string> names;
  ForEachMember(IMS_CAT_PSB_GENS, [&](const char* record) { names.insert(TrimmedField(record, 8).str()); });
  CStringArray list;
  for (const std::string& name : names) list.Add(CString(name));
  return list;
}

CString CIMSRunProgramDlg::ProgramFor(const CString& psb) {
  if (psb.IsEmpty()) return {};
  // The module may be named after the PSB, after the program the catalog's transactions run
  // with it, or after one of those transactions (cobc -m makes NAME.so).
  std::vector<std::string> names{psb.str()};
  auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  std::vector<std::string> codes;
  ForEachMember(IMS_CAT_TRANSACTION, [&](const char* record) {
    if (TrimmedField(record + TransactionRecord::PsbName, 8) != psb) return;
    add(TrimmedField(record + TransactionRecord::ProgramName, 8).str());
    codes.push_back(TrimmedField(record + TransactionRecord::TransactionName, 8).str());
  });
  for (const std::string& code : codes) add(code);
  for (const std::string& name : names) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& dir : LocationDirectories())
      for (const std::string& file : {name + ".so", lower + ".so"})
        if (IsFile(dir + "/" + file)) return CString(dir + "/" + file);
  }
  return {};
}

int CIMSRunProgramDlg::ModeFor(const CString& psb) {
  // A transaction that runs with the PSB says how: an MPP's PSB is run as an MPP. A PSB no
  // transaction names is a batch program's.
  int mode = 0;
  bool found = false;
  ForEachMember(IMS_CAT_TRANSACTION, [&](const char* record) {
    if (found || TrimmedField(record + TransactionRecord::PsbName, 8) != psb) return;
    const CString type = TrimmedField(record + TransactionRecord::ProgramType, 4);
    for (int i = 0; i < 3; ++i)
      if (type == kModes[i]) {
        mode = i;
        found = true;
      }
  });
  return mode;
}

CString CIMSRunProgramDlg::InputFor(const CString& program) {
  std::string path = program.str();
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (path.empty() || dot == std::string::npos) return {};
  std::string input = path.substr(0, dot) + ".in";
  return IsFile(input) ? CString(input) : CString();
}

void CIMSRunProgramDlg::OnPsbChanged() {
  auto* psbs = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RUN_PSB));
  if (!psbs) return;
  CString psb = psbs->GetWindowTextValue();
  psb.TrimRight();
  // A name typed letter by letter counts once it names a generated PSB.
  if (psb == m_strProposedFor || psbs->FindStringExact(-1, psb) < 0) return;
  m_strProposedFor = psb;
  // What the person typed or browsed for stays; an empty field or the dialog's own earlier
  // proposal takes the new one (none found: the field is emptied, not left on another PSB's).
  auto propose = [this](UINT id, const CString& value, CString* proposed) {
    CWnd* field = GetDlgItem(id);
    if (!field) return;
    CString now = field->GetWindowTextValue();
    if (!now.IsEmpty() && now != *proposed) return;
    field->SetWindowText(value);
    *proposed = value;
  };
  propose(IDC_RUN_PROGRAM_FILE, ProgramFor(psb), &m_strProposedProgram);
  // The mode likewise, unless the person chose one.
  if (auto* modes = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RUN_MODE)); modes && modes->GetCurSel() == m_nProposedMode) {
    m_nProposedMode = ModeFor(psb);
    modes->SetCurSel(m_nProposedMode);
  }
  if (CWnd* program = GetDlgItem(IDC_RUN_PROGRAM_FILE))
    propose(IDC_RUN_INPUT, InputFor(program->GetWindowTextValue()), &m_strProposedInput);
}

BOOL CIMSRunProgramDlg::OnInitDialog() {
  const CQvImsFrg::RunChoices& last = ImsFrg().LastRun();
  m_strPsb = last.psb;
  m_strProgram = last.program;
  m_strInput = last.input;
  m_nMode = last.mode;
  // The last run's choices belong to its PSB: picking another PSB may replace them.
  m_strProposedFor = m_strPsb;
  m_strProposedProgram = m_strProgram;
  m_strProposedInput = m_strInput;
  m_nProposedMode = m_nMode;
  if (auto* psbs = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RUN_PSB))) {
    const CStringArray names = GeneratedPsbs();
    for (int i = 0; i < names.GetSize(); ++i) psbs->AddString(names.GetAt(i));
  }
  BOOL focus = CIdeDialog::OnInitDialog();
  // The PSB the dialog opens on (the last run's, else the first of the list) gets its program.
  OnPsbChanged();
  return focus;
}

void CIMSRunProgramDlg::OnBrowseProgram() {
  CIdeFileDialog dialog(true, "so", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        "IMS Programs (*.so)|*.so|All Files (*.*)|*.*||", nullptr);
  if (dialog.DoModal() != IDOK) return;
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_RUN_PROGRAM_FILE))) edit->SetWindowText(dialog.GetPathName());
}

void CIMSRunProgramDlg::OnBrowseInput() {
  CIdeFileDialog dialog(true, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        "Message Files (*.txt;*.in)|*.txt;*.in|All Files (*.*)|*.*||", nullptr);
  if (dialog.DoModal() != IDOK) return;
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_RUN_INPUT))) edit->SetWindowText(dialog.GetPathName());
}

CString CIMSRunProgramDlg::BuildArguments() const {
  const int mode = m_nMode >= 0 && m_nMode < 3 ? m_nMode : 0;
  std::string arguments = "--print-trace --mode " + std::string(kModes[mode]) + " --psb " + QuoteCommandWord(m_strPsb.str());
  // The DL/I test program reads its control statements from DD SYSIN, not input messages.
  std::string program = m_strProgram.str();
  for (char& c : program) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool testProgram = program == "ZQDLTST0" && mode != 2;
  if (!m_strInput.IsEmpty())
    arguments += (testProgram ? " --dd " + QuoteCommandWord("SYSIN=" + m_strInput.str()) : " --input " + QuoteCommandWord(m_strInput.str()));
  return CString(arguments + " " + QuoteCommandWord(m_strProgram.str()));
}

bool CIMSRunProgramDlg::SaveTest(const CString& directory, CString* name, std::string* reason) const {
  std::string program = m_strProgram.str();
  std::string stem = program.substr(program.find_last_of('/') + 1);
  stem = stem.substr(0, stem.find('.'));
  if (stem.empty()) stem = "PROGRAM";
  *name = CString(stem);
  const std::string path = directory.str() + "/" + stem + ".imstest";
  // A test that is there has its own expected output and comments: it is replaced only when
  // the person says so.
  struct stat there {};
  const bool exists = lstat(path.c_str(), &there) == 0;
  if (exists && AppMessageBox(Formatted(IDS_REPLACE_FILE, {CString(stem + ".imstest")}), MB_YESNO | MB_ICONQUESTION, 0) != IDYES) {
    reason->clear();
    return false;
  }
  const int mode = m_nMode >= 0 && m_nMode < 3 ? m_nMode : 0;
  std::string text = "# " + stem + ".imstest - run by Remote Test; made by Run Program\n" + "PSB=" + m_strPsb.str() +
                     "\nPROGRAM=" + program + "\nMODE=" + kModes[mode] + "\n";
  if (!m_strInput.IsEmpty()) text += "INPUT=" + m_strInput.str() + "\n";
  // Written whole or not at all, never through a link (another user's, in a shared location),
  // and never over a test that appeared after the question.
  fileio::ReplaceOptions options;
  options.links = fileio::LinkPolicy::Refuse;
  options.createOnly = !exists;
  return fileio::ReplaceFile(path, text, options, reason);
}

void CQvImsFrg::OnRunProgram() {
  if (m_pImsService && m_pImsService->QueryStatus() < 0) {
    ReportRuntimeUnavailable("Run Program");
    return;
  }
  CModuleSwitch module(ImsModule());
  CIMSRunProgramDlg dialog(nullptr);
  if (dialog.DoModal() != IDOK) return;
  m_lastRun = {dialog.m_strPsb, dialog.m_strProgram, dialog.m_strInput, dialog.m_nMode};
  const std::vector<std::string> locations = LocationDirectories();
  if (dialog.m_bSaveTest && !locations.empty()) {
    CString name;
    std::string reason;
    if (dialog.SaveTest(CString(locations[0]), &name, &reason))
      AppMessageBox(Formatted(IDS_RUN_TEST_SAVED, {name}), MB_ICONINFORMATION | MB_OK, 0);
    else if (!reason.empty())
      AppMessageBox(Formatted(IDS_RUN_TEST_NOT_SAVED, {name, CString(reason)}), MB_ICONSTOP | MB_OK, 0);
  }
  LaunchProgram("imsrun", dialog.BuildArguments());
}

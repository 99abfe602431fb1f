// IMSRunProgramDlg.h - CIMSRunProgramDlg, the "IMS Run Program" dialog of Tools > IMS: the PSB,
// the program, the mode and the input messages of a run by imsrun against the local
// databases, which can also be kept as a program test for Remote Test.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "ide_dialogs.h"

class CIMSRunProgramDlg : public CIdeDialog {
 public:
  explicit CIMSRunProgramDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBrowseProgram();
  void OnBrowseInput();
  DWORD GetHelpId() const override { return 0xE000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;

  // The generated PSBs of every location of the open IMS Location, each once.
  static CStringArray GeneratedPsbs();
  // The program module of `psb` in the locations' directories (NAME.so), or empty.
  static CString ProgramFor(const CString& psb);
  // The input messages next to `program` (its name with .in), or empty.
  static CString InputFor(const CString& program);
  // The mode the catalog's transactions run the PSB in (index into the mode list).
  static int ModeFor(const CString& psb);
  // A PSB picked (or typed whole): the program and input fields get what belongs to it.
  void OnPsbChanged();
  // imsrun's arguments for the choices (paths with blanks quoted).
  CString BuildArguments() const;
  // Writes the choices as the Remote Test PROGRAM.imstest in `directory`, asking before it
  // replaces one that is there. `name` is the test's name; false with the reason why it could
  // not be written, or with no reason when the person kept the test that was there.
  bool SaveTest(const CString& directory, CString* name, std::string* reason) const;

  CString m_strPsb;
  CString m_strProgram;
  CString m_strInput;
  int m_nMode = 0;       // 0 batch DL/I, 1 BMP, 2 MPP
  int m_bSaveTest = 0;

 private:
  // The PSB the fields were last filled for, and what the dialog itself put in them.
  CString m_strProposedFor;
  CString m_strProposedProgram;
  CString m_strProposedInput;
  int m_nProposedMode = 0;
};

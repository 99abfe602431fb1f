// IMSGenFileInfo.h - CIMSGenFileInfo, one generated file whose "IMS Properties" another host
// component asked for: its name, directory and kind, and the sheet that shows them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_module.h"
#include "afx_object.h"
#include "afx_string.h"

class CIMSGenFileInfo : public CObject {
 public:
  // What a file is, by its extension.
  enum Kind { OtherFile = 0, AcbFile = 1, MfsxFile = 2 };

  CIMSGenFileInfo(const char* fileName, const char* directory, int kind);

  virtual DWORD GetHelpId() const { return 0xd000; }
  virtual AfxModule* GetResourceModule() const;

  // Shows the modal sheet: File Details, then for an ".ACB" the DBD and PSB gen details of
  // the catalog's DBD and PSB of the file's name, each when the catalog of location 1 has it.
  void ShowSheet();

  // Splits a full path (either separator) into the file name with its extension and the
  // directory ending with its separator, and tells the kind of the file.
  static void SplitPath(const char* path, CString* fileName, CString* directory, int* kind);
  static int KindOfExtension(const CString& extension);

  CString m_strFileName;
  CString m_strDirectory;
  int m_nKind;
};

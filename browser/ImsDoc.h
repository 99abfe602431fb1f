// ImsDoc.h - CImsDoc, the IMS Location document: the catalog directories of an ".imsl" file,
// and its two views.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_doc.h"
#include "ims_location.h"

class CImsView;
class CImsDetailView;

// What the location's views tell each other through UpdateAllViews; 0 reloads everything.
inline constexpr LPARAM kHintCategoryChosen = 1;  // the tree chose a category: a CategoryChoice
struct CategoryChoice : CObject {
  explicit CategoryChoice(UINT chosen) : category(chosen) {}
  UINT category;
};

class CImsDoc : public CDocument {
 public:
  CImsDoc();
  ~CImsDoc() override;

  void SetPathName(const char* path, bool addToRecent = true) override;
  bool IsModified() override;
  void SetModifiedFlag(bool modified = true) override;
  void Serialize(CArchive& archive) override;
  bool OnNewDocument() override;
  bool OnOpenDocument(const char* path) override;
  void OnCloseDocument() override;

  void OnUpdateFileSave(CCmdUI* cmdUI);

  // A location file's name as titles and messages show it ("demo.imsl", as the file system spells it).
  static CString TitleName(const char* path);

  // The open location: its entries in file order; entry i is location number i + 1. Whatever
  // needs the location is handed this, not the environment.
  const imsloc::Location& Location() const { return m_location; }
  // The document's tree and detail views (null before its window has them).
  CImsView* TreeView() const;
  CImsDetailView* DetailView() const;

  // Drops the entries (a document that names no location any more).
  void ForgetLocation() { m_location.Clear(); }

  // Says which directories have gone since the open or the last check (a reload, F5), once
  // each; a directory that comes back is watched again.
  void ReportDirectoriesGone();

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCImsDoc;

 private:
  // The lines "location N: DIR" of the directories missing at the last check.
  CString MissingDirectories();
  // "location N: URI: reason" for each server location whose catalog cannot be opened.
  CString UnreachableServers();
  CString m_strMissing;

  const CRuntimeClass* GetRuntimeClass() const override;

 private:
  imsloc::Location m_location;
};

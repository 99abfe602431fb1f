// IMSEntryPage.h - CIMSEntryPage, what the entry pages (database, printer/LTERM, transaction,
// IMS system) share: the record they show, and their save on OK.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogRequest.h"
#include "afx_ddx.h"
#include "ide_dialogs.h"

class CIMSEntryPage : public CIdePropertyPage {
 public:
  // A page on template `templateId` for an entry of `category`, saved into location
  // `nLocation` (1 for the first location directory).
  CIMSEntryPage(UINT templateId, UINT category, WORD nLocation);

  // The stored record the page shows (Properties, Copy Entry). A save writes over it only the
  // fields the person changed, so that bytes the page does not understand stay as they are.
  void SetRecord(const char* record);
  // Writes the fields over `record`, which holds the stored record (or blanks for a new
  // entry): every field for an entry without a stored record, else the changed ones.
  virtual void BuildRecord(char* record) const = 0;

  // The save on OK: the fields are read and checked first; an entry that was only looked at
  // is left as it was (no write, no new generation stamp). Otherwise the file of the page's
  // location is opened for update and the entry replaced (a stored entry) or inserted. A
  // failure keeps the page open with a message naming the entry, the location and the reason.
  BOOL OnKillActive() override;
  // A read-only page shows its fields unchangeable, and its OK writes nothing.
  BOOL OnSetActive() override;
  AfxModule* GetResourceModule() const override;

  WORD m_nLocation;
  CatalogRequest m_request;
  int m_bExistingEntry = 0;
  // The entry's catalog can only be read: the sheet shows it to be looked at.
  bool m_bReadOnly = false;

 protected:
  // The key the entry is written under (upper case, at most 8 characters).
  virtual CString EntryKey() const = 0;
  // How messages name the entry; its key unless the page says otherwise.
  virtual CString EntryTitle() const { return EntryKey(); }
  // The control of the key, where a key the catalog refuses is corrected.
  virtual UINT KeyControl() const = 0;
  // Whether a field differs from what the page showed.
  virtual bool HasChanges() const = 0;
  // Whether a missing file of location 1 is created for the save (a file of one record).
  virtual bool CreatesMissingFile() const { return false; }

  // True when a field must be written: always without a stored record, else when changed.
  bool Writes(bool changed) const { return !m_bHasRecord || changed; }

  UINT m_nCategory;
  char m_record[sizeof(CatalogRequest::RecordArea)];
  bool m_bHasRecord = false;
};

// Checks a name field the person typed, when its control is enabled: a name IMS takes (see
// ImsNames.h); with `required` false an empty field passes. `what` names the field in the
// message ("The DBD name"); `rule` is the field's own rule string, when it has one.
void DDV_ImsName(CDataExchange* pDX, const CString& value, const char* what, bool required = true,
                 unsigned rule = 0);

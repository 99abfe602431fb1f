// CatalogGateway.h - the plug-in's one way to the IMS catalog: the catalog lock, through which
// a conversation reaches the catalog routine, with one operation per request kind.
//
// A conversation is a sequence of requests on one CatalogRequest through one CatalogLock:
// an open, reads or one write, and the close.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogRequest.h"
#include "ImsCategories.h"
#include "afx_sync.h"
#include "ims_location.h"

#include <vector>

// A catalog conversation's way to the routine: takes the plug-in's catalog lock (re-entrant
// for its owning thread, so that every conversation of the process is serialised), resolves
// the routine's entry IMSCATLC and hands it `location` with each request, so that location
// numbers count in that location and never in this process's environment. When the routine
// cannot be resolved, every request made through the lock fails without a call.
//
// The operations are one per request kind. They take the category (IMS_CAT_...) of the
// catalog file, which decides the file selector; they report failures through their results
// and never show a message: showing the routine's MessageText is the caller's choice.
class CatalogLock {
 public:
  explicit CatalogLock(const imsloc::Location& location);
  ~CatalogLock();
  CatalogLock(const CatalogLock&) = delete;
  CatalogLock& operator=(const CatalogLock&) = delete;

  // Sends the request the block holds: writes the header and the selector, calls the routine
  // and answers its status as a number. A category outside IMS_CAT_DBD_GENS..IMS_CAT_SYSTEM
  // answers 0 at once, without a call.
  int Call(CatalogRequest* request, UINT category) const;

  // "OPEN" of location `number` (1 for the first), or "OINP" over all locations when it is 0.
  // 1 on success; a read-only answer (84) counts as success for a location, not for "OINP".
  int OpenForRead(CatalogRequest* request, UINT category, WORD number) const;
  // "OPEN" of location `number` for update. Answers the status in the low 16 bits
  // (IMS_OPEN_REFUSED without a call when the host's IMS service refuses access). On a
  // read-only answer the file is closed again at once unless bit 0 of `options` is set.
  DWORD OpenForUpdate(CatalogRequest* request, UINT category, WORD number, UINT options) const;
  // "OPEN" of location `number` to read it (the lists' loader, the tools): answers as
  // OpenForUpdate does, the host's refusal included, and a read-only file stays open.
  DWORD OpenToRead(CatalogRequest* request, UINT category, WORD number) const {
    return OpenForUpdate(request, category, number, 1);
  }
  // "CFIL": creates the file after a failed open of location 1.
  int CreateCatalogFile(CatalogRequest* request, UINT category) const;
  // "GU  ": the record named by `key` (upper-cased, at most 8 characters); a null or empty key
  // reads the first record of the file.
  int GetUnique(CatalogRequest* request, UINT category, const char* key) const;
  // "GN  ": the record after the one returned last.
  int GetNext(CatalogRequest* request, UINT category) const;
  // "GMBF": a member record selected by `key`; a null or empty key selects the first member.
  int GetFirstMember(CatalogRequest* request, UINT category, const char* key) const;
  // "GMBR": the member after the one returned last.
  int GetNextMember(CatalogRequest* request, UINT category) const;
  // "ISRT": adds the record in RecordArea.
  int InsertRecord(CatalogRequest* request, UINT category) const;
  // "REPL": replaces the record `key` (its first 8 characters, upper-cased) with RecordArea.
  int ReplaceRecord(CatalogRequest* request, UINT category, const char* key) const;
  // "DLET": deletes the record whose key the block holds (from the "GU  " before it).
  int DeleteRecord(CatalogRequest* request, UINT category) const;
  // "RORG" of location `number`, then "CANC" when it succeeded. Needs no open.
  int ReorganizeFile(CatalogRequest* request, UINT category, WORD number) const;
  // "CLOS", then "CANC" when it succeeded.
  int CloseFile(CatalogRequest* request, UINT category) const;

 private:
  using Routine = void (*)(unsigned char* block, const ImsLocationTexts* location);

  CSingleLock m_lock;
  Routine m_routine = nullptr;
  // A copy: the location handed to the routine stays the same for the whole conversation.
  imsloc::Location m_location;
  std::vector<const char*> m_texts;
  ImsLocationTexts m_handedOver{};
};

// Status the gateway answers, in the block as well, when no catalog routine could be
// resolved for the conversation; the block's MessageText then says so.
inline constexpr int IMS_STATUS_NO_ROUTINE = 99;
// The read-only answer to "OPEN".
inline constexpr int IMS_STATUS_READ_ONLY = 84;
// Other answers the plug-in tells apart, to say in words why a request failed.
inline constexpr int IMS_STATUS_END = 10;          // no further record
inline constexpr int IMS_STATUS_DUPLICATE = 22;    // the key is in the file already
inline constexpr int IMS_STATUS_NOT_FOUND = 23;    // no record of that key
inline constexpr int IMS_STATUS_NO_FILE = 35;      // the location has no such catalog file
inline constexpr int IMS_STATUS_BUSY = 91;         // another program holds the catalog
inline constexpr int IMS_STATUS_BAD_REQUEST = 95;  // a key or record the routine does not take
inline constexpr int IMS_STATUS_NO_LOCATION = 96;  // the number names no location directory
// Low 16 bits of OpenForUpdate's result when the host refused catalog access.
inline constexpr DWORD IMS_OPEN_REFUSED = 0xFFFF;

// The status the routine answered in the block, as a number.
int CatalogStatus(const CatalogRequest& request);

// The file selector of a category, or 0 when the category names no catalog file.
char CatalogSelector(UINT category);

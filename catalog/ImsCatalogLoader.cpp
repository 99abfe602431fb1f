// ImsCatalogLoader.cpp - the catalog loading: every location's catalog file of a category
// read into the category's collection.
// SPDX-License-Identifier: Apache-2.0
#include "ImsCatalogLoader.h"

#include <algorithm>
#include <cstring>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "ImsCategories.h"

namespace {

// Adds entries at the end of a collection, built in place. The collection grows in blocks
// that never move, so that a list of a million entries is not copied while it is read.
template <class Entry>
class EntryAppender {
 public:
  explicit EntryAppender(CImsEntryArray<Entry>& collection) : m_collection(collection) {}
  EntryAppender(const EntryAppender&) = delete;
  EntryAppender& operator=(const EntryAppender&) = delete;

  // The next entry, empty.
  Entry& Next() { return m_collection.AddNew(); }

 private:
  CImsEntryArray<Entry>& m_collection;
};

FILETIME LastGen(const char* record, int date, int time) {
  FILETIME result;
  CatalogTimeToFileTime(record + date, record + time, &result);
  return result;
}

// How a file's records are walked: its members ("GMBF", "GMBR"), the same with the first
// member's name left in the key (the generated DBDs and PSBs), or its records ("GU  " with a
// blank key, "GN  ").
enum class Reading { Members, MembersKeepingTheFirstKey, Records };

// Reads the open file into `collection`, one entry per record, until a request fails; each
// entry carries the location and writable flag, and `fill` sets the rest from the record.
template <class Entry, class Fill>
void ReadEntries(const CatalogLock& lock, CatalogRequest* request, Reading reading, CImsEntryArray<Entry>& collection, LONG nLocation,
                 LONG bWritable, Fill fill) {
  const UINT category = ImsCategoryTraits<Entry>::kCategory;
  if (reading == Reading::Records) {
    std::memset(request->Key, ' ', sizeof request->Key);
    if (!lock.GetUnique(request, category, "")) return;
  } else {
    if (!lock.GetFirstMember(request, category, nullptr)) return;
    if (reading == Reading::MembersKeepingTheFirstKey)
      std::memcpy(request->Key, request->RecordArea, sizeof request->Key);
  }
  EntryAppender<Entry> entries(collection);
  do {
    Entry& entry = entries.Next();
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    fill(static_cast<const char*>(request->RecordArea), entry);
  } while (reading == Reading::Records ? lock.GetNext(request, category) : lock.GetNextMember(request, category));
}

}  // namespace

void CImsCatalogLoader::LoadCategory(UINT category, const imsloc::Location& location) {
  const int locationCount = location.Count();
  // Emptied keeping its blocks: the reload that follows needs about as much again.
  ImsLoaderFunction loader = nullptr;
  if (!VisitListCategory(category, [&](auto traits) {
        (m_entries.*traits.kCollection).SetSize(0);
        loader = traits.kLoader;
      }))
    return;
  if (locationCount <= 0) return;

  // The files of generated objects come only from the generators; an entry file missing in
  // location 1 is created there, so that new entries can be added.
  const bool createdWhenMissing = FindImsCategory(category)->createdWhenMissing;
  m_entries.m_locationWritable.RemoveAll();
  CatalogLock lock(location);
  for (int n = 1; n <= locationCount && n <= 0xFFFF; ++n) {
    CatalogRequest request{};
    const DWORD status = lock.OpenToRead(&request, category, static_cast<WORD>(n)) & 0xFFFFu;
    LONG bWritable = 0;
    if (status == 0) {
      bWritable = 1;
    } else if (status == IMS_STATUS_READ_ONLY) {
      bWritable = 0;
    } else if (n == 1 && createdWhenMissing && status != IMS_OPEN_REFUSED && lock.CreateCatalogFile(&request, category)) {
      bWritable = 1;
    } else {
      m_entries.m_locationWritable.Add(0);
      continue;
    }
    m_entries.m_locationWritable.Add(static_cast<DWORD>(bWritable));
    (this->*loader)(lock, &request, n, bWritable);
    lock.CloseFile(&request, category);
  }
}

void CImsCatalogLoader::LoadDbdGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::MembersKeepingTheFirstKey, m_entries.m_dbdGens, nLocation, bWritable,
              [](const char* record, DbdGenEntry& entry) {
                entry.m_strName.AssignField(record + DbdGenMemberRecord::Name, 8);
                entry.m_ftLastGen = LastGen(record, DbdGenMemberRecord::GenDate, DbdGenMemberRecord::GenTime);
              });
}

void CImsCatalogLoader::LoadPsbGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::MembersKeepingTheFirstKey, m_entries.m_psbGens, nLocation, bWritable,
              [](const char* record, PsbGenEntry& entry) {
                entry.m_strName.AssignField(record + PsbGenMemberRecord::Name, 8);
                entry.m_ftLastGen = LastGen(record, PsbGenMemberRecord::GenDate, PsbGenMemberRecord::GenTime);
              });
}

void CImsCatalogLoader::LoadMfsGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::Members, m_entries.m_mfsGens, nLocation, bWritable,
              [](const char* record, MfsGenEntry& entry) {
                entry.m_strName.AssignField(record + MfsGenMemberRecord::Name, 8);
                entry.m_nModLength = ParseFixedInt(record + MfsGenMemberRecord::ModLength, 8);
                entry.m_nMidLength = ParseFixedInt(record + MfsGenMemberRecord::MidLength, 8);
                entry.m_ftLastGen = LastGen(record, MfsGenMemberRecord::GenDate, MfsGenMemberRecord::GenTime);
              });
}

void CImsCatalogLoader::LoadTransactions(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::Members, m_entries.m_transactions, nLocation, bWritable,
              [](const char* record, TransactionEntry& entry) {
                entry.m_strProgramType.AssignField(record + TransactionRecord::ProgramType, 4);
                entry.m_strTransactionName.AssignField(record + TransactionRecord::TransactionName, 8);
                entry.m_strPsbName.AssignField(record + TransactionRecord::PsbName, 8);
                entry.m_strProgramName.AssignField(record + TransactionRecord::ProgramName, 8);
                entry.m_nSpaSize = ParseFixedInt(record + TransactionRecord::SpaSize, 5);
                entry.m_nProcessingLimit = ParseFixedInt(record + TransactionRecord::ProcessingLimit, 4);
                entry.m_nMaxSegmentNumber = ParseFixedInt(record + TransactionRecord::MaxSegmentNumber, 5);
                entry.m_ftLastGen = LastGen(record, TransactionRecord::GenDate, TransactionRecord::GenTime);
              });
}

void CImsCatalogLoader::LoadPrinters(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::Members, m_entries.m_printers, nLocation, bWritable,
              [](const char* record, PrinterEntry& entry) {
                entry.m_strName.AssignField(record + PrinterRecord::Name, 8);
                if (record[PrinterRecord::Type] == 'M')
                  entry.m_strType = CString("3270 model ") + TrimmedField(record + PrinterRecord::Type + 1, 1);
                else
                  entry.m_strType = "Printer";
                entry.m_ftLastGen = LastGen(record, PrinterRecord::GenDate, PrinterRecord::GenTime);
              });
}

void CImsCatalogLoader::LoadDatabases(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable) {
  ReadEntries(lock, request, Reading::Records, m_entries.m_databases, nLocation, bWritable,
              [](const char* record, DatabaseEntry& entry) {
                entry.m_strName.AssignField(record + DatabaseRecord::Name, 8);
                entry.m_strType.AssignField(record + DatabaseRecord::Type, 1);
                entry.m_strKeyCompression = YesNoText(record[DatabaseRecord::KeyCompression]);
                entry.m_strDataCompression.AssignField(record + DatabaseRecord::DataCompression, 3);
                entry.m_strFormat = DbFormatText(record[DatabaseRecord::Format]);
                entry.m_ftLastGen = LastGen(record, DatabaseRecord::GenDate, DatabaseRecord::GenTime);
              });
}

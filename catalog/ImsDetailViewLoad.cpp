// ImsDetailViewLoad.cpp - CImsDetailView's catalog loading: every location's catalog file of
// the current category read into the category's collection.
#include <cstring>
#include <utility>
#include <vector>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "ImsDetailView.h"
#include "ImsDoc.h"

namespace {

// The categories whose file a load creates in location 1 when it is missing, so that new
// entries can be added there; generated-object files come only from the generators.
bool CreatedWhenMissing(UINT category) {
  return category == IMS_CAT_TRANSACTION || category == IMS_CAT_PRINTER || category == IMS_CAT_DATABASE;
}

// The entries of one location, added to the collection in one step when the location has
// been read: the collection then grows once per location instead of every 1024 entries,
// which would move a large list over and over.
template <class Entry>
class EntryBatch {
 public:
  void Add(Entry&& entry) { m_entries.push_back(std::move(entry)); }
  void AppendTo(CArray<Entry>& collection) {
    if (m_entries.empty()) return;
    const int first = collection.GetSize();
    collection.SetSize(first + static_cast<int>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      collection[first + static_cast<int>(i)] = std::move(m_entries[i]);
    m_entries.clear();
  }

 private:
  std::vector<Entry> m_entries;
};

FILETIME LastGen(const char* record, int date, int time) {
  FILETIME result;
  CatalogTimeToFileTime(record + date, record + time, &result);
  return result;
}

}  // namespace

void CImsDetailView::LoadCategory() {
  switch (m_nCategory) {
    case IMS_CAT_DBD_GENS: m_dbdGens.RemoveAll(); break;
    case IMS_CAT_MFS_GENS: m_mfsGens.RemoveAll(); break;
    case IMS_CAT_PSB_GENS: m_psbGens.RemoveAll(); break;
    case IMS_CAT_TRANSACTION: m_transactions.RemoveAll(); break;
    case IMS_CAT_PRINTER: m_printers.RemoveAll(); break;
    case IMS_CAT_DATABASE: m_databases.RemoveAll(); break;
    default: return;
  }
  auto* doc = dynamic_cast<CImsDoc*>(GetDocument());
  if (doc == nullptr || doc->m_locations.GetSize() == 0) return;

  m_locationWritable.RemoveAll();
  CatalogLock lock;
  const UINT category = m_nCategory;
  for (int n = 1; n <= doc->m_locations.GetSize() && n <= 0xFFFF; ++n) {
    CatalogRequest request{};
    const DWORD status = OpenForUpdate(&request, category, static_cast<WORD>(n), 1) & 0xFFFFu;
    LONG bWritable = 0;
    if (status == 0) {
      bWritable = 1;
    } else if (status == IMS_STATUS_READ_ONLY) {
      bWritable = 0;
    } else if (n == 1 && CreatedWhenMissing(category) && status != IMS_OPEN_REFUSED &&
               CreateCatalogFile(&request, category)) {
      bWritable = 1;
    } else {
      m_locationWritable.Add(0);
      continue;
    }
    m_locationWritable.Add(static_cast<DWORD>(bWritable));
    switch (category) {
      case IMS_CAT_DBD_GENS: LoadDbdGens(&request, n, bWritable); break;
      case IMS_CAT_MFS_GENS: LoadMfsGens(&request, n, bWritable); break;
      case IMS_CAT_PSB_GENS: LoadPsbGens(&request, n, bWritable); break;
      case IMS_CAT_TRANSACTION: LoadTransactions(&request, n, bWritable); break;
      case IMS_CAT_PRINTER: LoadPrinters(&request, n, bWritable); break;
      case IMS_CAT_DATABASE: LoadDatabases(&request, n, bWritable); break;
      default: break;
    }
    CloseFile(&request, category);
  }
}

void CImsDetailView::LoadDbdGens(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  if (!GetFirstMember(request, IMS_CAT_DBD_GENS, nullptr)) return;
  std::memcpy(request->Key, request->RecordArea + DbdGenMemberRecord::Name, sizeof request->Key);
  EntryBatch<DbdGenEntry> batch;
  do {
    const char* record = request->RecordArea;
    DbdGenEntry entry;
    entry.m_strName = TrimmedField(record + DbdGenMemberRecord::Name, 8);
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    entry.m_ftLastGen = LastGen(record, DbdGenMemberRecord::GenDate, DbdGenMemberRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNextMember(request, IMS_CAT_DBD_GENS));
  batch.AppendTo(m_dbdGens);
}

void CImsDetailView::LoadPsbGens(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  if (!GetFirstMember(request, IMS_CAT_PSB_GENS, nullptr)) return;
  std::memcpy(request->Key, request->RecordArea + PsbGenMemberRecord::Name, sizeof request->Key);
  EntryBatch<PsbGenEntry> batch;
  do {
    const char* record = request->RecordArea;
    PsbGenEntry entry;
    entry.m_strName = TrimmedField(record + PsbGenMemberRecord::Name, 8);
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    entry.m_ftLastGen = LastGen(record, PsbGenMemberRecord::GenDate, PsbGenMemberRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNextMember(request, IMS_CAT_PSB_GENS));
  batch.AppendTo(m_psbGens);
}

void CImsDetailView::LoadMfsGens(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  if (!GetFirstMember(request, IMS_CAT_MFS_GENS, nullptr)) return;
  EntryBatch<MfsGenEntry> batch;
  do {
    const char* record = request->RecordArea;
    MfsGenEntry entry;
    entry.m_strName = TrimmedField(record + MfsGenMemberRecord::Name, 8);
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    entry.m_nModLength = ParseFixedInt(record + MfsGenMemberRecord::ModLength, 8);
    entry.m_nMidLength = ParseFixedInt(record + MfsGenMemberRecord::MidLength, 8);
    entry.m_ftLastGen = LastGen(record, MfsGenMemberRecord::GenDate, MfsGenMemberRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNextMember(request, IMS_CAT_MFS_GENS));
  batch.AppendTo(m_mfsGens);
}

void CImsDetailView::LoadTransactions(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  if (!GetFirstMember(request, IMS_CAT_TRANSACTION, nullptr)) return;
  EntryBatch<TransactionEntry> batch;
  do {
    const char* record = request->RecordArea;
    TransactionEntry entry;
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    entry.m_strProgramType = TrimmedField(record + TransactionRecord::ProgramType, 4);
    entry.m_strTransactionName = TrimmedField(record + TransactionRecord::TransactionName, 8);
    entry.m_strPsbName = TrimmedField(record + TransactionRecord::PsbName, 8);
    entry.m_strProgramName = TrimmedField(record + TransactionRecord::ProgramName, 8);
    entry.m_nSpaSize = ParseFixedInt(record + TransactionRecord::SpaSize, 5);
    entry.m_nProcessingLimit = ParseFixedInt(record + TransactionRecord::ProcessingLimit, 4);
    entry.m_nMaxSegmentNumber = ParseFixedInt(record + TransactionRecord::MaxSegmentNumber, 5);
    entry.m_ftLastGen = LastGen(record, TransactionRecord::GenDate, TransactionRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNextMember(request, IMS_CAT_TRANSACTION));
  batch.AppendTo(m_transactions);
}

void CImsDetailView::LoadPrinters(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  if (!GetFirstMember(request, IMS_CAT_PRINTER, nullptr)) return;
  EntryBatch<PrinterEntry> batch;
  do {
    const char* record = request->RecordArea;
    PrinterEntry entry;
    entry.m_strName = TrimmedField(record + PrinterRecord::Name, 8);
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    if (record[PrinterRecord::Type] == 'M')
      entry.m_strType = CString("3270 model ") + TrimmedField(record + PrinterRecord::Type + 1, 1);
    else
      entry.m_strType = "Printer";
    entry.m_ftLastGen = LastGen(record, PrinterRecord::GenDate, PrinterRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNextMember(request, IMS_CAT_PRINTER));
  batch.AppendTo(m_printers);
}

void CImsDetailView::LoadDatabases(CatalogRequest* request, LONG nLocation, LONG bWritable) {
  std::memset(request->Key, ' ', sizeof request->Key);
  if (!GetUnique(request, IMS_CAT_DATABASE, "")) return;
  EntryBatch<DatabaseEntry> batch;
  do {
    const char* record = request->RecordArea;
    DatabaseEntry entry;
    entry.m_strName = TrimmedField(record + DatabaseRecord::Name, 8);
    entry.m_nLocation = nLocation;
    entry.m_bWritable = bWritable;
    entry.m_strType = TrimmedField(record + DatabaseRecord::Type, 1);
    entry.m_strKeyCompression = YesNoText(record[DatabaseRecord::KeyCompression]);
    entry.m_strDataCompression = TrimmedField(record + DatabaseRecord::DataCompression, 3);
    entry.m_strFormat = DbFormatText(record[DatabaseRecord::Format]);
    entry.m_ftLastGen = LastGen(record, DatabaseRecord::GenDate, DatabaseRecord::GenTime);
    batch.Add(std::move(entry));
  } while (GetNext(request, IMS_CAT_DATABASE));
  batch.AppendTo(m_databases);
}

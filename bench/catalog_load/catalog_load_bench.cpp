// catalog_load_bench.cpp - what showing the transaction list costs: LoadCategory of the
// detail view over three locations (100,000 transactions in location 1, 10,000 in each of
// locations 2 and 3) through the catalog gateway and the real routine IMSCATIO, against a
// bare SQLite scan of the same rows in the same run, and their ratio (goal: at most 2).
//
//   bench_catalog_load [ROUNDS [DIRECTORY]]     (default 5 rounds in a new temp dir)
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ImsDetailView.h"
#include "CatalogGateway.h"
#include "ImsCategories.h"
#include "ImsDoc.h"
#include "catalog_store.h"
#include "ide_app.h"

namespace store = imsrt::store;

namespace {

using Clock = std::chrono::steady_clock;

// A transaction record keyed by its transaction name (program type MPP).
store::Record TransactionFor(long location, long i) {
  char text[64];
  std::snprintf(text, sizeof text, "MPP T%01ld%06ldPSB%05ldPGM%05ld00100040000010", location, i, i % 100000,
                i % 100000);
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text, std::strlen(text));
  return record;
}

void Fill(const std::string& dir, long location, long count) {
  store::Error error;
  auto catalog = store::Location::Open(dir, store::Location::Mode::Write, true, &error);
  if (!catalog || !catalog->CreateFile(store::File::Transactions, &error) || !catalog->Begin(&error)) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
    std::exit(1);
  }
  for (long i = 0; i < count; ++i) {
    if (!catalog->Insert(store::File::Transactions, TransactionFor(location, i), &error)) {
      std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
      std::exit(1);
    }
  }
  if (!catalog->Commit(&error)) std::exit(1);
}

// The same rows read straight from each location's database, each record copied out the
// way the routine hands it over.
double BareScan(const std::vector<std::string>& dirs, long* rows) {
  const auto start = Clock::now();
  *rows = 0;
  unsigned char record[256];
  for (const std::string& dir : dirs) {
    sqlite3* db = nullptr;
    const std::string path = dir + "/" + store::kDatabaseName;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, record FROM entries WHERE file=?1 ORDER BY key", -1, &scan, nullptr);
    sqlite3_bind_int(scan, 1, 1);
    while (sqlite3_step(scan) == SQLITE_ROW) {
      const int size = std::min(sqlite3_column_bytes(scan, 1), 256);
      std::memcpy(record, sqlite3_column_blob(scan, 1), static_cast<std::size_t>(size));
      ++*rows;
    }
    sqlite3_finalize(scan);
    sqlite3_close(db);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same conversations through the gateway with no entries built: what the routine costs.
double RoutineOnly(int locations, long* rows) {
  const auto start = Clock::now();
  *rows = 0;
  CatalogLock lock;
  for (int n = 1; n <= locations; ++n) {
    CatalogRequest request{};
    if ((OpenForUpdate(&request, IMS_CAT_TRANSACTION, static_cast<WORD>(n), 1) & 0xFFFFu) != 0) std::exit(1);
    for (int ok = GetFirstMember(&request, IMS_CAT_TRANSACTION, nullptr); ok;
         ok = GetNextMember(&request, IMS_CAT_TRANSACTION))
      ++*rows;
    CloseFile(&request, IMS_CAT_TRANSACTION);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Load(CImsDetailView& view, long* rows) {
  const auto start = Clock::now();
  view.LoadCategory();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *rows = view.m_transactions.GetSize();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string base;
  bool own = false;
  if (argc > 2) {
    base = argv[2];
    std::filesystem::create_directories(base);
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "imscat-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    base = pattern;
    own = true;
  }
  const long counts[] = {100000, 10000, 10000};
  std::vector<std::string> dirs;
  for (int n = 1; n <= 3; ++n) {
    dirs.push_back(base + "/lib" + std::to_string(n));
    std::filesystem::create_directories(dirs.back());
    Fill(dirs.back(), n, counts[n - 1]);
  }
  const std::string imsl = base + "/bench.imsl";
  {
    std::ofstream out(imsl);
    for (const std::string& dir : dirs) out << dir << "\n";
  }

  CIdeApp app;
  CImsDoc doc;
  if (!doc.OnOpenDocument(imsl.c_str())) {
    std::fprintf(stderr, "cannot open %s\n", imsl.c_str());
    return 1;
  }
  CImsDetailView view;
  doc.AddView(&view);
  view.m_nCategory = IMS_CAT_TRANSACTION;

  // Warm both paths once (page cache, the routine's module and open catalogs).
  long loaded = 0;
  long scanned = 0;
  Load(view, &loaded);
  BareScan(dirs, &scanned);
  long routed = 0;
  std::vector<double> loads;
  std::vector<double> scans;
  std::vector<double> routines;
  for (int r = 0; r < rounds; ++r) {
    loads.push_back(Load(view, &loaded));
    scans.push_back(BareScan(dirs, &scanned));
    routines.push_back(RoutineOnly(3, &routed));
  }
  doc.RemoveView(&view);
  if (loaded != scanned || loaded != routed || loaded != 120000) {
    std::fprintf(stderr, "row counts differ: LoadCategory %ld, bare scan %ld\n", loaded, scanned);
    return 1;
  }
  std::sort(loads.begin(), loads.end());
  std::sort(scans.begin(), scans.end());
  const double load = loads[loads.size() / 2];
  const double scan = scans[scans.size() / 2];
  std::sort(routines.begin(), routines.end());
  const double routine = routines[routines.size() / 2];
  std::printf("rows                    %ld (100000 + 10000 + 10000 in three locations)\n", loaded);
  std::printf("LoadCategory (median)   %.1f ms  (%.0f rows/s)\n", load * 1e3, loaded / load);
  std::printf("bare SQLite scan        %.1f ms  (%.0f rows/s)\n", scan * 1e3, scanned / scan);
  std::printf("requests only (median)   %.1f ms  (gateway and routine, no entries built)\n", routine * 1e3);
  std::printf("ratio                   %.2f  (goal: at most 2)\n", load / scan);
  if (own) std::filesystem::remove_all(base);
  return 0;
}

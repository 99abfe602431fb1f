// catalog_load_bench.cpp - what showing the transaction list costs: LoadCategory of the
// detail view over three locations (ENTRIES transactions in location 1, a tenth of that in
// each of locations 2 and 3) through the catalog gateway and the real routine IMSCATIO,
// against a bare SQLite scan of the same rows, in the same run:
//   - warm, in this process (the routine loaded, the catalogs read once; goal: at most 1.3);
//   - the first LoadCategory in a fresh process against a bare scan in a fresh process, by
//     turns (goal: at most 1.7).
// The transactions are shaped as a real catalog's (transaction_location.h).
//
//   bench_catalog_load [ROUNDS [ENTRIES [DIRECTORY]]]
//     (default 9 rounds of 100000 entries in a new temp dir; a DIRECTORY given is kept)
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CatalogGateway.h"
#include "ImsCategories.h"
#include "ImsDetailView.h"
#include "ImsDoc.h"
#include "bench_support.h"
#include "catalog_store.h"
#include "ide_app.h"
#include "transaction_location.h"

namespace store = imsrt::store;

namespace {

// The same rows read straight from each location's database, each record copied out the
// way the routine hands it over.
double BareScan(const std::vector<std::string>& dirs, long* rows) {
  return bench::Seconds([&] {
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
  });
}

// The same conversations through the gateway with no entries built: what the routine costs.
double RoutineOnly(const imsloc::Location& location, long* rows) {
  const int locations = location.Count();
  return bench::Seconds([&] {
    *rows = 0;
    CatalogLock lock(location);
    for (int n = 1; n <= locations; ++n) {
      CatalogRequest request{};
      if ((lock.OpenToRead(&request, IMS_CAT_TRANSACTION, static_cast<WORD>(n)) & 0xFFFFu) != 0) std::exit(1);
      for (int ok = lock.GetFirstMember(&request, IMS_CAT_TRANSACTION, nullptr); ok;
           ok = lock.GetNextMember(&request, IMS_CAT_TRANSACTION))
        ++*rows;
      lock.CloseFile(&request, IMS_CAT_TRANSACTION);
    }
  });
}

double Load(CImsDetailView& view, long* rows) {
  const double seconds = bench::Seconds([&] { view.LoadCategory(); });
  *rows = view.m_transactions.GetSize();
  return seconds;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// In a fresh process: the first LoadCategory of the location file `imsl`, or a bare scan of
// the directories; prints "seconds rows faults" for the parent.
int FreshChild(const std::string& mode, int argc, char** argv) {
  long rows = 0;
  double seconds = 0;
  long faults = MinorFaults();
  if (mode == "--fresh-load") {
    CIdeApp app;
    CImsDoc doc;
    if (!doc.OnOpenDocument(argv[0])) return 1;
    CImsDetailView view;
    doc.AddView(&view);
    view.m_nCategory = IMS_CAT_TRANSACTION;
    faults = MinorFaults();
    seconds = Load(view, &rows);
    faults = MinorFaults() - faults;
    doc.RemoveView(&view);
  } else {
    std::vector<std::string> dirs(argv, argv + argc);
    seconds = BareScan(dirs, &rows);
    faults = MinorFaults() - faults;
  }
  std::printf("%.9f %ld %ld\n", seconds, rows, faults);
  return 0;
}

struct FreshRun {
  double seconds = -1;
  long rows = 0;
  long faults = 0;
};

FreshRun RunFresh(const std::vector<std::string>& argv) {
  std::string out;
  FreshRun run;
  if (bench::RunProcess(argv, &out) < 0 || std::sscanf(out.c_str(), "%lf %ld %ld", &run.seconds, &run.rows, &run.faults) != 3)
    run.seconds = -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--fresh-load") == 0 || std::strcmp(argv[1], "--fresh-scan") == 0))
    return FreshChild(argv[1], argc - 2, argv + 2);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const long entries = argc > 2 ? std::max(10L, std::atol(argv[2])) : 100000;
  std::string base;
  const bool own = argc <= 3;
  if (!own) {
    base = argv[3];
    std::filesystem::create_directories(base);
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "imscat-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    base = pattern;
  }
  const long counts[] = {entries, entries / 10, entries / 10};
  const long total = counts[0] + counts[1] + counts[2];
  std::vector<std::string> dirs;
  for (int n = 1; n <= 3; ++n) {
    dirs.push_back(base + "/lib" + std::to_string(n));
    std::filesystem::remove_all(dirs.back());
    std::filesystem::create_directories(dirs.back());
    bench_location::Fill(dirs.back(), counts[n - 1], n, bench_location::Shape::RealShaped);
  }
  const std::string imsl = base + "/bench.imsl";
  {
    std::ofstream out(imsl);
    for (const std::string& dir : dirs) out << dir << "\n";
  }

  // Fresh processes first, by turns, while this process holds nothing open.
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> loadArgs = {self, "--fresh-load", imsl};
  std::vector<std::string> scanArgs = {self, "--fresh-scan"};
  scanArgs.insert(scanArgs.end(), dirs.begin(), dirs.end());
  RunFresh(loadArgs);  // the files in the page cache, as a user's catalog would be
  RunFresh(scanArgs);
  std::vector<double> freshLoads, freshScans;
  long freshLoadFaults = 0, freshScanFaults = 0;
  for (int r = 0; r < rounds; ++r) {
    FreshRun load = RunFresh(loadArgs);
    FreshRun scan = RunFresh(scanArgs);
    if (load.seconds < 0 || scan.seconds < 0 || load.rows != total || scan.rows != total) {
      std::fprintf(stderr, "a fresh process failed or counted other rows (load %ld, scan %ld, not %ld)\n", load.rows,
                   scan.rows, total);
      return 1;
    }
    freshLoads.push_back(load.seconds);
    freshScans.push_back(scan.seconds);
    freshLoadFaults = load.faults;
    freshScanFaults = scan.faults;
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
  long loaded = 0, scanned = 0, routed = 0;
  Load(view, &loaded);
  BareScan(dirs, &scanned);
  std::vector<double> loads, scans, routines;
  for (int r = 0; r < rounds; ++r) {
    loads.push_back(Load(view, &loaded));
    scans.push_back(BareScan(dirs, &scanned));
    routines.push_back(RoutineOnly(doc.Location(), &routed));
  }
  doc.RemoveView(&view);
  if (own) std::filesystem::remove_all(base);
  if (loaded != scanned || loaded != routed || loaded != total) {
    std::fprintf(stderr, "row counts differ: LoadCategory %ld, bare scan %ld\n", loaded, scanned);
    return 1;
  }
  const double load = bench::Median(loads), scan = bench::Median(scans), routine = bench::Median(routines);
  const double freshLoad = bench::Median(freshLoads), freshScan = bench::Median(freshScans);
  std::printf("rows                          %ld (%ld + %ld + %ld in three locations)\n", total, counts[0],
              counts[1], counts[2]);
  std::printf("warm LoadCategory (median)    %.1f ms  (%.0f rows/s)\n", load * 1e3, loaded / load);
  std::printf("warm bare SQLite scan         %.1f ms  (%.0f rows/s)\n", scan * 1e3, scanned / scan);
  std::printf("warm requests only (median)   %.1f ms  (gateway and routine, no entries built)\n", routine * 1e3);
  std::printf("warm ratio                    %.2f  (goal: at most 1.3)\n", load / scan);
  std::printf("fresh first LoadCategory      %.1f ms  (%ld page faults)\n", freshLoad * 1e3, freshLoadFaults);
  std::printf("fresh bare SQLite scan        %.1f ms  (%ld page faults)\n", freshScan * 1e3, freshScanFaults);
  std::printf("fresh ratio                   %.2f  (goal: at most 1.7)\n", freshLoad / freshScan);
  return 0;
}

// bench_database.h - the database the database benchmarks work on: BENCHDB, eight segments
// a customer (the customer, two orders of two items each, a note), written as an unload file
// and loaded into a catalog.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"

namespace benchdb {

namespace db = imsrt::db;

inline void Die(const std::string& what) {
  std::fprintf(stderr, "benchmark: %s\n", what.c_str());
  std::exit(1);
}

inline const char kDbd[] =
    "         DBD   NAME=BENCHDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=CUSTOMER,PARENT=0,BYTES=40\n"
    "         FIELD NAME=(CUSTNO,SEQ,U),BYTES=8,START=1,TYPE=C\n"
    "         SEGM  NAME=ORDER,PARENT=CUSTOMER,BYTES=24\n"
    "         FIELD NAME=(ORDERNO,SEQ,U),BYTES=6,START=1,TYPE=C\n"
    "         SEGM  NAME=ITEM,PARENT=ORDER,BYTES=(32,8)\n"
    "         FIELD NAME=(ITEMNO,SEQ,M),BYTES=4,START=3,TYPE=C\n"
    "         SEGM  NAME=NOTE,PARENT=CUSTOMER,BYTES=30\n"
    "         DBDGEN\n         FINISH\n         END\n";

// A reading PSB over all of BENCHDB.
inline const char kPsb[] =
    "BENCHPCB PCB   TYPE=DB,DBDNAME=BENCHDB,PROCOPT=G,KEYLEN=18\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "         SENSEG NAME=ITEM,PARENT=ORDER\n"
    "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
    "         PSBGEN PSBNAME=BENCHPSB,LANG=C\n"
    "         END\n";

// Eight segments a customer: the customer, two orders of two items each, a note; or with
// `orders` and no `note` as many orders of two items each and no note.
inline void WriteUnloadFile(const std::string& path, long count, int orders = 2, bool note = true) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) Die("cannot write " + path);
  std::fprintf(out, "IMSUNLOAD DBD=BENCHDB VERSION=1\n");
  long written = 0;
  char text[128];
  for (long c = 0; written < count; ++c) {
    std::snprintf(text, sizeof text, "%08ldCustomer name %-18ld", c, c);
    std::fprintf(out, "CUSTOMER %s\n", db::QuoteSegmentData(text).c_str());
    ++written;
    for (int o = 0; o < orders && written < count; ++o) {
      std::snprintf(text, sizeof text, "O%05d2024-05-06 %07ld", o, c % 10000000);
      std::fprintf(out, "  ORDER %s\n", db::QuoteSegmentData(text).c_str());
      ++written;
      for (int i = 0; i < 2 && written < count; ++i) {
        std::string item = std::string("\0\x12", 2);
        std::snprintf(text, sizeof text, "%04dqty %08ld", i, c % 100000000);
        item += text;
        std::fprintf(out, "    ITEM %s\n", db::QuoteSegmentData(item).c_str());
        ++written;
      }
    }
    if (note && written < count) {
      std::snprintf(text, sizeof text, "note of customer %-13ld", c);
      std::fprintf(out, "  NOTE %s\n", db::QuoteSegmentData(text).c_str());
      ++written;
    }
  }
  std::fprintf(out, "END SEGMENTS=%ld\n", count);
  std::fclose(out);
}

// Generates `sources` into the catalog at `location` (a directory or a server's URI), then
// zero-loads BENCHDB there and loads it from the unload file `file`; its description, and
// in `loadSeconds` the time of the load alone.
inline db::DatabaseDescription LoadBenchDb(const std::string& location, const std::vector<std::string>& sources,
                                           const std::string& file, double* loadSeconds = nullptr) {
  imsrt::store::Error storeError;
  auto catalog = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &storeError);
  for (const std::string& source : sources)
    if (!catalog || !imsrt::gen::StoreObjects(*catalog, imsrt::gen::GenerateText(source, {}), &storeError))
      Die(storeError.message);
  std::string error;
  auto dbd = db::DatabaseDescription::FromCatalog(*catalog, "BENCHDB", &error);
  if (!dbd) Die(error);
  catalog.reset();
  if (!db::Database::ZeroLoad(location, *dbd, true, &error)) Die(error);
  const auto start = std::chrono::steady_clock::now();
  {
    auto database = db::Database::Open(location, *dbd, db::Database::Mode::Write, &error);
    std::ifstream in(file, std::ios::binary);
    db::LoadResult result;
    if (!database || !db::Load(*database, in, false, &result, &error)) Die(error);
  }
  if (loadSeconds) *loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return *dbd;
}

}  // namespace benchdb

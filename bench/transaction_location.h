// transaction_location.h - the transaction file the list benchmarks show: entries numbered
// from 0, with varied SPA sizes and generation dates so that sorts move rows.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog_store.h"

namespace bench_location {

namespace store = imsrt::store;

// Transaction number `i`.
inline store::Record TransactionFor(long i) {
  char text[80];
  long spa = (i * 7919) % 32768;
  int day = static_cast<int>(1 + (i * 31) % 28);
  int month = static_cast<int>(1 + (i * 7) % 12);
  int second = static_cast<int>(i % 60);
  std::snprintf(text, sizeof text, "MPP T%07ldPSB%05ldPGM%05ld0010%05ld00010%04d%02d%02d%02d%02d%02d00", i, i % 100000,
                i % 100000, spa, 2000 + static_cast<int>(i % 26), month, day, static_cast<int>(i % 24),
                static_cast<int>(i % 60), second);
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text, std::strlen(text));
  return record;
}

// Writes `count` transactions into a new catalog in `dir`; exits on an error.
inline void Fill(const std::string& dir, long count) {
  store::Error error;
  auto catalog = store::Location::Open(dir, store::Location::Mode::Write, true, &error);
  if (!catalog || !catalog->CreateFile(store::File::Transactions, &error) || !catalog->Begin(&error)) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
    std::exit(1);
  }
  for (long i = 0; i < count; ++i)
    if (!catalog->Insert(store::File::Transactions, TransactionFor(i), &error)) {
      std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
      std::exit(1);
    }
  if (!catalog->Commit(&error)) std::exit(1);
}

// A new temporary directory PREFIX-XXXXXX holding location 1 (loc1) with `count`
// transactions and the IMS Location file bench.imsl that names it. The directory, or empty
// when it cannot be made.
inline std::string MakeLocation(const char* prefix, long count) {
  std::string base = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(base.data())) return {};
  std::filesystem::create_directories(base + "/loc1");
  Fill(base + "/loc1", count);
  std::ofstream(base + "/bench.imsl") << base << "/loc1\n";
  return base;
}

}  // namespace bench_location

// transaction_location.h - the transaction file the list and load benchmarks and the list
// tests show: entries numbered from 0, with numbered names or shaped as a real catalog's.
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

// The shape of the transactions: numbered names (TransactionFor) or a real catalog's
// (CatalogTransactionFor).
enum class Shape { Numbered, RealShaped };

// Transaction number `i`, named T0000000 on (what the tests and the filter benchmark type).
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

// Transaction number `i` of location `location` (1 to 3), shaped as a real catalog's: names
// of 4 to 8 characters from a few applications' prefixes, each PSB and program serving a
// handful of transactions, most SPAs absent, varied limits and generation stamps (so that
// sorts move rows). Names differ between locations.
inline store::Record CatalogTransactionFor(long i, int location) {
  static const char* const kPrefixes[] = {"PAY", "ORD", "INV", "CUST", "ACCT", "STK", "HR", "BIL",
                                          "GL", "AP", "AR", "FA", "PO", "SO", "WH", "QA",
                                          "MK", "CRM", "TAX", "LN", "DEP", "CRD", "ATM", "FX"};
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const char* prefix = kPrefixes[(location - 1) % 3 * 8 + i % 8];
  char number[8];
  int length = 0;
  long n = i / 8;
  do {
    number[length++] = kDigits[n % 36];
    n /= 36;
  } while (n > 0);
  char name[9];
  int at = std::snprintf(name, sizeof name, "%s", prefix);
  while (length > 0 && at < 8) name[at++] = number[--length];
  name[at] = 0;
  char psb[16];
  std::snprintf(psb, sizeof psb, "%.3sP%04ld", prefix, (i / 5) % 10000);
  const long spa = i % 7 == 0 ? 256L << (i % 4) : 0;
  const long limit = i % 3 == 0 ? 0 : 1 + i % 50;
  const long segno = i % 4 == 0 ? 0 : 10 * (1 + i % 20);
  char text[80];
  std::snprintf(text, sizeof text, "%-4s%-8s%-8s%-8s%04ld%05ld%05ld%04d%02d%02d%02d%02d%02d00", i % 11 == 0 ? "IFP" : "MPP",
                name, psb, psb, limit, spa, segno, 2000 + static_cast<int>(i % 26), static_cast<int>(1 + (i * 7) % 12),
                static_cast<int>(1 + (i * 31) % 28), static_cast<int>(i % 24), static_cast<int>((i * 13) % 60),
                static_cast<int>(i % 60));
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text, std::strlen(text));
  return record;
}

// Writes `count` transactions of location `location` into a new catalog in `dir`; exits on
// an error.
inline void Fill(const std::string& dir, long count, int location = 1, Shape shape = Shape::Numbered) {
  store::Error error;
  auto catalog = store::Location::Open(dir, store::Location::Mode::Write, true, &error);
  if (!catalog || !catalog->CreateFile(store::File::Transactions, &error) || !catalog->Begin(&error)) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
    std::exit(1);
  }
  for (long i = 0; i < count; ++i)
    if (!catalog->Insert(store::File::Transactions,
                          shape == Shape::Numbered ? TransactionFor(i) : CatalogTransactionFor(i, location), &error)) {
      std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message.c_str());
      std::exit(1);
    }
  if (!catalog->Commit(&error)) std::exit(1);
}

// A new temporary directory PREFIX-XXXXXX holding location 1 (loc1) with `count`
// transactions and the IMS Location file bench.imsl that names it. The directory, or empty
// when it cannot be made.
inline std::string MakeLocation(const char* prefix, long count, Shape shape = Shape::Numbered) {
  std::string base = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(base.data())) return {};
  std::filesystem::create_directories(base + "/loc1");
  Fill(base + "/loc1", count, 1, shape);
  std::ofstream(base + "/bench.imsl") << base << "/loc1\n";
  return base;
}

}  // namespace bench_location

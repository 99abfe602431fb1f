// pg_writers_bench.cpp - 32 writers, each on a connection of its own as a program is, writing
// one team catalog on a local PostgreSQL server at once, on shared keys: each adds to shared
// counters (read, change, replace in one transaction), puts the same keys as the others (one
// put wins, the rest are told "22"), and generates the same members again (a member's object
// records all from one of them). At the end no update may be lost: the counters' sum is every
// acknowledged addition, each key is there once, each member whole. Prints the operations per
// second and the longest any one waited.
//
//   bench_pg_writers [WRITERS [ROUNDS]]     (default 32 writers, 200 rounds each)
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "catalog_store.h"
#include "pg_bench_server.h"

using namespace imsrt::store;

namespace {

constexpr int kCounters = 4;  // the shared counters every writer adds to
constexpr int kMembers = 4;   // the shared members every writer generates again
constexpr int kObjects = 3;   // object records per member
// Where a counter keeps its value: bytes of a printer record the store does not interpret.
constexpr std::size_t kCountAt = 100, kCountWidth = 10;

std::string Key(char kind, int n) {
  char key[16];
  std::snprintf(key, sizeof key, "%c%07d", kind, n);
  return key;
}

Record Keyed(const std::string& key) {
  Record record = BlankRecord();
  std::memcpy(record.data(), key.data(), key.size());
  return record;
}

long Count(const Record& record) {
  return std::strtol(std::string(reinterpret_cast<const char*>(record.data()) + kCountAt, kCountWidth).c_str(), nullptr, 10);
}

void SetCount(Record& record, long value) {
  const std::string digits = std::to_string(value);
  std::memset(record.data() + kCountAt, '0', kCountWidth);
  std::memcpy(record.data() + kCountAt + kCountWidth - digits.size(), digits.data(), digits.size());
}

struct Tally {
  long added = 0, inserted = 0, duplicates = 0, generated = 0, busy = 0, operations = 0;
  std::vector<double> waits;  // seconds, each operation from its first try to its success
  std::string failure;
};

// Runs `step` until it succeeds; a busy catalog ("91") is tried again, anything else ends the
// writer. The wait counts from the first try.
template <class Step>
bool Retry(Tally& tally, Location& location, Step step) {
  const auto start = bench::Clock::now();
  for (;;) {
    Error error;
    if (step(&error)) break;
    location.Rollback();
    if (error.status != status::kBusy) {
      tally.failure = error.status + " " + error.message;
      return false;
    }
    ++tally.busy;
  }
  tally.waits.push_back(std::chrono::duration<double>(bench::Clock::now() - start).count());
  ++tally.operations;
  return true;
}

void Writer(const std::string& uri, int id, int rounds, Tally& tally) {
  Error error;
  auto location = Location::Open(uri, Location::Mode::Write, false, &error);
  if (!location) {
    tally.failure = error.message;
    return;
  }
  for (int round = 0; round < rounds; ++round) {
    // A shared counter: read, add one, replace, in one transaction.
    const std::string counter = Key('C', (id + round) % kCounters);
    if (!Retry(tally, *location, [&](Error* e) {
          if (!location->Begin(e)) return false;
          std::optional<Record> record = location->Get(File::Printers, counter, e);
          if (!record) return false;
          SetCount(*record, Count(*record) + 1);
          return location->Replace(File::Printers, counter, *record, e) && location->Commit(e);
        }))
      return;
    ++tally.added;
    // The same new key as every other writer this round: one of them puts it.
    bool duplicate = false;
    if (!Retry(tally, *location, [&](Error* e) {
          if (location->Insert(File::Databases, Keyed(Key('S', round)), e)) return true;
          duplicate = e->status == status::kDuplicate;
          return duplicate;
        }))
      return;
    ++(duplicate ? tally.duplicates : tally.inserted);
    // A shared member generated again: its object records name this writer.
    const std::string member = Key('M', (id + round) % kMembers);
    std::vector<Record> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(Keyed(member + Key('W', id)));
    if (!Retry(tally, *location, [&](Error* e) { return location->PutObject(File::DbdGens, Keyed(member), objects, e); }))
      return;
    ++tally.generated;
  }
}

// Every acknowledged write is in the catalog: "" or what is wrong.
std::string Check(Location& location, const std::vector<Tally>& tallies, int rounds) {
  long added = 0, inserted = 0;
  for (const Tally& t : tallies) added += t.added, inserted += t.inserted;
  Error error;
  long sum = 0;
  for (int c = 0; c < kCounters; ++c) {
    auto record = location.Get(File::Printers, Key('C', c), &error);
    if (!record) return "counter " + Key('C', c) + " is missing: " + error.message;
    sum += Count(*record);
  }
  if (sum != added) return "lost updates: the counters hold " + std::to_string(sum) + " of " + std::to_string(added);
  long keys = 0;
  auto cursor = location.Records(File::Databases, "", &error);
  while (cursor && cursor->Step(&error) != nullptr) ++keys;
  if (keys != rounds || inserted != rounds)
    return std::to_string(keys) + " shared keys stored and " + std::to_string(inserted) + " puts acknowledged, of " +
           std::to_string(rounds);
  for (int m = 0; m < kMembers; ++m) {
    const std::vector<Record> objects = location.Objects(File::DbdGens, Key('M', m), &error);
    bool one = objects.size() == static_cast<std::size_t>(kObjects);
    for (const Record& r : objects) one = one && std::memcmp(r.data(), objects[0].data(), kRecordSize) == 0;
    if (!one) return "member " + Key('M', m) + " has " + std::to_string(objects.size()) + " object records, not one writer's";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const int writers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  bench::PgServer pg;
  if (pg.Uri().empty()) return 1;
  const std::string uri = pg.Location("writers");
  Error error;
  auto location = Location::Open(uri, Location::Mode::Write, true, &error);
  bool ok = location && location->CreateFile(File::Printers, &error) && location->CreateFile(File::Databases, &error) &&
            location->CreateFile(File::DbdGens, &error);
  for (int c = 0; ok && c < kCounters; ++c) {
    Record record = Keyed(Key('C', c));
    SetCount(record, 0);
    ok = location->Insert(File::Printers, record, &error);
  }
  if (!ok) {
    std::printf("cannot make the catalog: %s\n", error.message.c_str());
    return 1;
  }

  std::vector<Tally> tallies(static_cast<std::size_t>(writers));
  std::vector<std::thread> threads;
  const auto start = bench::Clock::now();
  for (int w = 0; w < writers; ++w) threads.emplace_back(Writer, uri, w, rounds, std::ref(tallies[static_cast<std::size_t>(w)]));
  for (std::thread& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(bench::Clock::now() - start).count();

  int rc = 0;
  long operations = 0, busy = 0;
  std::vector<double> waits;
  for (const Tally& t : tallies) {
    if (!t.failure.empty()) {
      std::printf("a writer failed: %s\n", t.failure.c_str());
      rc = 1;
    }
    operations += t.operations;
    busy += t.busy;
    waits.insert(waits.end(), t.waits.begin(), t.waits.end());
  }
  const std::string lost = Check(*location, tallies, rounds);
  std::sort(waits.begin(), waits.end());
  std::printf("catalog: %d writers x %d rounds on %d counters, %d keys a round, %d members\n", writers, rounds, kCounters, 1,
              kMembers);
  std::printf("operations         %ld in %.2f s (%.0f a second), %ld busy and tried again\n", operations, elapsed,
              operations / elapsed, busy);
  if (!waits.empty())
    std::printf("wait               median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", bench::Median(waits) * 1e3,
                waits[waits.size() * 99 / 100] * 1e3, waits.back() * 1e3);
  std::printf("lost updates       %s\n", lost.empty() ? "none (every acknowledged write is there)" : lost.c_str());
  if (!lost.empty()) rc = 1;
  location.reset();
  if (!pg.Stop()) rc = 1;
  return rc;
}

// pg_writers_bench.cpp - 32 writers at once on a local PostgreSQL server, on shared keys, first
// of a team catalog, then of a database.
//
// The catalog: each writer on a connection of its own, as a program is, adds to shared counters
// (read, change, replace in one transaction), puts the same keys as the others (one put wins,
// the rest are told "22"), and generates the same members again (a member's object records all
// from one of them). The database: 32 programs under imsrun (counter_program.c) each get one of
// a few shared counter roots for update, add one, replace it, insert a root of their own and
// commit, so they wait for each other's records (program isolation). At the end no update may
// be lost: the counters' sum is every acknowledged addition, each key is there once, each member
// whole. Prints the operations per second and the longest any one waited.
//
//   bench_pg_writers [WRITERS [ROUNDS [DB_ROUNDS]]]   (default 32 writers, 200 rounds each)
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "catalog_store.h"
#include "pg_bench_server.h"

extern char** environ;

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

// ---- The database: programs under imsrun.

const char kDbd[] =
    "         DBD   NAME=CNTDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=COUNTER,PARENT=0,BYTES=24\n"
    "         FIELD NAME=(CNTKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n"
    "         DBDGEN\n         FINISH\n         END\n";
const char kPsb[] =
    "CNTPCB   PCB   TYPE=DB,DBDNAME=CNTDB,PROCOPT=A,KEYLEN=8\n"
    "         SENSEG NAME=COUNTER,PARENT=0\n"
    "         PSBGEN PSBNAME=CNTPSB,LANG=C\n"
    "         END\n";

// Starts `argv` with the location and `more` in its environment, its output to `output`.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& location, const std::vector<std::string>& more,
            const std::string& output) {
  std::vector<std::string> texts = {"IMSLIB=" + location};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "IMSLIB", 6) != 0 && std::strncmp(*e, "IMSDAT=", 7) != 0) texts.push_back(*e);
  texts.insert(texts.end(), more.begin(), more.end());
  std::vector<char*> env, args;
  for (std::string& t : texts) env.push_back(t.data());
  env.push_back(nullptr);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status of `pid` (-1 when it did not end normally).
int Finish(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Slurp(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Runs one set-up step; false, having said why, when it fails.
bool Step(const std::vector<std::string>& argv, const std::string& location, const std::string& dir) {
  const std::string output = dir + "/step.out";
  if (Finish(Spawn(argv, location, {}, output)) == 0) return true;
  std::printf("%s failed: %s\n", argv[0].c_str(), Slurp(output).c_str());
  return false;
}

// The database part: 1 when it failed or lost an update.
int Databases(const std::string& location, int writers, int rounds) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pg-writers-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string dir = pattern;
  constexpr int kRoots = 4;
  std::ofstream(dir + "/CNTDB.dbd") << kDbd;
  std::ofstream(dir + "/CNTPSB.psb") << kPsb;
  {
    std::ofstream unload(dir + "/counters.unl");
    unload << "IMSUNLOAD DBD=CNTDB VERSION=1\n";
    for (int c = 0; c < kRoots; ++c) unload << "COUNTER \"" << Key('C', c) << std::string(kCountWidth, '0') << "      \"\n";
    unload << "END SEGMENTS=" << kRoots << "\n";
  }
  if (!Step({IMSCAT_PROGRAM, "gen", "--location", location, dir + "/CNTDB.dbd", dir + "/CNTPSB.psb"}, location, dir) ||
      !Step({IMSUTILCMD_PROGRAM, "ZEROLOAD", "CNTDB"}, location, dir) ||
      !Step({IMSUTILCMD_PROGRAM, "LOAD", "CNTDB", dir + "/counters.unl"}, location, dir)) {
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::vector<pid_t> programs;
  const auto start = bench::Clock::now();
  for (int w = 0; w < writers; ++w)
    programs.push_back(Spawn({IMSRUN_PROGRAM, "--mode", "BMP", "--psb", "CNTPSB", "--entry", "COUNTER", COUNTER_PROGRAM},
                             location,
                             {"PGW_ID=" + std::to_string(w), "PGW_ROUNDS=" + std::to_string(rounds),
                              "PGW_COUNTERS=" + std::to_string(kRoots), "PGW_OUT=" + dir + "/w" + std::to_string(w)},
                             dir + "/w" + std::to_string(w) + ".out"));
  int rc = 0;
  long added = 0, inserted = 0;
  double longest = 0;
  for (int w = 0; w < writers; ++w) {
    const std::string name = dir + "/w" + std::to_string(w);
    if (Finish(programs[static_cast<std::size_t>(w)]) != 0) {
      std::printf("program %d failed: %s\n", w, Slurp(name + ".out").c_str());
      rc = 1;
      continue;
    }
    long a = 0, i = 0;
    double wait = 0;
    std::istringstream(Slurp(name)) >> a >> i >> wait;
    added += a, inserted += i;
    longest = std::max(longest, wait);
  }
  const double elapsed = std::chrono::duration<double>(bench::Clock::now() - start).count();

  // What the database holds, as the utility unloads it.
  long sum = 0, own = 0;
  if (Step({IMSUTILCMD_PROGRAM, "UNLOAD", "CNTDB", dir + "/after.unl"}, location, dir)) {
    std::istringstream lines(Slurp(dir + "/after.unl"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("COUNTER \"C", 0) == 0) sum += std::atol(line.substr(9 + kKeyWidth, kCountWidth).c_str());
      if (line.rfind("COUNTER \"W", 0) == 0) ++own;
    }
  } else {
    rc = 1;
  }
  std::string lost;
  if (sum != added || added != static_cast<long>(writers) * rounds)
    lost = "the counters hold " + std::to_string(sum) + " of " + std::to_string(added) + " acknowledged additions";
  else if (own != inserted)
    lost = std::to_string(own) + " roots of the programs' own stored, " + std::to_string(inserted) + " inserts acknowledged";
  std::printf("databases: %d programs under imsrun x %d rounds on %d shared roots\n", writers, rounds, kRoots);
  std::printf("calls              %ld GHU+REPL+ISRT+CHKP rounds in %.2f s (%.0f a second, with the programs' start)\n",
              added, elapsed, added / elapsed);
  std::printf("wait               longest for a GHU %.1f ms\n", longest * 1e3);
  std::printf("lost updates       %s\n", lost.empty() ? "none (every acknowledged write is there)" : lost.c_str());
  if (!lost.empty()) rc = 1;
  std::filesystem::remove_all(dir);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const int writers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  const int dbRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : rounds;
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
  std::printf("catalog: %d writers x %d rounds on %d shared counters, one shared key a round, %d shared members\n", writers,
              rounds, kCounters, kMembers);
  std::printf("operations         %ld in %.2f s (%.0f a second), %ld busy and tried again\n", operations, elapsed,
              operations / elapsed, busy);
  if (!waits.empty())
    std::printf("wait               median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", bench::Median(waits) * 1e3,
                waits[waits.size() * 99 / 100] * 1e3, waits.back() * 1e3);
  std::printf("lost updates       %s\n", lost.empty() ? "none (every acknowledged write is there)" : lost.c_str());
  if (!lost.empty()) rc = 1;
  location.reset();
  std::printf("\n");
  if (Databases(uri, writers, dbRounds) != 0) rc = 1;
  if (!pg.Stop()) rc = 1;
  return rc;
}

// bench_stage1.cpp - the stage 1 extract and the transaction import as whole processes
// (imscat), at 100,000 and 1,000,000 TRANSACT statements: the extract against `wc -l` of the
// same deck, the import against bare SQLite inserts of the same records in one transaction,
// and the peak memory of both. Prints the figures and the ratios.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "stage1.h"
#include "stage1_deck.h"

extern char** environ;

namespace {

// One run of a program: its wall time and its peak resident memory.
struct Run {
  double seconds = 0;
  long peakKiB = 0;
  int status = 0;
};

// Runs a program and waits for it. What it writes to its standard output goes to `output`
// when given. The parent holds little memory of its own, as a child's peak counts what it
// shared with the parent before it started the program.
Run Spawn(std::vector<std::string> args, std::string* output = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (output) {
    if (pipe(pipeFds) != 0) std::exit(1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  if (output) {
    close(pipeFds[1]);
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, got);
    close(pipeFds[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// The median time of each of two jobs, run by turns so that both see the machine alike (the
// first runs pay for fresh memory, and a shared machine's other work lands on any run), and
// the largest peak memory of the second.
struct Pair {
  double first = 0, second = 0;
  long secondPeakKiB = 0;
  int secondStatus = 0;
};
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
Pair Medians(int runs, const std::function<Run()>& first, const std::function<Run()>& second) {
  Pair pair;
  std::vector<double> firsts, seconds;
  for (int i = 0; i < runs; ++i) {
    firsts.push_back(first().seconds);
    const Run run = second();
    seconds.push_back(run.seconds);
    pair.secondPeakKiB = std::max(pair.secondPeakKiB, run.peakKiB);
    pair.secondStatus = std::max(pair.secondStatus, run.status);
  }
  pair.first = Median(firsts);
  pair.second = Median(seconds);
  return pair;
}

// The bare SQLite inserts of the transactions of `file`, in a process of their own (the
// benchmark's `--bare` mode), which prints how long the inserts took. With `wal` the database
// is kept as the catalog store keeps it (write-ahead log, full sync).
int BareSqliteMain(const std::string& file, const std::string& dir, bool wal) {
  std::vector<imsrt::store::Record> records;
  {
    std::vector<imsrt::stage1::TransactionFileLine> lines;
    std::vector<imsrt::stage1::Problem> problems;
    std::string error;
    imsrt::stage1::ReadTransactionFile(file, &lines, &problems, &error);
    records.reserve(lines.size());
    for (const auto& line : lines) records.push_back(imsrt::stage1::ToRecord(line.transaction));
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/bare.db").c_str(), &db);
  if (wal) sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE t(key BLOB PRIMARY KEY, record BLOB NOT NULL) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &insert, nullptr);
  for (const auto& record : records) {
    sqlite3_bind_blob(insert, 1, record.data() + 4, 8, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::printf("%.6f %zu\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              records.size());
  std::filesystem::remove_all(dir);
  return 0;
}

std::string g_self;  // this program, for its --bare mode

Run BareSqlite(const std::string& file, const std::string& dir, bool wal, std::size_t* count) {
  std::string output;
  Run run = Spawn({g_self, wal ? "--bare-wal" : "--bare", file, dir}, &output);
  run.seconds = std::atof(output.c_str());
  const std::size_t blank = output.find(' ');
  if (blank != std::string::npos) *count = std::strtoull(output.c_str() + blank + 1, nullptr, 10);
  return run;
}

void Measure(const std::string& root, int transactions, int runs) {
  const std::string stage1 = root + "/stage1.dat";
  const std::string file = root + "/transactions.dat";
  const std::string location = root + "/location";
  bench::WriteStage1(stage1, transactions);
  std::printf("\n%d TRANSACT statements: stage 1 file of %ju bytes\n", transactions,
              static_cast<uintmax_t>(std::filesystem::file_size(stage1)));

  std::string report;  // what the last extract wrote: the deck must give no problem
  const Pair extract = Medians(runs, [&] { return Spawn({"wc", "-l", stage1}); },
                            [&] {
                              report.clear();
                              return Spawn({IMSCAT_PATH, "extract-transactions", stage1, file}, &report);
                            });
  long extracted = 0;
  {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) extracted += !line.empty() && line[0] != '*';
  }
  if (report.find("warning") != std::string::npos || report.find("error") != std::string::npos)
    std::fprintf(stderr, "the extract reported problems in the deck:\n%s", report.c_str());
  if (extract.secondStatus != 0 || extracted != transactions) {
    std::fprintf(stderr, "the extract ended with status %d and %ld transactions, not %d\n", extract.secondStatus,
                 extracted, transactions);
    std::exit(1);
  }
  std::printf("extract (imscat extract-transactions, exit %d)\n", extract.secondStatus);
  std::printf("  wc -l        %9.1f ms\n  extract      %9.1f ms\n  ratio        %9.2f (goal <= 8)\n",
              extract.first * 1e3, extract.second * 1e3, extract.second / extract.first);
  std::printf("  peak memory  %9.1f MiB (goal <= 64)\n", extract.secondPeakKiB / 1024.0);

  std::size_t count = 0;
  auto import = [&] {
    std::filesystem::remove_all(location);
    std::filesystem::create_directories(location);
    return Spawn({IMSCAT_PATH, "import-transactions", "--location", location, file});
  };
  const Pair plain = Medians(runs, [&] { return BareSqlite(file, root + "/bare", false, &count); }, import);
  const Pair wal = Medians(runs, [&] { return BareSqlite(file, root + "/bare", true, &count); }, import);
  const double importSeconds = std::min(plain.second, wal.second);
  std::printf("import of %zu transactions (imscat import-transactions, exit %d)\n", count,
              plain.secondStatus);
  std::printf("  bare SQLite            %9.1f ms\n  bare SQLite, WAL+FULL  %9.1f ms\n"
              "  import                 %9.1f ms\n  ratio to bare          %9.2f (rollback journal)\n"
              "  ratio to bare WAL+FULL %9.2f (goal <= 1.5: the catalog's own WAL, full sync)\n",
              plain.first * 1e3, wal.first * 1e3, importSeconds * 1e3, importSeconds / plain.first,
              importSeconds / wal.first);
  std::printf("  peak memory            %9.1f MiB (goal <= 64)\n",
              std::max(plain.secondPeakKiB, wal.secondPeakKiB) / 1024.0);
  std::filesystem::remove_all(location);
  std::filesystem::remove(stage1);
  std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bare") return BareSqliteMain(argv[2], argv[3], false);
  if (argc == 4 && std::string(argv[1]) == "--bare-wal") return BareSqliteMain(argv[2], argv[3], true);
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  // Sizes to run (default both): bench_stage1 [100000] [1000000]
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  const std::string root = (std::filesystem::temp_directory_path() /
                            ("bench-stage1-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(root);
  for (int size : sizes) Measure(root, size, size >= 1000000 ? 9 : 15);
  std::filesystem::remove_all(root);
  return 0;
}

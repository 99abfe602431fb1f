// bench_stage1.cpp - times the stage 1 extract of 100,000 TRANSACT statements against
// `wc -l` of the same file, and the import of 100,000 transactions against bare SQLite
// inserts of the same records in one transaction. Prints the figures and the ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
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

#include "stage1.h"

extern char** environ;

namespace {

constexpr int kTransactions = 100000;
// The best of several runs on each side: the first runs pay for fresh memory, and a shared
// machine's other work lands on any run.
constexpr int kRuns = 7;

// The best time of each of two jobs, run by turns so that both see the machine alike.
std::pair<double, double> BestSeconds(const std::function<void()>& first,
                                      const std::function<void()>& second) {
  auto time = [](const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double bestFirst = 1e30;
  double bestSecond = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    bestFirst = std::min(bestFirst, time(first));
    bestSecond = std::min(bestSecond, time(second));
  }
  return {bestFirst, bestSecond};
}

std::string Card(std::string text, char cont, int sequence) {
  text.resize(71, ' ');
  text += cont;
  char seq[16];
  std::snprintf(seq, sizeof seq, "%08d", sequence);
  return text + seq + "\n";
}

// 1,000 applications with 100 TRANSACT statements each, every other one continued.
void WriteStage1(const std::string& path) {
  std::ofstream out(path);
  int seq = 0;
  for (int app = 0; app < kTransactions / 100; ++app) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07d", app);
    out << "*  application " << app << "\n";
    out << Card(std::string("         APPLCTN PSB=") + name + ",PGMTYPE=TP,", 'X', ++seq);
    out << Card("               RESIDENT", ' ', ++seq);
    for (int t = 0; t < 100; ++t) {
      char code[16];
      std::snprintf(code, sizeof code, "T%07d", app * 100 + t);
      if (t % 2) {
        out << Card(std::string("         TRANSACT CODE=") + code + ",PROCLIM=(10,5),", 'X', ++seq);
        out << Card("               SPA=(1024,STRAN),SEGNO=40   remark", ' ', ++seq);
      } else {
        out << Card(std::string("         TRANSACT CODE=") + code + ",PROCLIM=(25,3)", ' ', ++seq);
      }
    }
  }
}

void RunWc(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char arg0[] = "wc";
  char arg1[] = "-l";
  std::string file = path;
  char* argv[] = {arg0, arg1, file.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0) {
    std::perror("wc");
    std::exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
}

void BareSqlite(const std::string& dir, const std::vector<imsrt::store::Record>& records) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/bare.db").c_str(), &db);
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
}

}  // namespace

int main() {
  std::string root = (std::filesystem::temp_directory_path() /
                      ("bench-stage1-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(root);
  std::string stage1 = root + "/stage1.dat";
  std::string transactions = root + "/transactions.dat";
  WriteStage1(stage1);

  imsrt::stage1::MemoryLog log;
  imsrt::stage1::Result extracted;
  const auto [wc, extract] = BestSeconds([&] { RunWc(stage1); }, [&] {
    log.lines.clear();
    extracted = imsrt::stage1::ExtractTransactions(stage1, transactions, log);
  });
  std::printf("stage 1 file: %ju bytes, %d TRANSACT statements\n",
              static_cast<uintmax_t>(std::filesystem::file_size(stage1)), kTransactions);
  std::printf("extract: %d transactions (ok %d)\n", extracted.counts.extracted, extracted.ok);
  std::printf("  wc -l    %8.3f ms\n  extract  %8.3f ms\n  ratio    %8.2f (goal <= 10)\n",
              wc * 1e3, extract * 1e3, extract / wc);

  std::vector<imsrt::store::Record> records;
  {
    std::vector<imsrt::stage1::TransactionFileLine> lines;
    std::vector<imsrt::stage1::Problem> problems;
    std::string error;
    imsrt::stage1::ReadTransactionFile(transactions, &lines, &problems, &error);
    for (const auto& line : lines) records.push_back(imsrt::stage1::ToRecord(line.transaction));
  }
  imsrt::stage1::Result imported;
  const auto [bare, import] = BestSeconds([&] { BareSqlite(root + "/bare", records); }, [&] {
    std::filesystem::remove_all(root + "/location");
    std::filesystem::create_directories(root + "/location");
    log.lines.clear();
    imported = imsrt::stage1::ImportTransactions(root + "/location", transactions, {}, log);
  });
  std::printf("import: %d transactions added (ok %d)\n", imported.counts.added, imported.ok);
  std::printf("  bare SQLite %8.3f ms\n  import      %8.3f ms\n  ratio       %8.2f (goal <= 1.5)\n",
              bare * 1e3, import * 1e3, import / bare);
  std::filesystem::remove_all(root);
  return 0;
}

// catalog_soak_bench.cpp - several processes writing one location at once through IMSCATIO,
// in short conversations as the plug-in's pages write (OPEN, GU, ISRT or REPL, CLOS, CANC):
// how long a single request waits at the worst, and how many fail (91 busy or other).
//
//   bench_catalog_soak [CONVERSATIONS [WRITERS...]]   (default 300 per writer; 2 4 8 writers)
//
// Goal: no request of 8 writers waits more than 1 s, none fails.
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cobol_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using Entry = void (*)(unsigned char*);

struct Request {
  unsigned micros;
  char status[2];
  char code[4];
};

std::string Call(Entry entry, unsigned char* block, const char* code, const std::string& key, int number) {
  block[0] = 0;
  block[1] = 1;
  std::memcpy(block + 2, code, 4);
  block[6] = '7';
  std::string k = key;
  k.resize(8, ' ');
  std::memcpy(block + 7, k.data(), 8);
  block[18] = static_cast<unsigned char>(number >> 8);
  block[19] = static_cast<unsigned char>(number);
  entry(block);
  return std::string(reinterpret_cast<char*>(block + 15), 2);
}

// One writer: `count` conversations, each timed request by request, written to `out`.
[[noreturn]] void Writer(int id, int count, int out) {
  ResolveCobolEntry(0, "ZQIMSGEN.DLL");
  auto entry = reinterpret_cast<Entry>(ResolveCobolEntry(0, "IMSCATIO"));
  if (entry == nullptr) _exit(2);
  std::vector<Request> requests;
  unsigned char block[448] = {};
  auto timed = [&](const char* code, const std::string& key, int number) {
    const auto start = Clock::now();
    std::string status = Call(entry, block, code, key, number);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    requests.push_back({static_cast<unsigned>(micros), {status[0], status[1]}, {code[0], code[1], code[2], code[3]}});
    return status;
  };
  for (int i = 0; i < count; ++i) {
    char key[32];
    // Writers share a quarter of their keys, so that replaces meet each other's inserts.
    std::snprintf(key, sizeof key, "W%dK%05d", (i % 4 == 0 ? 0 : id) % 10, i % 100000);
    if (timed("OPEN", "", 1) != "00") continue;
    const bool there = timed("GU  ", key, 0) == "00";
    std::string record(256, ' ');
    record.replace(0, 8, std::string(key).substr(0, 8));
    record.replace(8, 14, there ? "H        Y000N" : "D        N000N");
    std::memcpy(block + 192, record.data(), 256);
    timed(there ? "REPL" : "ISRT", key, 1);
    if (timed("CLOS", "", 0) == "00") timed("CANC", "", 0);
  }
  const auto* bytes = reinterpret_cast<const char*>(requests.data());
  std::size_t left = requests.size() * sizeof(Request);
  while (left > 0) {
    const ssize_t n = write(out, bytes, left);
    if (n <= 0) _exit(3);
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  _exit(0);
}

void Soak(const std::string& base, int writers, int count) {
  const std::string dir = base + "/w" + std::to_string(writers);
  std::filesystem::create_directories(dir);
  setenv("IMSLIB", dir.c_str(), 1);
  setenv("IMSDAT", dir.c_str(), 1);
  {
    ResolveCobolEntry(0, "ZQIMSGEN.DLL");
    auto entry = reinterpret_cast<Entry>(ResolveCobolEntry(0, "IMSCATIO"));
    unsigned char block[448] = {};
    if (entry == nullptr || Call(entry, block, "CFIL", "", 1) != "00") {
      std::fprintf(stderr, "cannot create the catalog in %s\n", dir.c_str());
      std::exit(1);
    }
    Call(entry, block, "CLOS", "", 0);
    Call(entry, block, "CANC", "", 0);
  }
  std::vector<int> pipes;
  std::vector<pid_t> pids;
  const auto start = Clock::now();
  for (int w = 0; w < writers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Writer(w + 1, count, fds[1]);
    }
    close(fds[1]);
    pipes.push_back(fds[0]);
    pids.push_back(pid);
  }
  std::vector<Request> all;
  for (int fd : pipes) {
    Request r;
    while (read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) all.push_back(r);
    close(fd);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<unsigned> waits;
  int busy = 0, failed = 0, duplicates = 0;
  Request longest{0, {' ', ' '}, {' ', ' ', ' ', ' '}};
  for (const Request& r : all) {
    waits.push_back(r.micros);
    if (r.micros > longest.micros) longest = r;
    const std::string status(r.status, 2);
    // 23: GU of a key not there yet; 22: two writers inserting one shared key, one first.
    if (status == "91") ++busy;
    else if (status == "22") ++duplicates;
    else if (status != "00" && status != "23") ++failed;
  }
  std::sort(waits.begin(), waits.end());
  auto at = [&](double q) { return waits.empty() ? 0u : waits[static_cast<std::size_t>(q * (waits.size() - 1))]; };
  std::printf("%d writers x %d conversations: %zu requests in %.2f s; wait p50 %.2f ms, p99 %.2f ms,"
              " max %.2f ms (%.4s); failed with 91: %d, otherwise: %d (22 on a shared key: %d)\n",
              writers, count, all.size(), seconds, at(0.5) / 1000.0, at(0.99) / 1000.0, at(1.0) / 1000.0,
              longest.code, busy, failed, duplicates);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  std::vector<int> writers;
  for (int i = 2; i < argc; ++i) writers.push_back(std::atoi(argv[i]));
  if (writers.empty()) writers = {2, 4, 8};
  char tmpl[] = "/tmp/imscat-soak-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  for (int w : writers) Soak(tmpl, w, count);
  std::filesystem::remove_all(tmpl);
  return 0;
}

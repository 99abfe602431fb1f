// bench_imsls.cpp - imsls as an editor sees it: the time from a one-character change of a
// 10,000-statement source to its diagnostics, and the server's memory holding it. Two
// sources: a DBD (the generator's checks; a finding toggled by the change) and a stage 1
// deck (the extract's). Prints the median and the slowest of ROUNDS changes.
//
//   bench_imsls [ROUNDS]     (default 50)
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/imsls/lsp_client.h"

using imsls_test::Json;
using imsls_test::LspClient;

namespace {

std::string Card(const std::string& text) { return text + "\n"; }

// 250 segments of 39 fields each, and the DBD's own statements: 10,004 statements.
std::string Dbd() {
  std::string s = Card("         DBD   NAME=BIGDB,ACCESS=(HIDAM,OSAM)") + Card("         DATASET DD1=BIGDD");
  for (int g = 0; g < 250; ++g) {
    s += Card("         SEGM  NAME=S" + std::to_string(g) + ",PARENT=" + (g ? "S0" : "0") + ",BYTES=400");
    for (int f = 0; f < 39; ++f)
      s += Card("         FIELD NAME=" +
                (f == 0 ? "(K" + std::to_string(g) + ",SEQ,U)" : "F" + std::to_string(g) + "X" + std::to_string(f)) +
                ",BYTES=8,START=" + std::to_string(1 + f * 10) + ",TYPE=C");
  }
  return s + Card("         DBDGEN") + Card("         END");
}

// 1,000 applications of 9 transactions each: 10,000 statements.
std::string Stage1() {
  std::string s;
  for (int a = 0; a < 1000; ++a) {
    s += Card("         APPLCTN PSB=P" + std::to_string(a) + ",PGMTYPE=TP");
    for (int t = 0; t < 9; ++t)
      s += Card("         TRANSACT CODE=T" + std::to_string(a) + "X" + std::to_string(t) + ",PRTY=(7,10,2)");
  }
  return s;
}

// The line and column of the character just after `marker` in `text`.
std::pair<int, int> After(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker) + marker.size();
  std::size_t lineStart = text.rfind('\n', at);
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  return {static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')),
          static_cast<int>(at - lineStart)};
}

long StatusKib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}

// Changes the character after `marker` to `bad` and back to `good` by turns; `bad` gives a
// finding, `good` none.
void Measure(const char* what, const std::string& text, const std::string& marker, const char* bad, const char* good,
             int rounds) {
  auto [line, column] = After(text, marker);
  LspClient client(IMSLS_PATH);
  client.Initialize();
  const std::string uri = std::string("file:///nonexistent/") + what;
  client.Open(uri, text);
  client.Diagnostics(uri);
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    Json range = {{"start", {{"line", line}, {"character", column}}}, {"end", {{"line", line}, {"character", column + 1}}}};
    auto start = std::chrono::steady_clock::now();
    client.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", r + 2}}},
                                             {"contentChanges", {{{"range", range}, {"text", r % 2 ? good : bad}}}}});
    Json d = client.Diagnostics(uri);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if ((r % 2 == 0) != !d.empty()) std::printf("  (round %d: %zu diagnostics, not what the change makes)\n", r, d.size());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-8s %zu bytes: one-character change to diagnostics: median %.1f ms, slowest %.1f ms (goal 50 ms)\n",
              what, text.size(), ms[ms.size() / 2], ms.back());
  std::printf("%-8s server memory: %ld KiB resident, %ld KiB at most\n", what, StatusKib(client.Pid(), "VmRSS:"),
              StatusKib(client.Pid(), "VmHWM:"));
  client.Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
  // START=201 of a 400-byte segment becomes START=901, past its end.
  Measure("dbd", Dbd(), "F125X20,BYTES=8,START=", "9", "2", rounds);
  // A transaction code starting with a digit is no name.
  Measure("stage1", Stage1(), "CODE=T500X4", "%", ",", rounds);
  return 0;
}

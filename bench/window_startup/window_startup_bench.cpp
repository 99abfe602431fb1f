// window_startup_bench.cpp - the desktop window's start-up: `imside LOCATION.imsl` with a
// fresh profile, whole process, from its start until the location's window is first painted,
// against a bare Qt window (bench_bare_window) from its start to its first paint; run by
// turns in one run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (goal: at
// most 2 times). Both write "painted" to the pipe IMSIDE_FIRST_PAINT_FD names at that paint.
//
//   bench_window_startup [ROUNDS]     (default 15 rounds)
// SPDX-License-Identifier: Apache-2.0
#include <poll.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {
constexpr int kPaintFd = 3;

// Runs `argv` with `env` added and times it from its start to the "painted" line on its pipe;
// -1 (its standard error shown) when it ended or hung without painting or failed.
double TimeToFirstPaint(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errorLog) {
  std::vector<std::string> environment = env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    if (!replaced) environment.push_back(entry);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The read end closed first: either end may be the descriptor the child gets.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kPaintFd);
  if (fds[1] != kPaintFd) posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const auto start = bench::Clock::now();
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string line;
  double seconds = -1;
  while (!failed && line.find('\n') == std::string::npos) {
    pollfd ready = {fds[0], POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) {
      kill(pid, SIGKILL);  // hung without painting
      break;
    }
    char buf[64];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
    if (line.find('\n') != std::string::npos) seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
  }
  close(fds[0]);
  int status = 0;
  if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
  if (seconds < 0 || line != "painted\n") {
    std::fprintf(stderr, "%s did not paint and end cleanly (status %d, pipe \"%s\"):\n", argv[0].c_str(), status, line.c_str());
    std::ifstream in(errorLog);
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    return -1;
  }
  return seconds;
}
}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "window-startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string base = pattern;
  std::filesystem::create_directories(base + "/loc1");
  std::filesystem::copy_file(SAMPLE_DBD, base + "/loc1/CYCLEDB.dbd");
  std::ofstream(base + "/one.imsl") << base << "/loc1\n";

  const std::vector<std::string> desktop = {IMSIDE_PROGRAM, base + "/one.imsl"};
  const std::vector<std::string> bare = {BARE_WINDOW_PROGRAM};
  const std::string paintFd = "IMSIDE_FIRST_PAINT_FD=" + std::to_string(kPaintFd);
  // Each desktop run has a profile of its own, made fresh, as a person's first start has.
  int run = 0;
  auto desktopRun = [&] {
    const std::string profile = base + "/profile" + std::to_string(run++);
    std::filesystem::create_directories(profile);
    double s = TimeToFirstPaint(desktop, {paintFd, "XDG_CONFIG_HOME=" + profile}, base + "/desktop.err");
    std::filesystem::remove_all(profile);
    return s;
  };
  auto bareRun = [&] { return TimeToFirstPaint(bare, {paintFd}, base + "/bare.err"); };
  bool ok = true;
  // Warm up: the programs, Qt and its fonts in the page cache.
  for (int i = 0; i < 3 && ok; ++i) ok = desktopRun() >= 0 && bareRun() >= 0;
  std::vector<double> desktops, bares;
  for (int r = 0; r < rounds && ok; ++r) {
    desktops.push_back(desktopRun());
    bares.push_back(bareRun());
    ok = desktops.back() >= 0 && bares.back() >= 0;
  }
  std::filesystem::remove_all(base);
  if (!ok) return 1;
  const double d = bench::Median(desktops), b = bench::Median(bares);
  std::printf("imside LOCATION.imsl to the location painted (median)   %.1f ms\n", d * 1e3);
  std::printf("bare Qt window to its first paint (median)              %.1f ms\n", b * 1e3);
  std::printf("ratio                                                   %.2f  (goal: at most 2)\n", d / b);
  return 0;
}

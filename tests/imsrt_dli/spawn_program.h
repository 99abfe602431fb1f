// spawn_program.h - starts a program for a test as a shell would, its output and its errors
// into one file; its pid, or -1.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <string>
#include <vector>

inline pid_t SpawnProgram(const std::string& program, std::vector<std::string> args, const std::string& out, char** envp) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

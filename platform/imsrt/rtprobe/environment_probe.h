// environment_probe.h - what RTPROBE checks: the IMS environment the open IMS Location sets
// (its directories, their catalogs and databases), the run-time modules and programs found,
// and the environment variables set; then it runs the program tests of location 1. Each
// finding is information, a warning or an error.
//
// A program test is a file NAME.imstest in location 1, one setting a line (# starts a
// comment): PSB=, PROGRAM= (a module, taken in location 1 when relative), MODE=DLI|BMP|MPP,
// INPUT= (input messages), INPUTFORMAT=LINES|LLZZ, EXPECT= (the output messages it must
// give), LANGUAGE=, ENTRY=.
// The test runs the program with imsrun as a test run, which keeps no change: it passes when
// the program ends normally and, with EXPECT=, writes exactly those output messages.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "ims_location.h"

namespace imsrt::rtprobe {

enum class Severity { Info = 0, Warning = 4, Error = 8 };

struct Finding {
  Severity severity = Severity::Info;
  int indent = 0;
  std::string text;
};

struct ProbeSettings {
  std::string programDir;  // where the IMS programs are (RTPROBE's own directory)
  std::string moduleDir;   // where the run-time modules are
};

class EnvironmentProbe {
 public:
  explicit EnvironmentProbe(ProbeSettings settings) : m_settings(std::move(settings)) {}

  // Runs every check; the findings in report order.
  void Run();
  const std::vector<Finding>& Findings() const { return m_findings; }
  // 0 all well, 4 warnings, 8 errors.
  int ExitCode() const;
  int Count(Severity severity) const;

 private:
  void Add(Severity severity, int indent, std::string text) { m_findings.push_back({severity, indent, std::move(text)}); }
  void CheckVariables();
  void CheckLocations();
  void CheckLocation(int number, const imsloc::LocationEntry& entry);
  void CheckModules();
  void CheckPrograms();
  void CheckTests();
  void RunTest(const std::string& location, const std::string& file);

  ProbeSettings m_settings;
  std::vector<Finding> m_findings;
};

// The report as printed: a title, every finding ("  WARNING ..." / "  ERROR ..."), a result line.
std::string FormatReport(const EnvironmentProbe& probe, const std::string& date);

}  // namespace imsrt::rtprobe

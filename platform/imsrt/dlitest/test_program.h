// test_program.h - ZQDLTST0, the DL/I test program: runs the calls of a control statement
// script on the PCBs of the run, compares what comes back, prints the listing and punches
// control statements.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dlitest/control_statements.h"

namespace imsrt::dlitest {

// The name imsrun knows the test program by.
inline constexpr const char* kProgramName = "ZQDLTST0";

struct Totals {
  long calls = 0, comparisons = 0, unequal = 0;
};

class TestProgram {
 public:
  // `punch` may be null when the script punches nothing.
  TestProgram(dli::DliSession& session, std::FILE* listing, std::FILE* punch);

  // The checks that need the run's PSB: the PCBs STATUS statements name, PUNCH's data set.
  // False with FILE:LINE errors.
  bool Check(const Script& script, std::vector<std::string>* errors);
  // Runs the statements. An ABEND statement, a COMPARE that ends the run or too many unequal
  // comparisons (OPTION ABORT=) end the run through the session's abend.
  Totals Run(const Script& script);

 private:
  struct Pcb {
    unsigned char* address = nullptr;
    const dli::PcbDefinition* definition = nullptr;  // null for the I/O PCB
    int number = 0;                                  // 1, 2, ... in the order the program gets them
  };
  struct Outcome;

  void Execute(const std::vector<Statement>& statements);
  void DoCall(const Statement& call);
  int Select(const Statement& status, std::string* error) const;
  bool ComparePcb(const PcbCompare& compare, const Pcb& pcb, std::string* why) const;
  bool CompareData(const DataCompare& compare, std::size_t returned, std::string* why) const;
  std::size_t Returned(const Statement& call, const Pcb& pcb, const std::string& status) const;
  void Punch(const Card& card);
  void PunchResults(const Pcb& pcb, std::size_t returned);
  void Echo(const Card& card);
  void Line(const std::string& text);
  [[noreturn]] void Abend(const std::string& reason);

  dli::DliSession& m_session;
  std::FILE* m_listing;
  std::FILE* m_punch;
  std::vector<Pcb> m_pcbs;
  int m_current = 0;  // index into m_pcbs
  PrintOptions m_print;
  int m_abort = 5;
  std::vector<std::string> m_comments;  // conditional comments held for the next call
  bool m_punching = false, m_punchOther = false, m_punchDataLong = false, m_punchDataShort = false,
       m_punchPcbLong = false, m_punchPcbShort = false;
  std::vector<PcbCompare> m_heldPcb;
  std::vector<DataCompare> m_heldData;
  std::vector<AibCompare> m_heldAib;
  bool m_viaAib = false;    // STATUS named the PCB by its PCB name: calls go through AIBTDLI
  std::string m_aibName;
  unsigned char m_aib[264];
  std::vector<unsigned char> m_io;
  Totals m_totals;
};

// The test program as imsrun runs it: control statements from DD SYSIN, the listing to DD
// PRINTDD (else standard output), punched statements to DD PUNCHDD; a DD is the file the
// environment variable DD_name names. Answers false with the reason when the run cannot start
// (the statements are bad; nothing was called then).
bool RunTestProgram(dli::DliSession& session, Totals* totals, std::string* failure);

}  // namespace imsrt::dlitest

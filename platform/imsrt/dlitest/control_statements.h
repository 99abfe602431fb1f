// control_statements.h - the control statements of the DL/I test program, read from 80-column
// lines into call sequences and the statements around them, with FILE:LINE errors.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imsrt::dlitest {

// One input line as read: its line number and columns 1-80 (blank-padded).
struct Card {
  int line = 0;
  std::string text;
  char Column(int column) const { return text[static_cast<std::size_t>(column - 1)]; }
  std::string Columns(int from, int to) const { return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)); }
};

// STATUS print options: ' ' never, '1' for each call, '2' only when a comparison was unequal.
struct PrintOptions {
  char comments = '1', aib = '1', call = '1', compare = '1', pcb = '1', segment = '1';
};

// A segment of CALL DATA or COMPARE DATA: its format option (column 4) and its bytes.
struct DataSegment {
  char format = ' ';   // ' ', 'V', 'M', 'P', 'Z', 'U'
  int length = -1;     // columns 5-8 (with K's 2500 added); -1 when not given
  int statements = 0;  // statements that made it (its length when none is given)
  std::string data;
};

struct PcbCompare {
  bool hold = false, terminate = false;
  std::string level;        // "" when not compared
  std::string status;       // always compared; "OK" takes blank, GA, GC and GK
  std::string segment;      // "" when not compared
  int keyLength = -1;       // -1 when not compared
  std::string key;          // "" when not compared
  bool keyGiven = false;
};

struct DataCompare {
  bool hold = false, terminate = false;
  bool compareLength = false;  // column 3 L: the LL field is compared with the length
  std::vector<DataSegment> segments;
};

struct AibCompare {
  bool hold = false;
  std::uint32_t returnCode = 0, reasonCode = 0;  // AIBRETRN, AIBREASN
};

struct Statement {
  enum class Kind { Status, Option, Comment, Call, Stack, Punch, Wto, Wtor, Abend };
  Kind kind = Kind::Call;
  int line = 0;
  std::vector<Card> cards;  // as read, for the listing and PUNCH OTHER

  // STATUS
  PrintOptions print;
  bool deviceOnly = false;
  char pcbOption = ' ';
  std::string pcbName;  // columns 16-23, trimmed

  // OPTION
  int abort = -1, lineCount = -1;  // -1: not given

  // COMMENT: 'T' conditional, 'U' unconditional
  char commentKind = 'U';
  std::string text;  // also the message of WTO and WTOR

  // CALL
  std::string function;  // 4 characters
  int repeat = 1;
  std::vector<std::string> ssas;
  bool haveData = false;
  std::vector<DataSegment> data;
  std::string propagate;  // CALL DATA column 3 P: 50 bytes repeated through the rest of the I/O area
  std::string optionData;
  std::vector<PcbCompare> pcbCompares;
  std::vector<DataCompare> dataCompares;
  std::vector<AibCompare> aibCompares;
  static constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);
  std::size_t firstCompareCard = kNoCard;  // the cards from here on are COMPARE statements

  // STAK: the statements up to END, done `repeat` times
  std::vector<Statement> stacked;

  // PUNCH CTL
  bool punch = false;
  bool punchOther = false, punchDataLong = false, punchDataShort = false, punchPcbLong = false, punchPcbShort = false;
};

struct Script {
  std::string path;
  std::vector<Statement> statements;
  std::vector<std::string> errors;  // "FILE:LINE: message"
};

// Reads the control statements of `path`. Errors name the file and line; a script with errors
// is not run.
Script ReadScript(const std::string& path);
Script ReadScriptText(const std::string& path, const std::string& text);

}  // namespace imsrt::dlitest

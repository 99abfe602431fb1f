// card_layout.h - where each part of an assembler macro statement stands on its cards (line
// and column of the label, operation, each operand and its words, remark, sequence field), for
// an editor's ranges. What the statements mean is the macro reader's (macro_source.h); this
// only follows the same column rules to give positions.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace imsls {

// 0-based line and column (a byte of the line).
struct Position {
  int line = 0;
  int col = 0;
  bool operator<(const Position& o) const { return line < o.line || (line == o.line && col < o.col); }
  bool operator<=(const Position& o) const { return !(o < *this); }
};
struct Range {
  Position start, end;  // end exclusive
  bool Contains(Position p) const { return start <= p && p < end; }
  bool ContainsOrTouches(Position p) const { return start <= p && p <= end; }
};

enum class TokenKind { Label, Operation, Keyword, Value, Number, Quoted, Remark, Sequence };

struct Token {
  Range range;  // on one line
  TokenKind kind;
};

// A word inside an operand's value (a name, a number, a quoted string), with its place.
struct ValueWord {
  std::string text;  // upper case unless quoted
  Range range;
  int depth = 0;     // parentheses around it within the value
  int item = 0;      // its position among the items of the innermost list (0 outside lists)
};

struct OperandLayout {
  std::string keyword;  // upper case; empty for a positional operand
  std::string text;     // as written, continuations joined
  Range keywordRange{};
  Range range{};        // the whole operand
  std::string valueText;
  std::vector<ValueWord> words;
};

struct StatementLayout {
  int firstLine = 0, lastLine = 0;  // 0-based, continuation lines included
  std::string label, op;            // upper case
  Range labelRange{}, opRange{};
  bool hasLabel = false, hasOp = false;
  std::vector<OperandLayout> operands;
  // Columns 73-80 of each of its lines, as written (blank-padded to 8 when the line has them).
  std::vector<std::string> sequence;
  std::string remark;               // the remark, its lines joined by one blank
  Range operandsRange{};            // first to last operand character

  // The operand at `p`, or nullptr.
  const OperandLayout* OperandAt(Position p) const;
  const OperandLayout* Find(std::string_view keyword) const;
};

struct CardLayout {
  std::vector<std::string> lines;         // the text's lines, line ends removed
  std::vector<StatementLayout> statements;
  std::vector<Token> tokens;              // in text order
  std::vector<int> commentLines;          // 0-based

  // The statement holding line `line`, or nullptr.
  const StatementLayout* StatementAt(int line) const;
  // The statement starting at 1-based line `line1` (as the macro reader numbers them).
  const StatementLayout* StatementStartingAt(int line1) const;
};

CardLayout LayOut(std::string_view text);

// Splits text into lines: LF or CRLF ends a line; a final line without an end counts.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace imsls

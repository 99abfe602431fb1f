// CardColumns.h - the fields of an assembler-macro card image (DBD, PSB, MFS and stage 1
// sources): label, operation, operands, remarks, the continuation column 72 and the sequence
// field 73-80, as the editor colours them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>
#include <vector>

enum class CardField {
  Blank,         // blanks between fields
  Comment,       // a line with '*' (or ".*") in column 1
  Label,
  Operation,
  Operands,
  String,        // a quoted string inside the operands
  Remarks,
  Continuation,  // a mark in column 72
  Sequence,      // columns 73-80
  Overflow,      // beyond column 80: no card holds it
};

struct CardSpan {
  int start = 0;   // 0-based column
  int length = 0;
  CardField field = CardField::Blank;
};

// Columns of the card layout, 1-based as the manuals give them.
inline constexpr int kContinueColumn = 16;   // where a continuation line's operands start
inline constexpr int kEndColumn = 71;        // last column of the statement
inline constexpr int kContinuationMark = 72;
inline constexpr int kSequenceEnd = 80;

// Tab and Shift+Tab stop where a card's fields start: the operation (column 10), a
// continuation's operands (16) and the continuation mark (72). 0-based columns in and out;
// -1 when no stop lies that way (past column 72 forward; backward, column 1 is the stop).
int NextCardStop(int column);
int PreviousCardStop(int column);

// The fields of one line. `continued`: the line before it has a mark in column 72, so this
// line carries on that statement's operands from column 16. The spans cover the line.
std::vector<CardSpan> SplitCard(std::string_view line, bool continued);
// Whether `line` asks for a continuation line after it (a mark in column 72).
bool ContinuesOnNextLine(std::string_view line);
const char* CardFieldName(CardField field);

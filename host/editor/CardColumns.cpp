// CardColumns.cpp - splitting a card image into its fields.
// SPDX-License-Identifier: Apache-2.0
#include "CardColumns.h"

#include <algorithm>

namespace {
constexpr int kTabStops[] = {9, kContinueColumn - 1, kContinuationMark - 1};

void Add(std::vector<CardSpan>* spans, int start, int end, CardField field) {
  if (end <= start) return;
  if (!spans->empty() && spans->back().field == field && spans->back().start + spans->back().length == start) {
    spans->back().length += end - start;
    return;
  }
  spans->push_back(CardSpan{start, end - start, field});
}

// Operands from `at` up to the first blank outside quotes; strings marked on their own.
int SplitOperands(std::string_view text, int at, int end, std::vector<CardSpan>* spans) {
  int i = at;
  int runStart = at;
  while (i < end && text[static_cast<std::size_t>(i)] != ' ') {
    if (text[static_cast<std::size_t>(i)] == '\'') {
      Add(spans, runStart, i, CardField::Operands);
      int open = i++;
      // '' inside a string is a quote; the string may run to the end of the statement.
      while (i < end) {
        if (text[static_cast<std::size_t>(i)] == '\'') {
          if (i + 1 < end && text[static_cast<std::size_t>(i + 1)] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      Add(spans, open, i, CardField::String);
      runStart = i;
      continue;
    }
    ++i;
  }
  Add(spans, runStart, i, CardField::Operands);
  return i;
}

int SkipBlanks(std::string_view text, int at, int end) {
  while (at < end && text[static_cast<std::size_t>(at)] == ' ') ++at;
  return at;
}

int SkipWord(std::string_view text, int at, int end) {
  while (at < end && text[static_cast<std::size_t>(at)] != ' ') ++at;
  return at;
}
}  // namespace

bool ContinuesOnNextLine(std::string_view line) {
  return line.size() >= static_cast<std::size_t>(kContinuationMark) && line[kContinuationMark - 1] != ' ';
}

std::vector<CardSpan> SplitCard(std::string_view line, bool continued) {
  std::vector<CardSpan> spans;
  const int size = static_cast<int>(line.size());
  const int end = std::min(size, kEndColumn);
  if (end > 0) {
    bool comment = line[0] == '*' || (line.size() >= 2 && line[0] == '.' && line[1] == '*');
    if (comment && !continued) {
      Add(&spans, 0, end, CardField::Comment);
    } else if (continued) {
      // Columns 1-15 stay blank; the operands go on from column 16, remarks after them.
      int at = std::min(kContinueColumn - 1, end);
      Add(&spans, 0, at, CardField::Blank);
      int first = SkipBlanks(line, at, end);
      Add(&spans, at, first, CardField::Blank);
      int after = SplitOperands(line, first, end, &spans);
      int remarks = SkipBlanks(line, after, end);
      Add(&spans, after, remarks, CardField::Blank);
      Add(&spans, remarks, end, CardField::Remarks);
    } else {
      int at = 0;
      if (line[0] != ' ') {
        at = SkipWord(line, 0, end);
        Add(&spans, 0, at, CardField::Label);
      }
      int op = SkipBlanks(line, at, end);
      Add(&spans, at, op, CardField::Blank);
      int opEnd = SkipWord(line, op, end);
      Add(&spans, op, opEnd, CardField::Operation);
      int operands = SkipBlanks(line, opEnd, end);
      Add(&spans, opEnd, operands, CardField::Blank);
      int after = SplitOperands(line, operands, end, &spans);
      int remarks = SkipBlanks(line, after, end);
      Add(&spans, after, remarks, CardField::Blank);
      Add(&spans, remarks, end, CardField::Remarks);
    }
  }
  if (size >= kContinuationMark)
    Add(&spans, kContinuationMark - 1, kContinuationMark,
        line[kContinuationMark - 1] == ' ' ? CardField::Blank : CardField::Continuation);
  Add(&spans, kContinuationMark, std::min(size, kSequenceEnd), CardField::Sequence);
  Add(&spans, kSequenceEnd, size, CardField::Overflow);
  return spans;
}

const char* CardFieldName(CardField field) {
  switch (field) {
    case CardField::Blank: return "blank";
    case CardField::Comment: return "comment";
    case CardField::Label: return "label";
    case CardField::Operation: return "operation";
    case CardField::Operands: return "operands";
    case CardField::String: return "string";
    case CardField::Remarks: return "remarks";
    case CardField::Continuation: return "continuation";
    case CardField::Sequence: return "sequence";
    case CardField::Overflow: return "overflow";
  }
  return "?";
}

int NextCardStop(int column) {
  for (int stop : kTabStops)
    if (stop > column) return stop;
  return -1;
}

int PreviousCardStop(int column) {
  if (column <= 0) return -1;
  int previous = 0;
  for (int stop : kTabStops)
    if (stop < column) previous = stop;
  return previous;
}

// operand_list.h - the operands of one macro statement, read from its operand text: the one
// operand reader of the run-time (the generators and the stage 1 extract both use it).
//
// Operand text is what follows the operation, continuations joined and without the blanks
// outside quotes: KEYWORD=value and positional values separated by commas. A value is a
// word ("HDAM", "12", "'A B'" quoted, "A(B,C)" with its own parentheses), or a
// parenthesised list of values, which may nest and may hold empty positions
// (RULES=(,HERE) gives the items "" and "HERE"). The views point into the operand text.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imsrt::macro {

// Lists nested deeper than this are an error. Real decks nest three or four levels; the
// limit keeps every reader of the values (and their copies) within a small stack.
inline constexpr std::size_t kMaxNesting = 64;

// A value as it stands in the operand text: a word (for a quoted string, the text between
// its quotes, doubled quotes as written), or a list of `count` items.
struct ValueView {
  std::string_view text;
  std::uint32_t first = 0;  // index of the first item in the list's OperandList
  std::uint32_t count = 0;
  bool isList = false;
  bool quoted = false;

  bool empty() const { return !isList && text.empty(); }
};

struct OperandView {
  std::string_view keyword;  // as written; empty for a positional operand
  ValueView value;
};

class OperandList {
 public:
  // Reads the operands of `text`, which must outlive the views. Problems (an unterminated
  // quote, a ')' without its '(', a '(' not closed, lists nested too deep) are added to
  // `problems`; the operands are then those that could be read. The storage is used again
  // from one statement to the next.
  void Parse(std::string_view text, std::vector<std::string>* problems);

  std::size_t size() const { return operands_.count; }
  const OperandView& operator[](std::size_t i) const { return operands_.at[i]; }
  // The first operand whose keyword is `keyword` (upper case) written in any case.
  const OperandView* Find(std::string_view keyword) const;
  // The i-th item of a list value of this list.
  const ValueView& Item(const ValueView& list, std::size_t i) const {
    return items_.at[list.first + i];
  }

  // A quoted word's text with each doubled quote taken as one.
  static std::string Unquoted(std::string_view text);

 private:
  struct Frame {
    std::size_t start;        // where the list's '(' stands
    std::size_t firstItem;    // its items start here in items_ (while direct)
    std::size_t pendingBase;  // or here in pending_
    bool direct;              // its items go straight to items_
  };

  void ReadValue(ValueView& out);
  ValueView& NewItem();
  std::size_t SkipWord(std::size_t pos);

  // A growing array whose elements stay for the next statement: adding one is a store and
  // an increment (statements have a handful of operands and list items).
  template <typename T>
  struct Pool {
    std::vector<T> storage;
    T* at = nullptr;
    std::size_t count = 0;
    T& Add() {
      if (count == storage.size()) {
        storage.resize(storage.empty() ? 16 : storage.size() * 2);
        at = storage.data();
      }
      return at[count++];
    }
  };

  std::string_view text_;
  std::size_t pos_ = 0;
  Pool<OperandView> operands_;
  // Items of the lists, each list's items side by side.
  Pool<ValueView> items_;
  // Items of the lists still open, and the lists themselves: an explicit stack, so that
  // any depth of parentheses reads without recursion.
  Pool<ValueView> pending_;
  std::vector<Frame> frames_;
  bool strayClose_ = false;
  bool unterminated_ = false;
  bool tooDeep_ = false;
  std::size_t unclosed_ = 0;
};

// Index of the quote closing the quoted string that opens at `open` in `word` (a doubled
// quote inside stands for one quote), or npos when it is not closed.
std::size_t ClosingQuote(std::string_view word, std::size_t open);

}  // namespace imsrt::macro

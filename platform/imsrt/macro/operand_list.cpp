// operand_list.cpp - reads the operands of a statement, lists of any depth on an explicit stack.
// SPDX-License-Identifier: Apache-2.0
#include "operand_list.h"

#include <cstring>

#include "character_classes.h"

namespace imsrt::macro {

namespace {

// Makes `value` the word `word` (a quoted string: the text between its quotes), field by
// field where the value stays: a value copied whole right after its fields were written
// waits for the writes to land.
[[gnu::always_inline]] inline void SetWord(ValueView& value, std::string_view word) {
  const bool quoted = word.size() >= 2 && word.front() == '\'' && word.back() == '\'' &&
                      ClosingQuote(word, 0) == word.size() - 1;
  value.text = quoted ? word.substr(1, word.size() - 2) : word;
  value.first = value.count = 0;
  value.isList = false;
  value.quoted = quoted;
}

}  // namespace

std::size_t ClosingQuote(std::string_view word, std::size_t open) {
  for (std::size_t i = open + 1; i < word.size(); ++i) {
    if (word[i] != '\'') continue;
    if (i + 1 < word.size() && word[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i;
  }
  return std::string_view::npos;
}

std::string OperandList::Unquoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return out;
}

void OperandList::Parse(std::string_view text, std::vector<std::string>* problems) {
  text_ = text;
  pos_ = 0;
  operands_.count = items_.count = pending_.count = 0;
  frames_.clear();
  strayClose_ = unterminated_ = tooDeep_ = false;
  unclosed_ = 0;
  const std::size_t size = text.size();
  while (size > 0) {
    OperandView& operand = operands_.Add();
    operand.keyword = {};
    std::size_t nameEnd = pos_;
    if (nameEnd < size && chars::kNameStart(text[nameEnd])) {
      while (nameEnd < size && chars::kNamePart(text[nameEnd])) ++nameEnd;
      if (nameEnd < size && text[nameEnd] == '=') {
        operand.keyword = text.substr(pos_, nameEnd - pos_);
        pos_ = nameEnd + 1;
      }
    }
    ReadValue(operand.value);
    if (tooDeep_ || pos_ >= size) break;
    if (text[pos_] == ',') {
      ++pos_;
      continue;
    }
    // A ')' without its '(': stepped over.
    strayClose_ = true;
    ++pos_;
    if (pos_ >= size) break;
    if (text[pos_] == ',') ++pos_;
  }
  if (!problems) return;
  if (unterminated_) {
    problems->push_back("unterminated quoted string in the operands");
    return;
  }
  if (strayClose_) problems->push_back("unbalanced parentheses: a ')' has no matching '('");
  if (unclosed_ > 0) {
    problems->push_back("unbalanced parentheses: " + std::to_string(unclosed_) +
                        (unclosed_ == 1 ? " '(' is not closed" : " '(' are not closed"));
  }
  if (tooDeep_) {
    problems->push_back("parentheses are nested more than " + std::to_string(kMaxNesting) +
                        " deep");
  }
}

const OperandView* OperandList::Find(std::string_view keyword) const {
  for (std::size_t k = 0; k < operands_.count; ++k) {
    const OperandView& operand = operands_.at[k];
    const std::string_view written = operand.keyword;
    if (written.size() != keyword.size()) continue;
    if (std::memcmp(written.data(), keyword.data(), keyword.size()) == 0) return &operand;
    std::size_t i = 0;
    while (i < written.size() && chars::Upper(written[i]) == keyword[i]) ++i;
    if (i == written.size()) return &operand;
  }
  return nullptr;
}

// Steps over a word: up to a ',' or ')' outside quotes and outside the word's own
// parentheses ("A(B,C)" is one word).
[[gnu::always_inline]] inline std::size_t OperandList::SkipWord(std::size_t pos) {
  const std::size_t size = text_.size();
  std::size_t depth = 0;
  bool quote = false;
  for (; pos < size; ++pos) {
    if (!quote) {
      while (pos < size && !chars::kWordStop(text_[pos])) ++pos;
      if (pos == size) break;
    }
    const char c = text_[pos];
    if (quote) {
      if (c == '\'') quote = false;
    } else if (c == '\'') {
      quote = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  if (quote) unterminated_ = true;
  unclosed_ += depth;
  return pos;
}

// Items go straight to items_ while their list is the innermost one open; a list that gets a
// list inside it moves its items so far aside (pending_), to join them again when it ends.
// Each value is made where it stays, field by field: one copied whole right after its fields
// were written would wait for the writes to land.
ValueView& OperandList::NewItem() {
  return frames_.back().direct ? items_.Add() : pending_.Add();
}

void OperandList::ReadValue(ValueView& out) {
  const std::size_t size = text_.size();
  while (true) {
    // Lists that open here.
    while (pos_ < size && text_[pos_] == '(') {
      if (frames_.size() == kMaxNesting) {
        tooDeep_ = true;
        pos_ = size;
        frames_.clear();
        pending_.count = 0;
        SetWord(out, {});
        return;
      }
      if (!frames_.empty() && frames_.back().direct) {
        Frame& around = frames_.back();
        around.direct = false;
        around.pendingBase = pending_.count;
        for (std::size_t i = around.firstItem; i < items_.count; ++i) pending_.Add() = items_.at[i];
        items_.count = around.firstItem;
      }
      frames_.push_back(Frame{pos_, items_.count, pending_.count, true});
      ++pos_;
    }
    const std::size_t start = pos_;
    pos_ = SkipWord(pos_);
    SetWord(frames_.empty() ? out : NewItem(), text_.substr(start, pos_ - start));
    // The value ends an item: the list goes on after a ',', or ends at its ')' (or at the
    // end of the text, when it is not closed), perhaps ending the list around it too.
    while (true) {
      if (frames_.empty()) return;
      if (pos_ < size && text_[pos_] == ',') {
        ++pos_;
        break;
      }
      if (pos_ < size) {
        ++pos_;  // its ')'
      } else {
        ++unclosed_;
      }
      const Frame frame = frames_.back();
      frames_.pop_back();
      std::uint32_t first = static_cast<std::uint32_t>(frame.firstItem);
      std::uint32_t count = static_cast<std::uint32_t>(items_.count - frame.firstItem);
      if (!frame.direct) {
        first = static_cast<std::uint32_t>(items_.count);
        count = static_cast<std::uint32_t>(pending_.count - frame.pendingBase);
        for (std::size_t i = frame.pendingBase; i < pending_.count; ++i) items_.Add() = pending_.at[i];
        pending_.count = frame.pendingBase;
      }
      ValueView& list = frames_.empty() ? out : NewItem();
      if (pos_ < size && text_[pos_] != ',' && text_[pos_] != ')') {
        // Text glued to a list, e.g. "(A)B": one word.
        items_.count = first;
        pos_ = SkipWord(pos_);
        list.text = text_.substr(frame.start, pos_ - frame.start);
        list.first = list.count = 0;
        list.isList = list.quoted = false;
        continue;
      }
      list.text = {};
      list.first = first;
      list.count = count;
      list.isList = true;
      list.quoted = false;
    }
  }
}

}  // namespace imsrt::macro

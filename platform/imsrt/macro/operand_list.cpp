// operand_list.cpp - reads the operands of a statement, lists of any depth on an explicit stack.
#include "operand_list.h"

#include "character_classes.h"

namespace imsrt::macro {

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
  operands_.clear();
  items_.clear();
  pending_.clear();
  frames_.clear();
  strayClose_ = unterminated_ = tooDeep_ = false;
  unclosed_ = 0;
  const std::size_t size = text.size();
  while (size > 0) {
    OperandView operand;
    std::size_t nameEnd = pos_;
    if (nameEnd < size && chars::kNameStart(text[nameEnd])) {
      while (nameEnd < size && chars::kNamePart(text[nameEnd])) ++nameEnd;
      if (nameEnd < size && text[nameEnd] == '=') {
        operand.keyword = text.substr(pos_, nameEnd - pos_);
        pos_ = nameEnd + 1;
      }
    }
    operand.value = ReadValue();
    operands_.push_back(operand);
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
  for (const OperandView& operand : operands_) {
    const std::string_view written = operand.keyword;
    if (written.size() != keyword.size()) continue;
    std::size_t i = 0;
    while (i < written.size() && chars::Upper(written[i]) == keyword[i]) ++i;
    if (i == written.size()) return &operand;
  }
  return nullptr;
}

ValueView OperandList::ReadValue() {
  const std::size_t size = text_.size();
  while (true) {
    // Lists that open here.
    while (pos_ < size && text_[pos_] == '(') {
      if (frames_.size() == kMaxNesting) {
        tooDeep_ = true;
        pos_ = size;
        frames_.clear();
        pending_.clear();
        return ValueView{};
      }
      frames_.push_back(Frame{pos_, pending_.size()});
      ++pos_;
    }
    const std::size_t start = pos_;
    pos_ = SkipWord(pos_);
    ValueView value = Word(text_.substr(start, pos_ - start));
    // The value ends an item: the list goes on after a ',', or ends at its ')' (or at the
    // end of the text, when it is not closed), perhaps ending the list around it too.
    while (true) {
      if (frames_.empty()) return value;
      pending_.push_back(value);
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
      ValueView list;
      list.isList = true;
      list.first = static_cast<std::uint32_t>(items_.size());
      list.count = static_cast<std::uint32_t>(pending_.size() - frame.pendingBase);
      items_.insert(items_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(frame.pendingBase),
                    pending_.end());
      pending_.resize(frame.pendingBase);
      if (pos_ < size && text_[pos_] != ',' && text_[pos_] != ')') {
        // Text glued to a list, e.g. "(A)B": one word.
        items_.resize(list.first);
        pos_ = SkipWord(pos_);
        list = ValueView{};
        list.text = text_.substr(frame.start, pos_ - frame.start);
      }
      value = list;
    }
  }
}

// Steps over a word: up to a ',' or ')' outside quotes and outside the word's own
// parentheses ("A(B,C)" is one word).
std::size_t OperandList::SkipWord(std::size_t pos) {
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

ValueView OperandList::Word(std::string_view word) const {
  ValueView value;
  if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'' &&
      ClosingQuote(word, 0) == word.size() - 1) {
    value.quoted = true;
    value.text = word.substr(1, word.size() - 2);
  } else {
    value.text = word;
  }
  return value;
}

}  // namespace imsrt::macro

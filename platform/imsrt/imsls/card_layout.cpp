// card_layout.cpp - the columns of macro statements (see card_layout.h).
// SPDX-License-Identifier: Apache-2.0
#include "card_layout.h"

#include <algorithm>
#include <cctype>

namespace imsls {

namespace {

// The assembler's card: statement text in columns 1-71, the continuation mark in 72, the
// sequence field in 73-80, continued text from column 16.
constexpr int kStatementEnd = 71;
constexpr int kContinueFrom = 15;

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The end of the word starting at `from` (first blank at or after it).
std::size_t WordEnd(std::string_view body, std::size_t from) {
  while (from < body.size() && !Blank(body[from])) ++from;
  return from;
}
std::size_t SkipBlanks(std::string_view body, std::size_t from) {
  while (from < body.size() && Blank(body[from])) ++from;
  return from;
}

bool LooksLikeOperands(std::string_view word) {
  return word.find_first_of("=('") != std::string_view::npos;
}

Range LineRange(int line, std::size_t from, std::size_t to) {
  return {{line, static_cast<int>(from)}, {line, static_cast<int>(to)}};
}

class Scanner {
 public:
  explicit Scanner(CardLayout& out) : out_(out) {}

  void Run() {
    for (std::size_t i = 0; i < out_.lines.size(); ++i) Line(static_cast<int>(i), out_.lines[i]);
    Finish();
    std::sort(out_.tokens.begin(), out_.tokens.end(),
              [](const Token& a, const Token& b) { return a.range.start < b.range.start; });
  }

 private:
  void Line(int i, std::string_view line) {
    std::string_view body = line.substr(0, std::min<std::size_t>(line.size(), kStatementEnd));
    const bool continued = line.size() > kStatementEnd && !Blank(line[kStatementEnd]);
    std::string_view seq = line.size() > kStatementEnd + 1 ? line.substr(kStatementEnd + 1, 8) : "";
    if (seq.find_first_not_of(" \t") != std::string_view::npos)
      out_.tokens.push_back({LineRange(i, kStatementEnd + 1, kStatementEnd + 1 + seq.size()), TokenKind::Sequence});

    if (continues_ && cur_ >= 0) {
      StatementLayout& s = out_.statements[cur_];
      s.lastLine = i;
      s.sequence.emplace_back(seq);
      std::size_t c = kContinueFrom;
      if (c < body.size()) {
        if (operandsOpen_ || inQuote_) {
          if (!inQuote_) c = SkipBlanks(body, c);
          c = Operands(i, body, c);
          operandsOpen_ = inQuote_ || (!text_.empty() && text_.back() == ',');
        }
        Remark(i, body, c);
      }
    } else {
      Finish();
      if (body.find_first_not_of(" \t") == std::string_view::npos) {
        continues_ = false;
        return;
      }
      if (body[0] == '*' || body.substr(0, 2) == ".*") {
        out_.commentLines.push_back(i);
        out_.tokens.push_back({LineRange(i, 0, body.size()), TokenKind::Remark});
        continues_ = false;  // comment lines are never continued
        return;
      }
      if (body.substr(0, 2) == "//" || body.substr(0, 2) == "/*") {
        continues_ = false;
        return;
      }
      Start(i, body);
    }
    continues_ = continued;
    if (!continued) Finish();
  }

  void Start(int i, std::string_view body) {
    out_.statements.emplace_back();
    cur_ = static_cast<int>(out_.statements.size()) - 1;
    StatementLayout& s = out_.statements.back();
    s.firstLine = s.lastLine = i;
    s.sequence.emplace_back(out_.lines[i].size() > kStatementEnd + 1
                                ? out_.lines[i].substr(kStatementEnd + 1, 8) : std::string());
    std::size_t c = 0;
    std::size_t first = SkipBlanks(body, 0);
    std::size_t firstEnd = WordEnd(body, first);
    std::size_t second = SkipBlanks(body, firstEnd);
    std::size_t secondEnd = WordEnd(body, second);
    bool label = first == 0;
    // A word in column 1 followed by operands is the operation, as the reader takes it.
    if (label && (second >= body.size() || LooksLikeOperands(body.substr(second, secondEnd - second))))
      label = false;
    if (label) {
      s.hasLabel = true;
      s.label = Upper(body.substr(0, firstEnd));
      s.labelRange = LineRange(i, 0, firstEnd);
      out_.tokens.push_back({s.labelRange, TokenKind::Label});
      first = second;
      firstEnd = secondEnd;
    }
    if (first < body.size()) {
      s.hasOp = true;
      s.op = Upper(body.substr(first, firstEnd - first));
      s.opRange = LineRange(i, first, firstEnd);
      out_.tokens.push_back({s.opRange, TokenKind::Operation});
    }
    c = SkipBlanks(body, firstEnd);
    inQuote_ = false;
    c = Operands(i, body, c);
    // An operation alone on a continued card has its operands on the next one.
    operandsOpen_ = inQuote_ || text_.empty() || text_.back() == ',';
    Remark(i, body, c);
  }

  // Reads operand characters from `c` up to a blank outside quotes; returns where it stopped.
  std::size_t Operands(int i, std::string_view body, std::size_t c) {
    while (c < body.size()) {
      char ch = body[c];
      if (!inQuote_ && Blank(ch)) break;
      if (ch == '\'') inQuote_ = !inQuote_;  // a doubled quote toggles twice
      text_.push_back(ch);
      pos_.push_back({i, static_cast<int>(c)});
      ++c;
    }
    return c;
  }

  void Remark(int i, std::string_view body, std::size_t c) {
    std::size_t from = SkipBlanks(body, c);
    std::size_t to = body.find_last_not_of(" \t");
    if (from >= body.size() || to == std::string_view::npos || to < from) return;
    StatementLayout& s = out_.statements[cur_];
    if (!s.remark.empty()) s.remark += ' ';
    s.remark += body.substr(from, to + 1 - from);
    out_.tokens.push_back({LineRange(i, from, to + 1), TokenKind::Remark});
  }

  Range Span(std::size_t from, std::size_t to) const {  // [from, to) of text_
    Position end = pos_[to - 1];
    end.col += 1;
    return {pos_[from], end};
  }

  // Tokens for [from, to) of text_, one per line it crosses.
  void Emit(std::size_t from, std::size_t to, TokenKind kind) {
    while (from < to) {
      std::size_t e = from;
      while (e < to && pos_[e].line == pos_[from].line) ++e;
      out_.tokens.push_back({Span(from, e), kind});
      from = e;
    }
  }

  void Finish() {
    if (cur_ < 0) return;
    StatementLayout& s = out_.statements[cur_];
    if (!text_.empty()) s.operandsRange = Span(0, text_.size());
    std::size_t start = 0;
    int depth = 0;
    bool quote = false;
    for (std::size_t k = 0; k <= text_.size(); ++k) {
      if (k < text_.size()) {
        char ch = text_[k];
        if (ch == '\'') quote = !quote;
        if (quote) continue;
        if (ch == '(') ++depth;
        if (ch == ')' && depth > 0) --depth;
        if (ch != ',' || depth > 0) continue;
      }
      if (k > start || k < text_.size()) Operand(s, start, k);
      start = k + 1;
    }
    text_.clear();
    pos_.clear();
    cur_ = -1;
    continues_ = false;
    inQuote_ = false;
  }

  void Operand(StatementLayout& s, std::size_t from, std::size_t to) {
    OperandLayout o;
    if (to > from) o.range = Span(from, to);
    o.text = text_.substr(from, to - from);
    std::size_t valueFrom = from;
    for (std::size_t k = from; k < to; ++k) {
      char ch = text_[k];
      if (ch == '(' || ch == '\'') break;
      if (ch == '=') {
        o.keyword = Upper(text_.substr(from, k - from));
        if (k > from) {
          o.keywordRange = Span(from, k);
          Emit(from, k, TokenKind::Keyword);
        }
        valueFrom = k + 1;
        break;
      }
    }
    o.valueText = text_.substr(valueFrom, to - valueFrom);
    std::vector<int> items;
    std::size_t k = valueFrom;
    while (k < to) {
      char ch = text_[k];
      if (ch == '(') {
        items.push_back(0);
        ++k;
        continue;
      }
      if (ch == ')') {
        if (!items.empty()) items.pop_back();
        ++k;
        continue;
      }
      if (ch == ',') {
        if (!items.empty()) ++items.back();
        ++k;
        continue;
      }
      std::size_t e = k;
      bool quoted = false, inq = false;
      while (e < to && (inq || (text_[e] != '(' && text_[e] != ')' && text_[e] != ','))) {
        if (text_[e] == '\'') {
          inq = !inq;
          quoted = true;
        }
        ++e;
      }
      ValueWord w;
      std::string_view raw = std::string_view(text_).substr(k, e - k);
      w.text = quoted ? std::string(raw) : Upper(raw);
      w.range = Span(k, e);
      w.depth = static_cast<int>(items.size());
      w.item = items.empty() ? 0 : items.back();
      bool number = !quoted && std::all_of(raw.begin(), raw.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
      Emit(k, e, quoted ? TokenKind::Quoted : number ? TokenKind::Number : TokenKind::Value);
      o.words.push_back(std::move(w));
      k = e;
    }
    s.operands.push_back(std::move(o));
  }

  CardLayout& out_;
  int cur_ = -1;
  bool continues_ = false;
  bool operandsOpen_ = false;
  bool inQuote_ = false;
  std::string text_;            // the statement's operand characters, continuations joined
  std::vector<Position> pos_;   // where each of them stands
};

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.emplace_back(text.substr(start, cut - start));
    if (nl == std::string_view::npos) return lines;
    start = nl + 1;
  }
  return lines;
}

CardLayout LayOut(std::string_view text) {
  CardLayout out;
  out.lines = SplitLines(text);
  Scanner(out).Run();
  return out;
}

const OperandLayout* StatementLayout::OperandAt(Position p) const {
  for (const auto& o : operands)
    if (o.range.ContainsOrTouches(p)) return &o;
  return nullptr;
}

const OperandLayout* StatementLayout::Find(std::string_view keyword) const {
  for (const auto& o : operands)
    if (o.keyword == keyword) return &o;
  return nullptr;
}

const StatementLayout* CardLayout::StatementAt(int line) const {
  auto it = std::upper_bound(statements.begin(), statements.end(), line,
                             [](int l, const StatementLayout& s) { return l < s.firstLine; });
  if (it == statements.begin()) return nullptr;
  --it;
  return line <= it->lastLine ? &*it : nullptr;
}

const StatementLayout* CardLayout::StatementStartingAt(int line1) const {
  const StatementLayout* s = StatementAt(line1 - 1);
  return s && s->firstLine == line1 - 1 ? s : nullptr;
}

}  // namespace imsls

// macro_source.h - reads IBM assembler macro source (DBD, PSB, MFS and stage 1 decks) into
// statements with their operands.
//
// Statement rules: columns 1-71 hold the statement; a label starts in column 1; '*' in
// column 1 makes a comment line; a non-blank column 72 continues the statement on the next
// line, where the continued text resumes at column 16; columns 73-80 (sequence numbers) are
// ignored; text after the operands and a blank is a remark. Statements may start in any
// column after the label field. Tabs, CRLF or LF line ends and a missing final newline are
// accepted. With Encoding::Ibm1047 the input is EBCDIC in fixed 80-byte records.
//
// Lines starting "*" or ".*" are comments and are never continued, so a box of asterisks
// that reaches column 72 does not swallow the next statement. A word in column 1 followed
// by operands (a word holding "=", "(" or a quote) is taken as the operation, not a label,
// as hand-written sources often start statements there.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace imsrt::macro {

enum class Encoding { Ascii, Ibm1047 };

// An operand value: a word ("HDAM", "12", "'A B'" with its quotes removed and quoted=true),
// or a parenthesised list of values, which may nest and may hold empty positions
// (RULES=(,HERE) gives the items "", "HERE").
struct Value {
  std::string text;           // the word; empty for a list or an empty position
  std::vector<Value> items;   // the list items when isList
  bool isList = false;
  bool quoted = false;

  bool empty() const { return !isList && text.empty(); }
};

struct Operand {
  std::string keyword;  // upper case; empty for a positional operand
  Value value;
};

struct Statement {
  int line = 0;          // 1-based line (record) number where the statement starts
  std::string label;     // upper case; empty when there is none
  std::string op;        // upper case operation, e.g. "SEGM"
  std::vector<Operand> operands;
  std::string text;      // the statement as read (continuations joined), for messages
  // False when an error was reported for this statement (its operands may be incomplete);
  // callers should not act on such a statement.
  bool ok = true;

  // The first operand with this keyword, or nullptr.
  const Operand* Find(std::string_view keyword) const;
  // Positional operands in order.
  std::vector<const Operand*> Positional() const;
};

enum class Severity { Info = 0, Warning = 4, Error = 8 };

struct Diagnostic {
  int line = 0;
  Severity severity = Severity::Error;
  std::string message;
  std::string statement;  // the statement text the diagnostic is about (may be empty)
};

struct ReadOptions {
  Encoding encoding = Encoding::Ascii;
  // Assembler noise that is passed over without a diagnostic.
  bool skipNoise = true;  // TITLE, PRINT, SPACE, EJECT
};

// Index of the quote closing the quoted string that opens at `open` in `word` (a doubled
// quote inside stands for one quote), or npos when it is not closed.
std::size_t ClosingQuote(std::string_view word, std::size_t open);

// Reads all statements of a source. Problems (unbalanced parentheses, an unterminated
// quote, a continuation at the end of the file, binary bytes) are reported in
// `diagnostics` with their line, and reading goes on with the next statement.
std::vector<Statement> ReadSource(std::string_view source, const ReadOptions& options,
                                  std::vector<Diagnostic>* diagnostics);

// The same, handing each statement to `onStatement` as soon as it is complete, in source
// order, without keeping them all (for large decks).
void ForEachStatement(std::string_view source, const ReadOptions& options,
                      std::vector<Diagnostic>* diagnostics,
                      const std::function<void(Statement&)>& onStatement);

// The same with the diagnostics unchanged, but the operands are not parsed: each statement
// (its `operands` left empty) comes with its operand text, continuations joined and blanks
// outside quotes gone, for callers that look at the operands of a few statements only.
void ForEachStatementText(std::string_view source, const ReadOptions& options,
                          std::vector<Diagnostic>* diagnostics,
                          const std::function<void(Statement&, std::string_view)>& onStatement);

// Reads a file; on a read error returns false with a message in `error`.
bool ReadSourceFile(const std::string& path, const ReadOptions& options,
                    std::vector<Statement>* statements, std::vector<Diagnostic>* diagnostics,
                    std::string* error);

}  // namespace imsrt::macro

// macro_source.h - reads IBM assembler macro source (DBD, PSB, MFS and stage 1 decks) into
// statements with their operands.
//
// Statement rules are the assembler's: columns 1-71 hold the statement; a label starts in
// column 1; '*' or '.*' in column 1 makes a comment line; a non-blank column 72 continues the
// statement on the next line, whose columns 1-15 must be blank (else the statement is in
// error, as ASMA144E has it) and whose text resumes in column 16; columns 73-80 (sequence
// numbers) are ignored; text after the operands and a blank is a remark. Statements may start
// in any column after the label field. Tabs, CRLF or LF line ends and a missing final newline
// are accepted. Input is recognised by itself: lines of ASCII, ASCII card images of 80 bytes
// without line ends, or IBM-1047 EBCDIC in 80-byte records (ReadOptions can insist on one).
// JCL lines around or inside a deck ("//" or "/*" in columns 1-2) are passed over with one
// note.
//
// Comment lines are never continued, so a box of asterisks that reaches column 72 does not
// swallow the next statement. A word in column 1 followed by operands (a word holding "=",
// "(" or a quote) is taken as the operation, not a label, as hand-written sources often start
// statements there.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "operand_list.h"

namespace imsrt::macro {

enum class Encoding {
  Auto,     // recognised from the first bytes of the input
  Ascii,    // lines, or 80-byte card images when the input holds no line end
  Ibm1047,  // EBCDIC (IBM-1047, or the code page of ReadOptions) in 80-byte records or in
            // lines ended by NL (0x15) or LF (0x25), as z/OS writes them
};

struct ReadOptions {
  Encoding encoding = Encoding::Auto;
  // The EBCDIC code page of EBCDIC records (IBM037, IBM273, ...; code_page.h); none: IBM-1047.
  std::shared_ptr<const CodePage> codePage;
  // Assembler noise that is passed over without a diagnostic.
  bool skipNoise = true;  // TITLE, PRINT, SPACE, EJECT
};

enum class Severity { Info = 0, Warning = 4, Error = 8 };

struct Diagnostic {
  int line = 0;
  Severity severity = Severity::Error;
  std::string message;
  std::string statement;  // the statement text the diagnostic is about (may be empty)
};

// A statement as the reader hands it over: the views and the operands stay valid until the
// handler returns.
struct StatementView {
  int line = 0;                  // 1-based line (record) number where the statement starts
  std::string_view label;        // upper case; empty when there is none
  std::string_view op;           // upper case operation, e.g. "SEGM"
  std::string_view text;         // the statement as read (continuations joined), for messages
  std::string_view operandText;  // continuations joined, blanks outside quotes gone
  const OperandList* operands = nullptr;
  bool noise = false;  // assembler noise (TITLE, PRINT, ...), when handed over unparsed
  // False when an error was reported for this statement (its operands may be incomplete);
  // callers should not act on such a statement.
  bool ok = true;
};

// An operand value held on its own: a word (quotes removed, quoted=true), or a list.
struct Value {
  std::string text;          // the word; empty for a list or an empty position
  std::vector<Value> items;  // the list items when isList
  bool isList = false;
  bool quoted = false;

  bool empty() const { return !isList && text.empty(); }
};

struct Operand {
  std::string keyword;  // upper case; empty for a positional operand
  Value value;
};

// A statement held on its own (the generators keep the statements of a source).
struct Statement {
  int line = 0;
  std::string label;
  std::string op;
  std::vector<Operand> operands;
  std::string text;
  bool ok = true;

  // The first operand with this keyword, or nullptr.
  const Operand* Find(std::string_view keyword) const;
  // Positional operands in order.
  std::vector<const Operand*> Positional() const;
};

// The statement of a view, copied.
Statement ToStatement(const StatementView& view);

// Reads all statements of a source. Problems (unbalanced parentheses, an unterminated quote,
// a continuation at the end of the file, binary bytes, a continuation line with text in
// columns 1-15) are reported in `diagnostics` with their line, and reading goes on with the
// next statement.
std::vector<Statement> ReadSource(std::string_view source, const ReadOptions& options,
                                  std::vector<Diagnostic>* diagnostics);

// The largest source file ReadSourceFile takes: the statements of a source are all kept.
inline constexpr std::size_t kMaxSourceFileSize = 64u << 20;

// Reads a file; on a read error, or a file larger than kMaxSourceFileSize, returns false
// with a message in `error`.
bool ReadSourceFile(const std::string& path, const ReadOptions& options,
                    std::vector<Statement>* statements, std::vector<Diagnostic>* diagnostics,
                    std::string* error);

// Opens a source file for reading: a descriptor, or -1 with a message in `error` (also for a
// directory, or a file larger than `limit` bytes when a limit is given).
int OpenSourceFile(const std::string& path, std::size_t limit, std::string* error);

// Streams a file through `handler` a statement at a time, in chunks, whatever its size
// (large stage 1 decks). False with a message in `error` when the file cannot be read.
bool ForEachStatementInFile(const std::string& path, const ReadOptions& options,
                            const std::function<void(const StatementView&)>& handler,
                            const std::function<void(Diagnostic&&)>& onDiagnostic,
                            std::string* error);

}  // namespace imsrt::macro

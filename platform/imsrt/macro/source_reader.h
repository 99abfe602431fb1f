// source_reader.h - assembles macro statements from source bytes fed in pieces of any size,
// so that a deck of any length is read with little memory.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "macro_source.h"

namespace imsrt::macro {

class SourceReader {
 public:
  using StatementHandler = std::function<void(const StatementView&)>;
  using DiagnosticHandler = std::function<void(Diagnostic&&)>;

  // The longest statement read (continuations joined); a longer one is an error.
  static constexpr std::size_t kMaxStatementLength = 64 * 1024;

  // Statements go to `onStatement` in source order as soon as they are complete; problems to
  // `onDiagnostic` (which may be empty) as they are found, before the statement they are
  // about.
  //
  // Without `parseOperands` the statements come with their operand text only (operands
  // null; `noise` set for the statements to be passed over), and CompleteStatement does the
  // rest elsewhere, so that reading lines and reading operands can go on side by side.
  SourceReader(const ReadOptions& options, StatementHandler onStatement,
               DiagnosticHandler onDiagnostic, bool parseOperands = true);

  // Reads the operands of a statement handed over unparsed into `list`, reports their
  // problems (making the statement not ok) and answers whether the statement is to be acted
  // on (it is not noise).
  static bool CompleteStatement(StatementView& view, OperandList& list,
                                std::vector<std::string>& problems,
                                const DiagnosticHandler& onDiagnostic);

  // The next bytes of the source; a line or record may be split between two calls.
  void Feed(std::string_view bytes);
  // The end of the source.
  void Finish();

 private:
  enum class Mode { Detecting, Lines, Records };
  enum class OperandMode { Operands, Remarks };
  enum class Resume { FirstNonBlank, Column16 };

  void Detect();
  void FeedLines(std::string_view bytes);
  void FeedRecords(std::string_view bytes);
  void Record(std::string_view record);
  // A line or record of the input, in the input's encoding.
  void TextLine(int number, std::string_view raw);
  // EBCDIC bytes as Latin-1 (the code page's table, else IBM-1047's), in a buffer used again.
  std::string_view ToLatin1(std::string_view ebcdic);

  void Line(int number, std::string_view raw);
  void JclLine(int number);
  void EndOfInput();
  std::string_view Columns(int number, std::string_view raw);
  // `text` is `body` without its trailing blanks.
  void StartLine(int number, std::string_view body, std::string_view text, bool continues);
  void ContinuationLine(int number, std::string_view body, bool continues);
  void ScanOperands(std::string_view body, std::size_t start, bool continues);
  void ContinuationWarning(int number, const std::string& message);
  void CheckLastComma(int number);
  void AppendOperands(const char* text, std::size_t size);
  void AppendText(std::string_view piece);
  void EndStatement();
  void Report(int line, Severity severity, std::string message, std::string statement = {});

  ReadOptions options_;
  StatementHandler onStatement_;
  DiagnosticHandler onDiagnostic_;
  bool parseOperands_ = true;

  Mode mode_ = Mode::Detecting;
  Encoding encoding_ = Encoding::Auto;
  char lineEnd_ = '\n';   // of Mode::Lines: LF, or EBCDIC NL (0x15) or LF (0x25)
  bool refused_ = false;  // the input is not of the encoding given: nothing is read
  std::string latin1_;
  std::string head_;      // the first bytes, while the input is being recognised
  std::string partial_;   // a line or record not yet complete
  bool havePartial_ = false;
  int number_ = 0;        // lines or records read

  // The statement being assembled.
  bool active_ = false;   // a statement is open and its next line continues it
  bool discard_ = false;  // the open statement was rejected; its continuations are skipped
  bool commentContinues_ = false;  // a comment line continued (column 72): the next is comment
  bool commaOmitted_ = false;      // the operands ended without a comma on a continued line
  bool continuationWarned_ = false;  // one ASMA430W-432W per statement
  int line_ = 0;
  std::string label_, op_, text_, operands_;
  bool ok_ = true;
  bool tooLong_ = false;
  OperandMode operandMode_ = OperandMode::Operands;
  Resume resume_ = Resume::FirstNonBlank;
  bool quote_ = false;

  bool binaryLine_ = false;
  int binaryReports_ = 0;
  bool jclNoted_ = false;
  std::string cols_;
  OperandList operandList_;
  std::vector<std::string> problems_;
};

}  // namespace imsrt::macro

// extractor.h - turns the APPLCTN and TRANSACT statements of a stage 1 deck, a statement at
// a time, into the lines of a transaction file and the problems found.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro_source.h"
#include "stage1.h"
#include "stage1_internal.h"

namespace imsrt::stage1 {

// A name as the transaction file holds it: upper case, blank padded to 8 characters.
struct Name8 {
  char bytes[8];
  std::size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};
// `text` upper-cased into `out` when it is an IMS name (1-8 characters, not starting with a
// digit); false when it is not.
bool PackName(std::string_view text, Name8* out);

// The ranges IMS takes, and what the catalog record holds.
struct Range {
  int limit;
  std::size_t digits;  // of the limit
};
inline constexpr Range kProcessingLimit{65535, 5};  // PROCLIM count
inline constexpr int kMaxStoredLimit = 9999;        // the record's four digits
inline constexpr int kMinSpaSize = 16;              // SPA size, when one is given
inline constexpr Range kSpaSize{32767, 5};
inline constexpr Range kSegno{99999, 5};            // the record's five digits

class Extractor {
 public:
  using ProblemHandler = std::function<void(Problem&&)>;
  // A transaction as the kLineWidth columns of its transaction file line.
  using LineHandler = std::function<void(const char* line)>;

  // `deckSize` (the bytes of the deck, when known) sizes the table of names once.
  Extractor(ProblemHandler onProblem, LineHandler onLine, std::size_t deckSize = 0);

  void Statement(const macro::StatementView& statement);
  void Diagnostic(macro::Diagnostic&& diagnostic);
  // The end of the deck: the last application's entry, and what the deck as a whole lacks.
  void Finish();

  int Extracted() const { return extracted_; }
  int Rejected() const { return rejected_; }

 private:
  struct App {
    int line = 0;
    bool valid = false;
    bool batch = false;
    Name8 psb;
    // The application's transaction file line, the name and numbers of each transaction
    // put in; a batch program's one entry is written when the application ends.
    char entry[kLineWidth];
    bool batchEntry = false;  // a batch program's entry is to be written
    bool batchTaken = false;  // its first TRANSACT was read
    int batchCodeLine = 0;
    Name8 batchCode;
  };

  void Application(const macro::StatementView& s);
  void EndApplication();
  void Transact(const macro::StatementView& s);
  void BatchTransact(const macro::StatementView& s, const std::vector<Name8>& codes,
                     int badCodes, bool firstBad);
  bool Numbers(const macro::StatementView& s, int* limit, int* spaSize, int* segments);
  bool Name(const macro::StatementView& s, std::string_view keyword, const macro::ValueView& v,
            Name8* out);
  bool Number(const macro::StatementView& s, const char* what, const macro::ValueView& v,
              const Range& range, int* out);
  void TransactOperands();
  const macro::OperandView* Find(std::string_view keyword) const;
  const macro::ValueView& First(const macro::ValueView& v) const;
  void Error(const macro::StatementView& s, std::string message);
  void Warning(const macro::StatementView& s, std::string message);
  void AlreadyDefined(const macro::StatementView& s, const char* what, const Name8& name,
                      int first);
  static void PutNumbers(char* entry, int limit, int spaSize, int segments);
  void FailBatch();

  ProblemHandler onProblem_;
  LineHandler onLine_;
  const macro::OperandList* operands_ = nullptr;  // of the statement being read
  struct TransactKeywords {
    const macro::OperandView* code = nullptr;
    const macro::OperandView* proclim = nullptr;
    const macro::OperandView* spa = nullptr;
    const macro::OperandView* segno = nullptr;
  };
  TransactKeywords transact_;  // of the TRANSACT being read
  std::optional<App> app_;
  std::vector<Name8> codes_;  // the codes of the TRANSACT being read
  // Record keys (kRecordKey) and transaction codes (kCode), each with the line that took it;
  // a transaction's code and key are mostly the same name, found in one look-up's reach.
  static constexpr unsigned kRecordKey = 0;
  static constexpr unsigned kCode = 1;
  NameLines names_;
  // The most names the table is sized for at the start (it grows beyond as needed).
  static constexpr std::size_t kMaxExpectedNames = std::size_t{1} << 20;
  NameLines psbs_;  // the PSBs named by APPLCTN statements
  int extracted_ = 0;
  int rejected_ = 0;
  bool anyStatement_ = false;
  bool anyApplication_ = false;
};

}  // namespace imsrt::stage1

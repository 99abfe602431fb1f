// stage1.h - transactions out of IMS stage 1 source, the transaction file, and its import
// into (and export from) the transaction catalog of a location.
//
// The transaction file is plain text, one transaction a line in the columns of bytes 0-41
// of the catalog transaction record (see README.md beside this header). Lines starting
// with "*" and blank lines are passed over, so the file can be edited by hand.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_store.h"
#include "macro_source.h"
#include "record_layout.h"

namespace imsrt::stage1 {

// The width of a transaction file line: the transaction record's fields before its stamp.
inline constexpr std::size_t kLineWidth = store::layout::transaction::kFileLine.width;

// One transaction entry: bytes 0-41 of a catalog transaction record.
struct Transaction {
  std::string programType;  // "MPP", "BMP", ... (at most 4)
  std::string name;         // transaction name (at most 8); may be empty for a BMP
  std::string psb;          // PSB name (at most 8)
  std::string program;      // program name (at most 8)
  int processingLimit = 0;  // 0..9999; 0: IMS's default applies
  int spaSize = 0;          // 0..99999
  int maxSegments = 0;      // 0..99999

  // The catalog key: the program name for "BMP" and "DLI", else the transaction name.
  std::string Key() const;
  bool operator==(const Transaction&) const = default;
};

// Where the jobs write what they did. Lines have no line end.
class Log {
 public:
  virtual ~Log() = default;
  virtual void Write(const std::string& line) = 0;
};

// Appends to a log file (the IMS log): each Write is one line, written at once.
class FileLog : public Log {
 public:
  explicit FileLog(const std::string& path);
  ~FileLog() override;
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why the file did not open (a link, another user's file, a system error), empty when it did.
  const std::string& OpenError() const { return openError_; }
  // True when a line could not be written (the log is not open, or a write failed).
  bool Failed() const { return failed_; }
  const std::string& Path() const { return path_; }
  void Write(const std::string& line) override;

 private:
  std::string path_;
  int fd_ = -1;
  std::string openError_;
  bool failed_ = false;
};

// Collects lines in memory (tests, callers that show the log themselves).
class MemoryLog : public Log {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Writes the first line of a job's log entry: the local date and time, "IMSDEV", the job.
void LogHeading(Log& log, const std::string& job);

// The IMS log file: $IMSLOG, else ims.log in the user's state directory (made when missing),
// never the current directory, which may be a shared one.
std::string ImsLogPath();
// Location 1 of the open IMS location, as every part of the run-time finds it
// (imsrt::LocationText); empty when there is none.
std::string LocationOneDirectory();

struct Counts {
  int extracted = 0;
  int added = 0;
  int replaced = 0;
  int deleted = 0;
  int rejected = 0;
  int kept = 0;  // import without replace: already in the catalog, left as it was
};

struct Result {
  bool ok = true;         // no errors (warnings do not count)
  bool completed = true;  // false when a file or the catalog could not be used at all
  Counts counts;
};

// A problem found in a stage 1 file or a transaction file.
struct Problem {
  int line = 0;  // 0: the file as a whole
  bool error = true;
  std::string message;
  std::string statement;  // the statement or line the problem is about (may be empty)
  bool note = false;      // for information only (neither error nor warning)
};

// --- Stage 1 extract ---------------------------------------------------------------------

// Transactions defined by the APPLCTN and TRANSACT statements of stage 1 source (ASCII
// lines or card images, or IBM-1047 in 80-byte records, recognised by itself). Problems are
// added to `problems` in source order; transactions with a problem are left out.
std::vector<Transaction> ExtractFromSource(std::string_view source,
                                           std::vector<Problem>* problems);

// Job 1: reads `stage1Path` a piece at a time and writes its transactions to
// `transactionPath` through a temporary file, which replaces it only when transactions were
// extracted: a deck that gives none (empty, binary, not a stage 1 deck) leaves the file as it
// was. The catalog is not touched. Logs the files, each problem as FILE:LINE: error: ...,
// and the counts. `read` says how the deck is encoded (by default it is recognised by itself:
// ASCII lines or card images, IBM-1047 records or lines).
Result ExtractTransactions(const std::string& stage1Path, const std::string& transactionPath,
                           Log& log, const macro::ReadOptions& read = {});

// --- Transaction file ------------------------------------------------------------------

// One line of the transaction file (kLineWidth characters, no line end).
std::string FormatTransactionLine(const Transaction& transaction);
// Parses one line; false with a message when it is not a valid transaction.
bool ParseTransactionLine(std::string_view line, Transaction* transaction,
                          std::string* message);

struct TransactionFileLine {
  int line = 0;
  Transaction transaction;
};

// A line longer than this is rejected without being kept whole.
inline constexpr std::size_t kMaxLineLength = 1024;

// Reads a transaction file a piece at a time: each valid line to `onLine`, each invalid one
// (also a key that appears twice) to `onProblem`, in file order. False with a message when
// the file cannot be read.
bool ForEachTransactionLine(const std::string& path,
                            const std::function<void(TransactionFileLine&&)>& onLine,
                            const std::function<void(Problem&&)>& onProblem, std::string* error);
// The same, collected.
bool ReadTransactionFile(const std::string& path, std::vector<TransactionFileLine>* transactions,
                         std::vector<Problem>* problems, std::string* error);
// Writes the file in full through a temporary file of its own and a rename.
bool WriteTransactionFile(const std::string& path, const std::vector<Transaction>& transactions,
                          std::string* error);

// The catalog record for a transaction (blank outside bytes 0-41), and back.
store::Record ToRecord(const Transaction& transaction);
Transaction FromRecord(const store::Record& record);

// --- Import and export -----------------------------------------------------------------

struct ImportOptions {
  bool replaceExisting = false;  // else existing transactions are kept as they are
  bool deleteExisting = false;   // remove every transaction of the catalog first
};

// Job 2: loads a transaction file into the transaction catalog of `locationDir` in one
// catalog transaction, reading it a piece at a time; a missing transaction catalog file is
// created. Invalid lines are rejected (and make the result not ok); a catalog failure
// leaves the catalog as it was. A file that holds no transaction changes nothing, and with
// deleteExisting neither does a file with any rejected line: both are errors.
Result ImportTransactions(const std::string& locationDir, const std::string& path,
                          const ImportOptions& options, Log& log);
// The same into a location the caller has open for writing.
Result ImportTransactions(store::Location& location, const std::string& path,
                          const ImportOptions& options, Log& log);

// Writes every transaction of the catalog of `locationDir` to a transaction file.
Result ExportTransactions(const std::string& locationDir, const std::string& path, Log& log);

}  // namespace imsrt::stage1

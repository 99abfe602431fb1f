// import_export.cpp - loads a transaction file into a location's transaction catalog in one
// catalog transaction, and writes the catalog's transactions out as a transaction file; both
// a line at a time.
// SPDX-License-Identifier: Apache-2.0
#include <cstring>

#include "problem_log.h"
#include "stage1.h"
#include "stage1_internal.h"
#include "transaction_file_writer.h"

namespace imsrt::stage1 {

namespace {

using store::File;
using store::Location;

std::string StoreMessage(const store::Error& error) {
  return error.message.empty() ? "catalog status " + error.status
                               : error.message + " (status " + error.status + ")";
}

Result Fail(Log& log, ProblemLog& problems, Result result, const std::string& message,
            bool import) {
  problems.Add(Problem{0, true, message, {}});
  problems.Finish();
  result.ok = false;
  result.completed = false;
  LogCounts(log, result.counts, import);
  LogOutcome(log, false);
  return result;
}

// The import, into `given` when set, else into the catalog of `locationDir`.
Result Import(const std::string& locationDir, Location* given, const std::string& path,
              const ImportOptions& options, Log& log) {
  Result result;
  LogHeading(log, "transaction import");
  log.Write("  transaction file: " + path);
  log.Write("  location: " + (locationDir.empty() ? std::string("(none)") : locationDir));
  log.Write(std::string("  options: ") +
            (options.replaceExisting ? "add and replace existing" : "add new only") +
            (options.deleteExisting ? ", delete existing first" : ""));
  ProblemLog problems(log, path);

  if (locationDir.empty()) {
    return Fail(log, problems, result, "no IMS location is set (IMSLIB or IMSDAT)", true);
  }
  store::Error storeError;
  std::unique_ptr<Location> opened;
  Location* location = given;
  if (!location) {
    opened = Location::Open(locationDir, Location::Mode::Write, true, &storeError);
    location = opened.get();
  }
  if (!location) {
    return Fail(log, problems, result,
                "cannot open the catalog of " + locationDir + ": " + StoreMessage(storeError),
                true);
  }
  if (location->ReadOnly()) {
    return Fail(log, problems, result, "the catalog of " + locationDir + " is read-only", true);
  }
  if (!location->Begin(&storeError)) {
    return Fail(log, problems, result,
                "cannot start the catalog update: " + StoreMessage(storeError), true);
  }

  // From here on the import lands whole or not at all.
  auto undo = [&](const std::string& message, bool completed) {
    location->Rollback();
    Result failed = result;
    failed.counts.added = failed.counts.replaced = failed.counts.deleted = 0;
    failed.counts.kept = 0;
    failed.ok = false;
    failed.completed = completed;
    problems.Add(Problem{0, true, message + "; the catalog is unchanged", {}});
    problems.Finish();
    LogCounts(log, failed.counts, true);
    LogOutcome(log, false);
    return failed;
  };

  const bool present = location->FilePresent(File::Transactions, &storeError);
  if (!storeError.status.empty())
    return undo("cannot read the transaction file: " + StoreMessage(storeError), false);
  if (!present) {
    if (!location->CreateFile(File::Transactions, &storeError)) {
      return undo("cannot create the transaction file: " + StoreMessage(storeError), false);
    }
    log.Write("  the transaction file of the catalog was created");
  } else if (options.deleteExisting) {
    std::unique_ptr<store::Cursor> cursor = location->Records(File::Transactions, "", &storeError);
    if (!cursor) return undo("cannot read the transactions: " + StoreMessage(storeError), false);
    int count = 0;
    while (true) {
      store::Error next;
      if (cursor->Step(&next) != nullptr) {
        ++count;
        continue;
      }
      if (!next.status.empty() && next.status != store::status::kEnd) {
        return undo("cannot read the transactions: " + StoreMessage(next), false);
      }
      break;
    }
    cursor.reset();
    if (!location->Clear(File::Transactions, &storeError)) {
      return undo("cannot delete the existing transactions: " + StoreMessage(storeError), false);
    }
    result.counts.deleted = count;
  }

  // With "delete existing" every line must be good: a file picked by mistake must not
  // empty the catalog. The first rejected line stops the writes; the rest is still checked.
  bool writing = true;
  int transactions = 0;
  std::string catalogFailure;
  auto add = [&](const TransactionFileLine& line) {
    const Transaction& t = line.transaction;
    // Most lines are new: try the insert first and look at the existing entry only when
    // the key is taken.
    if (location->Insert(File::Transactions, ToRecord(t), &storeError)) {
      ++result.counts.added;
      return;
    }
    const std::string key = t.Key();
    const std::string where = "line " + std::to_string(line.line) + ": ";
    if (storeError.status != store::status::kDuplicate) {
      catalogFailure = where + "cannot add " + TrimmedKey(key) + ": " + StoreMessage(storeError);
      return;
    }
    if (!options.replaceExisting) {
      ++result.counts.kept;
      return;
    }
    std::optional<store::Record> existing = location->Get(File::Transactions, key, &storeError);
    if (!existing) {
      catalogFailure = where + "cannot read " + TrimmedKey(key) + ": " + StoreMessage(storeError);
      return;
    }
    // Keep the bytes beyond the transaction fields as the catalog has them.
    const store::Record record = ToRecord(t);
    std::memcpy(existing->data(), record.data(), kLineWidth);
    if (!location->Replace(File::Transactions, key, *existing, &storeError)) {
      catalogFailure = where + "cannot replace " + TrimmedKey(key) + ": " + StoreMessage(storeError);
      return;
    }
    ++result.counts.replaced;
  };
  std::string error;
  const bool read = ForEachTransactionLine(
      path,
      [&](TransactionFileLine&& line) {
        ++transactions;
        if (writing && catalogFailure.empty()) add(line);
      },
      [&](Problem&& problem) {
        problems.Add(problem);
        ++result.counts.rejected;
        result.ok = false;
        if (options.deleteExisting) writing = false;
      },
      &error);
  if (!read) return undo(error, false);
  if (!catalogFailure.empty()) return undo(catalogFailure, false);
  if (transactions == 0) {
    return undo(result.counts.rejected == 0 ? "the transaction file holds no transactions"
                                            : "no line of the transaction file is a transaction",
                true);
  }
  if (options.deleteExisting && result.counts.rejected > 0) {
    return undo("with \"delete existing\" every line must be a good transaction, and " +
                    std::to_string(result.counts.rejected) +
                    (result.counts.rejected == 1 ? " was rejected" : " were rejected") + "; nothing was "
                    "deleted or imported",
                true);
  }
  if (!location->Commit(&storeError)) {
    return undo("cannot complete the catalog update: " + StoreMessage(storeError), false);
  }
  problems.Finish();
  LogCounts(log, result.counts, true);
  LogOutcome(log, result.ok);
  return result;
}

}  // namespace

Result ImportTransactions(const std::string& locationDir, const std::string& path,
                          const ImportOptions& options, Log& log) {
  return Import(locationDir, nullptr, path, options, log);
}

Result ImportTransactions(store::Location& location, const std::string& path,
                          const ImportOptions& options, Log& log) {
  return Import(location.Directory(), &location, path, options, log);
}

Result ExportTransactions(const std::string& locationDir, const std::string& path, Log& log) {
  Result result;
  LogHeading(log, "transaction export");
  log.Write("  location: " + locationDir);
  log.Write("  transaction file: " + path);
  ProblemLog problems(log, path);
  auto fail = [&](const std::string& message) {
    problems.Add(Problem{0, true, message, {}});
    result.ok = false;
    result.completed = false;
    LogOutcome(log, false);
    return result;
  };

  store::Error storeError;
  std::unique_ptr<Location> location =
      Location::Open(locationDir, Location::Mode::Read, false, &storeError);
  if (!location) {
    return fail("cannot open the catalog of " + locationDir + ": " + StoreMessage(storeError));
  }
  // A catalog that cannot be read is never taken for one without transactions: the file is
  // replaced only from a catalog read to its end.
  const bool present = location->FilePresent(File::Transactions, &storeError);
  if (!storeError.status.empty())
    return fail("cannot read the transactions: " + StoreMessage(storeError));
  std::string error;
  TransactionFileWriter writer;
  if (!writer.Open(path, &error)) return fail(error);
  int count = 0;
  if (present) {
    std::unique_ptr<store::Cursor> cursor = location->Records(File::Transactions, "", &storeError);
    if (!cursor) return fail("cannot read the transactions: " + StoreMessage(storeError));
    while (true) {
      store::Error next;
      const store::Record* record = cursor->Step(&next);
      if (!record) {
        if (!next.status.empty() && next.status != store::status::kEnd) {
          return fail("cannot read the transactions: " + StoreMessage(next));
        }
        break;
      }
      // Written as the reader takes it: names trimmed, numbers as far as their digits go.
      char line[kLineWidth];
      PutTransaction(line, FromRecord(*record));
      writer.Add(line);
      ++count;
    }
  } else {
    log.Write("  the catalog has no transaction file; the file is written empty");
  }
  if (!writer.Commit(&error)) return fail(error);
  result.counts.extracted = count;
  log.Write("  transactions exported " + std::to_string(count));
  LogOutcome(log, true);
  return result;
}

}  // namespace imsrt::stage1

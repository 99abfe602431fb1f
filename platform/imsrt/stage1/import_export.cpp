// import_export.cpp - loads a transaction file into a location's transaction catalog in one
// catalog transaction, and writes the catalog's transactions out as a transaction file.
#include <cstring>

#include "stage1.h"
#include "stage1_internal.h"

namespace imsrt::stage1 {

namespace {

using store::File;
using store::Location;

std::string StoreMessage(const store::Error& error) {
  return error.message.empty() ? "catalog status " + error.status
                               : error.message + " (status " + error.status + ")";
}

Result Fail(Log& log, Result result, const std::string& message, bool import) {
  LogProblem(log, Problem{0, true, message, {}});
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

  if (locationDir.empty()) {
    return Fail(log, result, "no IMS location is set (IMSLIB or IMSDAT)", true);
  }
  std::vector<TransactionFileLine> lines;
  std::vector<Problem> problems;
  std::string error;
  if (!ReadTransactionFile(path, &lines, &problems, &error)) return Fail(log, result, error, true);
  for (const Problem& p : problems) LogProblem(log, p);
  result.counts.rejected = static_cast<int>(problems.size());
  if (!problems.empty()) result.ok = false;

  store::Error storeError;
  std::unique_ptr<Location> opened;
  Location* location = given;
  if (!location) {
    opened = Location::Open(locationDir, Location::Mode::Write, true, &storeError);
    location = opened.get();
  }
  if (!location) {
    return Fail(log, result, "cannot open the catalog of " + locationDir + ": " +
                                 StoreMessage(storeError), true);
  }
  if (location->ReadOnly()) {
    return Fail(log, result, "the catalog of " + locationDir + " is read-only", true);
  }
  if (!location->Begin(&storeError)) {
    return Fail(log, result, "cannot start the catalog update: " + StoreMessage(storeError),
                true);
  }

  // Any catalog failure from here on undoes the whole import.
  auto abandon = [&](const std::string& message) {
    location->Rollback();
    Result failed = result;
    failed.counts.added = failed.counts.replaced = failed.counts.deleted = 0;
    failed.counts.kept = 0;
    return Fail(log, failed, message + "; the catalog is unchanged", true);
  };

  const bool present = location->FilePresent(File::Transactions, &storeError);
  if (!storeError.status.empty())
    return abandon("cannot read the transaction file: " + StoreMessage(storeError));
  if (!present) {
    if (!location->CreateFile(File::Transactions, &storeError)) {
      return abandon("cannot create the transaction file: " + StoreMessage(storeError));
    }
    log.Write("  the transaction file of the catalog was created");
  } else if (options.deleteExisting) {
    std::unique_ptr<store::Cursor> cursor = location->Records(File::Transactions, "", &storeError);
    if (!cursor) return abandon("cannot read the transactions: " + StoreMessage(storeError));
    int count = 0;
    while (true) {
      store::Error next;
      std::optional<store::Record> record = cursor->Next(&next);
      if (!record) {
        if (!next.status.empty() && next.status != store::status::kEnd) {
          return abandon("cannot read the transactions: " + StoreMessage(next));
        }
        break;
      }
      ++count;
    }
    cursor.reset();
    if (!location->Clear(File::Transactions, &storeError)) {
      return abandon("cannot delete the existing transactions: " + StoreMessage(storeError));
    }
    result.counts.deleted = count;
  }

  for (const TransactionFileLine& line : lines) {
    const Transaction& t = line.transaction;
    // Most lines are new: try the insert first and look at the existing entry only when
    // the key is taken.
    if (location->Insert(File::Transactions, ToRecord(t), &storeError)) {
      ++result.counts.added;
      continue;
    }
    const std::string key = t.Key();
    std::string where = "line " + std::to_string(line.line) + ": ";
    if (storeError.status != store::status::kDuplicate) {
      return abandon(where + "cannot add " + TrimmedKey(key) + ": " + StoreMessage(storeError));
    }
    if (!options.replaceExisting) {
      ++result.counts.kept;
      continue;
    }
    std::optional<store::Record> existing = location->Get(File::Transactions, key, &storeError);
    if (!existing) {
      return abandon(where + "cannot read " + TrimmedKey(key) + ": " + StoreMessage(storeError));
    }
    // Keep the bytes beyond the transaction fields as the catalog has them.
    store::Record record = ToRecord(t);
    std::memcpy(existing->data(), record.data(), kLineWidth);
    if (!location->Replace(File::Transactions, key, *existing, &storeError)) {
      return abandon(where + "cannot replace " + TrimmedKey(key) + ": " +
                     StoreMessage(storeError));
    }
    ++result.counts.replaced;
  }
  if (!location->Commit(&storeError)) {
    return abandon("cannot complete the catalog update: " + StoreMessage(storeError));
  }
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
  auto fail = [&](const std::string& message) {
    LogProblem(log, Problem{0, true, message, {}});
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
  std::vector<Transaction> transactions;
  // A catalog that cannot be read is never taken for one without transactions: the file is
  // written only from a catalog read to its end.
  const bool present = location->FilePresent(File::Transactions, &storeError);
  if (!storeError.status.empty())
    return fail("cannot read the transactions: " + StoreMessage(storeError));
  if (present) {
    std::unique_ptr<store::Cursor> cursor = location->Records(File::Transactions, "", &storeError);
    if (!cursor) return fail("cannot read the transactions: " + StoreMessage(storeError));
    while (true) {
      store::Error next;
      std::optional<store::Record> record = cursor->Next(&next);
      if (!record) {
        if (!next.status.empty() && next.status != store::status::kEnd) {
          return fail("cannot read the transactions: " + StoreMessage(next));
        }
        break;
      }
      transactions.push_back(FromRecord(*record));
    }
  } else {
    log.Write("  the catalog has no transaction file; the file is written empty");
  }
  std::string error;
  if (!WriteTransactionFile(path, transactions, &error)) return fail(error);
  result.counts.extracted = static_cast<int>(transactions.size());
  log.Write("  transactions exported " + std::to_string(transactions.size()));
  LogOutcome(log, true);
  return result;
}

}  // namespace imsrt::stage1

// catalog_store.h - the IMS generation catalog of one location directory, kept in SQLite.
//
// Each location directory holds one SQLite database (kDatabaseName). Inside it each of the
// seven catalog files is present or absent on its own. Records are the fixed 256-byte
// catalog records; bytes the store does not interpret are kept exactly as written.
//
// Entry files (transactions, printers/LTERMs, the IMS system file, databases) hold keyed
// records. Generated-object files (DBD, PSB and MFS gens) hold members: one member record
// per generated object, in member-name order, each with its object records (segments,
// PCBs) in the order they were generated.
//
// The catalog routine IMSCATIO, the generators, imscat and the stage 1 import all use this
// library; nothing else opens the database.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace imsrt::store {

inline constexpr std::size_t kRecordSize = 256;
// Keys and member names: 8 characters, blank padded. Record layouts: record_layout.h.
inline constexpr std::size_t kKeyWidth = 8;
inline constexpr const char* kDatabaseName = "imscat.db";

using Record = std::array<unsigned char, kRecordSize>;

// The catalog files, numbered by their selector digits.
enum class File : int {
  Transactions = 1,
  Printers = 2,
  System = 3,
  DbdGens = 4,
  PsbGens = 5,
  MfsGens = 6,
  Databases = 7,
};

// True for the DBD, PSB and MFS gens files.
bool IsGensFile(File file);
// File for a selector digit '1'..'7', or nullopt.
std::optional<File> FileFromSelector(char selector);
const char* FileName(File file);  // "transactions", "printers", ...

// A record filled with blanks.
Record BlankRecord();
// True when an 8-character key is usable as a stored key: printable characters only and not
// all blanks (the system file's one record is the exception: its key is 8 blanks).
bool ValidKey(File file, const std::string& key);
// The 8-character key (blank padded) of a record of `file`: its name, except for
// transactions of program type "BMP" or "DLI", which are keyed by their program name, and
// others by their transaction name. The system file has one record whose key is 8 blanks.
std::string RecordKey(File file, const Record& record);
// Writes the current local date and time as 8+8 digits (yyyymmdd hhmmsshh) at `offset`.
void StampGeneration(Record& record, std::size_t offset);
// Offset of the date of last generation in a member or entry record of `file` (the system
// file has none: nullopt).
std::optional<std::size_t> GenerationOffset(File file);

// Status codes, in the catalog routine's COBOL file-status convention.
namespace status {
inline constexpr const char* kOk = "00";
inline constexpr const char* kEnd = "10";
inline constexpr const char* kDuplicate = "22";
inline constexpr const char* kNotFound = "23";
inline constexpr const char* kNoFile = "35";
inline constexpr const char* kReadOnly = "84";
inline constexpr const char* kBusy = "91";
inline constexpr const char* kDamaged = "92";
inline constexpr const char* kIoError = "93";
inline constexpr const char* kSequence = "94";
inline constexpr const char* kBadRequest = "95";      // unknown code or selector, bad key or record
inline constexpr const char* kNoLocation = "96";      // the number names no location directory
inline constexpr const char* kNoConversation = "97";  // the block's handle names no conversation
inline constexpr const char* kLimit = "98";           // too many conversations open at once
}  // namespace status

// What a failed operation reports: a two-character status and a plain-language message.
struct Error {
  std::string status;
  std::string message;
  // Empties both, keeping their storage: a walk clears its error once per record.
  void Clear() {
    status.clear();
    message.clear();
  }
};

class Location;

// A read position in one file: walks members (member records) or object/entry records.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // The next record, or nullptr at the end (then `error` is empty) or on failure. The record
  // belongs to the cursor and stays valid until the cursor's next call or its end.
  virtual const Record* Step(Error* error) = 0;
  // The same, as a copy.
  std::optional<Record> Next(Error* error) {
    const Record* record = Step(error);
    if (record == nullptr) return std::nullopt;
    return *record;
  }
};

// One open location directory. Not thread-safe; open one per thread or conversation.
class Location {
 public:
  enum class Mode { Read, Write };

  virtual ~Location() = default;

  // Opens the catalog database of `directory`. With `create`, a missing database file is
  // created (Write mode only). A directory or database file without a write permission bit,
  // or on a file system that refuses writes, opens in Read mode whatever is asked; ReadOnly()
  // then answers true. A missing database without `create` fails with status "35"; a damaged
  // file or one that is not a catalog fails with "92" and a message naming the file; a
  // missing directory, a path too long for SQLite, or a catalog that needs a recovery the
  // read-only location does not allow fails with "93".
  static std::unique_ptr<Location> Open(const std::string& directory, Mode mode, bool create,
                                        Error* error);

  virtual const std::string& Directory() const = 0;
  virtual bool ReadOnly() const = 0;
  // True while the database file is still the one that was opened and the location's
  // writability is unchanged; a caller that keeps locations open between uses checks this
  // before using one again.
  virtual bool Unchanged() const = 0;

  // Whether the file is present: absence is false with `error` empty, a failure to look
  // (a damaged catalog, a busy location) is false with `error` set, and is never absence.
  virtual bool FilePresent(File file, Error* error) = 0;
  virtual bool CreateFile(File file, Error* error) = 0;  // present already: success

  // Entry files (and member records of gens files): the record with this 8-character key.
  virtual std::optional<Record> Get(File file, const std::string& key, Error* error) = 0;

  // Entry files: all records in key order. Gens files: all object records, member by member
  // in member-name order, each member's records in generated order. `fromKey` (8
  // characters, or empty for the start) positions at the first record whose key (member
  // name) is >= fromKey.
  virtual std::unique_ptr<Cursor> Records(File file, const std::string& fromKey,
                                          Error* error) = 0;
  // Gens files: member records in name order; entry files: the same as Records.
  virtual std::unique_ptr<Cursor> Members(File file, const std::string& fromKey,
                                          Error* error) = 0;

  // Entry writes. Insert fails with "22" when the key exists; Replace and Delete with "23"
  // when it does not. Insert and Replace stamp the generation date when the file has one.
  // On gens files they act on member records (Delete removes the member's object records
  // too).
  virtual bool Insert(File file, Record record, Error* error) = 0;
  virtual bool Replace(File file, const std::string& key, Record record, Error* error) = 0;
  virtual bool Delete(File file, const std::string& key, Error* error) = 0;
  // Removes every record of the file (the file stays present).
  virtual bool Clear(File file, Error* error) = 0;

  // Gens files: replaces (or adds) a generated object: its member record, stamped with the
  // current date and time, and its object records in this order.
  virtual bool PutObject(File file, Record member, const std::vector<Record>& objects,
                         Error* error) = 0;
  // Copying a catalog: stores `record` under its key exactly as given, generation date and
  // all (no new stamp), replacing one there; on gens files it is a member record and
  // `objects` replace its object records.
  virtual bool PutExact(File file, const Record& record, const std::vector<Record>& objects, Error* error) = 0;
  // All object records of one member, in generated order (empty when unknown).
  virtual std::vector<Record> Objects(File file, const std::string& name, Error* error) = 0;

  // Rebuilds and compacts the file.
  virtual bool Reorganize(File file, Error* error) = 0;

  // Groups writes: everything between Begin and Commit lands together or not at all.
  // Without Begin every write commits by itself. Each acknowledged commit is durable.
  virtual bool Begin(Error* error) = 0;
  virtual bool Commit(Error* error) = 0;
  virtual void Rollback() = 0;
};

}  // namespace imsrt::store

// catalog_routine.h - the request handling behind IMSCATIO: conversations on request blocks,
// each with its open catalog file in one location or, for "OINP", in all of them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog_store.h"
#include "ims_location.h"
#include "request_block.h"

namespace imsrt::catio {


// One location's open catalog inside a conversation.
struct Source {
  int number = 0;  // location number, 0 for a location of "OINP"
  std::unique_ptr<store::Location> location;
};

// The records of a conversation's sources read as one sequence: location by location, a
// key held by an earlier location hiding the same key in later ones. Of a DBD's object
// records only the segment records are read: the field records are for the database
// run-time, which reads them through the store, while the catalog's callers list segments.
class MergedCursor {
 public:
  MergedCursor(std::vector<Source>& sources, store::File file, bool members)
      : sources_(sources), file_(file), members_(members) {}

  // Starts at the record `key` (exactly) or, with a blank key, at the first record.
  // Answers the first record, or nullopt when there is none (error empty) or on failure.
  // The record answered belongs to the cursor and stays valid until its next call.
  const store::Record* Start(const std::string& key, store::Error* error);
  const store::Record* Next(store::Error* error);

 private:
  bool Hidden(std::size_t index, const std::string& key, store::Error* error);
  bool Skipped(const store::Record& record) const;

  std::vector<Source>& sources_;
  store::File file_;
  bool members_;
  std::size_t index_ = 0;
  std::unique_ptr<store::Cursor> cursor_;
};

struct Conversation {
  std::uint64_t id = 0;
  std::uint64_t token = 0;
  bool open = false;      // a file is open (OPEN, OINP or CFIL succeeded, no CLOS yet)
  bool readAll = false;   // opened with "OINP"
  store::File file = store::File::Transactions;
  std::vector<Source> sources;
  std::unique_ptr<MergedCursor> records;  // position for "GN  ", set by "GU  "
  std::unique_ptr<MergedCursor> members;  // position for "GMBR", set by "GMBF"
};

// The answer to one request.
struct Answer {
  std::string status;
  std::string message;
  // Written to the block only on success; it points into the conversation's position and
  // is valid until the conversation's next request.
  const store::Record* record = nullptr;
};

// The location a request's numbers name, read only by the requests that name one (OPEN,
// OINP, CFIL, RORG): the one the caller passed, or the environment of a started program,
// which the messages about a missing location then speak of.
struct LocationSource {
  std::function<imsloc::Location()> read;
  bool environment = false;
};

class CatalogRoutine {
 public:
  static constexpr std::size_t kMaxConversations = 1024;

  // Handles one request on `block` in the location `where` answers; writes the block's own
  // area as needed.
  Answer Handle(RequestBlock& block, const LocationSource& where);

  // The sequential reads of a well-formed conversation ("GN  ", "GMBR" on a live, open
  // conversation of the block's file and a position), which loaders send once per record:
  // true when the request is one, with `*record` the next record, or nullptr and `*answer`
  // the end or the failure. False for any other request, which Handle answers.
  bool ReadOn(const RequestBlock& block, const store::Record** record, Answer* answer);

 private:
  enum class HandleState { Idle, Live, Unknown };

  HandleState Find(const RequestBlock& block, Conversation** conversation);
  Conversation* Start(RequestBlock& block, Answer& answer);
  void End(RequestBlock& block);
  static void WriteHandle(RequestBlock& block, const Conversation* conversation);

  Answer Open(RequestBlock& block, store::File file, bool create, const LocationSource& source);
  Answer OpenAll(RequestBlock& block, store::File file, const LocationSource& source);
  Answer Reorganize(RequestBlock& block, store::File file, const imsloc::Location& location);
  Answer Get(Conversation& c, const RequestBlock& block, bool members);
  Answer GetNext(Conversation& c, bool members);
  const store::Record* Next(MergedCursor& position, store::File file, Answer* failure);
  Answer Write(Conversation& c, const RequestBlock& block, const std::string& code);

  // Open catalogs are kept between conversations, so that a conversation does not pay for
  // opening the database each time; one is used again only while it is unchanged.
  std::unique_ptr<store::Location> Acquire(const std::string& dir, bool create,
                                           store::Error* error);
  void Release(std::vector<Source>& sources);
  void Release(std::unique_ptr<store::Location> location);

  static constexpr std::size_t kMaxIdle = 16;
  std::map<std::string, std::vector<std::unique_ptr<store::Location>>> idle_;
  std::size_t idleCount_ = 0;
  long poolPid_ = 0;

  std::map<std::uint64_t, std::unique_ptr<Conversation>> conversations_;
  std::uint64_t nextId_ = 1;
  std::uint64_t tokenState_ = 0;
};

}  // namespace imsrt::catio

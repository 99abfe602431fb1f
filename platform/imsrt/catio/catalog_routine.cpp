// catalog_routine.cpp - the request handling behind IMSCATIO.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_routine.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "record_codec.h"
#include "server_location.h"
#include "utf8_text.h"

namespace imsrt::catio {
namespace {

using store::Error;
using store::File;
using store::Location;
namespace status = store::status;

constexpr unsigned char kMagic[4] = {'I', 'C', 'v', '1'};
// The conversation's handle in the block's routine area: the magic, the conversation's id,
// its token and the process that holds it (offsets in the area).
namespace handle {
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kIdAt = kMagicAt + sizeof kMagic;
constexpr std::size_t kTokenAt = kIdAt + sizeof(std::uint64_t);
constexpr std::size_t kPidAt = kTokenAt + sizeof(std::uint64_t);
static_assert(kPidAt + sizeof(std::int32_t) <= block::kRoutineArea.width);
}  // namespace handle

Answer Ok() { return Answer{status::kOk, "", nullptr}; }
Answer Fail(const std::string& code, std::string message) {
  return Answer{code, std::move(message), nullptr};
}
Answer Fail(const Error& error) { return Answer{error.status, error.message, nullptr}; }

// A key or code as it can be shown in the request's message field, which holds ASCII: odd
// bytes as \xNN, trailing blanks dropped.
std::string Printable(const std::string& text) { return ShowBytes(text, false); }

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool PrintableKey(const std::string& key) {
  for (unsigned char c : key)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Why a key cannot be stored, or "" when it can: every entry written must be one that its
// readers can name again, and they name entries in upper case.
std::string StoredKeyFault(const std::string& key) {
  if (!PrintableKey(key)) return "the key has bytes that are not printable: " + Printable(key);
  for (char c : key)
    if (c >= 'a' && c <= 'z') return "the key is not in upper case: " + Printable(key);
  return "";
}

std::string FileText(File file) { return std::string("the ") + store::FileName(file) + " file"; }

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// This process's id, asked of the system once and again in a child after fork: it is
// written into every handle and checked on every request.
pid_t g_pid = 0;

pid_t ProcessId() {
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, [] { g_pid = getpid(); });
    return true;
  }();
  (void)registered;
  if (g_pid == 0) g_pid = getpid();
  return g_pid;
}

}  // namespace

// ---- MergedCursor ----

const store::Record* MergedCursor::Start(const std::string& key, Error* error) {
  error->Clear();
  index_ = 0;
  cursor_.reset();
  if (key.empty() || Blank(key)) return Next(error);
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    Location& location = *sources_[i].location;
    auto cursor = members_ ? location.Members(file_, key, error) : location.Records(file_, key, error);
    if (!cursor) return nullptr;
    auto record = cursor->Step(error);
    while (record && Skipped(*record)) record = cursor->Step(error);
    if (!error->status.empty()) return nullptr;
    if (record && store::RecordKey(file_, *record) == key) {
      index_ = i;
      cursor_ = std::move(cursor);
      return record;
    }
  }
  return nullptr;
}

const store::Record* MergedCursor::Next(Error* error) {
  error->Clear();
  while (index_ < sources_.size()) {
    if (!cursor_) {
      Location& location = *sources_[index_].location;
      cursor_ = members_ ? location.Members(file_, "", error) : location.Records(file_, "", error);
      if (!cursor_) return nullptr;
    }
    auto record = cursor_->Step(error);
    if (!error->status.empty()) return nullptr;
    if (!record) {
      cursor_.reset();
      ++index_;
      continue;
    }
    if (Skipped(*record)) continue;
    if (index_ > 0 && Hidden(index_, store::RecordKey(file_, *record), error)) continue;
    if (!error->status.empty()) return nullptr;
    return record;
  }
  return nullptr;
}

bool MergedCursor::Skipped(const store::Record& record) const {
  // The field records are the run-time's (the database run-time's keys and search fields);
  // the plug-in reads segments, PCBs, index and logical relationships and sensitive fields.
  return !members_ && file_ == File::DbdGens && store::codec::IsFieldRecord(record);
}

bool MergedCursor::Hidden(std::size_t index, const std::string& key, Error* error) {
  for (std::size_t j = 0; j < index; ++j) {
    if (sources_[j].location->Get(file_, key, error)) return true;
    if (!error->status.empty()) return false;
  }
  return false;
}

// ---- CatalogRoutine ----

CatalogRoutine::HandleState CatalogRoutine::Find(const RequestBlock& block,
                                                 Conversation** conversation) {
  *conversation = nullptr;
  const unsigned char* area = block.Area();
  bool zero = true;
  for (std::size_t i = 0; i < block::kRoutineArea.width && zero; ++i) zero = area[i] == 0;
  if (zero) return HandleState::Idle;
  if (std::memcmp(area + handle::kMagicAt, kMagic, sizeof kMagic) != 0) return HandleState::Unknown;
  std::uint64_t id = 0, token = 0;
  std::int32_t pid = 0;
  std::memcpy(&id, area + handle::kIdAt, sizeof id);
  std::memcpy(&token, area + handle::kTokenAt, sizeof token);
  std::memcpy(&pid, area + handle::kPidAt, sizeof pid);
  auto it = conversations_.find(id);
  if (it == conversations_.end() || it->second->token != token || pid != ProcessId())
    return HandleState::Unknown;
  *conversation = it->second.get();
  return HandleState::Live;
}

void CatalogRoutine::WriteHandle(RequestBlock& block, const Conversation* conversation) {
  unsigned char* area = block.Area();
  std::memset(area, 0, block::kRoutineArea.width);
  if (conversation == nullptr) return;
  const std::int32_t pid = ProcessId();
  std::memcpy(area + handle::kMagicAt, kMagic, sizeof kMagic);
  std::memcpy(area + handle::kIdAt, &conversation->id, sizeof conversation->id);
  std::memcpy(area + handle::kTokenAt, &conversation->token, sizeof conversation->token);
  std::memcpy(area + handle::kPidAt, &pid, sizeof pid);
}

Conversation* CatalogRoutine::Start(RequestBlock& block, Answer& answer) {
  if (conversations_.size() >= kMaxConversations) {
    answer = Fail(status::kLimit, "too many catalog conversations are open at once (" +
                                      std::to_string(kMaxConversations) + "); close some first");
    return nullptr;
  }
  if (tokenState_ == 0) {
    std::random_device random;
    tokenState_ = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                  static_cast<std::uint64_t>(
                      std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  1;
  }
  auto conversation = std::make_unique<Conversation>();
  conversation->id = nextId_++;
  conversation->token = Mix(tokenState_ ^ conversation->id);
  Conversation* raw = conversation.get();
  conversations_.emplace(raw->id, std::move(conversation));
  WriteHandle(block, raw);
  return raw;
}

void CatalogRoutine::End(RequestBlock& block) {
  Conversation* conversation = nullptr;
  if (Find(block, &conversation) == HandleState::Live) {
    // The positions read in their locations' snapshots: they end before the locations go.
    conversation->records.reset();
    conversation->members.reset();
    Release(conversation->sources);
    conversations_.erase(conversation->id);
  }
  WriteHandle(block, nullptr);
}

std::unique_ptr<Location> CatalogRoutine::Acquire(const std::string& dir, bool create,
                                                  Error* error) {
  if (poolPid_ != ProcessId()) {
    // A forked child must not use its parent's database connections: forget them unclosed.
    for (auto& [path, locations] : idle_)
      for (auto& location : locations) (void)location.release();
    idle_.clear();
    idleCount_ = 0;
    poolPid_ = ProcessId();
  }
  auto it = idle_.find(dir);
  if (it != idle_.end()) {
    while (!it->second.empty()) {
      std::unique_ptr<Location> location = std::move(it->second.back());
      it->second.pop_back();
      --idleCount_;
      if (location->Unchanged()) return location;
    }
  }
  return Location::Open(dir, Location::Mode::Write, create, error);
}

void CatalogRoutine::Release(std::unique_ptr<Location> location) {
  if (!location || idleCount_ >= kMaxIdle || poolPid_ != ProcessId()) return;
  const std::string dir = location->Directory();
  idle_[dir].push_back(std::move(location));
  ++idleCount_;
}

void CatalogRoutine::Release(std::vector<Source>& sources) {
  for (Source& source : sources) Release(std::move(source.location));
  sources.clear();
}

Answer CatalogRoutine::Handle(RequestBlock& block, const LocationSource& where) {
  if (!block.HeaderOk())
    return Fail(status::kBadRequest, "the request block does not start with the bytes 00 01");
  // Anything unusual takes the full checks below.
  {
    const store::Record* record = nullptr;
    Answer answer;
    if (ReadOn(block, &record, &answer)) return record ? Answer{status::kOk, "", record} : answer;
  }
  const std::string code = block.Code();
  static const char* const kCodes[] = {"OPEN", "OINP", "CFIL", "GU  ", "GN  ", "GMBF", "GMBR",
                                       "ISRT", "REPL", "DLET", "RORG", "CLOS", "CANC"};
  bool known = false;
  for (const char* c : kCodes) known = known || code == c;
  if (!known) return Fail(status::kBadRequest, "unknown function code \"" + Printable(code) + "\"");

  Conversation* conversation = nullptr;
  const HandleState state = Find(block, &conversation);
  if (code == "CANC") {
    if (state == HandleState::Unknown)
      return Fail(status::kNoConversation,
                  "CANC: this request block names no conversation of the catalog routine");
    End(block);
    return Ok();
  }
  if (code == "CLOS") {
    if (state == HandleState::Unknown)
      return Fail(status::kNoConversation,
                  "CLOS: this request block names no conversation of the catalog routine");
    if (state == HandleState::Idle || !conversation->open)
      return Fail(status::kSequence, "CLOS: no catalog file is open on this request block");
    conversation->records.reset();
    conversation->members.reset();
    Release(conversation->sources);
    conversation->open = false;
    return Ok();
  }

  const std::optional<File> file = store::FileFromSelector(block.Selector());
  if (!file)
    return Fail(status::kBadRequest, "file selector \"" + Printable(std::string(1, block.Selector())) +
                                         "\" names no catalog file (1 to 7)");
  if (code == "OPEN") return Open(block, *file, false, where);
  if (code == "OINP") return OpenAll(block, *file, where);
  if (code == "RORG") return Reorganize(block, *file, where.read());
  if (code == "CFIL" && !(state == HandleState::Live && conversation->open))
    return Open(block, *file, true, where);

  if (state == HandleState::Unknown)
    return Fail(status::kNoConversation,
                code + ": this request block names no conversation of the catalog routine");
  if (state == HandleState::Idle || !conversation->open)
    return Fail(status::kSequence, Printable(code) + ": no catalog file is open on this request"
                                                     " block; send OPEN first");
  if (conversation->file != *file)
    return Fail(status::kBadRequest, Printable(code) + " names " + FileText(*file) + " but " +
                                         FileText(conversation->file) + " is open");
  if (code == "CFIL") {
    if (conversation->readAll)
      return Fail(status::kSequence, "CFIL: the catalog is open for reading all locations");
    Error error;
    if (!conversation->sources[0].location->CreateFile(*file, &error)) return Fail(error);
    return Ok();
  }
  if (code == "GU  ") return Get(*conversation, block, false);
  if (code == "GMBF") return Get(*conversation, block, true);
  if (code == "GN  ") return GetNext(*conversation, false);
  if (code == "GMBR") return GetNext(*conversation, true);
  return Write(*conversation, block, code);
}

Answer CatalogRoutine::Open(RequestBlock& block, File file, bool create, const LocationSource& source) {
  const std::string code = create ? "CFIL" : "OPEN";
  End(block);
  const int number = block.Number();
  const imsloc::Location where = source.read();
  const auto entry = where.Catalog(number);
  const std::optional<std::string> dir = entry ? std::optional<std::string>(entry->text) : std::nullopt;
  if (!dir) {
    if (number == 0)
      return Fail(status::kNoLocation, code + ": location number 0 names no location");
    const std::string why =
        source.environment ? "(no IMSLIB" + (number == 1 ? std::string() : std::to_string(number)) +
                                 ", no such IMSDAT directory)"
                           : "(the IMS Location has " + std::to_string(where.Count()) +
                                 (where.Count() == 1 ? " location)" : " locations)");
    return Fail(status::kNoLocation, code + ": location " + std::to_string(number) + " is not defined " + why);
  }
  Error error;
  auto location = Acquire(*dir, create, &error);
  if (!location) return Fail(error);
  if (create) {
    if (!location->CreateFile(file, &error)) {
      Release(std::move(location));
      return Fail(error);
    }
  } else if (!location->FilePresent(file, &error)) {
    Release(std::move(location));
    if (!error.status.empty()) return Fail(error);
    return Fail(status::kNoFile, FileText(file) + " is not present in location " + *dir);
  }
  Answer answer = Ok();
  Conversation* conversation = Start(block, answer);
  if (conversation == nullptr) {
    Release(std::move(location));
    return answer;
  }
  conversation->open = true;
  conversation->file = file;
  const bool readOnly = location->ReadOnly();
  conversation->sources.push_back(Source{number, std::move(location)});
  if (readOnly)
    return Answer{status::kReadOnly,
                  FileText(file) + " is open for reading only: read-only location " + *dir, nullptr};
  return answer;
}

Answer CatalogRoutine::OpenAll(RequestBlock& block, File file, const LocationSource& source) {
  End(block);
  const std::vector<imsloc::LocationEntry> entries = source.read().Catalogs();
  if (entries.empty())
    return Fail(status::kNoLocation, std::string("OINP: no location is defined ") +
                                         (source.environment ? "(IMSDAT is not set)" : "(no IMS Location is open)"));
  std::vector<Source> sources;
  for (const imsloc::LocationEntry& entry : entries) {
    const std::string& dir = entry.text;
    // A directory that is not there holds no catalog to read; one that is there must be read,
    // and so must a server, which is no directory.
    struct stat info{};
    if (entry.kind == imsloc::EntryKind::Directory && stat(dir.c_str(), &info) != 0) continue;
    Error error;
    auto location = Acquire(dir, false, &error);
    if (!location) {
      if (error.status == status::kNoFile) continue;
      Release(sources);
      return Fail(error);
    }
    if (location->FilePresent(file, &error)) {
      sources.push_back(Source{0, std::move(location)});
      continue;
    }
    Release(std::move(location));
    if (!error.status.empty()) {
      Release(sources);
      return Fail(error);
    }
  }
  if (sources.empty()) return Fail(status::kNoFile, "OINP: no location holds " + FileText(file));
  Answer answer = Ok();
  Conversation* conversation = Start(block, answer);
  if (conversation == nullptr) {
    Release(sources);
    return answer;
  }
  conversation->open = true;
  conversation->readAll = true;
  conversation->file = file;
  conversation->sources = std::move(sources);
  return answer;
}

Answer CatalogRoutine::Reorganize(RequestBlock& block, File file, const imsloc::Location& where) {
  const int number = block.Number();
  const auto entry = where.Catalog(number);
  const std::optional<std::string> dir = entry ? std::optional<std::string>(entry->text) : std::nullopt;
  if (!dir)
    return Fail(status::kNoLocation,
                "RORG: location " + std::to_string(number) + " is not defined");
  Error error;
  auto location = Acquire(*dir, false, &error);
  if (!location) return Fail(error);
  const bool readOnly = location->ReadOnly();
  const bool done = !readOnly && location->Reorganize(file, &error);
  Release(std::move(location));
  if (readOnly)
    return Fail(status::kReadOnly, FileText(file) + " was not reorganized: read-only location " + *dir);
  if (!done) return Fail(error);
  Conversation* conversation = nullptr;
  if (Find(block, &conversation) != HandleState::Live) WriteHandle(block, nullptr);
  return Ok();
}

Answer CatalogRoutine::Get(Conversation& c, const RequestBlock& block, bool members) {
  const std::string key = block.Key();
  const char* code = members ? "GMBF" : "GU";
  std::unique_ptr<MergedCursor>& position = members ? c.members : c.records;
  position.reset();
  if (!PrintableKey(key))
    return Fail(status::kBadRequest,
                std::string(code) + ": the key " + Printable(key) + " holds unprintable bytes");
  auto cursor = std::make_unique<MergedCursor>(c.sources, c.file, members);
  Error error;
  auto record = cursor->Start(key, &error);
  if (!record) {
    if (!error.status.empty()) return Fail(error);
    if (Blank(key)) return Fail(status::kEnd, FileText(c.file) + " holds no records");
    return Fail(status::kNotFound, "key " + Printable(key) + " is not in " + FileText(c.file));
  }
  position = std::move(cursor);
  return Answer{status::kOk, "", record};
}

bool CatalogRoutine::ReadOn(const RequestBlock& block, const store::Record** record, Answer* answer) {
  if (!block.HeaderOk()) return false;
  const unsigned char* code = block.CodeBytes();
  const bool members = std::memcmp(code, "GMBR", 4) == 0;
  if (!members && std::memcmp(code, "GN  ", 4) != 0) return false;
  Conversation* c = nullptr;
  if (Find(block, &c) != HandleState::Live || !c->open || store::FileFromSelector(block.Selector()) != c->file)
    return false;
  MergedCursor* position = members ? c->members.get() : c->records.get();
  if (position == nullptr) return false;
  *record = Next(*position, c->file, answer);
  return true;
}

// The position's next record, or nullptr with `failure` set to the end or the failure.
const store::Record* CatalogRoutine::Next(MergedCursor& position, File file, Answer* failure) {
  Error error;
  const store::Record* record = position.Next(&error);
  if (record == nullptr)
    *failure = error.status.empty() ? Fail(status::kEnd, "end of " + FileText(file)) : Fail(error);
  return record;
}

Answer CatalogRoutine::GetNext(Conversation& c, bool members) {
  std::unique_ptr<MergedCursor>& position = members ? c.members : c.records;
  if (!position)
    return Fail(status::kSequence, members ? "GMBR: no member was read yet; send GMBF first"
                                           : "GN: no record was read yet; send GU first");
  Answer failure;
  const store::Record* record = Next(*position, c.file, &failure);
  return record ? Answer{status::kOk, "", record} : failure;
}

Answer CatalogRoutine::Write(Conversation& c, const RequestBlock& block, const std::string& code) {
  if (c.readAll)
    return Fail(status::kSequence,
                code + ": the catalog was opened for reading all locations; writes need OPEN");
  Location& location = *c.sources[0].location;
  if (location.ReadOnly())
    return Fail(status::kReadOnly, code + ": nothing was written: read-only location " + location.Directory());
  if (code != "DLET") {
    const std::string fault = StoredKeyFault(store::RecordKey(c.file, block.Record()));
    if (!fault.empty()) return Fail(status::kBadRequest, code + ": nothing was written: " + fault);
  }
  Error error;
  bool done = false;
  if (code == "ISRT") {
    done = location.Insert(c.file, block.Record(), &error);
  } else {
    const std::string key = block.Key();
    if (!PrintableKey(key))
      return Fail(status::kBadRequest, code + ": the key " + Printable(key) + " holds unprintable bytes");
    done = code == "REPL" ? location.Replace(c.file, key, block.Record(), &error)
                          : location.Delete(c.file, key, &error);
  }
  if (!done) return Fail(error);
  return Ok();
}

}  // namespace imsrt::catio

// pg_database.cpp - databases kept in a PostgreSQL location's schema, through libpq, with the
// answers of the SQLite store (sqlite_database.cpp).
//
// Every statement is prepared once with parameters; the schema only ever appears quoted
// (PQescapeIdentifier). Reads outside a write transaction see committed data only (each
// statement on its own); a write transaction runs from Begin to the commit point, and the
// databases of one server share it. A connection that was lost fails the call with a message
// naming the server: what the unit of work wrote is gone with the server's transaction, never
// half there, and the next unit of work connects again.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/server_database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ims_location.h"
#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::db {

namespace {

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// The parameters of one statement: texts, binary bytea, or NULL.
struct Args {
  std::vector<std::string> values;
  std::vector<int> formats;
  std::vector<bool> nulls;
  Args& Text(std::string text) { return Add(std::move(text), 0); }
  Args& Bytes(std::string_view bytes) { return Add(std::string(bytes), 1); }
  Args& Int(long long n) { return Text(std::to_string(n)); }
  Args& Null() {
    Add({}, 0);
    nulls.back() = true;
    return *this;
  }

 private:
  Args& Add(std::string value, int format) {
    values.push_back(std::move(value));
    formats.push_back(format);
    nulls.push_back(false);
    return *this;
  }
};

std::int64_t BinaryInt(const PGresult* r, int row, int column) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, column));
  const int size = PQgetlength(r, row, column);
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[i];
  if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

std::string Column(const PGresult* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

// FNV-1a, 64 bits: the advisory lock of a database record.
std::int64_t LockKey(const std::string& schema, const std::string& dbd, std::string_view root) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;  // a separator no name holds
  };
  mix(schema);
  mix(dbd);
  mix(root);
  return static_cast<std::int64_t>(h);
}

// The advisory lock a program that may update a database holds shared while it has it open.
std::string GuardName(const std::string& schema, const std::string& dbd) { return "imsdb open " + schema + "." + dbd; }

void IgnoreNotice(void*, const char*) {}

class PgDatabase;

// One connection to a location's server, shared by the databases of this process there.
class Server {
 public:
  static std::shared_ptr<Server> For(const std::string& uri, std::string* error);
  ~Server() {
    Registry().erase(m_uri);
    if (m_conn) PQfinish(m_conn);
  }

  const std::string& Name() const { return m_name; }
  const std::string& SchemaName() const { return m_schemaName; }
  const std::string& QuotedSchema() const { return m_schema; }
  // A transaction begun or ended through Run itself (a zero load's).
  void MarkTransaction(bool open) { m_inTransaction = open; }
  bool Deadlocked() const { return m_deadlocked; }

  // Runs one statement, prepared on first use, its "@" the quoted schema; results in binary.
  // nullptr with the message on failure.
  Result Run(const char* sql, const Args& args, std::string* error) {
    if (m_broken && !m_inTransaction && !Reconnect(error)) return nullptr;
    if (m_broken) {
      *error = "the connection was lost in this unit of work, which is backed out: " + m_name;
      return nullptr;
    }
    const bool idle = !m_inTransaction && m_held.empty();
    Result r = Execute(sql, args);
    // Nothing is lost with an idle connection (a server restarted meanwhile): once more on a new one.
    if (idle && PQstatus(m_conn) != CONNECTION_OK && Reconnect(error)) r = Execute(sql, args);
    if (!Ok(r.get(), error)) return nullptr;
    return r;
  }

  bool InTransaction() const { return m_inTransaction; }
  bool BeginWrite(PgDatabase* db, std::string* error) {
    if (!m_inTransaction) {
      if (!Run("BEGIN", Args(), error)) return false;
      m_inTransaction = true;
    }
    m_writers.insert(db);
    return true;
  }
  // The database's part of the transaction is done; the last writer's Commit commits it.
  bool EndWrite(PgDatabase* db, std::string* error) {
    m_writers.erase(db);
    if (!m_writers.empty() || !m_inTransaction) return true;
    m_inTransaction = false;
    const bool ok = Run("COMMIT", Args(), error) != nullptr;
    ReleaseLocks();
    return ok;
  }
  void RollbackAll();

  // Record locks, counted as the server counts them; those of updated records stay to the end.
  bool Lock(std::int64_t key, bool exclusive, bool* waited, std::string* error) {
    *waited = false;
    Result r = Run(exclusive ? "SELECT pg_try_advisory_lock($1::bigint)" : "SELECT pg_try_advisory_lock_shared($1::bigint)",
                   Args().Int(key), error);
    if (!r) return false;
    if (PQgetvalue(r.get(), 0, 0)[0] == 0) {
      *waited = true;
      // IMS waits for the lock as long as it takes; the server ends a deadlock (40P01).
      if (!Run(exclusive ? "SELECT pg_advisory_lock($1::bigint)" : "SELECT pg_advisory_lock_shared($1::bigint)",
               Args().Int(key), error))
        return false;
    }
    (exclusive ? m_held : m_heldShared).insert(key);
    return true;
  }
  void Unlock(std::int64_t key, bool exclusive) {
    auto& held = exclusive ? m_held : m_heldShared;
    auto it = held.find(key);
    if (it == held.end() || (exclusive && m_kept.count(key))) return;
    // In a transaction the server has ended (a deadlock) the lock goes after its roll back.
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) return;
    std::string ignored;
    if (Run(exclusive ? "SELECT pg_advisory_unlock($1::bigint)" : "SELECT pg_advisory_unlock_shared($1::bigint)",
            Args().Int(key), &ignored) &&
        (it = held.find(key)) != held.end())
      held.erase(it);
  }
  void Keep(std::int64_t key) {
    if (m_held.count(key)) m_kept.insert(key);
  }

 private:
  explicit Server(std::string uri) : m_uri(std::move(uri)) {}
  static std::map<std::string, std::weak_ptr<Server>>& Registry() {
    static std::map<std::string, std::weak_ptr<Server>> servers;
    return servers;
  }
  bool Connect(std::string* error);
  bool Reconnect(std::string* error) {
    m_statements.clear();
    m_held.clear();
    m_heldShared.clear();
    m_kept.clear();
    m_broken = false;
    PQreset(m_conn);
    if (PQstatus(m_conn) == CONNECTION_OK) return Setup(error);
    m_broken = true;
    *error = "cannot connect again: " + Reason() + ": " + m_name;
    return false;
  }
  bool Setup(std::string* error);
  std::string Reason() const {
    std::string detail = PQerrorMessage(m_conn);
    if (const std::size_t failed = detail.find("failed: "); failed != std::string::npos) detail = detail.substr(failed + 8);
    detail = detail.substr(0, detail.find('\n'));
    if (detail.rfind("FATAL:  ", 0) == 0) detail.erase(0, 8);
    return detail;
  }
  Result Execute(const char* sql, const Args& args) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
      std::string text;
      for (const char* p = sql; *p; ++p) text += *p == '@' ? m_schema : std::string(1, *p);
      const std::string name = "d" + std::to_string(m_statements.size() + 1);
      Result prepared(PQprepare(m_conn, name.c_str(), text.c_str(), static_cast<int>(args.values.size()), nullptr));
      if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) return prepared;
      it = m_statements.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (std::size_t i = 0; i < args.values.size(); ++i) {
      values.push_back(args.nulls[i] ? nullptr : args.values[i].data());
      lengths.push_back(static_cast<int>(args.values[i].size()));
    }
    return Result(PQexecPrepared(m_conn, it->second.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                                 args.formats.data(), 1));
  }
  // False with the server's words for a failed result; a lost connection or a deadlock is
  // marked, the unit of work being gone with the server's transaction.
  bool Ok(const PGresult* r, std::string* error) {
    const ExecStatusType state = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (state == PGRES_COMMAND_OK || state == PGRES_TUPLES_OK) return true;
    std::string detail = r ? PQresultErrorMessage(r) : "";
    if (detail.empty()) detail = PQerrorMessage(m_conn);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    if (detail.rfind("ERROR:  ", 0) == 0) detail.erase(0, 8);
    detail = detail.substr(0, detail.find('\n'));
    const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlstate = code ? code : "";
    if (PQstatus(m_conn) != CONNECTION_OK || sqlstate.rfind("08", 0) == 0 || sqlstate.rfind("57P", 0) == 0) {
      m_broken = true;
      *error = "the connection to the server was lost (" + detail + "); what this unit of work wrote is backed out: " + m_name;
      return false;
    }
    if (sqlstate == "40P01") {
      m_deadlocked = true;
      *error = "deadlock with another program over a database record (" + detail + "): " + m_name;
      return false;
    }
    if (sqlstate == "53100") detail = "the server's disk is full";
    *error = detail + ": " + m_name;
    return false;
  }
  void ReleaseLocks() {
    for (auto* held : {&m_held, &m_heldShared}) {
      if (held->empty()) continue;
      std::string keys = "{";
      for (std::int64_t k : *held) keys += (keys.size() > 1 ? "," : "") + std::to_string(k);
      keys += "}";
      std::string ignored;
      Run(held == &m_held ? "SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) k"
                          : "SELECT count(pg_advisory_unlock_shared(k)) FROM unnest($1::bigint[]) k",
          Args().Text(keys), &ignored);
      held->clear();
    }
    m_kept.clear();
  }

  std::string m_uri, m_name, m_schema, m_schemaName;
  PGconn* m_conn = nullptr;
  bool m_broken = false, m_inTransaction = false, m_deadlocked = false;
  std::set<PgDatabase*> m_writers;
  std::multiset<std::int64_t> m_held, m_heldShared;
  std::set<std::int64_t> m_kept;
  std::map<const char*, std::string> m_statements;
};

bool Server::Connect(std::string* error) {
  // A location never holds a password (libpq finds it: ~/.pgpass, PGPASSFILE, a service file).
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(m_uri.c_str(), &problem);
  if (!options) {
    *error = std::string("not a usable PostgreSQL connection URI (") + (problem ? problem : "out of memory") + "): " +
             imsloc::ShownText(m_uri);
    PQfreemem(problem);
    return false;
  }
  bool password = false;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && std::strcmp(o->keyword, "password") == 0) password = true;
  PQconninfoFree(options);
  m_name = imsloc::ShownText(m_uri);
  if (password) {
    *error = "the location names a password, which a location must never hold: " + m_name;
    return false;
  }
  m_conn = PQconnectdb(m_uri.c_str());
  if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
    *error = "cannot connect: " + (m_conn ? Reason() : std::string("out of memory")) + ": " + m_name;
    return false;
  }
  PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
  return Setup(error);
}

bool Server::Setup(std::string* error) {
  // IMS waits for a record lock as long as it takes (a deadlock the server ends); the schema is
  // the first of search_path, which must be there (the location's catalog is in it).
  Result r(PQexec(m_conn, "SELECT set_config('lock_timeout', '0', false), current_schema(), "
                          "coalesce(inet_server_addr()::text, 'local socket'), current_database()"));
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
    *error = "cannot use the server: " + Reason() + ": " + m_name;
    return false;
  }
  const std::string where = PQgetvalue(r.get(), 0, 2), database = PQgetvalue(r.get(), 0, 3);
  if (PQgetisnull(r.get(), 0, 1)) {
    *error = "the location's schema is not on the server (imscat init makes it): " + m_name;
    return false;
  }
  m_schemaName = PQgetvalue(r.get(), 0, 1);
  m_name = "PostgreSQL server " + where + " (port " + std::string(PQport(m_conn)) + "), database " + database +
           ", schema " + m_schemaName;
  char* quoted = PQescapeIdentifier(m_conn, m_schemaName.data(), m_schemaName.size());
  if (!quoted) {
    *error = "the schema name cannot be used: " + m_name;
    return false;
  }
  m_schema = quoted;
  PQfreemem(quoted);
  return true;
}

std::shared_ptr<Server> Server::For(const std::string& uri, std::string* error) {
  if (auto existing = Registry()[uri].lock()) return existing;
  std::shared_ptr<Server> server(new Server(uri));
  if (!server->Connect(error)) return nullptr;
  Registry()[uri] = server;
  return server;
}

class PgDatabase final : public Database {
 public:
  PgDatabase(DatabaseDescription dbd, std::string path, std::shared_ptr<Server> server, Mode mode)
      : Database(std::move(dbd), std::move(path)), m_server(std::move(server)), m_mode(mode) {}
  ~PgDatabase() override;

  static std::unique_ptr<Database> Open(const std::string& uri, const DatabaseDescription& dbd, Mode mode,
                                        std::string* error);

  bool BeginRead(std::string*) override { return true; }
  bool Begin(std::string* error) override {
    if (m_writing) return true;
    if (m_mode == Mode::Read) return Fail(error, "database " + Name() + " is open for reading only");
    if (!m_server->BeginWrite(this, error)) return false;
    m_writing = true;
    return true;
  }
  bool Commit(std::string* error) override {
    if (!m_writing) return true;
    m_writing = false;
    return m_server->EndWrite(this, error);
  }
  void Rollback() override {
    if (m_writing || m_server->InTransaction()) m_server->RollbackAll();
    m_writing = false;
  }
  void Forget() { m_writing = false; }

  std::unique_ptr<SegmentCursor> Scan(std::string_view from, bool after, std::string* error) override;
  bool First(std::string_view from, StoredSegment* segment, std::string* error) override {
    return One("SELECT hkey, segment, data FROM @.dli_segments WHERE dbd=$1 AND hkey>=$2 ORDER BY hkey LIMIT 1", from,
               segment, error);
  }
  bool Get(std::string_view hkey, StoredSegment* segment, std::string* error) override {
    return One("SELECT hkey, segment, data FROM @.dli_segments WHERE dbd=$1 AND hkey=$2", hkey, segment, error);
  }
  std::vector<long long> CountBySegment(std::string* error) override {
    std::vector<long long> counts(m_dbd.Segments().size(), 0);
    Result r = Run("SELECT segment, count(*) FROM @.dli_segments WHERE dbd=$1 GROUP BY segment", Args().Text(Name()), error);
    for (int row = 0; r && row < PQntuples(r.get()); ++row) {
      const auto index = BinaryInt(r.get(), row, 0);
      if (index >= 0 && index < static_cast<std::int64_t>(counts.size())) counts[static_cast<std::size_t>(index)] = BinaryInt(r.get(), row, 1);
    }
    return counts;
  }
  // The server keeps its own storage whole; what can be wrong here is a row that names no
  // segment type of the DBD.
  bool CheckFile(std::string* problem) override {
    Result r = Run("SELECT count(*) FROM @.dli_segments WHERE dbd=$1 AND (segment<0 OR segment>=$2)",
                   Args().Text(Name()).Int(static_cast<long long>(m_dbd.Segments().size())), problem);
    if (!r) return false;
    if (BinaryInt(r.get(), 0, 0) == 0) return true;
    *problem = "database " + Name() + " (" + m_path + ") is damaged: " + std::to_string(BinaryInt(r.get(), 0, 0)) +
               " segments of no segment type of the DBD";
    return false;
  }
  bool Insert(std::string_view hkey, int segment, std::string_view data, std::string* error) override {
    Result r = Run("INSERT INTO @.dli_segments(dbd, hkey, segment, data) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING",
                   Args().Text(Name()).Bytes(hkey).Int(segment).Bytes(data), error);
    if (!r) return false;
    if (Changed(r)) return true;
    *error = "a segment with this key exists already";
    return false;
  }
  bool Replace(std::string_view hkey, std::string_view data, std::string* error) override {
    Result r = Run("UPDATE @.dli_segments SET data=$3 WHERE dbd=$1 AND hkey=$2", Args().Text(Name()).Bytes(hkey).Bytes(data),
                   error);
    if (!r) return false;
    if (Changed(r)) return true;
    *error = "the segment to replace is not there";
    return false;
  }
  long long DeleteTree(std::string_view hkey, std::string* error) override {
    const std::string end = PrefixEnd(hkey);
    Args args;
    args.Text(Name()).Bytes(hkey);
    if (end.empty()) args.Null();
    else args.Bytes(end);
    Result r = Run("DELETE FROM @.dli_segments WHERE dbd=$1 AND hkey>=$2 AND ($3::bytea IS NULL OR hkey<$3)", args, error);
    return r ? std::atoll(PQcmdTuples(r.get())) : -1;
  }
  bool Clear(std::string* error) override {
    return Run("DELETE FROM @.dli_segments WHERE dbd=$1", Args().Text(Name()), error) != nullptr;
  }
  // Twin numbers come from the server's sequence in blocks: numbers grow in the order
  // segments are inserted under one parent, which only one program at a time can change.
  std::uint64_t NextTwin() override {
    if (m_twinNext == m_twinEnd) {
      std::string error;
      Result r = Run("SELECT nextval($1::regclass)", Args().Text(m_server->QuotedSchema() + ".dli_twin"), &error);
      if (r) {
        m_twinNext = static_cast<std::uint64_t>(BinaryInt(r.get(), 0, 0));
        m_twinEnd = m_twinNext + kTwinBlock;
      } else {
        m_twinEnd = ++m_twinNext + 1;  // the insert that uses it fails on the same connection
      }
    }
    return m_twinNext++;
  }

  void RaiseTwin(std::uint64_t next) override {
    std::string error;
    Run("SELECT setval($1::regclass, greatest($2::bigint, (SELECT last_value FROM @.dli_twin)))",
        Args().Text(m_server->QuotedSchema() + ".dli_twin").Int(static_cast<long long>(next)), &error);
    m_twinNext = m_twinEnd;  // the next number from the sequence
  }

  bool OnServer() const override { return true; }
  bool LocksRecords() const override { return m_mode == Mode::Write; }
  bool LockRecord(std::string_view root, bool exclusive, bool* waited, std::string* error) override {
    return m_server->Lock(LockKey(m_server->SchemaName(), Name(), root), exclusive, waited, error);
  }
  void UnlockRecord(std::string_view root) override {
    const std::int64_t key = LockKey(m_server->SchemaName(), Name(), root);
    m_server->Unlock(key, true);
  }
  void KeepRecordLocked(std::string_view root) override { m_server->Keep(LockKey(m_server->SchemaName(), Name(), root)); }
  bool Deadlocked() const override { return m_server->Deadlocked(); }

  Result Run(const char* sql, const Args& args, std::string* error) {
    std::string why;
    Result r = m_server->Run(sql, args, &why);
    if (!r) *error = "database " + Name() + ": " + why;
    return r;
  }

 private:
  static constexpr std::uint64_t kTwinBlock = 256;
  const std::string& Name() const { return m_dbd.Name(); }
  static bool Changed(const Result& r) { return std::strcmp(PQcmdTuples(r.get()), "0") != 0; }
  bool Fail(std::string* error, const std::string& what) {
    *error = what + " (" + m_path + ")";
    return false;
  }
  bool One(const char* sql, std::string_view key, StoredSegment* segment, std::string* error) {
    error->clear();
    Result r = Run(sql, Args().Text(Name()).Bytes(key), error);
    if (!r || PQntuples(r.get()) == 0) return false;
    segment->hkey = Column(r.get(), 0, 0);
    segment->segment = static_cast<int>(BinaryInt(r.get(), 0, 1));
    segment->data = Column(r.get(), 0, 2);
    return true;
  }

  std::shared_ptr<Server> m_server;
  Mode m_mode;
  bool m_writing = false;
  std::uint64_t m_twinNext = 0, m_twinEnd = 0;
};

void Server::RollbackAll() {
  if (m_inTransaction) {
    m_inTransaction = false;
    if (!m_broken && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
  }
  for (PgDatabase* db : m_writers) db->Forget();
  m_writers.clear();
  ReleaseLocks();
  m_deadlocked = false;
}

PgDatabase::~PgDatabase() {
  if (m_writing) Rollback();
  std::string ignored;
  if (m_mode == Mode::Write)
    m_server->Run("SELECT pg_advisory_unlock_shared(hashtext($1), 0)", Args().Text(GuardName(m_server->SchemaName(), Name())), &ignored);
}

// Reads in batches that grow from a few rows (a GU wants one) to thousands (a scan).
class PgCursor final : public SegmentCursor {
 public:
  PgCursor(PgDatabase* db, std::string_view from, bool after) : m_db(db), m_from(from), m_after(after) {}
  bool Step(std::string_view* hkey, int* segment, std::string_view* data, std::string* error) override {
    error->clear();
    if (!m_batch || m_row + 1 >= PQntuples(m_batch.get())) {
      if (m_batch) {
        if (PQntuples(m_batch.get()) < m_limit) return false;
        m_from = Column(m_batch.get(), PQntuples(m_batch.get()) - 1, 0);
        m_after = true;
        m_limit = std::min(m_limit * 8, 65536);
      }
      m_batch = m_db->Run(m_after ? "SELECT hkey, segment, data FROM @.dli_segments WHERE dbd=$1 AND hkey>$2 ORDER BY hkey LIMIT $3"
                                  : "SELECT hkey, segment, data FROM @.dli_segments WHERE dbd=$1 AND hkey>=$2 ORDER BY hkey LIMIT $3",
                          Args().Text(m_db->Description().Name()).Bytes(m_from).Int(m_limit), error);
      m_row = -1;
      if (!m_batch || PQntuples(m_batch.get()) == 0) return false;
    }
    ++m_row;
    const PGresult* r = m_batch.get();
    *hkey = std::string_view(PQgetvalue(r, m_row, 0), static_cast<std::size_t>(PQgetlength(r, m_row, 0)));
    *segment = static_cast<int>(BinaryInt(r, m_row, 1));
    *data = std::string_view(PQgetvalue(r, m_row, 2), static_cast<std::size_t>(PQgetlength(r, m_row, 2)));
    return true;
  }

 private:
  PgDatabase* m_db;
  std::string m_from;
  bool m_after;
  Result m_batch;
  int m_row = -1;
  int m_limit = 8;
};

std::unique_ptr<SegmentCursor> PgDatabase::Scan(std::string_view from, bool after, std::string*) {
  return std::make_unique<PgCursor>(this, from, after);
}

// The format's version: nothing (no database zero-loaded yet), 1, or one this program does not know.
bool CheckVersion(Server& server, const std::string& dbd, bool* present, std::string* error) {
  std::string ignored;
  Result tables = server.Run("SELECT to_regclass($1) IS NOT NULL", Args().Text(server.QuotedSchema() + ".dli_version"), error);
  if (!tables) return false;
  *present = PQgetvalue(tables.get(), 0, 0)[0] != 0;
  if (!*present) return true;
  Result v = server.Run("SELECT max(version) FROM @.dli_version", Args(), error);
  if (!v) return false;
  const std::int64_t version = PQgetisnull(v.get(), 0, 0) ? 0 : BinaryInt(v.get(), 0, 0);
  if (version == kServerFormatVersion) return true;
  *error = "database " + dbd + ": the databases have format version " + std::to_string(version) +
           ", which this program does not know: " + server.Name();
  return false;
}

std::unique_ptr<Database> PgDatabase::Open(const std::string& uri, const DatabaseDescription& dbd, Mode mode,
                                           std::string* error) {
  std::string why;
  auto server = Server::For(uri, &why);
  const std::string path = ServerDatabaseName(uri, dbd.Name());
  if (!server) {
    *error = "cannot open database " + dbd.Name() + ": " + why;
    return nullptr;
  }
  bool present = false;
  if (!CheckVersion(*server, dbd.Name(), &present, error)) return nullptr;
  Result row;
  if (present && !(row = server->Run("SELECT layout FROM @.dli_databases WHERE dbd=$1", Args().Text(dbd.Name()), &why))) {
    *error = "cannot open database " + dbd.Name() + ": " + why;
    return nullptr;
  }
  if (!present || PQntuples(row.get()) == 0) {
    *error = "database " + dbd.Name() + " has not been zero-loaded (not on the " + server->Name() + ")";
    return nullptr;
  }
  if (Column(row.get(), 0, 0) != dbd.Layout()) {
    *error = "database " + dbd.Name() + " (" + path + ") was zero-loaded for a DBD of another structure; "
             "unload it with the old DBD, or zero-load it again";
    return nullptr;
  }
  if (mode == Mode::Write) {
    Result rights = server->Run("SELECT has_table_privilege($1::text, 'INSERT') AND has_table_privilege($1::text, 'UPDATE') AND"
                                " has_table_privilege($1::text, 'DELETE') AND current_setting('transaction_read_only') = 'off'",
                                Args().Text(server->QuotedSchema() + ".dli_segments"), &why);
    if (!rights || PQgetvalue(rights.get(), 0, 0)[0] == 0) {
      *error = "database " + dbd.Name() + " (" + path + ") can only be read" + (rights ? "" : ": " + why);
      return nullptr;
    }
  }
  if (mode == Mode::Write && !server->Run("SELECT pg_advisory_lock_shared(hashtext($1), 0)", Args().Text(GuardName(server->SchemaName(), dbd.Name())), &why)) {
    *error = "cannot open database " + dbd.Name() + ": " + why;
    return nullptr;
  }
  return std::make_unique<PgDatabase>(dbd, path, std::move(server), mode);
}

}  // namespace


bool ServerDatabaseExists(const std::string& uri, const std::string& dbdName) {
  std::string error;
  auto server = Server::For(uri, &error);
  bool present = false;
  if (!server || !CheckVersion(*server, dbdName, &present, &error) || !present) return false;
  Result r = server->Run("SELECT 1 FROM @.dli_databases WHERE dbd=$1", Args().Text(dbdName), &error);
  return r && PQntuples(r.get()) == 1;
}

bool ZeroLoadServerDatabase(const std::string& uri, const DatabaseDescription& dbd, bool replace, std::string* error) {
  std::string why;
  auto server = Server::For(uri, &why);
  auto failed = [&](const std::string& reason) {
    *error = "database " + dbd.Name() + " could not be zero-loaded in " + imsloc::ShownText(uri) + ": " + reason;
    return false;
  };
  if (!server) return failed(why);
  if (server->InTransaction()) return failed("this program has a unit of work open on the server");
  bool present = false;
  if (!CheckVersion(*server, dbd.Name(), &present, &why)) return failed(why);
  // One transaction: the tables (made by the first zero load, two at once taking turns), and
  // the empty database in place of the old one, or nothing.
  auto run = [&](const char* sql, const Args& args) { return server->Run(sql, args, &why) != nullptr; };
  if (!run("BEGIN", Args())) return failed(why);
  server->MarkTransaction(true);
  bool ok = run("SELECT pg_advisory_xact_lock(hashtext($1))", Args().Text("imsdb " + server->SchemaName())) &&
            run("CREATE TABLE IF NOT EXISTS @.dli_version(version integer NOT NULL)", Args()) &&
            run("CREATE TABLE IF NOT EXISTS @.dli_databases(dbd text COLLATE \"C\" PRIMARY KEY, layout text NOT NULL,"
                " zero_loaded text NOT NULL)",
                Args()) &&
            run("CREATE TABLE IF NOT EXISTS @.dli_segments(dbd text COLLATE \"C\" NOT NULL, hkey bytea NOT NULL,"
                " segment integer NOT NULL, data bytea NOT NULL, PRIMARY KEY(dbd, hkey))",
                Args()) &&
            run("CREATE SEQUENCE IF NOT EXISTS @.dli_twin INCREMENT BY 256 MINVALUE 1", Args()) &&
            run("INSERT INTO @.dli_version SELECT $1::integer WHERE NOT EXISTS (SELECT 1 FROM @.dli_version)",
                Args().Int(kServerFormatVersion));
  Result existing;
  if (ok) existing = server->Run("SELECT 1 FROM @.dli_databases WHERE dbd=$1 FOR UPDATE NOWAIT", Args().Text(dbd.Name()), &why);
  if (ok && !existing) ok = false;
  if (ok && PQntuples(existing.get()) == 1 && !replace) {
    ok = false;
    why = "database " + dbd.Name() + " already exists (" + ServerDatabaseName(uri, dbd.Name()) +
          "); it is replaced only when asked to";
    server->RollbackAll();
    *error = why;
    return false;
  }
  // Not while another program has it open for updates (it holds the guard shared); a zero load
  // does not wait for it.
  if (ok) {
    Result free = server->Run("SELECT pg_try_advisory_xact_lock(hashtext($1), 0)", Args().Text(GuardName(server->SchemaName(), dbd.Name())), &why);
    ok = free != nullptr;
    if (ok && PQgetvalue(free.get(), 0, 0)[0] == 0) {
      server->RollbackAll();
      *error = "database " + dbd.Name() + " could not be zero-loaded in " + imsloc::ShownText(uri) + ": database " +
               dbd.Name() + " is in use by another program";
      return false;
    }
  }
  ok = ok && run("DELETE FROM @.dli_segments WHERE dbd=$1", Args().Text(dbd.Name())) &&
       run("INSERT INTO @.dli_databases(dbd, layout, zero_loaded) VALUES($1, $2, $3)"
           " ON CONFLICT (dbd) DO UPDATE SET layout=EXCLUDED.layout, zero_loaded=EXCLUDED.zero_loaded",
           Args().Text(dbd.Name()).Text(dbd.Layout()).Text(ZeroLoadStamp()));
  if (ok) {
    server->MarkTransaction(false);
    ok = run("COMMIT", Args());
  }
  if (!ok) {
    server->RollbackAll();
    return failed(why);
  }
  return true;
}

std::unique_ptr<Database> OpenServerDatabase(const std::string& uri, const DatabaseDescription& dbd, bool write,
                                             std::string* error) {
  return PgDatabase::Open(uri, dbd, write ? Database::Mode::Write : Database::Mode::Read, error);
}

}  // namespace imsrt::db

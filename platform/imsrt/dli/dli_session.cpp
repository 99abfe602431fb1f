// dli_session.cpp - a program's run: PCBs, calls, commit points, messages and the trace.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/dli_session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/imsrt/db/commit_record.h"
#include "platform/imsrt/db/secondary_index.h"
#include "platform/imsrt/db/unload_file.h"
#include "private_file.h"
#include "platform/imsrt/dli/logical_view.h"
#include "platform/imsrt/dli/pcb_layout.h"
#include "platform/imsrt/store/location_directories.h"
#include "platform/imsrt/store/record_codec.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::dli {

namespace {

DliSession* g_current = nullptr;

// The longest an SSA can be: a segment name, command codes and 1024 qualification statements
// of the longest field; reading stops at the SSA's own end long before.
constexpr std::size_t kSsaLimit = 9 + 21 + 1024 * (11 + 32767);

std::string Key8(const std::string& name) {
  std::string key = name;
  key.resize(8, ' ');
  return key;
}

// Status codes after which the program cannot go on: the database cannot be opened, or could
// not be read or written. A program may still roll back (ROLB); anything else it does ends it.
// A two-letter status is `code`: compared in place, as every call asks this a few times.
bool Is(const std::string& status, const char (&code)[3]) {
  return status.size() == 2 && status[0] == code[0] && status[1] == code[1];
}

// Appends a literal without measuring it: the trace line is made of them, once a call.
template <std::size_t N>
void Put(std::string* line, const char (&text)[N]) {
  line->append(text, N - 1);
}

bool Unrecoverable(const std::string& status) { return Is(status, "AI") || Is(status, "AO"); }

// Whether a PCB of `psb` on DBD `dbd` has an option that changes it (IBM, PSBGEN PROCOPT: I,
// R, D, A, L), on the PCB or one of its SENSEGs.
// The database a logical DBD's PCBs read: its view over the run's databases, written out. Its
// own data is a scratch copy: it takes part in no commit.
std::unique_ptr<SharedDatabase> ViewDatabase(const db::DatabaseDescription& logical, const Relationships& related,
                                             std::string* error) {
  auto view = LogicalView::Make(logical, related, error);
  if (!view) return nullptr;
  auto shared = std::make_unique<SharedDatabase>();
  shared->dbd = view->Description();
  shared->db = view->TakeDatabase();
  shared->readOnly = true;
  shared->view = view;
  view->Attach(shared.get());
  if (!view->Refresh(error)) return nullptr;
  return shared;
}

bool MayUpdate(const PsbDefinition& psb, const std::string& dbd) {
  auto changes = [](const std::string& options) { return options.find_first_of("IRDAL") != std::string::npos; };
  for (const PcbDefinition& p : psb.pcbs) {
    if (p.kind != store::layout::psb_pcb::kDatabase || p.target != dbd) continue;
    if (changes(p.procopt)) return true;
    for (const SensitiveSegment& s : p.sensegs)
      if (changes(s.procopt)) return true;
  }
  return false;
}

void PackedDateTime(unsigned char* pcb) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int century = t.tm_year / 100, yy = t.tm_year % 100, ddd = t.tm_yday + 1;
  // Date 0CYYDDDF, time HHMMSSTH, both packed decimal.
  const int date[8] = {0, century, yy / 10, yy % 10, ddd / 100, ddd / 10 % 10, ddd % 10, 0xF};
  const int time[8] = {t.tm_hour / 10, t.tm_hour % 10, t.tm_min / 10, t.tm_min % 10, t.tm_sec / 10, t.tm_sec % 10, 0, 0};
  for (int i = 0; i < 4; ++i) {
    pcb[pcb::io::kDate + static_cast<std::size_t>(i)] = static_cast<unsigned char>(date[2 * i] << 4 | date[2 * i + 1]);
    pcb[pcb::io::kTime + static_cast<std::size_t>(i)] = static_cast<unsigned char>(time[2 * i] << 4 | time[2 * i + 1]);
  }
}

}  // namespace

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Batch: return "DLI";
    case RunMode::Bmp: return "BMP";
    case RunMode::Mpp: return "MPP";
  }
  return "?";
}

DliSession* DliSession::Current() { return g_current; }
void DliSession::SetCurrent(DliSession* session) { g_current = session; }

// The buffer is not cleared: only what Add writes is ever read.
DliSession::DliSession() : m_ownTrace(new TraceBuffer), m_traceBuffer(m_ownTrace.get()) {
  onAbend = [this](const std::string& reason) { Trace("ABEND " + reason); };
}

DliSession::~DliSession() {
  m_dbPcbs.clear();
  for (auto& [name, shared] : m_databases)
    if (shared->db) shared->db->Rollback();
  if (m_ownOutput && m_output) std::fclose(m_output);
  FlushTrace();
  if (m_traceFd >= 0) close(m_traceFd);
  if (g_current == this) g_current = nullptr;
}

bool DliSession::Start(const RunOptions& options, std::string* error, std::vector<std::string>* warnings) {
  m_options = options;
  const std::vector<std::string> dirs = imsrt::LocationTexts();
  if (dirs.empty()) {
    *error = "no IMS location is set (IMSDAT, or IMSLIB, IMSLIB2, ...); open an IMS Location first";
    return false;
  }
  // The PSB: in the location given, else the first that has it.
  bool found = false;
  std::string looked;
  for (std::size_t n = 0; n < dirs.size() && !found; ++n) {
    if (options.location != 0 && static_cast<int>(n + 1) != options.location) continue;
    looked += (looked.empty() ? "" : ", ") + std::to_string(n + 1) + " (" + dirs[n] + ")";
    store::Error storeError;
    auto location = store::Location::Open(dirs[n], store::Location::Mode::Read, false, &storeError);
    // A catalog that is there but cannot be read is said so, not taken for one without the PSB.
    if (!location && storeError.status != store::status::kNoFile) {
      *error = "the catalog of location " + std::to_string(n + 1) + " cannot be read: " + storeError.message;
      return false;
    }
    if (!location || !location->Get(store::File::PsbGens, Key8(options.psb), &storeError)) continue;
    std::string message;
    auto psb = PsbDefinition::FromCatalog(*location, options.psb, &message);
    if (!psb) {
      *error = message;
      return false;
    }
    m_psb = std::move(*psb);
    m_checkpointPath = dirs[n] + "/" + m_psb.name + ".imsckpt";
    found = true;
  }
  if (!found) {
    *error = "PSB " + options.psb + " is not generated in location " + (looked.empty() ? std::to_string(options.location) : looked);
    return false;
  }

  // IBM, PSBGEN PROCOPT L and LS: a load program runs in a batch region.
  if (options.mode != RunMode::Batch)
    for (const PcbDefinition& p : m_psb.pcbs)
      if (p.kind == store::layout::psb_pcb::kDatabase && p.procopt.find('L') != std::string::npos) {
        *error = "PCB " + std::to_string(p.number) + " of PSB " + m_psb.name + " loads database " + p.target +
                 " (PROCOPT=" + p.procopt + "), which a program does in a batch region (DLI) only, not as " +
                 RunModeName(options.mode);
        return false;
      }

  // Each DBD of a database PCB from the first location that has it, its database beside it,
  // and its secondary indexes' databases beside that. An index DBD named by a PCB is read as
  // a database of its own: the index its source keeps (the source's calls keep it up to date).
  std::map<std::string, std::string> indexSources;  // an index DBD a PCB names: its source
  auto openIndex = [&](const db::SecondaryIndex& ix, const std::string& dir, bool readOnly, const std::string& needed,
                       std::unique_ptr<SharedDatabase>* out) {
    auto index = std::make_unique<SharedDatabase>();
    std::string message;
    index->dbd = ix.index;
    index->indexOf = &ix;
    index->readOnly = readOnly;
    index->db = db::Database::Open(dir, index->dbd, readOnly ? db::Database::Mode::Read : db::Database::Mode::Write, &message);
    if (!index->db) {
      warnings->push_back(needed + ": " + message + "; the calls that need it answer AI or AO");
      if (db::Database::Exists(dir, ix.IndexDbd())) index->openError = message;
    }
    else if (!index->Read(&message)) {
      *error = message;
      return false;
    }
    *out = std::move(index);
    return true;
  };
  // `needed` names what asks for it when it is no PCB's (a logical relationship).
  const bool mayUpdateAny = std::any_of(m_psb.pcbs.begin(), m_psb.pcbs.end(),
                                       [&](const PcbDefinition& p) { return MayUpdate(m_psb, p.target); });
  std::map<std::string, std::string> unusable;  // a PCB's database that is not zero-loaded: why
  auto openDatabase = [&](const std::string& dbdName, bool readOnly, const std::string& needed) {
    auto shared = std::make_unique<SharedDatabase>();
    for (const std::string& dir : dirs) {
      store::Error storeError;
      auto location = store::Location::Open(dir, store::Location::Mode::Read, false, &storeError);
      if (!location || !location->Get(store::File::DbdGens, Key8(dbdName), &storeError)) continue;
      std::string message, source;
      // A secondary index is opened with its source (which keeps it); a HIDAM primary index is
      // no database of its own here.
      bool primary = false;
      if (!db::IndexDbdSource(*location, dbdName, &source, &primary, &message)) {
        *error = needed + ": " + message;
        return false;
      }
      if (primary) {
        *error = needed + ": DBD " + dbdName + " is the primary index of HIDAM database " + source +
                 ", which is kept in the database itself here: name " + source + " instead";
        return false;
      }
      if (!source.empty()) {
        indexSources[dbdName] = source;
        return true;
      }
      // A logical DBD has no data of its own: its view is made once its databases are open.
      auto dbd = db::DatabaseDescription::Structure(*location, dbdName, &message);
      if (dbd && dbd->Access() == "LOGICAL") {
        shared->dbd = std::move(*dbd);
        shared->readOnly = readOnly;
        m_databases[dbdName] = std::move(shared);
        return true;
      }
      dbd = db::DatabaseDescription::FromCatalog(*location, dbdName, &message);
      if (!dbd) {
        *error = needed + ": " + message;
        return false;
      }
      shared->dbd = std::move(*dbd);
      // A database no PCB of the PSB may change is only read: no lock, and a location that
      // cannot be written serves. One in a logical relationship is changed by changes to its
      // partners too.
      shared->readOnly = readOnly && !(mayUpdateAny && !PartnerDatabases(shared->dbd).empty());
      shared->db = db::Database::Open(dir, shared->dbd, readOnly ? db::Database::Mode::Read : db::Database::Mode::Write,
                                      &message);
      if (!shared->db) {
        // A partner that is missing would leave a relationship half changed: the run does
        // not start.
        if (needed.rfind("PCB ", 0) != 0) {
          *error = needed + ", is not usable: " + message;
          return false;
        }
        warnings->push_back(needed + ": " + message + "; its calls answer AI");
        unusable[dbdName] = message;
      } else if (!shared->Read(&message)) {
        *error = message;
        return false;
      }
      // Its secondary indexes, opened as it is: its changes keep them up to date.
      if (!db::ReadSecondaryIndexes(*location, shared->dbd, &shared->indexes, &message, warnings)) {
        *error = needed + ": " + message;
        return false;
      }
      for (const db::SecondaryIndex& ix : shared->indexes) {
        auto& index = m_databases[ix.IndexDbd()];
        if (!index && !openIndex(ix, dir, shared->readOnly, needed + ", secondary index " + ix.IndexDbd(), &index))
          return false;
        shared->indexDatabases.push_back(index.get());
      }
      m_databases[dbdName] = std::move(shared);
      return true;
    }
    *error = needed + ": DBD " + dbdName + " is not generated in any location";
    return false;
  };
  for (const PcbDefinition& p : m_psb.pcbs) {
    if (p.kind != store::layout::psb_pcb::kDatabase || m_databases.count(p.target)) continue;
    if (!openDatabase(p.target, !MayUpdate(m_psb, p.target), "PCB " + std::to_string(p.number))) return false;
  }
  // IBM, "Logical relationships": a change on one side may change the other, so the databases
  // a relationship reaches are opened with the one that reaches them (for writing when it may
  // be changed).
  for (std::vector<std::string> next = [&] {
         std::vector<std::string> names;
         for (auto& [name, shared] : m_databases) names.push_back(name);
         return names;
       }();
       !next.empty();) {
    std::vector<std::string> opened;
    for (const std::string& name : next) {
      const SharedDatabase& from = *m_databases[name];
      for (const std::string& partner : PartnerDatabases(from.dbd)) {
        const std::string needed = "DBD " + partner + ", which DBD " + name + " is logically related to";
        if (unusable.count(partner)) {
          *error = needed + ", is not usable: " + unusable[partner];
          return false;
        }
        if (m_databases.count(partner)) continue;
        if (!openDatabase(partner, from.readOnly, needed))
          return false;
        opened.push_back(partner);
      }
    }
    next = std::move(opened);
  }
  m_relationships = std::make_unique<Relationships>(&m_databases);
  for (auto& [name, shared] : m_databases)
    if (shared->dbd.Access() != "LOGICAL" && !m_relationships->Complete(*shared, error)) return false;
  for (auto& [name, shared] : m_databases) {
    if (shared->dbd.Access() != "LOGICAL") continue;
    auto view = ViewDatabase(shared->dbd, *m_relationships, error);
    if (!view) return false;
    shared = std::move(view);
  }
  // An index DBD a PCB names without its source: read through its source's description.
  for (const auto& [indexDbd, source] : indexSources) {
    if (m_databases.count(indexDbd)) continue;
    for (const std::string& dir : dirs) {
      store::Error storeError;
      auto location = store::Location::Open(dir, store::Location::Mode::Read, false, &storeError);
      if (!location || !location->Get(store::File::DbdGens, Key8(source), &storeError)) continue;
      std::string message;
      auto dbd = db::DatabaseDescription::FromCatalog(*location, source, &message);
      auto holder = std::make_unique<SharedDatabase>();
      if (dbd && db::ReadSecondaryIndexes(*location, *dbd, &holder->indexes, &message))
        for (const db::SecondaryIndex& ix : holder->indexes)
          if (ix.IndexDbd() == indexDbd && !openIndex(ix, dir, true, "DBD " + indexDbd, &m_databases[indexDbd]))
            return false;
      if (!m_databases.count(indexDbd)) {
        *error = "DBD " + indexDbd + ": " + (message.empty() ? "no XDFLD of " + source + " names it" : message);
        return false;
      }
      m_indexHolders.push_back(std::move(holder));
      break;
    }
  }
  // Databases the PSB may change together commit together: each follows its changes for the
  // commit record (commit_record.h). One alone commits as it is, with nothing to follow.
  // Those on a server commit in one transaction of it, without a record.
  auto inRecord = [](const auto& d) { return d.second->db && !d.second->readOnly && !d.second->db->OnServer(); };
  if (std::count_if(m_databases.begin(), m_databases.end(), inRecord) > 1)
    for (auto& entry : m_databases)
      if (inRecord(entry)) entry.second->db->KeepChanges(true);
  if (const char* at = std::getenv("IMSDLI_TEST_KILL_AT_COMMIT")) m_testKillAtCommit = std::atoi(at);

  // Each GSAM DBD of a GSAM PCB from the first location that has it.
  std::map<std::string, GsamDescription> gsam;
  for (const PcbDefinition& p : m_psb.pcbs) {
    if (p.kind != store::layout::psb_pcb::kGsam || gsam.count(p.target)) continue;
    std::string message = "DBD " + p.target + " is not generated in any location";
    for (const std::string& dir : dirs) {
      store::Error storeError;
      auto location = store::Location::Open(dir, store::Location::Mode::Read, false, &storeError);
      if (!location || !location->Get(store::File::DbdGens, Key8(p.target), &storeError)) continue;
      if (auto d = GsamDescription::FromCatalog(*location, p.target, &message)) gsam[p.target] = std::move(*d);
      break;
    }
    if (!gsam.count(p.target)) {
      *error = "PCB " + std::to_string(p.number) + ": " + message;
      return false;
    }
  }

  if (!options.inputFile.empty() && !ReadInputMessages(options.inputFile, options.inputFormat, &m_input, error)) return false;
  if (options.mode == RunMode::Mpp && options.inputFile.empty()) warnings->push_back("no input messages: GU on the I/O PCB answers QC");
  if (!options.outputFile.empty()) {
    // Never written through a link (one planted in a shared directory would have its file
    // emptied); a FIFO or a device given as the file is written as it is.
    const int fd = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    m_output = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!m_output) {
      const int why = errno;
      if (fd >= 0) close(fd);
      *error = "the output message file " + options.outputFile + " cannot be written: " +
               (why == ELOOP ? "it is a symbolic link" : std::strerror(why));
      return false;
    }
    m_ownOutput = true;
  } else {
    m_output = stdout;
  }

  // The trace file the IMS system record of location 1 names, in location 1 when relative.
  m_tracePath = options.tracePath;
  if (m_tracePath.empty()) {
    store::Error storeError;
    if (auto location = store::Location::Open(dirs[0], store::Location::Mode::Read, false, &storeError))
      if (auto system = location->Get(store::File::System, std::string(8, ' '), &storeError)) {
        const std::string name = store::codec::ParseSystem(*system).traceFile;
        if (!name.empty()) m_tracePath = name[0] == '/' ? name : dirs[0] + "/" + name;
      }
  }
  if (!m_tracePath.empty()) {
    // A trace file is the user's own, never written through a link (a device such as
    // /dev/stdout is written as it is).
    std::string reason;
    if (m_tracePath.rfind("/dev/", 0) == 0) {
      m_traceFd = open(m_tracePath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (m_traceFd < 0) reason = std::strerror(errno);
    } else {
      m_traceFd = fileio::OpenOwnFileForAppend(m_tracePath, &reason);
    }
    if (m_traceFd >= 0) m_traceStart = static_cast<long>(lseek(m_traceFd, 0, SEEK_END));
    if (m_traceFd < 0) warnings->push_back("the trace file " + m_tracePath + " cannot be written: " + reason);
  }

  // The PCBs, in the order the program receives them.
  const bool ioPcb = options.mode != RunMode::Batch || m_psb.cmpat;
  auto allocate = [this](std::size_t size) {
    m_storage.push_back(std::make_unique<unsigned char[]>(size));
    std::memset(m_storage.back().get(), ' ', size);
    return m_storage.back().get();
  };
  if (ioPcb) {
    MessagePcb io;
    io.io = true;
    io.mask = allocate(pcb::io::kSize);
    pcb::PutText(io.mask, pcb::io::kLterm, 8, "");
    std::memset(io.mask + pcb::io::kDate, 0, 12);
    m_messagePcbs.push_back(std::move(io));
  }
  for (const PcbDefinition& p : m_psb.pcbs) {
    if (p.kind == store::layout::psb_pcb::kTerminal) {
      MessagePcb alt;
      alt.definition = &p;
      alt.mask = allocate(pcb::alternate::kSize);
      alt.destination = p.target;
      pcb::PutText(alt.mask, pcb::alternate::kDestination, 8, p.target);
      m_messagePcbs.push_back(std::move(alt));
    } else if (p.kind == store::layout::psb_pcb::kDatabase) {
      unsigned char* mask = allocate(36 + static_cast<std::size_t>(p.keyLength));
      SharedDatabase* shared = m_databases[p.target].get();
      // A PCB that sees a virtual logical child reads its database through a view that shows it.
      const db::DatabaseDescription& dbd = shared->dbd;
      const bool seesVirtual = std::any_of(p.sensegs.begin(), p.sensegs.end(), [&](const SensitiveSegment& s) {
        const int index = dbd.Find(s.name);
        return index >= 0 && dbd.Segment(index).VirtualSegment() && dbd.Access() != "LOGICAL";
      });
      if (seesVirtual) {
        const std::string key = p.target + " with its virtual logical children";
        if (!m_databases.count(key)) {
          auto view = ViewDatabase(LogicalView::OfPhysical(dbd), *m_relationships, error);
          if (!view) return false;
          m_databases[key] = std::move(view);
        }
        shared = m_databases[key].get();
      }
      m_dbPcbs.push_back(std::make_unique<DatabasePcb>(p, shared, mask, options.mode == RunMode::Batch));
      shared->users.push_back(m_dbPcbs.back().get());
      m_dbPcbs.back()->Relate(m_relationships.get());
      if (!m_dbPcbs.back()->DefinitionError().empty()) {
        *error = "PSB " + m_psb.name + ", " + m_dbPcbs.back()->DefinitionError();
        return false;
      }
    } else if (p.kind == store::layout::psb_pcb::kGsam) {
      const GsamDescription& d = gsam[p.target];
      unsigned char* mask = allocate(GsamPcb::MaskSize(d.largeFormat));
      m_gsamPcbs.push_back(std::make_unique<GsamPcb>(p, d, mask, options.mode == RunMode::Mpp));
    }
  }
  std::size_t nextMessage = 0, nextDb = 0, nextGsam = 0;
  if (ioPcb) {
    m_programPcbs.push_back(m_messagePcbs[0].mask);
    m_byAddress[m_messagePcbs[0].mask] = {'M', 0};
    nextMessage = 1;
  }
  for (const PcbDefinition& p : m_psb.pcbs) {
    if (p.kind == store::layout::psb_pcb::kTerminal) {
      m_programPcbs.push_back(m_messagePcbs[nextMessage].mask);
      m_byAddress[m_messagePcbs[nextMessage].mask] = {'M', nextMessage};
      ++nextMessage;
    } else if (p.kind == store::layout::psb_pcb::kDatabase) {
      m_programPcbs.push_back(m_dbPcbs[nextDb]->Mask());
      m_byAddress[m_dbPcbs[nextDb]->Mask()] = {'D', nextDb};
      ++nextDb;
    }
  }
  // GSAM PCBs come after the database PCBs, as IMS orders the PCB list, each in its place.
  for (const PcbDefinition& p : m_psb.pcbs)
    if (p.kind == store::layout::psb_pcb::kGsam) {
      m_programPcbs.push_back(m_gsamPcbs[nextGsam]->Mask());
      m_byAddress[m_gsamPcbs[nextGsam]->Mask()] = {'G', nextGsam};
      ++nextGsam;
    }
  Trace("RUN PSB=" + m_psb.name + " PROGRAM=" + options.program + " MODE=" + RunModeName(options.mode) + " PCBS=" +
        std::to_string(m_programPcbs.size()) + (options.testRun ? " TEST" : ""));
  return true;
}

std::string DliSession::PcbName(const unsigned char* address) const {
  auto it = m_byAddress.find(address);
  if (it == m_byAddress.end()) return "?";
  if (it->second.first == 'D' || it->second.first == 'G') {
    const PcbDefinition& d = it->second.first == 'D' ? m_dbPcbs[it->second.second]->Definition() : m_gsamPcbs[it->second.second]->Definition();
    return (it->second.first == 'D' ? "DB" : "GSAM") + std::to_string(d.number) + (d.name.empty() ? "" : "(" + d.name + ")");
  }
  const MessagePcb& mp = m_messagePcbs[it->second.second];
  return mp.io ? "IOPCB" : "ALT" + std::to_string(mp.definition->number) + "(" + mp.destination + ")";
}

const std::string& DliSession::LastCall() const {
  if (!m_lastPcb) return m_lastCall;
  // The runner asks after every call and programs call on one PCB many times in a row. A
  // message PCB's name holds its destination, which CHNG changes: that one is made anew.
  const bool fixedName = m_lastPcb == m_cachedAddress && m_cached != m_byAddress.end() && m_cached->second.first != 'M';
  if (!fixedName || m_lastPcb != m_shownPcb || std::memcmp(m_lastFunction, m_shownFunction, 4) != 0) {
    m_shownCall.assign(m_lastFunction, 4);
    m_shownCall += ' ';
    m_shownCall += PcbName(m_lastPcb);
    std::memcpy(m_shownFunction, m_lastFunction, 4);
    m_shownPcb = fixedName ? m_lastPcb : nullptr;
  }
  return m_shownCall;
}

void DliSession::Trace(const std::string& line) {
  if (m_traceFd >= 0) m_traceBuffer->Add(m_traceFd, line);
}

void DliSession::FlushTrace() {
  if (m_traceFd >= 0) m_traceBuffer->Flush(m_traceFd);
}

void DliSession::UseTraceBuffer(TraceBuffer* shared) { m_traceBuffer = shared ? shared : m_ownTrace.get(); }

const std::string& DliSession::TraceLine(const std::string& function, const unsigned char* pcbAddress,
                                         const std::string& status, const std::vector<const unsigned char*>& ssas,
                                         const DatabasePcb* dbPcb) {
  // One line a call: built in place in a buffer kept from call to call, with the PCB's name
  // made once for a run of calls on the same PCB.
  if (pcbAddress != m_tracedPcb) {
    m_tracedPcb = pcbAddress;
    m_tracedPcbName = PcbName(pcbAddress);
  }
  std::string& line = m_traceLine;
  line.clear();
  Put(&line, "CALL ");
  char number[24];
  line.append(number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, m_calls).ptr - number));
  line += ' ';
  line += function;
  Put(&line, " PCB=");
  line += m_tracedPcbName;
  for (std::size_t i = 0; i < ssas.size(); ++i) {
    // As much of each SSA as its syntax took; nine bytes of one that could not be read.
    std::size_t length = 9;
    if (dbPcb && i < dbPcb->SsaLengths().size() && dbPcb->SsaLengths()[i] > 0) length = dbPcb->SsaLengths()[i];
    Put(&line, " SSA=\"");
    AppendShownSsa(&line, ssas[i], length);
    line += '"';
  }
  Put(&line, " STATUS=\"");
  line += status;
  line += '"';
  if (dbPcb) {
    const char* mask = reinterpret_cast<const char*>(dbPcb->Mask());
    Put(&line, " LEVEL=");
    line.append(mask + pcb::database::kLevel, 2);
    Put(&line, " SEGMENT=");
    line.append(mask + pcb::database::kSegmentName, 8);
    Put(&line, " KEYFB=");
    // The key feedback as KeyFeedback() gives it, read in place.
    std::size_t keyLength = pcb::Fullword(dbPcb->Mask() + pcb::database::kKeyLength);
    keyLength = std::min(keyLength, static_cast<std::size_t>(std::max(dbPcb->Definition().keyLength, 0)));
    db::AppendQuotedSegmentData(&line, std::string_view(mask + pcb::database::kKeyFeedback, keyLength));
  }
  return line;
}

// Out of line: the runner's watch must not weigh on the call path of other sessions.
void DliSession::WatchCall(const unsigned char* function) {
  std::memcpy(m_watch->function, function ? reinterpret_cast<const char*>(function) : "    ", 4);
  m_watch->number = m_calls;
}

std::string DliSession::Call(const unsigned char* function, void* pcbAddress, void* ioArea,
                             const std::vector<const unsigned char*>& ssas) {
  ++m_calls;
  // The code as given, for the trace; the function, read once, for everything else.
  const std::string code = function ? std::string(reinterpret_cast<const char*>(function), 4) : std::string("    ");
  const Function f = ReadFunction(function);
  if (m_watch) [[unlikely]] WatchCall(function);
  if (!m_unrecoverable.empty() && f != Function::ROLB) {
    const std::string reason = "call " + std::to_string(m_calls) + " (" + code + ") after " + m_unrecoverable +
                               ", which the program cannot go on from";
    Trace("CALL " + std::to_string(m_calls) + " " + code + " after " + m_unrecoverable);
    if (onAbend) onAbend(reason);
    return "AD";
  }
  // Programs call on the same PCB many times in a row.
  if (pcbAddress != m_cachedAddress) {
    m_cachedAddress = pcbAddress;
    m_cached = m_byAddress.find(static_cast<const unsigned char*>(pcbAddress));
  }
  auto it = m_cached;
  if (it == m_byAddress.end()) {
    m_lastCall = code + " (no PCB)";
    m_lastPcb = nullptr;
    const std::string reason = "U0476 call " + std::to_string(m_calls) + " (" + code +
                               ") names an address that is no PCB of PSB " + m_psb.name;
    Trace("CALL " + std::to_string(m_calls) + " " + code + " PCB=? (an address that is no PCB)");
    if (onAbend) onAbend(reason);
    return "AD";
  }
  auto* io = static_cast<unsigned char*>(ioArea);
  std::string status;
  if (it->second.first == 'D') {
    DatabasePcb& db = *m_dbPcbs[it->second.second];
    status = db.Call(f, io, ssas, kSsaLimit);
    // A program that said it takes the status of unavailable data (INIT STATUS) gets BA.
    if (Is(status, "AI") && m_statusGroup != ' ') {
      status = "BA";
      pcb::PutStatus(db.Mask(), status);
    }
    // IBM, INIT call and DL/I status codes, BC: a program chosen to give way in a deadlock is
    // backed out to its last commit point and ends with abend U0777, unless it issued INIT
    // STATUS GROUPB: then the call answers BC and the program goes on from the commit point.
    if (Is(status, "BC")) {
      const std::string reason = "U0777 call " + std::to_string(m_calls) + " (" + code + ") on PCB " +
                                 std::to_string(db.Definition().number) + ": " + db.LastError() +
                                 "; the program's changes since its last commit point are backed out";
      RollBack();
      pcb::PutStatus(db.Mask(), status);
      if (m_statusGroup != 'B') {
        if (onAbend) onAbend(reason);
      } else {
        Trace("DEADLOCK " + reason.substr(6));
      }
    }
    std::memcpy(m_lastFunction, code.data(), 4);
    m_lastPcb = static_cast<const unsigned char*>(pcbAddress);
    if (m_traceFd >= 0) Trace(TraceLine(code, m_lastPcb, status, ssas, &db));
  } else if (it->second.first == 'G') {
    GsamPcb& g = *m_gsamPcbs[it->second.second];
    status = g.Call(f, io, ssas);
    std::memcpy(m_lastFunction, code.data(), 4);
    m_lastPcb = static_cast<const unsigned char*>(pcbAddress);
    if (m_traceFd >= 0) Trace(TraceLine(code, m_lastPcb, status, {}, nullptr));
    if (!g.Problem().empty()) Trace(g.Problem());
  } else {
    MessagePcb& mp = m_messagePcbs[it->second.second];
    // A message call takes at most four parameters (the fourth a MOD name); CHKP and CHNG
    // have longer forms of their own.
    const bool messageCall = f == Function::GU || f == Function::GN || f == Function::ISRT || f == Function::PURG;
    if (SystemCall(f)) status = ServiceCall(mp, f, io, ssas);
    else status = messageCall && ssas.size() > 1 ? "AP" : MessageCall(mp, f, io, ssas.empty() ? nullptr : ssas[0]);
    pcb::PutStatus(mp.mask, status);
    std::memcpy(m_lastFunction, code.data(), 4);
    m_lastPcb = static_cast<const unsigned char*>(pcbAddress);
    if (m_traceFd >= 0) Trace(TraceLine(code, m_lastPcb, status, {}, nullptr));
  }
  if (Unrecoverable(status)) {
    m_unrecoverable = "status " + status + " on ";
    if (it->second.first == 'D') {
      const DatabasePcb& db = *m_dbPcbs[it->second.second];
      m_unrecoverable += "PCB " + std::to_string(db.Definition().number);
      if (!db.LastError().empty()) m_unrecoverable += " (" + db.LastError() + ")";
    } else if (it->second.first == 'G') {
      const GsamPcb& g = *m_gsamPcbs[it->second.second];
      m_unrecoverable += "PCB " + std::to_string(g.Definition().number);
      if (!g.Problem().empty()) m_unrecoverable += " (" + g.Problem() + ")";
    } else {
      m_unrecoverable += "a message PCB";
    }
    Trace("ERROR " + m_unrecoverable);
  }
  if (onCall) onCall();
  return status;
}

std::string DliSession::MessageCall(MessagePcb& mp, Function function, unsigned char* io, const unsigned char* modName) {
  const bool messages = m_options.mode != RunMode::Batch;
  if (function == Function::ROLB && mp.io) {
    RollBack();
    return "  ";
  }
  if (function == Function::GU && mp.io) {
    if (!messages) return "AL";
    if (!io) return "AB";
    // Asking for the next message ends the unit of work of the one before.
    if (m_message) {
      std::string error;
      if (!CommitPoint(&error)) return "AO";
    }
    m_message = nullptr;
    if (m_nextMessage >= m_input.size()) return "QC";
    m_message = &m_input[m_nextMessage++];
    ++m_messagesRead;
    m_nextSegment = 0;
    pcb::PutText(mp.mask, pcb::io::kLterm, 8, m_options.lterm);
    PackedDateTime(mp.mask);
    pcb::PutFullword(mp.mask, pcb::io::kSequence, static_cast<std::uint32_t>(m_messagesRead));
    mp.destination = m_options.lterm;
    // The MOD of the reply is the one the input's MID names until the program names one.
    mp.hasMod = false;
    mp.mod.clear();
    pcb::PutText(mp.mask, pcb::io::kModName, 8, "");
    // IBM, conversational processing: the first segment of a conversation's input message is
    // the SPA (LL, 4 reserved bytes, the 8-byte transaction code, the data).
    const std::vector<std::string>& first = m_message->segments;
    m_inConversation = !first.empty() && first[0].size() >= 10 && first[0][0] == '\0' && first[0][1] == '\0' &&
                       ConversationalTransaction(first[0].substr(2, 8));
    m_answered = m_passedSpa = false;
  }
  if ((function == Function::GU || function == Function::GN) && mp.io) {
    if (!messages) return "AL";
    if (!io) return "AB";
    if (!m_message) return "QC";
    if (m_nextSegment >= m_message->segments.size()) return "QD";
    const std::string& text = m_message->segments[m_nextSegment++];
    const std::size_t ll = text.size() + 4;
    io[0] = static_cast<unsigned char>(ll >> 8);
    io[1] = static_cast<unsigned char>(ll);
    io[2] = io[3] = 0;
    std::memcpy(io + 4, text.data(), text.size());
    return "  ";
  }
  // IBM, ISRT and PURG calls: the MOD name (8 bytes, blanks for IMS's default format) goes
  // with the first segment of a message only (else A5); on the I/O PCB it goes into the
  // PCB's MOD name field, and a message that names none on a PCB takes the one named last.
  auto startMessage = [&](const unsigned char* segment) {
    std::size_t ll = pcb::Halfword(segment);
    if (modName) {
      std::string name(reinterpret_cast<const char*>(modName), 8);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      mp.hasMod = true;
      mp.mod = name;
      if (mp.io) pcb::PutText(mp.mask, pcb::io::kModName, 8, name);
    }
    mp.currentHasMod = mp.hasMod;
    mp.currentMod = mp.mod;
    mp.current.emplace_back(reinterpret_cast<const char*>(segment + 4), ll - 4);
  };
  if (function == Function::ISRT) {
    if (mp.io && !m_message) return "AL";  // no input message to answer
    if (!io) return "AB";
    const std::size_t ll = pcb::Halfword(io);
    if (ll < 5) return "QF";
    if (ll > 32767) return "A6";
    if (!mp.io && mp.destination.empty()) return "QH";
    if (!mp.current.empty()) {
      if (modName) return "A5";
      mp.current.emplace_back(reinterpret_cast<const char*>(io + 4), ll - 4);
      return "  ";
    }
    if (std::string broken = ConversationRule(mp); !broken.empty()) return broken;
    startMessage(io);
    return "  ";
  }
  if (function == Function::PURG) {
    // IBM, replying to the terminal: a conversation answers with one message; PURG on the
    // I/O PCB is refused (AZ) and not processed.
    if (mp.io && m_inConversation) return "AZ";
    const bool segment = io && pcb::Halfword(io) >= 5;
    if (modName && !segment) return "A5";
    if (segment && pcb::Halfword(io) > 32767) return "A6";
    CompleteMessage(mp);
    if (segment) {
      if (!mp.io && mp.destination.empty()) return "A3";
      if (std::string broken = ConversationRule(mp); !broken.empty()) return broken;
      startMessage(io);
    }
    return "  ";
  }
  if (function == Function::CHNG && !mp.io) {
    if (!mp.definition->modify) return "AD";
    if (!io) return "AB";
    mp.destination = std::string(reinterpret_cast<const char*>(io), 8);
    while (!mp.destination.empty() && mp.destination.back() == ' ') mp.destination.pop_back();
    pcb::PutText(mp.mask, pcb::alternate::kDestination, 8, mp.destination);
    return "  ";
  }
  return "AD";
}

// IBM, passing the conversation to another conversational program, and the DL/I status
// codes: a program in a conversation answers the terminal (the SPA and the reply to the I/O
// PCB; a new transaction code in the SPA is a deferred switch) or passes the SPA to another
// conversational transaction through an alternate PCB (an immediate switch: that program
// answers instead), never both: passing the SPA after answering is XA, answering after
// passing it XB; an express PCB never carries the SPA (XE).
std::string DliSession::ConversationRule(const MessagePcb& mp) {
  if (!m_inConversation) return {};
  if (mp.io) {
    if (m_passedSpa) return "XB";
    m_answered = true;
    return {};
  }
  if (!ConversationalTransaction(mp.destination)) return {};
  if (mp.definition->express) return "XE";
  if (m_answered) return "XA";
  m_passedSpa = true;
  return {};
}

bool DliSession::ConversationalTransaction(const std::string& name) {
  std::string code = name;
  while (!code.empty() && (code.back() == ' ' || code.back() == '\0')) code.pop_back();
  if (code.empty() || code.size() > 8) return false;
  auto known = m_conversational.find(code);
  if (known != m_conversational.end()) return known->second;
  bool conversational = false;
  const auto dirs = imsrt::LocationTexts();
  store::Error storeError;
  if (!dirs.empty())
    if (auto location = store::Location::Open(dirs[0], store::Location::Mode::Read, false, &storeError))
      if (auto record = location->Get(store::File::Transactions, Key8(code), &storeError))
        conversational = store::codec::ParseTransaction(*record).spaSize > 0;
  m_conversational[code] = conversational;
  return conversational;
}

// IBM, sending messages with an express alternate PCB: its messages are sent as soon as they
// are complete (PURG), and stay sent when the program then abends or rolls back; other
// messages wait for the commit point.
void DliSession::CompleteMessage(MessagePcb& mp) {
  if (mp.current.empty()) return;
  OutputMessage m{mp.destination, std::move(mp.current), mp.currentHasMod, mp.currentMod};
  mp.current.clear();
  if (!mp.io && mp.definition->express) {
    WriteOutputMessages(m_output, {m}, m_options.outputModNames);
    ++m_messagesWritten;
    Trace("EXPRESS MESSAGE SENT TO " + m.destination);
    return;
  }
  m_pending.push_back(std::move(m));
}

void DliSession::CompleteMessages() {
  for (MessagePcb& mp : m_messagePcbs) CompleteMessage(mp);
}

bool DliSession::CommitPoint(std::string* error) {
  // IBM, CHKP and SYNC: a commit point cancels every database position and hold.
  for (auto& p : m_dbPcbs) p->Reset();
  if (!CommitDatabases(error)) return false;
  for (auto& [name, shared] : m_databases) {
    if (!shared->db || (shared->updating && m_options.testRun)) continue;
    shared->updating = false;
    if (!shared->Read(error)) return false;
  }
  CompleteMessages();
  WriteOutputMessages(m_output, m_pending, m_options.outputModNames);
  m_messagesWritten += static_cast<long>(m_pending.size());
  m_pending.clear();
  ++m_commits;
  m_lastCommitCall = m_calls;
  Trace("COMMIT " + std::to_string(m_commits) + " AT CALL " + std::to_string(m_calls));
  FlushTrace();
  return true;
}

// The databases changed since the last commit point commit together (a test run keeps its
// changes only until its end). With more than one, their changes go to a commit record first:
// from then on the commit point stands, and a database the program did not get to commit
// (killed, the disk full) is completed from the record when it is next opened or locked.
//
// Databases on a server commit first, in one transaction of each server: when that fails the
// files have not committed either and are backed out with the rest.
bool DliSession::CommitDatabases(std::string* error) {
  for (auto& [name, shared] : m_databases)
    if (shared->db && shared->db->OnServer() && !(shared->updating && m_options.testRun) && !shared->db->Commit(error))
      return false;
  std::vector<SharedDatabase*> changed;
  for (auto& [name, shared] : m_databases)
    if (shared->db && !shared->db->OnServer() && shared->updating && !m_options.testRun) changed.push_back(shared.get());
  std::vector<std::string> records;
  if (changed.size() > 1) {
    // The id is newer than any the databases recorded, so a roll forward knows what they have.
    std::int64_t id = 0;
    for (SharedDatabase* d : changed) {
      std::int64_t recorded = 0;
      if (!d->db->CommitId(&recorded, error)) return false;
      id = std::max(id, recorded + 1);
    }
    std::vector<db::commit_record::Part> parts(changed.size());
    for (std::size_t i = 0; i < changed.size(); ++i) {
      parts[i].path = changed[i]->db->Path();
      if (!changed[i]->db->PrepareCommit(id, &parts[i].changes, &parts[i].twin, error)) return false;
    }
    if (!db::commit_record::Write(id, parts, &records, error)) return false;
  }
  int done = 0;
  for (auto& [name, shared] : m_databases) {
    if (!shared->db || shared->db->OnServer() || (shared->updating && m_options.testRun)) continue;
    if (shared->updating && !records.empty() && done++ == m_testKillAtCommit) raise(SIGKILL);
    if (!shared->db->Commit(error)) {
      if (!records.empty()) *error += "; the commit point stands in " + records.front() + ", from which the database is completed when it is next opened";
      return false;
    }
  }
  if (!records.empty() && done == m_testKillAtCommit) raise(SIGKILL);
  db::commit_record::Remove(records);
  return true;
}

void DliSession::RollBack() {
  m_unrecoverable.clear();
  for (auto& p : m_dbPcbs) p->Reset();
  for (auto& [name, shared] : m_databases) {
    if (!shared->db) continue;
    shared->db->Rollback();
    shared->updating = false;
    ++shared->writes;
    std::string error;
    shared->Read(&error);  // a failure shows at the next read
  }
  for (MessagePcb& mp : m_messagePcbs) mp.current.clear();
  m_pending.clear();
  Trace("ROLLBACK TO COMMIT " + std::to_string(m_commits) + " (CALL " + std::to_string(m_lastCommitCall) + ")");
  FlushTrace();
}

bool DliSession::Finish(std::string* error) {
  if (!CommitPoint(error)) return false;
  for (auto& g : m_gsamPcbs) g->Close();
  if (m_options.testRun) {
    for (auto& [name, shared] : m_databases)
      if (shared->db) shared->db->Rollback();
    Trace("TEST RUN: EVERY CHANGE ROLLED BACK");
  }
  // The scratch copies logical DBDs are read through go now: imsrun's program process ends
  // without running destructors.
  for (auto& [name, shared] : m_databases)
    if (shared->view) {
      shared->db.reset();
      shared->view.reset();
    }
  Trace("END CALLS=" + std::to_string(m_calls) + " COMMITS=" + std::to_string(m_commits));
  FlushTrace();
  return true;
}

std::string DliSession::UnansweredError() const { return m_unrecoverable; }

std::size_t DliSession::AreaLength(const void* pcb, int segment, const unsigned char* data) const {
  for (const auto& p : m_dbPcbs)
    if (p->Mask() == pcb) return p->AreaLength(segment, data);
  return 0;
}

}  // namespace imsrt::dli

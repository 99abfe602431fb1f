// dli_system_calls.cpp - the AIB interface and the system service calls of a run: INQY, INIT,
// CHKP (basic and symbolic), XRST, SYNC, LOG, ROLS and ROLL.
//
// The rules are IBM's, "IMS Application Programming APIs: DL/I calls for system services":
// INQY only through the AIB, its subfunctions null, DBQUERY, ENVIRON, ENVIRON2, FIND,
// LERUNOPT, MSGINFO and PROGRAM, AG (AIB X'100'/X'00C') when the I/O area (AIBOALEN) is too
// short, AIBOAUSE the length of all the data; INIT STATUS GROUPA/GROUPB (unavailable data
// answers BA instead of ending the run) and INIT DBQUERY (each database PCB's status tells
// whether its data is there: blank or NA); symbolic CHKP (after XRST) with an 8-byte ID and up
// to seven save areas, each a fullword length and the area; XRST with a blank I/O area starts
// normally, with a checkpoint ID (8 bytes) or time stamp (14 bytes, IIIIDDDHHMMSST) restarts
// from it, the run's CKPTID= winning over both, and gives back the save areas and the database
// positions of that checkpoint; SYNC (a commit point, BMP only); LOG (LL, ZZ, a log code and
// the data, to the run's log); ROLS without a token is a ROLB, with one that no SETS set RA;
// ROLL backs out and ends the program with abend U0778 and has no AIB form.
// SPDX-License-Identifier: Apache-2.0
#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/dli/aib_layout.h"
#include "platform/imsrt/dli/checkpoint_file.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace imsrt::dli {

namespace {

constexpr std::size_t kMaxSaveAreas = 7;
constexpr std::uint32_t kMaxSaveArea = 16u << 20;  // a length beyond this is no save area

std::string Text8(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p), 8); }

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

struct SaveArea {
  std::uint32_t length = 0;
  unsigned char* area = nullptr;
};

// The (length, area) pairs after the checkpoint ID; false when they are not pairs, more than
// seven, or a length no area has.
bool SaveAreas(const std::vector<const unsigned char*>& arguments, std::size_t from, std::vector<SaveArea>* areas) {
  if ((arguments.size() - from) % 2 != 0 || (arguments.size() - from) / 2 > kMaxSaveAreas) return false;
  for (std::size_t i = from; i < arguments.size(); i += 2) {
    if (!arguments[i] || !arguments[i + 1]) return false;
    SaveArea a{pcb::Fullword(arguments[i]), const_cast<unsigned char*>(arguments[i + 1])};
    if (a.length == 0 || a.length > kMaxSaveArea) return false;
    areas->push_back(a);
  }
  return true;
}

// IIIIDDDHHMMSST: the region (always 0001 here), the day of the year, the time to tenths.
std::string TimeStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm t{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &t);
  char text[64];
  std::snprintf(text, sizeof text, "0001%03d%02d%02d%02d%01d", t.tm_yday + 1, t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<int>(now.tv_usec / 100000));
  return std::string(text).substr(0, 14);
}

std::string ProgramName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Padded(name, 8);
}

}  // namespace

unsigned char* DliSession::PcbNamed(const std::string& name) const {
  if (name == "IOPCB") return HasIoPcb() ? m_messagePcbs[0].mask : nullptr;
  for (const auto& db : m_dbPcbs)
    if (db->Definition().name == name) return db->Mask();
  for (const MessagePcb& mp : m_messagePcbs)
    if (mp.definition && mp.definition->name == name) return mp.mask;
  return nullptr;
}

std::string DliSession::CallAib(const unsigned char* function, void* aibArea, void* ioArea,
                                const std::vector<const unsigned char*>& arguments) {
  auto* aib = static_cast<unsigned char*>(aibArea);
  const std::string code = function ? std::string(reinterpret_cast<const char*>(function), 4) : std::string("    ");
  std::string problem;
  if (!aib) problem = "no AIB was passed";
  else if (std::memcmp(aib + aib::kId, aib::kEyeCatcher, 8) != 0) problem = "the AIB does not start with its eye-catcher DFSAIB";
  else if (pcb::Fullword(aib + aib::kLength) < aib::kMinimumLength)
    problem = "AIBLEN " + std::to_string(pcb::Fullword(aib + aib::kLength)) + " is shorter than an AIB (" +
              std::to_string(aib::kMinimumLength) + " bytes)";
  if (!problem.empty()) {
    // IBM, IMS abend codes, U0476: a call whose parameter list names no valid PCB or AIB.
    ++m_calls;
    m_lastCall = code + " (AIBTDLI)";
    m_lastPcb = nullptr;
    const std::string reason = "U0476 call " + std::to_string(m_calls) + " (" + code + ") through AIBTDLI: " + problem;
    Trace("CALL " + std::to_string(m_calls) + " " + code + " AIB=? (" + problem + ")");
    if (onAbend) onAbend(reason);
    return "AD";
  }
  for (std::size_t at : {aib::kReturnCode, aib::kReasonCode, aib::kErrorExtension}) pcb::PutFullword(aib, at, 0);
  const std::string name = Trimmed(Text8(aib + aib::kResourceName1));
  unsigned char* pcbAddress = PcbNamed(name);
  aib::PutPointer(aib, aib::kResourceAddress1, pcbAddress);
  if (!pcbAddress) {
    ++m_calls;
    m_lastCall = code + " AIB=" + name;
    m_lastPcb = nullptr;
    pcb::PutFullword(aib, aib::kReturnCode, aib::kNoSuchPcb);
    pcb::PutFullword(aib, aib::kReasonCode, aib::kNoSuchPcbReason);
    Trace("CALL " + std::to_string(m_calls) + " " + code + " AIB=\"" + name + "\" (no PCB of PSB " + m_psb.name +
          " has that name: AIB X'104'/X'208')");
    if (onCall) onCall();
    return "";
  }
  m_aib = aib;
  std::string status;
  if (ReadFunction(function) == Function::INQY) {
    // INQY asks about the PCB it names, of whatever kind, and answers in that PCB.
    ++m_calls;
    status = Inquiry(static_cast<unsigned char*>(ioArea));
    pcb::PutStatus(pcbAddress, status);
    std::memcpy(m_lastFunction, "INQY", 4);
    m_lastPcb = pcbAddress;
    Trace("CALL " + std::to_string(m_calls) + " INQY PCB=" + PcbName(pcbAddress) + " SUBFUNCTION=\"" +
          Text8(aib + aib::kSubfunction) + "\" STATUS=\"" + status + "\"");
    if (onCall) onCall();
  } else {
    status = Call(function, pcbAddress, ioArea, arguments);
  }
  m_aib = nullptr;
  return status;
}

bool DliSession::SystemCall(Function f) const {
  switch (f) {
    case Function::CHKP: case Function::XRST: case Function::SYNC: case Function::LOG:
    case Function::ROLS: case Function::ROLL: case Function::INIT: case Function::INQY:
      return true;
    default:
      return false;
  }
}

std::string DliSession::ServiceCall(MessagePcb& mp, Function f, unsigned char* io,
                                    const std::vector<const unsigned char*>& arguments) {
  if (!mp.io) return "AD";  // system services go to the I/O PCB
  switch (f) {
    case Function::INQY:
      return "AD";  // an AIB call only
    case Function::INIT:
      return Initialize(io);
    case Function::ROLL: {
      if (m_aib) return "AD";
      const std::string reason = "U0778 ROLL at call " + std::to_string(m_calls) + ": the program asked to end, its changes backed out";
      RollBack();
      if (onAbend) onAbend(reason);
      return "  ";
    }
    case Function::SYNC: {
      if (m_options.mode != RunMode::Bmp) return "AD";
      std::string error;
      if (!CommitPoint(&error)) return "AO";
      Trace("SYNC");
      return "  ";
    }
    case Function::ROLS:
      // A token (after the I/O area) asks for a SETS point; none is set in this run-time.
      if (!arguments.empty()) return "RA";
      RollBack();
      return "  ";
    case Function::LOG: {
      if (!io) return "AB";
      const std::size_t ll = pcb::Halfword(io);
      if (ll < 5 || ll > 32767) return "AD";
      char code[8];
      std::snprintf(code, sizeof code, "%02X", io[4]);
      Trace(std::string("LOG CODE=") + code + " DATA=" +
            db::QuoteSegmentData(std::string_view(reinterpret_cast<const char*>(io + 5), ll - 5)));
      return "  ";
    }
    case Function::CHKP:
    case Function::XRST: {
      // Through a PCB the I/O area length comes first and the area after it; through the AIB
      // AIBOALEN gives the length and the area comes first.
      const bool pcbForm = !m_aib;
      if (f == Function::CHKP && !m_restarted) {
        std::string error;
        if (!CommitPoint(&error)) return "AO";
        Trace("CHKP " + (io ? std::string(reinterpret_cast<const char*>(io), 8) : std::string()));
        return "  ";
      }
      unsigned char* area = pcbForm ? (arguments.empty() ? nullptr : const_cast<unsigned char*>(arguments[0])) : io;
      if (!area) return "AB";
      std::vector<const unsigned char*> rest(arguments.begin() + (pcbForm ? 1 : 0), arguments.end());
      return f == Function::CHKP ? SymbolicCheckpoint(area, rest) : RestartFrom(area, rest);
    }
    default:
      return "AD";
  }
}

std::string DliSession::SymbolicCheckpoint(const unsigned char* id, const std::vector<const unsigned char*>& arguments) {
  std::vector<SaveArea> areas;
  if (!SaveAreas(arguments, 0, &areas)) return "AD";
  struct Checkpoint c;
  c.id = Text8(id);
  c.stamp = TimeStamp();
  for (const SaveArea& a : areas) c.areas.emplace_back(reinterpret_cast<const char*>(a.area), a.length);
  // The positions as they were before the commit point cancels them.
  for (const auto& db : m_dbPcbs) c.positions.push_back(db->CurrentPosition().Current());
  for (const auto& g : m_gsamPcbs) c.positions.push_back(g->SavedPosition());
  std::string error;
  if (!CommitPoint(&error)) return "AO";
  if (!m_options.testRun && !AppendCheckpoint(m_checkpointPath, c, &error)) {
    Trace("CHKP ID=" + c.id + ": " + error);
    return "AO";
  }
  ++m_checkpoints;
  Trace("CHKP ID=" + c.id + " STAMP=" + c.stamp + " AREAS=" + std::to_string(areas.size()) + " (symbolic)");
  return "  ";
}

std::string DliSession::RestartFrom(unsigned char* io, const std::vector<const unsigned char*>& arguments) {
  std::vector<SaveArea> areas;
  if (!SaveAreas(arguments, 0, &areas)) return "AD";
  m_restarted = true;
  std::string wanted = m_options.checkpointId;
  if (wanted.empty()) {
    const std::string given(reinterpret_cast<const char*>(io), 14);
    wanted = given.compare(8, 6, "      ") == 0 ? given.substr(0, 8) : given;
  }
  if (Trimmed(wanted).empty()) {
    Trace("XRST NORMAL START");
    return "  ";
  }
  if (wanted.size() < 8) wanted = Padded(wanted, 8);
  std::string error;
  auto c = FindCheckpoint(m_checkpointPath, wanted, &error);
  if (!c) {
    // Going on would redo or skip work: the restart the program asked for cannot be made.
    const std::string reason = "XRST at call " + std::to_string(m_calls) + " cannot restart: " + error;
    if (onAbend) onAbend(reason);
    return "AD";
  }
  for (std::size_t i = 0; i < areas.size() && i < c->areas.size(); ++i)
    std::memcpy(areas[i].area, c->areas[i].data(), std::min<std::size_t>(areas[i].length, c->areas[i].size()));
  for (std::size_t i = 0; i < m_dbPcbs.size() && i < c->positions.size(); ++i) m_dbPcbs[i]->RestorePosition(c->positions[i]);
  // GSAM data sets: input at the record after the checkpoint, output cut back to what was
  // written before it.
  for (std::size_t i = 0; i < m_gsamPcbs.size() && m_dbPcbs.size() + i < c->positions.size(); ++i)
    if (!m_gsamPcbs[i]->Reposition(c->positions[m_dbPcbs.size() + i])) {
      if (onAbend) onAbend("XRST at call " + std::to_string(m_calls) + " cannot reposition GSAM PCB " +
                           std::to_string(m_gsamPcbs[i]->Definition().number) + ": " + m_gsamPcbs[i]->Problem());
      return "AO";
    }
  // The program learns which checkpoint it restarted from.
  std::memcpy(io, c->id.data(), 8);
  std::memset(io + 8, ' ', 6);
  Trace("XRST FROM CHECKPOINT ID=" + c->id + " STAMP=" + c->stamp + " AREAS=" + std::to_string(c->areas.size()));
  return "  ";
}

void DliSession::MarkAvailability() {
  for (const auto& db : m_dbPcbs) {
    auto it = m_databases.find(db->Definition().target);
    pcb::PutStatus(db->Mask(), it != m_databases.end() && it->second->db ? "  " : "NA");
  }
}

std::string DliSession::Initialize(const unsigned char* io) {
  if (!io) return "AB";
  const std::size_t ll = pcb::Halfword(io);
  if (ll < 5 || ll > 4 + 64) return "AD";
  const std::string request = Trimmed(std::string(reinterpret_cast<const char*>(io + 4), ll - 4));
  if (request == "STATUS GROUPA" || request == "STATUS GROUPB") {
    m_statusGroup = request.back();
    Trace("INIT " + request);
    return "  ";
  }
  if (request == "DBQUERY") {
    MarkAvailability();
    return "  ";
  }
  return "AD";
}

std::string DliSession::Inquiry(unsigned char* io) {
  unsigned char* block = m_aib;
  const std::string subfunction = Text8(block + aib::kSubfunction);
  const auto* pcbAddress = [&] {
    const unsigned char* p = nullptr;
    std::memcpy(&p, block + aib::kResourceAddress1, sizeof p);
    return p;
  }();
  std::string data;
  if (subfunction == "FIND    ") return "  ";
  if (subfunction == "DBQUERY ") {
    MarkAvailability();
    return "  ";
  }
  if (subfunction == "LERUNOPT") {
    // No Language Environment run-time options override is kept here.
    aib::PutPointer(block, aib::kResourceAddress2, nullptr);
    return "  ";
  }
  if (subfunction == "PROGRAM ") {
    data = ProgramName(m_options.program);
  } else if (subfunction == "ENVIRON " || subfunction == "ENVIRON2") {
    // IMS ID, release, control and application region types, region, program, PSB,
    // transaction, user, group, status group, two addresses (none here), shared queues,
    // address space user and its indicator, RRS: 126 bytes; ENVIRON2 adds its version, the JVM
    // addressing mode and the managed ACB indicator, 178 bytes.
    const char* region = m_options.mode == RunMode::Batch ? "BATCH" : m_options.mode == RunMode::Bmp ? "BMP" : "MPP";
    std::string transaction;
    if (m_message && !m_message->segments.empty()) transaction = m_message->segments[0].substr(0, m_message->segments[0].find(' '));
    const char* user = std::getenv("USER");
    data = Padded("IMSLOCAL", 8) + std::string("\x00\x00\x15\x10", 4) +
           Padded(m_options.mode == RunMode::Batch ? "BATCH" : "DB/DC", 8) + Padded(region, 8) +
           std::string("\x00\x00\x00\x01", 4) + ProgramName(m_options.program) + Padded(m_psb.name, 8) +
           Padded(transaction.substr(0, 8), 8) + Padded("", 8) + Padded("", 8) +
           Padded(m_statusGroup == ' ' ? "" : std::string(1, m_statusGroup), 4) + std::string(8, '\0') + Padded("N", 4) +
           Padded(user ? std::string(user).substr(0, 8) : "", 8) + (user ? "U" : " ") + Padded("", 3);
    data = Padded(data, 126);
    if (subfunction == "ENVIRON2") data += std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8) + "N" + std::string(43, ' ');
  } else if (subfunction == "MSGINFO ") {
    // The version, then what this run-time does not have (OTMA origins): blank.
    data = std::string("\x00\x00\x00\x01", 4) + std::string(28, ' ');
  } else if (subfunction == "        ") {
    // Of a message PCB its destination; of a database PCB its DBD and whether its data is there.
    auto it = m_byAddress.find(pcbAddress);
    if (it != m_byAddress.end() && it->second.first == 'M') {
      const MessagePcb& mp = m_messagePcbs[it->second.second];
      data = Padded(mp.destination, 8) + Padded(mp.io ? "TERMINAL" : "LTERM", 8) + Padded("LOCAL", 8) + Padded("LOCAL", 8);
    } else if (it != m_byAddress.end()) {
      const DatabasePcb& db = *m_dbPcbs[it->second.second];
      auto shared = m_databases.find(db.Definition().target);
      data = Padded(db.Definition().target, 8) + (shared != m_databases.end() && shared->second->db ? "  " : "NA");
    }
  } else {
    return "AD";
  }
  if (!io) return "AB";
  const std::uint32_t room = pcb::Fullword(block + aib::kAreaLength);
  std::memcpy(io, data.data(), std::min<std::size_t>(room, data.size()));
  pcb::PutFullword(block, aib::kAreaUsed, static_cast<std::uint32_t>(data.size()));
  if (room < data.size()) {
    pcb::PutFullword(block, aib::kReturnCode, aib::kPartialData);
    pcb::PutFullword(block, aib::kReasonCode, aib::kPartialDataReason);
    return "AG";
  }
  return "  ";
}

}  // namespace imsrt::dli

// exec_dli.cpp - IMSXDLI, the entry the EXEC DLI translator's calls reach: a command's
// description (from the translator), the program's DIB and the command's operands. The
// command becomes the DL/I call IBM gives as its equivalent, made on the session, and the DIB
// is filled from the PCB as IBM's "Specifying the DL/I interface block (DIB)" describes.
// A status IBM does not list as returned to a command-level program ends it with abend 1041
// (IBM, DFS1041 and "DL/I status codes": for EXEC DLI every status abends but those marked
// as returned to the program).
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"

#ifdef IMSDLI_HAVE_LIBCOB
#include <libcob.h>
#endif

namespace {

using imsrt::dli::DliSession;
namespace pcbdb = imsrt::dli::pcb::database;

constexpr int kMaxOperands = 22;

// IBM, DL/I status codes, for EXEC DLI: the ones a program gets back in DIBSTAT (blank, the
// warnings of successful gets, not found and end of database, the segment exists, a
// duplicate in a unique index, load's LB, data unavailable with ACCEPT STATUSGROUP, and the
// NA/NU of QUERY).
bool ReturnedToTheProgram(const std::string& s) {
  static const char* kReturned[] = {"  ", "GA", "GB", "GD", "GE", "GG", "GK", "II", "LB", "NI", "BA", "BB", "NA", "NU", "FH", "FW"};
  for (const char* r : kReturned)
    if (s == r) return true;
  return false;
}

// The DIB's fields (COBOL layout): DIBVER 0, DIBSTAT 2, DIBSEGM 4, DIBSEGLV 14, DIBKFBL 16
// (halfword), DIBDBDNM 18, DIBDBORG 26.
struct Dib {
  unsigned char* p;
  void Text(std::size_t at, std::size_t width, const std::string& t) const {
    std::memset(p + at, ' ', width);
    std::memcpy(p + at, t.data(), std::min(width, t.size()));
  }
  void Status(const std::string& s) const { Text(2, 2, s); }
  void KeyLength(unsigned v) const {
    p[16] = static_cast<unsigned char>(v >> 8);
    p[17] = static_cast<unsigned char>(v);
  }
};

struct Level {
  std::string segment;
  std::string codes;
  std::string where;  // field,op,ref[,AND|OR,...]
  std::string keys;   // ref
  std::string area;   // INTO / FROM ref
  std::string length; // SEGLENGTH ref
};

class Command {
 public:
  Command(void* const* operands, int count) : m_operands(operands), m_count(count) {}

  bool Parse(const char* text, std::string* error) {
    const std::size_t total = static_cast<std::size_t>(std::atoi(std::string(text, 4).c_str()));
    if (total < 5) {
      *error = "the command's description is damaged (translate the program again)";
      return false;
    }
    std::string d(text + 5, total - 5);
    std::size_t at = 0;
    levels.emplace_back();
    while (at < d.size()) {
      std::size_t end = d.find(' ', at);
      if (end == std::string::npos) end = d.size();
      const std::string item = d.substr(at, end - at);
      at = end + 1;
      const std::size_t eq = item.find('=');
      const std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
      if (k == "LINE") line = v;
      else if (k == "CMD") verb = v;
      else if (k == "PCB") pcb = v;
      else if (k == "SEG") levels.push_back(Level{v, "", "", "", "", ""});
      else if (k == "INTO" || k == "FROM") levels.back().area = v;
      else if (k == "LEN") levels.back().length = v;
      else if (k == "W") levels.back().where = v;
      else if (k == "KEYS") levels.back().keys = v;
      else if (k == "CC") levels.back().codes += v;
      else if (k == "KFB") keyFeedback = v;
      else if (k == "KFBLEN") keyFeedbackLength = v;
      else if (k == "ID") id = v;
      else if (k == "MAX") maxLength = v;
      else if (k == "AREA") areas.push_back(v);
      else if (k == "GROUP") group = v;
    }
    return !verb.empty();
  }

  // The operand a reference names (@n), or null.
  unsigned char* Operand(const std::string& ref) const {
    if (ref.size() < 2 || ref[0] != '@') return nullptr;
    const int n = std::atoi(ref.c_str() + 1);
    return n >= 1 && n <= m_count ? static_cast<unsigned char*>(m_operands[n - 1]) : nullptr;
  }
  // A number: #n, or the numeric operand's value (any COBOL usage where the run-time tells it).
  long Number(const std::string& ref) const {
    if (ref.empty()) return -1;
    if (ref[0] == '#') return std::atol(ref.c_str() + 1);
#ifdef IMSDLI_HAVE_LIBCOB
    if (ref[0] == '@' && cob_get_num_params() > 0) return static_cast<long>(cob_get_s64_param(std::atoi(ref.c_str() + 1) + 2));
#endif
    const unsigned char* p = Operand(ref);
    return p ? static_cast<long>(imsrt::dli::pcb::Fullword(p)) : -1;
  }
  // The bytes of a value: a literal's (X...) blank-padded to `width`, else `width` bytes of the operand.
  std::string Bytes(const std::string& ref, std::size_t width) const {
    std::string out;
    if (!ref.empty() && ref[0] == 'X') {
      for (std::size_t i = 1; i + 1 < ref.size(); i += 2) out += static_cast<char>(std::strtol(ref.substr(i, 2).c_str(), nullptr, 16));
      out.resize(width, ' ');
      return out.substr(0, width);
    }
    if (!ref.empty() && ref[0] == '#') {
      out = ref.substr(1);
      out.resize(width, ' ');
      return out;
    }
    const unsigned char* p = Operand(ref);
    return p ? std::string(reinterpret_cast<const char*>(p), width) : std::string(width, ' ');
  }

  std::string line, verb, pcb, keyFeedback, keyFeedbackLength, id, maxLength, group;
  std::vector<Level> levels;  // [0] the command level, then one per SEGMENT
  std::vector<std::string> areas;

 private:
  void* const* m_operands;
  int m_count;
};

std::string Trimmed(const unsigned char* p, std::size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}


class Runner {
 public:
  Runner(DliSession& session, Command& cmd, Dib dib) : m_session(session), m_cmd(cmd), m_dib(dib) {}

  void Abend(const std::string& why) {
    const std::string reason = "U1041 EXEC DLI " + m_cmd.verb + " at line " + m_cmd.line + ": " + why;
    m_session.Trace("ABEND " + reason);
    if (m_session.onAbend) m_session.onAbend(reason);
  }

  // PCB(n): the I/O PCB is 1 and alternate PCBs count, as IMS numbers a command-level
  // program's PCBs; a run without an I/O PCB still numbers its first database PCB 2.
  unsigned char* Pcb(long n) const {
    const auto& pcbs = m_session.ProgramPcbs();
    const long index = m_session.HasIoPcb() ? n - 1 : n - 2;
    return index >= 0 && index < static_cast<long>(pcbs.size()) ? pcbs[static_cast<std::size_t>(index)] : nullptr;
  }
  unsigned char* IoPcb() const { return m_session.HasIoPcb() ? m_session.ProgramPcbs()[0] : nullptr; }

  void Run() {
    const std::string& v = m_cmd.verb;
    if (v == "GU" || v == "GN" || v == "GNP" || v == "ISRT" || v == "REPL" || v == "DLET" || v == "LOAD") Database();
    else System();
  }

 private:
  void Finish(const std::string& status) {
    m_dib.Status(status);
    if (!ReturnedToTheProgram(status)) Abend("status " + status + ", which a command-level program is not given");
  }

  void Database() {
    unsigned char* mask = Pcb(m_cmd.Number(m_cmd.pcb.empty() ? "#2" : m_cmd.pcb));
    if (!mask || mask == IoPcb()) {
      Abend("PCB(" + std::to_string(m_cmd.Number(m_cmd.pcb)) + ") is not a database PCB of PSB " + m_session.Psb().name);
      return;
    }
    const std::string dbdName = Trimmed(mask + pcbdb::kDbdName, 8);
    const imsrt::db::DatabaseDescription* dbd = m_session.Dbd(dbdName);
    const std::string& v = m_cmd.verb;
    const bool get = v == "GU" || v == "GN" || v == "GNP";
    // Command-level gets hold their segment for a REPL or DLET after them where the PCB may
    // change it (IBM: EXEC DLI has no get hold commands).
    const std::string procopt = Trimmed(mask + pcbdb::kProcopt, 4);
    const bool update = procopt.find_first_of("ARDI") != std::string::npos;
    std::string function = v == "LOAD" ? "ISRT" : get && update ? "GH" + v.substr(1) : v;
    function.resize(4, ' ');

    // The SSAs, and the levels whose areas go into or come from the I/O area, in order.
    std::vector<std::string> ssas;
    std::vector<std::size_t> pieces;  // index into levels
    const std::size_t last = m_cmd.levels.size() - 1;
    for (std::size_t i = 1; i < m_cmd.levels.size(); ++i) {
      const Level& l = m_cmd.levels[i];
      const int segment = dbd ? dbd->Find(l.segment) : -1;
      std::string codes = l.codes;
      if (!l.area.empty()) {
        pieces.push_back(i);
        if (i != last) codes += 'D';
      }
      if (!l.keys.empty()) codes += 'C';
      std::string ssa = l.segment;
      ssa.resize(8, ' ');
      if (!codes.empty()) ssa += "*" + codes;
      if (!l.keys.empty()) {
        std::size_t keyLength = 0;
        for (int s = segment; dbd && s >= 0; s = dbd->Segment(s).parent) keyLength += static_cast<std::size_t>(dbd->Segment(s).KeyLength());
        ssa += "(" + m_cmd.Bytes(l.keys, keyLength) + ")";
      } else if (!l.where.empty()) {
        ssa += "(" + Qualification(l.where, dbd, segment) + ")";
      } else {
        ssa += " ";
      }
      ssas.push_back(ssa);
    }
    if (m_cmd.levels.size() == 1 && !m_cmd.levels[0].area.empty()) pieces.push_back(0);

    // The I/O area: the calls move whole segments, so they work in one of their own as long
    // as the database's segments together, and SEGLENGTH bounds what reaches the program's.
    std::size_t size = 0;
    if (dbd)
      for (const auto& s : dbd->Segments()) size += static_cast<std::size_t>(s.maxLength);
    std::vector<unsigned char> io(std::max<std::size_t>(size, 32760), ' ');
    if (!get) {
      std::size_t at = 0;
      for (std::size_t i : pieces) {
        const Level& l = m_cmd.levels[i];
        const long n = m_cmd.Number(l.length);
        const int segment = dbd ? dbd->Find(l.segment.empty() ? Trimmed(mask + pcbdb::kSegmentName, 8) : l.segment) : -1;
        // As the PCB shows the segment: its SENFLD view, nothing of a key-sensitive one.
        const unsigned char* from = m_cmd.Operand(l.area);
        const std::size_t width = segment < 0 ? static_cast<std::size_t>(std::max(n, 0L))
                                  : from && n >= 2 ? m_session.AreaLength(mask, segment, from)
                                                   : m_session.AreaLength(mask, segment, io.data() + at);
        if (from && n > 0) std::memcpy(io.data() + at, from, std::min<std::size_t>(static_cast<std::size_t>(n), width));
        at += segment >= 0 ? m_session.AreaLength(mask, segment, io.data() + at) : width;
        if (at > io.size()) break;
      }
    }
    std::vector<const unsigned char*> ssaPointers;
    for (const std::string& s : ssas) ssaPointers.push_back(reinterpret_cast<const unsigned char*>(s.data()));
    const std::string status = m_session.Call(reinterpret_cast<const unsigned char*>(function.data()), mask, io.data(), ssaPointers);

    if (get && (status == "  " || status == "GA" || status == "GK")) {
      std::size_t at = 0;
      for (std::size_t n = 0; n < pieces.size(); ++n) {
        const Level& l = m_cmd.levels[pieces[n]];
        // The pieces of a path call come in order; the last is the segment the call retrieved.
        const std::string name = n + 1 == pieces.size() ? Trimmed(mask + pcbdb::kSegmentName, 8) : l.segment;
        const int segment = dbd ? dbd->Find(name) : -1;
        const std::size_t length = segment >= 0 ? m_session.AreaLength(mask, segment, io.data() + at) : 0;
        unsigned char* into = m_cmd.Operand(l.area);
        const long limit = m_cmd.Number(l.length);
        if (into && limit > 0) std::memcpy(into, io.data() + at, std::min<std::size_t>(static_cast<std::size_t>(limit), length));
        at += length;
      }
    }
    m_dib.Text(4, 8, Trimmed(mask + pcbdb::kSegmentName, 8));
    m_dib.Text(14, 2, std::string(reinterpret_cast<const char*>(mask + pcbdb::kLevel), 2));
    const std::uint32_t keyLength = imsrt::dli::pcb::Fullword(mask + pcbdb::kKeyLength);
    m_dib.KeyLength(keyLength);
    if (get) KeyFeedback(mask);
    Finish(status);
  }

  // KEYFEEDBACK(area) FEEDBACKLEN(n): the concatenated key, cut to n.
  void KeyFeedback(const unsigned char* mask) {
    unsigned char* area = m_cmd.Operand(m_cmd.keyFeedback);
    if (!area) return;
    const long limit = m_cmd.Number(m_cmd.keyFeedbackLength);
    const std::uint32_t length = imsrt::dli::pcb::Fullword(mask + pcbdb::kKeyLength);
    if (limit > 0) std::memcpy(area, mask + pcbdb::kKeyFeedback, std::min<std::size_t>(static_cast<std::size_t>(limit), length));
  }

  // field,op,ref[,AND|OR,...] into the SSA's qualification statements, each value as long as
  // its field in the DBD.
  std::string Qualification(const std::string& where, const imsrt::db::DatabaseDescription* dbd, int segment) const {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= where.size();) {
      std::size_t comma = where.find(',', at);
      if (comma == std::string::npos) comma = where.size();
      parts.push_back(where.substr(at, comma - at));
      at = comma + 1;
    }
    std::string out;
    for (std::size_t i = 0; i + 2 < parts.size(); i += 4) {
      std::string field = parts[i];
      const imsrt::db::FieldDef* f = dbd && segment >= 0 ? dbd->Segment(segment).FindField(field) : nullptr;
      field.resize(8, ' ');
      out += field + parts[i + 1] + m_cmd.Bytes(parts[i + 2], f ? static_cast<std::size_t>(f->length) : 0);
      if (i + 3 < parts.size()) out += parts[i + 3] == "OR" ? "+" : "*";
    }
    return out;
  }

  void System() {
    const std::string& v = m_cmd.verb;
    if (v == "QUERY" || v == "RETRIEVE") {
      unsigned char* mask = Pcb(m_cmd.Number(m_cmd.pcb));
      if (!mask || mask == IoPcb()) {
        Abend("PCB(" + std::to_string(m_cmd.Number(m_cmd.pcb)) + ") is not a database PCB of PSB " + m_session.Psb().name);
        return;
      }
      const std::string dbdName = Trimmed(mask + pcbdb::kDbdName, 8);
      if (v == "QUERY") {
        // IBM, QUERY command: DIBDBDNM and DIBDBORG name the PCB's database and its organization.
        m_dib.Text(18, 8, dbdName);
        std::string org = m_session.GsamDbd(dbdName) ? "GSAM" : "";
        if (const auto* dbd = m_session.Dbd(dbdName)) org = dbd->Access().substr(0, dbd->Access().find_first_of(", )"));
        if (!org.empty() && org[0] == '(') org.erase(0, 1);
        m_dib.Text(26, 8, org);
      } else {
        KeyFeedback(mask);
        m_dib.KeyLength(imsrt::dli::pcb::Fullword(mask + pcbdb::kKeyLength));
      }
      Finish("  ");
      return;
    }
    unsigned char* io = IoPcb();
    if (!io) {
      Abend("the run has no I/O PCB for " + v + " (a batch PSB needs CMPAT=YES)");
      return;
    }
    std::vector<unsigned char> buffer(64, ' ');
    std::vector<std::vector<unsigned char>> lengths;
    std::vector<const unsigned char*> arguments;
    std::string function = v;
    unsigned char* area = nullptr;
    if (v == "ACCEPT") {
      // ACCEPT STATUSGROUP is INIT STATUS GROUPA/B: LL ZZ and the text.
      const std::string text = "STATUS GROUP" + m_cmd.group;
      buffer[0] = 0;
      buffer[1] = static_cast<unsigned char>(4 + text.size());
      buffer[2] = buffer[3] = 0;
      std::memcpy(buffer.data() + 4, text.data(), text.size());
      function = "INIT";
      area = buffer.data();
    } else if (v == "CHKP") {
      area = m_cmd.Operand(m_cmd.id);
    } else if (v == "SYMCHKP" || v == "XRST") {
      // The call form: the I/O area's length, the area (the ID, or XRST's 14 bytes), then a
      // length and an area per save area.
      function = v == "SYMCHKP" ? "CHKP" : "XRST";
      imsrt::dli::pcb::PutFullword(buffer.data(), 0, v == "XRST" ? 14 : 8);
      area = buffer.data();
      unsigned char* id = m_cmd.Operand(m_cmd.id);
      if (id) std::memcpy(buffer.data() + 16, id, 8);
      arguments.push_back(buffer.data() + 16);
      for (const std::string& a : m_cmd.areas) {
        const std::size_t comma = a.find(',');
        lengths.emplace_back(4, 0);
        imsrt::dli::pcb::PutFullword(lengths.back().data(), 0, static_cast<std::uint32_t>(m_cmd.Number(a.substr(comma + 1))));
      }
      std::size_t n = 0;
      for (const std::string& a : m_cmd.areas) {
        arguments.push_back(lengths[n++].data());
        arguments.push_back(m_cmd.Operand(a.substr(0, a.find(','))));
      }
    }
    function.resize(4, ' ');
    const std::string status = m_session.Call(reinterpret_cast<const unsigned char*>(function.data()), io, area, arguments);
    if (v == "XRST") {
      if (unsigned char* id = m_cmd.Operand(m_cmd.id)) std::memcpy(id, buffer.data() + 16, 8);
    }
    Finish(status);
  }

  DliSession& m_session;
  Command& m_cmd;
  Dib m_dib;
};

}  // namespace

#define IMSXDLI_PARAMETERS                                                                                          \
  void *description, void *dib, void *a0, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7,     \
      void *a8, void *a9, void *a10, void *a11, void *a12, void *a13, void *a14, void *a15, void *a16, void *a17, \
      void *a18, void *a19, void *a20, void *a21

extern "C" __attribute__((visibility("default"))) int IMSXDLI(IMSXDLI_PARAMETERS) {
  DliSession* session = DliSession::Current();
  if (!session) {
    std::fprintf(stderr, "IMSXDLI: no IMS program run is active; programs with EXEC DLI are run by imsrun\n");
    return -1;
  }
  void* const operands[kMaxOperands] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21};
  int count = kMaxOperands;
#ifdef IMSDLI_HAVE_LIBCOB
  if (cob_get_num_params() >= 2) count = std::min(kMaxOperands, cob_get_num_params() - 2);
#endif
  if (!description || !dib) return -1;
  Command cmd(operands, count);
  std::string error;
  Dib d{static_cast<unsigned char*>(dib)};
  if (!cmd.Parse(static_cast<const char*>(description), &error)) {
    Runner(*session, cmd, d).Abend(error.empty() ? "the command's description is damaged" : error);
    return -1;
  }
  Runner(*session, cmd, d).Run();
  return 0;
}

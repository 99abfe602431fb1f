// test_program.cpp - running the test program's statements and printing its listing.
//
// What the statements do is IBM's, "IMS Application Programming: DFSDDLT0 reference": STATUS
// names the PCB later calls go to (column 15: 1 PCB name, 2 DBD name, 3 relative database
// PCB, 4 relative PCB; blank: a number is a relative database PCB, a name a DBD name) and the
// print options; conditional comments print with the next call, unconditional ones at once;
// a call is repeated as columns 5-8 say; COMPARE PCB compares the level, status ("OK" takes
// blank, GA, GC and GK), segment name, key feedback length and key feedback given, COMPARE
// DATA the I/O area; H holds a COMPARE for the calls after it until a COMPARE without H;
// OPTION ABORT= (5 at first, 0 never) ends the run after that many unequal comparisons, and
// an 8 in column 3 of COMPARE PCB ends it at the first; STAK/END repeats statements; PUNCH
// CTL punches the statements read (OTHER) and COMPARE statements made from each call's
// results (DATAL, DATAS, PCBL, PCBS).
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dlitest/test_program.h"
#include "private_file.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/dli/pcb_layout.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::dlitest {

namespace {

namespace layout = store::layout::psb_pcb;
namespace mask = dli::pcb;

// Calls that go to the I/O PCB, whatever PCB STATUS names, when the run has one.
bool SystemCall(const std::string& function) {
  static const char* const kCalls[] = {"CHKP", "ROLB", "ROLL", "ROLS", "SYNC", "XRST", "LOG ", "INIT",
                                       "INQY", "SETS", "SETU", "CMD ", "GCMD", "DEQ "};
  for (const char* c : kCalls)
    if (function == c) return true;
  return false;
}

// An SSA is read only as far as its own syntax goes, but a bad one may make DL/I read a whole
// field value further: blanks after the text end every such read.
constexpr std::size_t kSsaPadding = 32767 + 64;

std::string Quote(const unsigned char* data, std::size_t length) {
  return db::QuoteSegmentData(std::string_view(reinterpret_cast<const char*>(data), length));
}

std::string Number(long n, int width) {
  std::string s = std::to_string(n);
  return s.size() < static_cast<std::size_t>(width) ? std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s : s;
}

std::string Digits(long n, int width) {
  std::string s = std::to_string(n);
  return s.size() < static_cast<std::size_t>(width) ? std::string(static_cast<std::size_t>(width) - s.size(), '0') + s : s;
}

bool Prints(char option, bool unequal) { return option == '1' || (option == '2' && unequal); }

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string PadRight(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

TestProgram::TestProgram(dli::DliSession& session, std::FILE* listing, std::FILE* punch)
    : m_session(session), m_listing(listing), m_punch(punch) {
  const auto& addresses = session.ProgramPcbs();
  std::size_t next = 0;
  int number = 1;
  if (session.HasIoPcb() && next < addresses.size()) m_pcbs.push_back({addresses[next++], nullptr, number++});
  for (const dli::PcbDefinition& p : session.Psb().pcbs)
    if ((p.kind == layout::kTerminal || p.kind == layout::kDatabase) && next < addresses.size())
      m_pcbs.push_back({addresses[next++], &p, number++});
  for (const dli::PcbDefinition& p : session.Psb().pcbs)
    if (p.kind == layout::kGsam && next < addresses.size()) m_pcbs.push_back({addresses[next++], &p, number++});
  // Calls go to the first database PCB until STATUS names another.
  for (std::size_t i = 0; i < m_pcbs.size(); ++i)
    if (m_pcbs[i].definition && m_pcbs[i].definition->kind == layout::kDatabase) {
      m_current = static_cast<int>(i);
      break;
    }
  // The I/O area holds the longest path a call can return, and a message segment.
  std::size_t longest = 32767 + 4;
  for (const dli::PcbDefinition& p : session.Psb().pcbs)
    if (const db::DatabaseDescription* dbd = session.Dbd(p.target)) {
      std::size_t all = 0;
      for (const db::SegmentDef& s : dbd->Segments()) all += static_cast<std::size_t>(s.maxLength);
      if (all > longest) longest = all;
    }
  m_io.assign(longest + 4096, ' ');
}

int TestProgram::Select(const Statement& status, std::string* error) const {
  char option = status.pcbOption;
  const std::string& name = status.pcbName;
  if (option == ' ') option = AllDigits(name) ? '3' : '2';
  const int wanted = AllDigits(name) ? std::atoi(name.c_str()) : 0;
  int databases = 0;
  for (std::size_t i = 0; i < m_pcbs.size(); ++i) {
    const dli::PcbDefinition* d = m_pcbs[i].definition;
    const bool database = d && d->kind == layout::kDatabase;
    if (database) ++databases;
    if ((option == '1' && d && d->name == name) || (option == '2' && database && d->target == name) ||
        (option == '3' && database && databases == wanted) || (option == '4' && m_pcbs[i].number == wanted))
      return static_cast<int>(i);
  }
  static const char* const kWhat[] = {"", "PCB name", "DBD name", "relative database PCB", "relative PCB", "$LISTALL"};
  if (option == '5') *error = "$LISTALL (column 15 option 5) is not done here: name one PCB";
  else *error = "PSB " + m_session.Psb().name + " has no PCB with " + kWhat[option - '0'] + " " + name;
  return -1;
}

bool TestProgram::Check(const Script& script, std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  bool punches = false;
  auto walk = [&](const std::vector<Statement>& statements, auto& self) -> void {
    for (const Statement& s : statements) {
      std::string error;
      if (s.kind == Statement::Kind::Status && !s.deviceOnly && !s.pcbName.empty() && Select(s, &error) < 0)
        errors->push_back(script.path + ":" + std::to_string(s.line) + ": " + error);
      if (s.kind == Statement::Kind::Punch && s.punch) {
        if (!m_punch && !punches)
          errors->push_back(script.path + ":" + std::to_string(s.line) + ": PUNCH CTL needs the PUNCHDD data set (DD_PUNCHDD, or imsrun --dd PUNCHDD=FILE)");
        punches = true;
      }
      if (s.kind == Statement::Kind::Stack) self(s.stacked, self);
    }
  };
  walk(script.statements, walk);
  if (m_pcbs.empty()) errors->push_back(script.path + ": PSB " + m_session.Psb().name + " gives the program no PCB to call");
  return errors->size() == before;
}

void TestProgram::Line(const std::string& line) {
  const std::string text = Trimmed(line);
  std::fwrite(text.data(), 1, text.size(), m_listing);
  std::fputc('\n', m_listing);
}

void TestProgram::Echo(const Card& card) {
  std::string text = card.text.substr(0, 72);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string sequence = card.text.substr(72);
  while (!sequence.empty() && sequence.back() == ' ') sequence.pop_back();
  if (!sequence.empty()) text = PadRight(text, 72) + " " + sequence;
  Line(Number(card.line, 6) + "  " + text);
}

void TestProgram::Punch(const Card& card) {
  std::string text = card.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), m_punch);
}

void TestProgram::Abend(const std::string& reason) {
  Line("ZQDLTST0 ABEND: " + reason);
  std::fflush(m_listing);
  if (m_punch) std::fflush(m_punch);
  if (m_session.onAbend) m_session.onAbend(reason);
  std::_Exit(8);  // an abend handler that returned
}

Totals TestProgram::Run(const Script& script) {
  Line("ZQDLTST0 DL/I TEST PROGRAM   PSB " + m_session.Psb().name + "   CONTROL STATEMENTS " + script.path);
  Line("  LINE  STATEMENT AND RESULTS");
  Execute(script.statements);
  Line("ZQDLTST0 END: " + std::to_string(m_totals.calls) + " CALL(S), " + std::to_string(m_totals.comparisons) +
       " COMPARISON(S), " + std::to_string(m_totals.unequal) + " UNEQUAL");
  std::fflush(m_listing);
  if (m_punch) std::fflush(m_punch);
  return m_totals;
}

void TestProgram::Execute(const std::vector<Statement>& statements) {
  for (const Statement& s : statements) {
    const bool other = m_punching && m_punchOther;
    switch (s.kind) {
      case Statement::Kind::Call:
        DoCall(s);
        continue;
      case Statement::Kind::Stack:
        Echo(s.cards.front());
        for (int i = 0; i < s.repeat; ++i) Execute(s.stacked);
        Echo(s.cards.back());
        continue;
      case Statement::Kind::Punch:
        Echo(s.cards.front());
        m_punching = s.punch;
        if (s.punch) {
          m_punchOther = s.punchOther;
          m_punchDataLong = s.punchDataLong;
          m_punchDataShort = s.punchDataShort;
          m_punchPcbLong = s.punchPcbLong;
          m_punchPcbShort = s.punchPcbShort;
        }
        continue;
      default:
        break;
    }
    if (s.kind != Statement::Kind::Comment || s.commentKind == 'U') Echo(s.cards.front());
    if (other) Punch(s.cards.front());
    switch (s.kind) {
      case Statement::Kind::Status:
        if (!s.deviceOnly) {
          m_print = s.print;
          std::string error;
          if (!s.pcbName.empty()) {
            m_current = Select(s, &error);
            // A PCB named by its PCB name is reached through the AIB, as IMS finds it.
            m_viaAib = s.pcbOption == '1';
            m_aibName = s.pcbName;
          }
        }
        break;
      case Statement::Kind::Option:
        if (s.abort >= 0) m_abort = s.abort;
        break;
      case Statement::Kind::Comment:
        // Conditional comments wait for the next call; IBM allows five of them.
        if (s.commentKind == 'T' && m_comments.size() < 5) m_comments.push_back(Number(s.line, 6) + "  " + s.cards.front().text.substr(0, 72));
        break;
      case Statement::Kind::Wto:
        std::fprintf(stderr, "ZQDLTST0 WTO: %s\n", s.text.c_str());
        break;
      case Statement::Kind::Wtor: {
        // The operator is whoever runs imsrun at a terminal; without one, no reply is awaited.
        std::fprintf(stderr, "ZQDLTST0 WTOR: %s\n", s.text.c_str());
        std::string reply = "(no operator at a terminal: no reply awaited)";
        if (isatty(STDIN_FILENO)) {
          char buffer[256];
          if (std::fgets(buffer, sizeof buffer, stdin)) {
            reply = buffer;
            while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
          }
        }
        Line("        WTOR REPLY: " + reply);
        break;
      }
      case Statement::Kind::Abend:
        Abend("the ABEND statement at line " + std::to_string(s.line));
      default:
        break;
    }
  }
}

// What the call put into the I/O area: the segment (each segment of a path call), or the
// message segment; for calls that take an I/O area, what was given.
std::size_t TestProgram::Returned(const Statement& call, const Pcb& pcb, const std::string& status) const {
  std::size_t given = 0;
  for (const DataSegment& d : call.data) given += d.data.size() + (d.format == 'V' || d.format == 'M' ? 2 : d.format == 'Z' ? 4 : 0);
  const bool get = call.function[0] == 'G';
  if (!get || (status != "  " && status != "GA" && status != "GK")) return get ? 0 : given;
  const unsigned char* io = m_io.data();
  if (pcb.definition && pcb.definition->kind == layout::kGsam) {
    // A GSAM record: F its RECORD= length, V its LL, U the length after the RSA in the PCB.
    const dli::GsamDescription* gsam = m_session.GsamDbd(pcb.definition->target);
    if (!gsam) return 0;
    if (gsam->format == 'F') return gsam->longest;
    if (gsam->format == 'V') return mask::Halfword(io);
    return mask::Fullword(pcb.address + 36 + mask::Fullword(pcb.address + 28) - 4);
  }
  if (!pcb.definition || pcb.definition->kind != layout::kDatabase) return get ? mask::Halfword(io) : given;
  const db::DatabaseDescription* dbd = m_session.Dbd(pcb.definition->target);
  if (!dbd) return 0;
  auto length = [&](int segment, std::size_t at) -> std::size_t {
    const db::SegmentDef& s = dbd->Segment(segment);
    return s.Variable() ? mask::Halfword(io + at) : static_cast<std::size_t>(s.maxLength);
  };
  // A path call returns the segment of each SSA with D, one after the other, then the one
  // the PCB names.
  std::size_t at = 0;
  const std::string name(reinterpret_cast<const char*>(pcb.address + mask::database::kSegmentName), 8);
  const int last = dbd->Find(Trimmed(name));
  for (std::size_t i = 0; i + 1 < call.ssas.size(); ++i) {
    const std::string& ssa = call.ssas[i];
    if (ssa.size() < 10 || ssa[8] != '*') continue;
    const std::string codes = ssa.substr(9, ssa.find_first_of(" (", 9) - 9);
    const int segment = dbd->Find(Trimmed(ssa.substr(0, 8)));
    if (codes.find('D') != std::string::npos && segment >= 0 && segment != last) at += length(segment, at);
  }
  return last < 0 ? 0 : at + length(last, at);
}

void TestProgram::DoCall(const Statement& call) {
  int target = m_current;
  if (SystemCall(call.function) && m_session.HasIoPcb()) target = 0;
  if (target < 0 || static_cast<std::size_t>(target) >= m_pcbs.size()) target = 0;
  const Pcb& pcb = m_pcbs[static_cast<std::size_t>(target)];

  std::vector<std::string> ssaBuffers;
  std::vector<const unsigned char*> ssas;
  for (const std::string& ssa : call.ssas) ssaBuffers.push_back(ssa + std::string(kSsaPadding, ' '));
  for (const std::string& b : ssaBuffers) ssas.push_back(reinterpret_cast<const unsigned char*>(b.data()));

  const std::vector<PcbCompare>& pcbCompares = call.pcbCompares.empty() ? m_heldPcb : call.pcbCompares;
  const std::vector<DataCompare>& dataCompares = call.dataCompares.empty() ? m_heldData : call.dataCompares;
  for (const PcbCompare& c : call.pcbCompares) {
    if (&c == &call.pcbCompares.front()) m_heldPcb.clear();
    if (c.hold) m_heldPcb.push_back(c);
  }
  for (const DataCompare& c : call.dataCompares) {
    if (&c == &call.dataCompares.front()) m_heldData.clear();
    if (c.hold) m_heldData.push_back(c);
  }
  const std::vector<AibCompare>& aibCompares = call.aibCompares.empty() ? m_heldAib : call.aibCompares;
  for (const AibCompare& c : call.aibCompares) {
    if (&c == &call.aibCompares.front()) m_heldAib.clear();
    if (c.hold) m_heldAib.push_back(c);
  }
  // INQY is an AIB call only; its subfunction is in columns 16-23.
  const bool inquiry = call.function == "INQY";
  const bool viaAib = m_viaAib || inquiry;
  std::string aibName = m_viaAib && !SystemCall(call.function) ? m_aibName
                        : pcb.definition && !pcb.definition->name.empty() ? pcb.definition->name
                                                                           : "IOPCB";
  if (SystemCall(call.function) && m_session.HasIoPcb()) aibName = "IOPCB";
  std::string subfunction = inquiry && !call.ssas.empty() ? call.ssas[0] : "";
  subfunction.resize(8, ' ');
  if (inquiry) ssas.clear();

  // Lines wait for the comparisons: print option 2 prints only when one was unequal.
  std::vector<std::pair<char, std::string>> pending;
  std::vector<std::string> compareLines;
  std::string status;
  std::size_t returned = 0;
  bool unequal = false, terminate = false;
  for (int repetition = 1; repetition <= call.repeat; ++repetition) {
    // The I/O area: the CALL DATA segments, each with its LL (or LLZZ) as its format asks.
    std::fill(m_io.begin(), m_io.end(), static_cast<unsigned char>(' '));
    std::size_t at = 0;
    for (const DataSegment& d : call.data) {
      const std::size_t prefix = d.format == 'V' || d.format == 'M' ? 2 : d.format == 'Z' ? 4 : 0;
      if (at + prefix + d.data.size() > m_io.size()) break;
      if (prefix) {
        const std::size_t ll = d.data.size() + prefix;
        m_io[at] = static_cast<unsigned char>(ll >> 8);
        m_io[at + 1] = static_cast<unsigned char>(ll);
        if (prefix == 4) m_io[at + 2] = m_io[at + 3] = 0;
      }
      std::memcpy(m_io.data() + at + prefix, d.data.data(), d.data.size());
      at += prefix + d.data.size();
    }
    // An undefined-length GSAM record gives its length in the PCB, after the RSA.
    if (pcb.definition && pcb.definition->kind == layout::kGsam && !call.data.empty() && call.data[0].format == 'U')
      mask::PutFullword(pcb.address, 36 + mask::Fullword(pcb.address + 28) - 4, static_cast<std::uint32_t>(at));
    if (!call.propagate.empty())
      for (std::size_t i = at; i < m_io.size(); ++i) m_io[i] = static_cast<unsigned char>(call.propagate[(i - at) % call.propagate.size()]);
    std::vector<const unsigned char*> arguments = ssas;
    std::string option = call.optionData;
    if (!option.empty()) arguments.insert(arguments.begin(), reinterpret_cast<const unsigned char*>(option.data()));
    if (viaAib) {
      std::memset(m_aib, ' ', sizeof m_aib);
      std::memcpy(m_aib, "DFSAIB  ", 8);
      mask::PutFullword(m_aib, 8, sizeof m_aib);
      mask::PutText(m_aib, 12, 8, subfunction);
      mask::PutText(m_aib, 20, 8, aibName);
      mask::PutFullword(m_aib, 44, static_cast<std::uint32_t>(m_io.size()));
      for (std::size_t at : {48u, 64u, 68u, 72u}) mask::PutFullword(m_aib, at, 0);
      status = m_session.CallAib(reinterpret_cast<const unsigned char*>(call.function.data()), m_aib, m_io.data(), arguments);
    } else {
      status = m_session.Call(reinterpret_cast<const unsigned char*>(call.function.data()), pcb.address, m_io.data(), arguments);
    }
    ++m_totals.calls;
    returned = inquiry ? std::min<std::size_t>(mask::Fullword(m_aib + 48), m_io.size()) : Returned(call, pcb, status);

    const std::string pcbName = pcb.definition ? (pcb.definition->name.empty() ? "" : " (" + pcb.definition->name + ")") : " (I/O PCB)";
    std::string line = "        CALL " + Digits(m_totals.calls, 4) + "  " + call.function + "  PCB " + std::to_string(pcb.number) + pcbName;
    if (call.repeat > 1) line += "  REPEAT " + std::to_string(repetition) + " OF " + std::to_string(call.repeat);
    pending.emplace_back(m_print.call, line);
    std::string pcbLine = "        PCB   STATUS \"" + status + "\"";
    if (pcb.definition && pcb.definition->kind == layout::kDatabase) {
      const unsigned char* m = pcb.address;
      const std::uint32_t keyLength = mask::Fullword(m + mask::database::kKeyLength);
      const std::size_t area = static_cast<std::size_t>(pcb.definition->keyLength);
      const std::size_t shown = keyLength < area ? keyLength : area;
      pcbLine = "        PCB   DBD " + std::string(reinterpret_cast<const char*>(m), 8) + "  LEVEL " +
                std::string(reinterpret_cast<const char*>(m + mask::database::kLevel), 2) + "  STATUS \"" + status +
                "\"  SEGMENT " + std::string(reinterpret_cast<const char*>(m + mask::database::kSegmentName), 8) +
                "  KEYLEN " + Digits(keyLength, 4) + "  KEY " + Quote(m + mask::database::kKeyFeedback, shown);
    }
    pending.emplace_back(m_print.pcb, pcbLine);
    if (viaAib) {
      char codes[64];
      std::snprintf(codes, sizeof codes, "        AIB   RETURN %04X  REASON %04X  AIBOAUSE %u", mask::Fullword(m_aib + 64),
                    mask::Fullword(m_aib + 68), mask::Fullword(m_aib + 48));
      pending.emplace_back(m_print.aib, codes);
    }
    if (returned > 0 && returned <= m_io.size())
      pending.emplace_back(m_print.segment, "        DATA  LENGTH " + Digits(static_cast<long>(returned), 5) + "  " + Quote(m_io.data(), returned));
  }

  // Comparisons look at the last repetition's results.
  for (const PcbCompare& c : pcbCompares) {
    std::string why;
    const bool equal = ComparePcb(c, pcb, &why);
    ++m_totals.comparisons;
    if (!equal) {
      ++m_totals.unequal;
      unequal = true;
      terminate = terminate || c.terminate;
    }
    compareLines.push_back(std::string("        COMPARE PCB   ") + (equal ? "EQUAL" : "UNEQUAL: " + why));
  }
  for (const AibCompare& c : aibCompares) {
    ++m_totals.comparisons;
    const std::uint32_t got = mask::Fullword(m_aib + 64), reason = mask::Fullword(m_aib + 68);
    char why[96];
    if (!viaAib) std::snprintf(why, sizeof why, "the call was not made through an AIB");
    else std::snprintf(why, sizeof why, "RETURN %04X REASON %04X IS NOT %04X %04X", got, reason, c.returnCode, c.reasonCode);
    const bool equal = viaAib && got == c.returnCode && reason == c.reasonCode;
    if (!equal) {
      ++m_totals.unequal;
      unequal = true;
    }
    compareLines.push_back(std::string("        COMPARE AIB   ") + (equal ? "EQUAL" : std::string("UNEQUAL: ") + why));
  }
  for (const DataCompare& c : dataCompares) {
    std::string why;
    const bool equal = CompareData(c, returned, &why);
    ++m_totals.comparisons;
    if (!equal) {
      ++m_totals.unequal;
      unequal = true;
    }
    compareLines.push_back(std::string("        COMPARE DATA  ") + (equal ? "EQUAL" : "UNEQUAL: " + why));
  }

  // As IBM orders them: the conditional comments, the call, its comparisons.
  if (Prints(m_print.comments, unequal))
    for (const std::string& c : m_comments) Line(c);
  m_comments.clear();
  const std::size_t callCards = call.firstCompareCard == Statement::kNoCard ? call.cards.size() : call.firstCompareCard;
  if (Prints(m_print.call, unequal))
    for (std::size_t i = 0; i < callCards; ++i) Echo(call.cards[i]);
  for (const auto& [option, text] : pending)
    if (Prints(option, unequal)) Line(text);
  if (Prints(m_print.compare, unequal)) {
    for (std::size_t i = callCards; i < call.cards.size(); ++i) Echo(call.cards[i]);
    for (const std::string& c : compareLines) Line(c);
  }
  if (m_punching) {
    if (m_punchOther)
      for (std::size_t i = 0; i < callCards; ++i) Punch(call.cards[i]);
    PunchResults(pcb, returned);
  }
  if (terminate) Abend("a COMPARE PCB that ends the run on an unequal comparison (column 3) at line " + std::to_string(call.line));
  if (unequal && m_abort > 0 && m_totals.unequal >= m_abort)
    Abend(std::to_string(m_totals.unequal) + " unequal comparison(s), as many as OPTION ABORT= allows");
}

bool TestProgram::ComparePcb(const PcbCompare& c, const Pcb& pcb, std::string* why) const {
  const unsigned char* m = pcb.address;
  const std::string status = mask::Status(m);
  std::string problems;
  auto differ = [&](const std::string& what, const std::string& got, const std::string& expected) {
    problems += (problems.empty() ? "" : "; ") + what + " " + got + " IS NOT " + expected;
  };
  const bool ok = c.status == "OK" && (status == "  " || status == "GA" || status == "GC" || status == "GK");
  if (!ok && status != c.status) differ("STATUS", "\"" + status + "\"", "\"" + c.status + "\"");
  if (pcb.definition && pcb.definition->kind == layout::kDatabase) {
    const std::string level(reinterpret_cast<const char*>(m + mask::database::kLevel), 2);
    if (!c.level.empty() && level != PadRight(c.level, 2)) differ("LEVEL", level, c.level);
    const std::string segment(reinterpret_cast<const char*>(m + mask::database::kSegmentName), 8);
    if (!c.segment.empty() && segment != PadRight(c.segment, 8)) differ("SEGMENT", segment, c.segment);
    const std::uint32_t keyLength = mask::Fullword(m + mask::database::kKeyLength);
    if (c.keyLength >= 0 && keyLength != static_cast<std::uint32_t>(c.keyLength))
      differ("KEYLEN", Digits(keyLength, 4), Digits(c.keyLength, 4));
    if (c.keyGiven) {
      const std::size_t area = static_cast<std::size_t>(pcb.definition->keyLength);
      const std::size_t n = c.key.size() < area ? c.key.size() : area;
      const std::string key(reinterpret_cast<const char*>(m + mask::database::kKeyFeedback), n);
      if (c.key.size() > area || key != c.key.substr(0, n))
        differ("KEY", Quote(m + mask::database::kKeyFeedback, n), db::QuoteSegmentData(c.key));
    }
  }
  *why = problems;
  return problems.empty();
}

bool TestProgram::CompareData(const DataCompare& c, std::size_t returned, std::string* why) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < c.segments.size(); ++i) {
    const DataSegment& s = c.segments[i];
    const std::string which = c.segments.size() > 1 ? "SEGMENT " + std::to_string(i + 1) + " " : "";
    const bool variable = s.format == 'V' || s.format == 'M';
    const std::size_t prefix = variable ? 2 : s.format == 'Z' ? 4 : 0;
    if (at + prefix + s.data.size() > m_io.size()) {
      *why = which + "is longer than the I/O area";
      return false;
    }
    const std::size_t ll = prefix ? mask::Halfword(m_io.data() + at) : 0;
    if (c.compareLength && prefix && ll != static_cast<std::size_t>(s.length)) {
      *why = which + "LL " + std::to_string(ll) + " IS NOT " + std::to_string(s.length);
      return false;
    }
    if (returned == 0 && at == 0) {
      *why = "the call returned no data";
      return false;
    }
    const unsigned char* got = m_io.data() + at + prefix;
    if (std::memcmp(got, s.data.data(), s.data.size()) != 0) {
      std::size_t first = 0;
      while (got[first] == static_cast<unsigned char>(s.data[first])) ++first;
      *why = which + "FROM BYTE " + std::to_string(first + 1) + ": " + Quote(got + first, s.data.size() - first) + " IS NOT " +
             db::QuoteSegmentData(std::string_view(s.data).substr(first));
      return false;
    }
    at += prefix ? (ll > prefix ? ll : prefix + s.data.size()) : s.data.size();
  }
  return true;
}

void TestProgram::PunchResults(const Pcb& pcb, std::size_t returned) {
  auto card = [](std::string text) {
    text = PadRight(std::move(text), 80);
    return Card{0, text};
  };
  // A field of 56 columns (16-71) at a time, column 72 marking the next.
  auto continued = [&](std::string head, const std::string& bytes, std::size_t firstWidth) {
    std::size_t from = 0;
    std::string text = head + bytes.substr(0, firstWidth);
    from = firstWidth;
    while (true) {
      const bool more = from < bytes.size();
      text = PadRight(text, 71) + (more ? "X" : " ");
      Punch(card(text));
      if (!more) break;
      text = std::string(15, ' ') + bytes.substr(from, 56);
      from += 56;
    }
  };
  if ((m_punchPcbLong || m_punchPcbShort) && pcb.definition && pcb.definition->kind == layout::kDatabase) {
    const unsigned char* m = pcb.address;
    const std::uint32_t keyLength = mask::Fullword(m + mask::database::kKeyLength);
    const std::size_t area = static_cast<std::size_t>(pcb.definition->keyLength);
    std::string key(reinterpret_cast<const char*>(m + mask::database::kKeyFeedback), keyLength < area ? keyLength : area);
    if (m_punchPcbShort && key.size() > 48) key.resize(48);
    const std::string head = "E   " + std::string(reinterpret_cast<const char*>(m + mask::database::kLevel), 2) + " " +
                             mask::Status(m) + " " + std::string(reinterpret_cast<const char*>(m + mask::database::kSegmentName), 8) +
                             " " + Digits(keyLength, 4);
    continued(head, key, 48);
  } else if (m_punchPcbLong || m_punchPcbShort) {
    Punch(card("E       " + mask::Status(pcb.address)));
  }
  if ((m_punchDataLong || m_punchDataShort) && returned > 0) {
    std::string data(reinterpret_cast<const char*>(m_io.data()), returned);
    if (m_punchDataShort && data.size() > 56) data.resize(56);
    continued("E   " + Number(static_cast<long>(data.size()), 4) + " DATA  ", data, 56);
  }
}

bool RunTestProgram(dli::DliSession& session, Totals* totals, std::string* failure) {
  auto dd = [](const char* name) -> std::string {
    const char* value = std::getenv((std::string("DD_") + name).c_str());
    return value ? value : "";
  };
  const std::string sysin = dd("SYSIN"), printdd = dd("PRINTDD"), punchdd = dd("PUNCHDD");
  if (sysin.empty()) {
    *failure = std::string(kProgramName) + " reads its control statements from DD SYSIN: give it (imsrun --dd SYSIN=FILE)";
    return false;
  }
  Script script = ReadScript(sysin);
  // The listing and the punched statements go where their DDs say, never through a link.
  auto openDd = [failure](const char* name, const std::string& path) -> std::FILE* {
    std::string reason;
    const int fd = fileio::OpenOutputFile(path, true, &reason);
    std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
      if (fd >= 0) close(fd);
      *failure = std::string("DD ") + name + " " + path + " cannot be written: " + (reason.empty() ? std::strerror(errno) : reason);
    }
    return file;
  };
  std::FILE* listing = stdout;
  if (!printdd.empty() && !(listing = openDd("PRINTDD", printdd))) return false;
  std::FILE* punch = nullptr;
  if (!punchdd.empty() && !(punch = openDd("PUNCHDD", punchdd))) return false;
  TestProgram program(session, listing, punch);
  std::vector<std::string> errors = script.errors;
  program.Check(script, &errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    *failure = "the control statements of " + sysin + " have " + std::to_string(errors.size()) + " error(s); no call was made";
    return false;
  }
  *totals = program.Run(script);
  if (listing != stdout) std::fclose(listing);
  if (punch) std::fclose(punch);
  return true;
}

}  // namespace imsrt::dlitest

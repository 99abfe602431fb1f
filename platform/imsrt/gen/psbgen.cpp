// psbgen.cpp - PSB generation: checks PSB source and builds the PSB gens member and PCB records.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <set>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {

constexpr int kMaxSensegLevels = 15;

struct Senfld {
  std::string name;
  long start = 1;
  bool replace = true;
};

struct Senseg {
  std::string name, parent, procopt;
  std::vector<Senfld> fields;
};

// IBM, PSBGEN: SENFLD statement (up to 255 a segment, 10000 a PSB).
constexpr std::size_t kMaxSenfldsPerSegment = 255;
constexpr std::size_t kMaxSenfldsPerPsb = 10000;

struct PcbDef {
  char kind = 'D';
  std::string name, target, procopt, procseq, procseqd;
  long keylen = 0;
  bool modify = false, express = false;
  char pos = ' ';
  int line = 0;
  std::vector<Senseg> sensegs;
  std::vector<int> levels;
  std::set<std::string> rejected;  // SENSEGs reported, whose children are left out too
};

bool IsYes(const macro::Value& value) {
  std::string w = FirstWord(value);
  return w == "YES" || w == "Y";
}

class PsbGenerator {
 public:
  explicit PsbGenerator(GenResult* result) : result_(result), report_(result) {}

  void Run(const std::vector<Statement>& statements) {
    bool ended = false;
    for (const auto& s : statements) {
      if (ended) {
        report_.Warning(s, "statement after END is ignored");
        continue;
      }
      if (psbgen_ && s.op != "END" && s.op != "TITLE" && s.op != "PRINT") {
        report_.Warning(s, s.op + " after PSBGEN is ignored");
        continue;
      }
      // IBM, PSBGEN: the operands of PCB, SENSEG, SENFLD and PSBGEN are single values or
      // lists of them (PROCOPT, SSPTR= lists of lists aside).
      if (s.op == "PCB")
        report_.Shapes(s, {{"TYPE", 0}, {"DBDNAME", 0}, {"NAME", 0}, {"PCBNAME", 0}, {"LTERM", 0}, {"PROCOPT", 0},
                           {"KEYLEN", 0}, {"PROCSEQ", 0}, {"PROCSEQD", 0}, {"POS", 0}, {"MODIFY", 0}, {"EXPRESS", 0},
                           {"LIST", 0}, {"SB", 0}});
      else if (s.op == "SENSEG")
        report_.Shapes(s, {{"NAME", 0}, {"PARENT", 0}, {"PROCOPT", 0}, {"INDICES", 1}});
      else if (s.op == "SENFLD")
        report_.Shapes(s, {{"NAME", 0}, {"START", 0}, {"REPL", 0}});
      else if (s.op == "PSBGEN")
        report_.Shapes(s, {{"PSBNAME", 0}, {"LANG", 0}, {"CMPAT", 0}, {"MAXQ", 0}, {"IOASIZE", 0}, {"SSASIZE", 0}});
      if (s.op == "PCB") Pcb(s);
      else if (s.op == "SENSEG") Sen(s);
      else if (s.op == "PSBGEN") Psbgen(s);
      else if (s.op == "END") ended = true;
      else if (s.op == "SENFLD") Senfld(s);
      else if (s.op == "TITLE" || s.op == "PRINT" || s.op == "SPACE" || s.op == "EJECT") {
      } else {
        report_.UndefinedOperation(s);
      }
    }
    if (!ended) report_.MissingEnd(statements);
    Finish(statements);
  }

 private:
  void CloseCurrent() {
    if (!pcbs_.empty() && pcbs_.back().kind == 'D' && pcbs_.back().sensegs.empty())
      report_.Add(pcbs_.back().line, Severity::Error,
                  "database PCB " + Describe(pcbs_.back()) + " has no SENSEG statement");
  }

  std::string Describe(const PcbDef& pcb) const {
    std::string text = "#" + std::to_string(&pcb - pcbs_.data() + 1);
    if (!pcb.target.empty()) text += " (" + pcb.target + ")";
    return text;
  }

  void Pcb(const Statement& s) {
    CloseCurrent();
    PcbDef pcb;
    pcb.line = s.line;
    const auto* type = Keyword(s, "TYPE");
    std::string kind = type ? FirstWord(type->value) : "";
    if (kind.empty()) {
      report_.Error(s, "PCB TYPE= is missing");
      kind = "DB";
    }
    if (kind == "DB") pcb.kind = 'D';
    else if (kind == "TP") pcb.kind = 'T';
    else if (kind == "GSAM") pcb.kind = 'G';
    else {
      report_.Error(s, "PCB TYPE=" + kind + " must be DB, TP or GSAM");
      pcb.kind = 'D';
    }
    pcb.name = s.label;
    if (const auto* name = Keyword(s, "PCBNAME")) pcb.name = FirstWord(name->value);
    if (!pcb.name.empty()) {
      if (!IsValidName(pcb.name)) report_.Error(s, "PCB name '" + pcb.name + "' is not a valid name");
      else if (!names_.insert(pcb.name).second) report_.Error(s, "PCB name " + pcb.name + " is used twice");
    }
    if (pcb.kind == 'T') {
      // Alternate PCBs come before the database and GSAM PCBs, as IMS orders the PCB list.
      if (std::any_of(pcbs_.begin(), pcbs_.end(), [](const PcbDef& p) { return p.kind != 'T'; }))
        report_.Error(s, "Alternate PCB statements must be first: this TP PCB follows a "
                         "database or GSAM PCB");
      // The destination: LTERM= a logical terminal, or NAME= a terminal or transaction.
      if (const auto* lterm = Keyword(s, {"LTERM", "NAME"})) pcb.target = FirstWord(lterm->value);
      if (const auto* modify = Keyword(s, "MODIFY")) pcb.modify = IsYes(modify->value);
      if (const auto* express = Keyword(s, "EXPRESS")) pcb.express = IsYes(express->value);
      if (!pcb.target.empty() && !IsValidName(pcb.target))
        report_.Error(s, "destination name '" + pcb.target + "' is not a valid name");
      // IBM, PSBGEN: PCB statement for an alternate PCB: the destination (NAME= or LTERM=) is
      // required with MODIFY=NO; with MODIFY=YES it may be given too.
      if (pcb.target.empty() && !pcb.modify)
        report_.Error(s, "TP PCB needs LTERM=, NAME= or MODIFY=YES");
    } else {
      const auto* dbd = Keyword(s, {"DBDNAME", "NAME"});
      if (!dbd && Positional(s, 0)) dbd = Positional(s, 0);
      pcb.target = dbd ? FirstWord(dbd->value) : "";
      if (pcb.target.empty()) report_.Error(s, "PCB DBDNAME= is missing");
      else if (!IsValidName(pcb.target)) report_.Error(s, "DBD name '" + pcb.target + "' is not a valid name");
      const auto* procopt = Keyword(s, "PROCOPT");
      pcb.procopt = procopt ? FirstWord(procopt->value) : (pcb.kind == 'G' ? "G" : "A");
      if (pcb.kind == 'G') {
        static const char* const kGsam[] = {"G", "GS", "L", "LS"};
        if (std::none_of(std::begin(kGsam), std::end(kGsam), [&](const char* p) { return pcb.procopt == p; }))
          report_.Error(s, "GSAM PCB PROCOPT=" + pcb.procopt + " must be G, GS, L or LS");
      } else if (!IsValidProcopt(pcb.procopt)) {
        report_.Error(s, "PROCOPT=" + pcb.procopt + " is not valid (1 to 4 of A G I R D K P O N T E L S H M)");
      }
      if (pcb.kind == 'D') {
        const auto* keylen = Keyword(s, "KEYLEN");
        auto n = keylen ? Number(FirstWord(keylen->value), 32767) : std::nullopt;
        if (!keylen) report_.Error(s, "database PCB KEYLEN= is missing");
        else if (!n || *n == 0) report_.Error(s, "KEYLEN must be 1 to 32767");
        else pcb.keylen = *n;
        if (const auto* procseq = Keyword(s, "PROCSEQ")) {
          pcb.procseq = FirstWord(procseq->value);
          if (!IsValidName(pcb.procseq))
            report_.Error(s, "PROCSEQ '" + pcb.procseq + "' is not a valid name");
        }
        // IBM, PSBGEN: PCB statement; PROCSEQD= names a DEDB's secondary index, and a PCB
        // has one processing sequence (PSBVERIFY checks that the DBD is a DEDB, DFS2199E).
        if (const auto* procseqd = Keyword(s, "PROCSEQD")) {
          pcb.procseqd = FirstWord(procseqd->value);
          if (!IsValidName(pcb.procseqd))
            report_.Error(s, "PROCSEQD '" + pcb.procseqd + "' is not a valid name");
          else if (!pcb.procseq.empty())
            report_.Error(s, "PROCSEQ= and PROCSEQD= together; a PCB has one processing sequence");
        }
        if (const auto* pos = Keyword(s, "POS")) {
          std::string p = FirstWord(pos->value);
          if (p == "S" || p == "SINGLE") pcb.pos = 'S';
          else if (p == "M" || p == "MULTIPLE") pcb.pos = 'M';
          else report_.Error(s, "POS=" + p + " must be SINGLE or MULTIPLE");
        }
      }
    }
    pcbs_.push_back(std::move(pcb));
  }

  void Sen(const Statement& s) {
    if (pcbs_.empty() || pcbs_.back().kind != 'D') {
      report_.Error(s, "SENSEG outside a database PCB");
      return;
    }
    PcbDef& pcb = pcbs_.back();
    Senseg seg;
    const auto* name = Keyword(s, "NAME");
    if (!name && Positional(s, 0)) name = Positional(s, 0);
    seg.name = name ? FirstWord(name->value) : "";
    if (seg.name.empty()) {
      report_.Error(s, "SENSEG NAME= is missing");
      return;
    }
    if (!IsValidName(seg.name)) {
      report_.Error(s, "segment name '" + seg.name + "' is not a valid name");
      return;
    }
    for (const auto& other : pcb.sensegs)
      if (other.name == seg.name) {
        report_.Error(s, "SENSEG " + seg.name + " is given twice in this PCB");
        return;
      }
    const auto* parent = Keyword(s, "PARENT");
    if (!parent && Positional(s, 1)) parent = Positional(s, 1);
    std::string parentName = parent ? FirstWord(parent->value) : "0";
    if (parentName.empty()) parentName = "0";
    int level = 1;
    // The children of a SENSEG already reported are left out without a word of their own.
    if (pcb.rejected.count(parentName)) {
      pcb.rejected.insert(seg.name);
      return;
    }
    if (pcb.sensegs.empty()) {
      if (parentName != "0") {
        // Reported once; it stands as the root, so that the SENSEGs under it read on.
        report_.Error(s, "the first SENSEG " + seg.name + " must have PARENT=0");
        parentName = "0";
      }
    } else if (parentName == "0") {
      report_.Error(s, "PARENT=0 is only for the first SENSEG; " + seg.name + " needs its parent");
      return;
    } else {
      auto it = std::find_if(pcb.sensegs.begin(), pcb.sensegs.end(),
                             [&](const Senseg& x) { return x.name == parentName; });
      if (it == pcb.sensegs.end()) {
        report_.Error(s, "parent " + parentName + " of SENSEG " + seg.name +
                             " is not an earlier SENSEG of this PCB");
        return;
      }
      seg.parent = parentName;
      level = pcb.levels[it - pcb.sensegs.begin()] + 1;
      if (level > kMaxSensegLevels) {
        report_.Error(s, "SENSEG " + seg.name + " is deeper than 15 levels");
        pcb.rejected.insert(seg.name);
        return;
      }
    }
    if (const auto* procopt = Keyword(s, "PROCOPT")) {
      seg.procopt = FirstWord(procopt->value);
      if (!IsValidProcopt(seg.procopt)) {
        report_.Error(s, "PROCOPT=" + seg.procopt + " is not valid (1 to 4 of A G I R D K P O N T E L S H M)");
        return;
      }
    }
    pcb.sensegs.push_back(std::move(seg));
    pcb.levels.push_back(level);
  }

  // IBM, PSBGEN: SENFLD statement. It follows the SENSEG whose field it names; NAME= a FIELD of
  // that segment (PSBVERIFY checks it against the DBD), START= its position in the I/O area
  // (1 to 32767), REPL=YES (the default) or NO.
  void Senfld(const Statement& s) {
    if (pcbs_.empty() || pcbs_.back().kind != 'D' || pcbs_.back().sensegs.empty()) {
      report_.Error(s, "SENFLD before any SENSEG statement");
      return;
    }
    Senseg& seg = pcbs_.back().sensegs.back();
    if (seg.fields.size() == kMaxSenfldsPerSegment || senfldCount_ == kMaxSenfldsPerPsb) {
      report_.Error(s, "more SENFLD statements than IBM allows (255 a segment, 10000 a PSB)");
      return;
    }
    struct Senfld f;
    const auto* name = Keyword(s, "NAME");
    if (!name && Positional(s, 0)) name = Positional(s, 0);
    f.name = name ? FirstWord(name->value) : "";
    if (!name || name->value.isList || !IsValidName(f.name)) {
      report_.Error(s, "SENFLD NAME= must name a field of SENSEG " + seg.name);
      return;
    }
    if (const auto* start = Keyword(s, "START")) {
      auto n = start->value.isList ? std::nullopt : Number(FirstWord(start->value), 32767);
      if (!n || *n == 0) {
        report_.Error(s, "SENFLD " + f.name + ": START must be 1 to 32767");
        return;
      }
      f.start = *n;
    }
    if (const auto* repl = Keyword(s, "REPL")) {
      const std::string word = FirstWord(repl->value);
      if (word != "YES" && word != "Y" && word != "NO" && word != "N") {
        report_.Error(s, "SENFLD " + f.name + ": REPL= must be YES or NO");
        return;
      }
      f.replace = word[0] == 'Y';
    }
    seg.fields.push_back(std::move(f));
    ++senfldCount_;
  }

  void Psbgen(const Statement& s) {
    CloseCurrent();
    psbgen_ = true;
    const auto* name = Keyword(s, "PSBNAME");
    if (!name) {
      report_.Error(s, "PSBGEN PSBNAME= is missing");
    } else {
      name_ = FirstWord(name->value);
      if (!IsValidName(name_)) report_.Error(s, "PSB name '" + name_ + "' is not a valid name");
    }
    if (const auto* lang = Keyword(s, "LANG")) {
      lang_ = FirstWord(lang->value);
      static const char* const kLang[] = {"COBOL", "PL/I", "PLI", "ASSEM", "C", "PASCAL", "JAVA"};
      if (std::none_of(std::begin(kLang), std::end(kLang), [&](const char* l) { return lang_ == l; }))
        report_.Warning(s, "LANG=" + lang_ + " is not COBOL, PL/I, ASSEM, C, PASCAL or JAVA");
    }
    if (const auto* cmpat = Keyword(s, "CMPAT")) cmpat_ = IsYes(cmpat->value);
  }

  void Finish(const std::vector<Statement>& statements) {
    int lastLine = statements.empty() ? 0 : statements.back().line;
    if (!psbgen_) {
      CloseCurrent();
      report_.Add(lastLine, Severity::Error, "PSBGEN statement with PSBNAME= is missing");
    }
    if (pcbs_.empty() && !report_.HasErrors())
      report_.Add(lastLine, Severity::Warning, "the PSB has no PCB of its own");
    if (report_.HasErrors()) return;

    GeneratedObject object;
    object.file = store::File::PsbGens;
    object.name = name_;
    object.member = Blank();
    namespace member = store::layout::psb_member;
    namespace f = store::layout::psb_pcb;
    using store::layout::SetLetter;
    PutText(object.member, member::kName, name_);
    PutText(object.member, member::kLanguage, lang_);
    SetLetter(object.member, member::kCmpat, cmpat_ ? 'Y' : 'N');
    PutNumber(object.member, member::kPcbCount, static_cast<long>(pcbs_.size()));
    Stamp(object.member, member::kGenDate);

    int number = 0;
    for (const auto& pcb : pcbs_) {
      ++number;
      Record base = Blank();
      PutText(base, f::kName, name_);
      SetLetter(base, f::kKind, pcb.kind);
      PutNumber(base, f::kNumber, number);
      PutText(base, f::kPcbName, pcb.name);
      PutText(base, f::kTarget, pcb.target);
      SetLetter(base, f::kModify, pcb.modify ? 'Y' : 'N');
      SetLetter(base, f::kExpress, pcb.express ? 'Y' : 'N');
      SetLetter(base, f::kPos, pcb.pos);
      if (pcb.kind != f::kTerminal) PutText(base, f::kPcbProcopt, pcb.procopt);
      if (pcb.kind != f::kDatabase) {
        if (pcb.kind == f::kGsam) PutText(base, f::kProcopt, pcb.procopt);
        object.objects.push_back(base);
        continue;
      }
      for (const auto& seg : pcb.sensegs) {
        Record r = base;
        PutText(r, f::kSenseg, seg.name);
        PutText(r, f::kParent, seg.parent);
        PutText(r, f::kProcopt, seg.procopt.empty() ? pcb.procopt : seg.procopt);
        PutText(r, f::kProcseq, pcb.procseq);
        PutText(r, f::kProcseqd, pcb.procseqd);
        PutNumber(r, f::kKeyLength, pcb.keylen);
        object.objects.push_back(r);
      }
      // The sensitive fields after the PCB's records.
      namespace sf = store::layout::psb_senfld;
      for (const auto& seg : pcb.sensegs)
        for (const auto& field : seg.fields) {
          Record r = Blank();
          PutText(r, sf::kName, name_);
          SetLetter(r, store::layout::dbd_object::kKind, store::layout::dbd_object::kSenfld);
          PutNumber(r, sf::kNumber, number);
          PutText(r, sf::kSenseg, seg.name);
          PutText(r, sf::kFieldName, field.name);
          PutNumber(r, sf::kStart, field.start);
          SetLetter(r, sf::kReplace, field.replace ? 'Y' : 'N');
          object.objects.push_back(r);
        }
    }
    result_->objects.push_back(std::move(object));
  }

  GenResult* result_;
  Reporter report_;
  bool psbgen_ = false, cmpat_ = false;
  std::string name_, lang_;
  std::vector<PcbDef> pcbs_;
  std::set<std::string> names_;
  std::size_t senfldCount_ = 0;
};

}  // namespace

GenResult GeneratePsb(const std::vector<Statement>& statements) {
  GenResult result;
  result.kind = SourceKind::Psb;
  PsbGenerator(&result).Run(statements);
  if (result.returnCode >= 8) result.objects.clear();
  return result;
}

}  // namespace imsrt::gen

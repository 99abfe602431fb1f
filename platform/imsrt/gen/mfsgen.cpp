// mfsgen.cpp - MFS generation of what the catalog holds: message descriptors and their lengths.
#include <algorithm>
#include <map>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {

constexpr long kMaxLength = 99999999;

struct Message {
  std::string name, next;
  bool output = false;
  long length = 0;
  int line = 0;
  bool ended = false;
  bool used = false;
};

class MfsGenerator {
 public:
  explicit MfsGenerator(GenResult* result) : result_(result), report_(result) {}

  void Run(const std::vector<Statement>& statements) {
    bool ended = false;
    for (const auto& s : statements) {
      if (ended) {
        report_.Warning(s, "statement after END is ignored");
        continue;
      }
      if (s.op == "MSG") Msg(s);
      else if (s.op == "SEG") Seg(s);
      else if (s.op == "MFLD") Mfld(s);
      else if (s.op == "MSGEND") MsgEnd(s);
      else if (s.op == "END") ended = true;
      else if (s.op == "FMT" || s.op == "FMTEND" || s.op == "DEV" || s.op == "DIV" ||
               s.op == "DPAGE" || s.op == "DFLD" || s.op == "PPAGE" || s.op == "LPAGE" ||
               s.op == "PASSWORD" || s.op == "DO" || s.op == "ENDDO" || s.op == "TITLE" ||
               s.op == "PRINT" || s.op == "SPACE" || s.op == "EJECT" || s.op == "STACK" ||
               s.op == "UNSTACK" || s.op == "COPY" || s.op == "EQU" || s.op == "ALPHA" ||
               s.op == "TABLE" || s.op == "IF" || s.op == "TABLEEND" || s.op == "RCD" ||
               s.op == "RESCAN" || s.op == "PDB" || s.op == "PD" || s.op == "PDBEND") {
        if (s.op == "FMT" && open_) CloseOpen(s, "FMT");
      } else {
        report_.UndefinedOperation(s);
      }
    }
    if (!ended) report_.MissingEnd(statements);
    if (open_) {
      const Message& m = messages_.back();
      report_.Add(m.line, Severity::Warning, "MSG " + m.name + " has no MSGEND");
      open_ = false;
    }
    Finish(statements);
  }

 private:
  void CloseOpen(const Statement& s, const std::string& what) {
    report_.Warning(s, "MSG " + messages_.back().name + " has no MSGEND before " + what);
    open_ = false;
  }

  void Msg(const Statement& s) {
    if (open_) CloseOpen(s, "the next MSG");
    Message m;
    m.line = s.line;
    m.name = s.label;
    if (m.name.empty()) {
      report_.Error(s, "MSG needs a label: it names the message descriptor");
    } else if (!IsValidName(m.name)) {
      report_.Error(s, "message name '" + m.name + "' is not a valid name");
    } else if (std::any_of(messages_.begin(), messages_.end(),
                           [&](const Message& x) { return x.name == m.name; })) {
      report_.Error(s, "message " + m.name + " is defined twice");
    }
    const auto* type = Keyword(s, "TYPE");
    std::string t = type ? FirstWord(type->value) : "INPUT";
    if (t == "OUTPUT") m.output = true;
    else if (t != "INPUT") report_.Error(s, "MSG TYPE=" + t + " must be INPUT or OUTPUT");
    if (const auto* next = Keyword(s, "NXT")) m.next = FirstWord(next->value);
    messages_.push_back(std::move(m));
    open_ = true;
    segments_ = 0;
  }

  void Seg(const Statement& s) {
    if (!open_) report_.Error(s, "SEG outside a MSG");
    else ++segments_;
  }

  void MsgEnd(const Statement& s) {
    if (!open_) report_.Error(s, "MSGEND without MSG");
    open_ = false;
  }

  void Mfld(const Statement& s) {
    if (!open_) {
      report_.Error(s, "MFLD outside a MSG");
      return;
    }
    if (segments_ == 0) {
      report_.Warning(s, "MFLD before any SEG; a segment is assumed");
      segments_ = 1;
    }
    long length = 0;
    if (const auto* lth = Keyword(s, "LTH")) {
      // LTH=n, or LTH=(position,n) for an output field taken from a position.
      auto words = Words(lth->value);
      auto n = words.empty() ? std::nullopt : Number(words.back(), 8000);
      if (!n || *n == 0) {
        report_.Error(s, "MFLD LTH must be 1 to 8000");
        return;
      }
      length = *n;
    } else if (const auto* first = Positional(s, 0)) {
      // A literal field ('TEXT' or (name,'TEXT')) takes the literal's length.
      const macro::Value* literal = nullptr;
      if (first->value.quoted) literal = &first->value;
      else if (first->value.isList && first->value.items.size() > 1 && first->value.items[1].quoted)
        literal = &first->value.items[1];
      if (literal) {
        length = static_cast<long>(literal->text.size());
      } else {
        report_.Error(s, "MFLD needs LTH= (or a literal)");
        return;
      }
    } else {
      report_.Error(s, "MFLD needs LTH= (or a literal)");
      return;
    }
    if (const auto* attr = Keyword(s, "ATTR")) {
      auto words = Words(attr->value);
      if (!words.empty() && words[0] == "YES") length += 2;
      if (words.size() > 1) {
        auto extra = Number(words[1], 100);
        if (extra) length += 2 * *extra;
      }
    }
    Message& m = messages_.back();
    m.length = std::min(kMaxLength, m.length + length);
  }

  Message* FindInput(const std::string& name) {
    for (auto& m : messages_)
      if (!m.output && m.name == name) return &m;
    return nullptr;
  }

  void Finish(const std::vector<Statement>& statements) {
    int lastLine = statements.empty() ? 0 : statements.back().line;
    if (messages_.empty()) report_.Add(lastLine, Severity::Error, "no MSG statement");
    if (report_.HasErrors()) return;

    std::vector<const Message*> inputs;
    for (const auto& m : messages_)
      if (!m.output) inputs.push_back(&m);
    for (auto& mod : messages_) {
      if (!mod.output) continue;
      Message* mid = nullptr;
      if (!mod.next.empty()) {
        mid = FindInput(mod.next);
        if (!mid)
          report_.Add(mod.line, Severity::Warning,
                      "NXT=" + mod.next + " of MSG " + mod.name + " is not an input MSG of this source");
      } else if (inputs.size() == 1) {
        mid = FindInput(inputs.front()->name);
      }
      if (mid) mid->used = true;
      Add(mod.name, mod.length, mid ? mid->name : "", mid ? mid->length : 0);
    }
    // Input messages that no output message names stand as members of their own.
    for (const auto& mid : messages_)
      if (!mid.output && !mid.used) Add(mid.name, 0, mid.name, mid.length);
  }

  void Add(const std::string& name, long modLength, const std::string& midName, long midLength) {
    GeneratedObject object;
    object.file = store::File::MfsGens;
    object.name = name;
    object.member = Blank();
    namespace f = store::layout::mfs_member;
    PutText(object.member, f::kModName, name);
    PutNumber(object.member, f::kMidLength, midLength);
    PutNumber(object.member, f::kModLength, modLength);
    Stamp(object.member, f::kGenDate);
    PutText(object.member, f::kMidName, midName);
    result_->objects.push_back(std::move(object));
  }

  GenResult* result_;
  Reporter report_;
  std::vector<Message> messages_;
  bool open_ = false;
  int segments_ = 0;
};

}  // namespace

GenResult GenerateMfs(const std::vector<Statement>& statements) {
  GenResult result;
  result.kind = SourceKind::Mfs;
  MfsGenerator(&result).Run(statements);
  if (result.returnCode >= 8) result.objects.clear();
  return result;
}

}  // namespace imsrt::gen

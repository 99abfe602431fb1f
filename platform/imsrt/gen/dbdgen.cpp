// dbdgen.cpp - DBD generation: checks DBD source and builds the DBD gens member and segment records.
#include <algorithm>
#include <map>
#include <set>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {

constexpr int kMaxSegments = 255;
constexpr int kMaxLevels = 15;
constexpr long kMaxSegmentBytes = 32767;

struct Field {
  std::string name;  // empty for a FIELD without NAME
  long start = 1, bytes = 0;
  bool seq = false;
  bool unique = true;  // a sequence field's values are unique (SEQ,U)
  char type = 'C';
  int line = 0;
};

struct Seg {
  std::string name, parent;
  long bytes = 0, minBytes = 0;
  int level = 1, line = 0;
  std::vector<Field> fields;
  std::vector<std::size_t> children;
};

// The field limits of a DBD.
constexpr std::size_t kMaxFieldsPerSegment = 255;
constexpr std::size_t kMaxFieldsPerDbd = 1000;

// Statements that a DBD source may hold and that generation passes over.
bool IsAccepted(const std::string& op) {
  static const char* const kOps[] = {"DATASET", "AREA",  "LCHILD", "XDFLD", "DFSMARSH",
                                     "DFSMAP",  "DFSCASE", "TITLE", "PRINT", "SPACE",
                                     "EJECT",   "FINISH"};
  return std::any_of(std::begin(kOps), std::end(kOps), [&](const char* k) { return op == k; });
}

class DbdGenerator {
 public:
  explicit DbdGenerator(GenResult* result) : result_(result), report_(result) {}

  void Run(const std::vector<Statement>& statements) {
    bool ended = false;
    for (const auto& s : statements) {
      if (ended) {
        report_.Warning(s, "statement after END is ignored");
        continue;
      }
      if (s.op == "DBD") Dbd(s);
      else if (s.op == "SEGM") Segm(s);
      else if (s.op == "FIELD") FieldStatement(s);
      else if (s.op == "DBDGEN") dbdgen_ = true;
      else if (s.op == "END") ended = true;
      else if (!IsAccepted(s.op)) report_.UndefinedOperation(s);
      if (s.op != "DBD" && s.op != "END" && s.op != "TITLE" && s.op != "PRINT" && !haveDbd_ &&
          !ended && !reportedNoDbd_) {
        report_.Error(s, s.op + " before the DBD statement");
        reportedNoDbd_ = true;
      }
    }
    if (!ended) report_.MissingEnd(statements);
    Finish(statements);
  }

 private:
  void Dbd(const Statement& s) {
    if (haveDbd_) {
      report_.Error(s, "a second DBD statement; one source generates one DBD");
      return;
    }
    haveDbd_ = true;
    const auto* name = Keyword(s, "NAME");
    if (!name) {
      report_.Error(s, "DBD NAME= is missing");
    } else {
      name_ = FirstWord(name->value);
      if (!IsValidName(name_)) report_.Error(s, "DBD name '" + name_ + "' is not a valid name");
    }
    if (const auto* access = Keyword(s, "ACCESS")) {
      auto words = Words(access->value);
      access_ = words.size() > 0 ? words[0] : "";
      organisation_ = words.size() > 1 ? words[1] : "";
    }
    static const char* const kAccess[] = {"HDAM",  "HIDAM", "HISAM", "SHISAM", "HSAM", "SHSAM",
                                          "INDEX", "GSAM",  "LOGICAL", "DEDB",  "MSDB",  "PHDAM",
                                          "PHIDAM", "PSINDEX", "DB"};
    if (!access_.empty() &&
        std::none_of(std::begin(kAccess), std::end(kAccess), [&](const char* a) { return access_ == a; }))
      report_.Warning(s, "ACCESS=" + access_ + " is not a known access method");
  }

  void Segm(const Statement& s) {
    Seg seg;
    seg.line = s.line;
    inRejected_ = false;
    const auto* name = Keyword(s, "NAME");
    if (!name) {
      report_.Error(s, "SEGM NAME= is missing");
      inRejected_ = true;
      return;
    }
    seg.name = FirstWord(name->value);
    if (!IsValidName(seg.name)) {
      report_.Error(s, "segment name '" + seg.name + "' is not a valid name");
      inRejected_ = true;
      return;
    }
    if (index_.count(seg.name)) {
      report_.Error(s, "segment " + seg.name + " is defined twice");
      inRejected_ = true;
      return;
    }
    const auto* parent = Keyword(s, "PARENT");
    std::string parentName = parent ? FirstWord(parent->value) : "0";
    if (parentName.empty()) parentName = "0";
    // The children of a segment already reported are left out without a word of their own:
    // one error per fault.
    if (rejected_.count(parentName)) {
      rejected_.insert(seg.name);
      inRejected_ = true;
      return;
    }
    auto reject = [&](std::string message) {
      report_.Error(s, std::move(message));
      rejected_.insert(seg.name);
      inRejected_ = true;
    };
    if (parentName == "0") {
      if (rootSeen_) {
        reject("segment " + seg.name + " is a second root segment; a DBD has one root");
        return;
      }
      rootSeen_ = true;
    } else {
      auto it = index_.find(parentName);
      if (it == index_.end()) {
        reject("parent " + parentName + " of segment " + seg.name + " is not defined before it");
        return;
      }
      seg.parent = parentName;
      seg.level = segs_[it->second].level + 1;
      if (seg.level > kMaxLevels) {
        reject("segment " + seg.name + " is at level " + std::to_string(seg.level) +
               "; at most 15 levels are allowed");
        return;
      }
    }
    const auto* bytes = Keyword(s, "BYTES");
    // A segment whose data comes from others (SOURCE=: the segments of a logical DBD, a
    // virtual logical child) has no length of its own.
    const bool sourced = Keyword(s, "SOURCE") != nullptr;
    if (!bytes) {
      if (!sourced) report_.Error(s, "SEGM " + seg.name + ": BYTES= is missing");
    } else {
      auto words = Words(bytes->value);
      auto max = words.empty() ? std::nullopt : Number(words[0], kMaxSegmentBytes);
      auto min = words.size() > 1 ? Number(words[1], kMaxSegmentBytes) : max;
      if (!max || *max == 0 || !min || *min == 0) {
        report_.Error(s, "SEGM " + seg.name + ": BYTES must be 1 to 32767");
      } else if (*min > *max) {
        report_.Error(s, "SEGM " + seg.name + ": minimum length is larger than the maximum");
      } else {
        seg.bytes = *max;
        seg.minBytes = *min;
      }
    }
    if (static_cast<int>(segs_.size()) == kMaxSegments) {
      report_.Error(s, "more than 255 segment types");
      return;
    }
    index_[seg.name] = segs_.size();
    if (!seg.parent.empty()) segs_[index_[seg.parent]].children.push_back(segs_.size());
    // Source order must be hierarchical: the parent is the previous segment or one of its
    // ancestors. Otherwise the records still go out top-down, left to right.
    if (!seg.parent.empty() && !OnCurrentPath(seg.parent))
      report_.Warning(s, "segment " + seg.name + " is not in hierarchical order; it is placed "
                         "after the earlier children of " + seg.parent);
    segs_.push_back(std::move(seg));
    path_.resize(segs_.back().level - 1);
    path_.push_back(segs_.back().name);
  }

  bool OnCurrentPath(const std::string& name) const {
    return std::find(path_.begin(), path_.end(), name) != path_.end();
  }

  void FieldStatement(const Statement& s) {
    if (inRejected_) return;  // the field of a segment already reported
    if (segs_.empty()) {
      report_.Error(s, "FIELD before any SEGM statement");
      return;
    }
    Seg& seg = segs_.back();
    if (seg.fields.size() == kMaxFieldsPerSegment) {
      report_.Error(s, "segment " + seg.name + " has more than " +
                           std::to_string(kMaxFieldsPerSegment) + " fields");
      return;
    }
    if (fieldCount_ == kMaxFieldsPerDbd) {
      report_.Error(s, "the DBD has more than " + std::to_string(kMaxFieldsPerDbd) + " fields");
      return;
    }
    Field field;
    field.line = s.line;
    if (const auto* name = Keyword(s, "NAME")) {
      auto words = Words(name->value);
      field.name = words.empty() ? "" : words[0];
      bool system = !field.name.empty() && field.name[0] == '/';  // /CK, /SX fields
      if (!system && !IsValidName(field.name)) {
        report_.Error(s, "field name '" + field.name + "' is not a valid name");
        return;
      }
      if (name->value.isList && words.size() > 1) {
        if (words[1] != "SEQ") {
          report_.Error(s, "field " + field.name + ": '" + words[1] + "' in NAME= must be SEQ");
          return;
        }
        field.seq = true;
        std::string unique = words.size() > 2 ? words[2] : "U";
        if (unique.empty()) unique = "U";
        if (unique != "U" && unique != "M") {
          report_.Error(s, "field " + field.name + ": sequence field must be U or M, not '" +
                               unique + "'");
          return;
        }
        field.unique = unique == "U";
      }
      for (const auto& other : seg.fields)
        if (!field.name.empty() && other.name == field.name) {
          report_.Error(s, "field " + field.name + " is defined twice in segment " + seg.name);
          return;
        }
    }
    const auto* bytes = Keyword(s, "BYTES");
    auto n = bytes ? Number(FirstWord(bytes->value), 32767) : std::nullopt;
    if (!n || *n == 0) {
      report_.Error(s, "field " + Label(field) + ": BYTES must be 1 to 32767");
      return;
    }
    field.bytes = *n;
    if (const auto* start = Keyword(s, "START")) {
      auto v = Number(FirstWord(start->value), 32767);
      if (!v || *v == 0) {
        report_.Error(s, "field " + Label(field) + ": START must be 1 to 32767");
        return;
      }
      field.start = *v;
    } else if (const auto* relstart = Keyword(s, "RELSTART")) {
      // The start within the field PARENT= names (a structure), else within the segment.
      auto v = Number(FirstWord(relstart->value), 32767);
      if (!v || *v == 0) {
        report_.Error(s, "field " + Label(field) + ": RELSTART must be 1 to 32767");
        return;
      }
      field.start = *v;
      if (const auto* parentField = Keyword(s, "PARENT")) {
        const std::string parentName = FirstWord(parentField->value);
        for (const auto& other : seg.fields)
          if (other.name == parentName) field.start = other.start + *v - 1;
      }
    } else {
      report_.Warning(s, "field " + Label(field) + ": START= is missing; 1 is used");
    }
    if (const auto* type = Keyword(s, "TYPE")) {
      std::string t = FirstWord(type->value);
      if (t.size() != 1 || std::string_view("CXPZFHEUB").find(t[0]) == std::string_view::npos)
        report_.Warning(s, "field " + Label(field) + ": TYPE=" + t + " is not C, X, P, Z, F or H");
      else
        field.type = t[0];
    }
    if (seg.bytes > 0 && field.start + field.bytes - 1 > seg.bytes) {
      report_.Error(s, "field " + Label(field) + " (start " + std::to_string(field.start) + ", " +
                           std::to_string(field.bytes) + " bytes) lies outside segment " +
                           seg.name + " of " + std::to_string(seg.bytes) + " bytes");
      return;
    }
    if (field.seq) {
      for (const auto& other : seg.fields)
        if (other.seq) {
          report_.Error(s, "segment " + seg.name + " has a second sequence field " + field.name +
                               " (the first is " + other.name + ")");
          return;
        }
    }
    seg.fields.push_back(std::move(field));
    ++fieldCount_;
  }

  static std::string Label(const Field& field) {
    return field.name.empty() ? std::string("without name") : field.name;
  }

  void Finish(const std::vector<Statement>& statements) {
    int lastLine = statements.empty() ? 0 : statements.back().line;
    if (!haveDbd_) {
      report_.Add(lastLine, Severity::Error, "no DBD statement");
      return;
    }
    if (!dbdgen_) report_.Add(lastLine, Severity::Error, "DBDGEN statement is missing");
    if (segs_.empty() && access_ != "GSAM" && !report_.HasErrors())
      report_.Add(lastLine, Severity::Error, "DBD " + name_ + " has no segments");
    if (report_.HasErrors()) return;

    GeneratedObject object;
    object.file = store::File::DbdGens;
    object.name = name_;
    object.member = Blank();
    namespace member = store::layout::dbd_member;
    PutText(object.member, member::kName, name_);
    PutText(object.member, member::kAccess, access_);
    PutText(object.member, member::kOrganisation, organisation_);
    PutNumber(object.member, member::kSegmentCount, static_cast<long>(segs_.size()));
    int maxLevel = 0;
    for (const auto& seg : segs_) maxLevel = std::max(maxLevel, seg.level);
    PutNumber(object.member, member::kMaxLevel, maxLevel);
    Stamp(object.member, member::kGenDate);

    // Top-down, left to right: each root followed by its subtrees in source order.
    std::vector<std::size_t> order;
    std::vector<std::size_t> stack;
    for (std::size_t i = segs_.size(); i-- > 0;)
      if (segs_[i].parent.empty()) stack.push_back(i);
    while (!stack.empty()) {
      std::size_t i = stack.back();
      stack.pop_back();
      order.push_back(i);
      for (auto c = segs_[i].children.rbegin(); c != segs_[i].children.rend(); ++c)
        stack.push_back(*c);
    }
    namespace sr = store::layout::dbd_segment;
    namespace fr = store::layout::dbd_field;
    int number = 0;
    for (std::size_t i : order) {
      const Seg& seg = segs_[i];
      Record r = Blank();
      ++number;
      PutText(r, sr::kName, name_);
      store::layout::SetLetter(r, sr::kKind, store::layout::dbd_object::kSegment);
      PutText(r, sr::kSegmentName, seg.name);
      PutNumber(r, sr::kNumber, number);
      PutNumber(r, sr::kLevel, seg.level);
      PutText(r, sr::kParent, seg.parent);
      PutNumber(r, sr::kMinLength, seg.minBytes);
      PutNumber(r, sr::kLength, seg.bytes);
      for (const auto& field : seg.fields) {
        if (!field.seq) continue;
        PutText(r, sr::kKeyName, field.name);
        PutNumber(r, sr::kKeyLength, field.bytes);
        PutNumber(r, sr::kKeyStart, field.start);
      }
      PutNumber(r, sr::kFieldCount, static_cast<long>(std::min<std::size_t>(seg.fields.size(), 999)));
      object.objects.push_back(r);
      // The segment's fields, for the database run-time: its key and its search fields.
      int fieldNumber = 0;
      for (const auto& field : seg.fields) {
        Record f = Blank();
        PutText(f, fr::kName, name_);
        store::layout::SetLetter(f, fr::kKind, store::layout::dbd_object::kField);
        PutText(f, fr::kSegmentName, seg.name);
        PutNumber(f, fr::kSegmentNumber, number);
        PutNumber(f, fr::kFieldNumber, ++fieldNumber);
        PutText(f, fr::kFieldName, field.name);
        PutNumber(f, fr::kStart, field.start);
        PutNumber(f, fr::kLength, field.bytes);
        store::layout::SetLetter(f, fr::kType, field.type);
        store::layout::SetLetter(f, fr::kSequence, !field.seq     ? fr::kSearch
                                                   : field.unique ? fr::kUnique
                                                                  : fr::kMultiple);
        object.objects.push_back(f);
      }
    }
    result_->objects.push_back(std::move(object));
  }

  GenResult* result_;
  Reporter report_;
  bool haveDbd_ = false, dbdgen_ = false, rootSeen_ = false, reportedNoDbd_ = false;
  bool inRejected_ = false;         // the latest SEGM was reported: its FIELDs are left out
  std::set<std::string> rejected_;  // segments reported, whose children are left out too
  std::size_t fieldCount_ = 0;
  std::string name_, access_, organisation_;
  std::vector<Seg> segs_;
  std::map<std::string, std::size_t> index_;
  std::vector<std::string> path_;  // names from the root to the latest segment
};

}  // namespace

GenResult GenerateDbd(const std::vector<Statement>& statements) {
  GenResult result;
  result.kind = SourceKind::Dbd;
  DbdGenerator(&result).Run(statements);
  if (result.returnCode >= 8) result.objects.clear();
  return result;
}

}  // namespace imsrt::gen

// dbdgen.cpp - DBD generation: checks DBD source and builds the DBD gens member and segment records.
// SPDX-License-Identifier: Apache-2.0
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
  std::string externalName;  // EXTERNALNAME=
  long start = 1, bytes = 0;
  bool seq = false;
  bool unique = true;  // a sequence field's values are unique (SEQ,U)
  char type = 'C';
  int line = 0;
};

// An LCHILD or XDFLD statement of a segment, in source order.
struct Lchild {
  std::string child, childDbd, pointer, pair, index, rules;
};
struct Xdfld {
  std::string name, source, indexDbd, nullval;
  std::vector<std::string> search, subseq, ddata;
  int line = 0;
  long keyLength = 0;  // worked out when the source segment's fields are known
};
struct Extra {
  char kind;  // dbd_object::kLchild or kXdfld
  std::size_t index;
};

// A segment's logical relationship (PARENT= with a logical parent, SOURCE=).
struct Relation {
  std::string parentPointer, logicalParent, logicalParentDbd, rules;
  std::string twinRule;  // RULES= FIRST, LAST or HERE
  char logicalKey = ' ';
  struct Source {
    std::string segment, dbd;
    char data = 'D';
  };
  std::vector<Source> sources;
  // RULES= alone (on a logical parent) is kept too: the delete and replace rules apply to it.
  bool Present() const { return !logicalParent.empty() || !sources.empty() || !rules.empty() || !twinRule.empty(); }
};

struct Seg {
  std::string name, parent;
  long bytes = 0, minBytes = 0;
  int level = 1, line = 0;
  std::vector<Field> fields;
  std::vector<std::size_t> children;
  Relation relation;
  std::vector<Lchild> lchilds;
  std::vector<Xdfld> xdflds;
  std::vector<Extra> extras;  // the LCHILDs and XDFLDs in source order
};

// The field limits of a DBD: FIELD and XDFLD statements together. IBM, DBDGEN: XDFLD
// statement (up to 32 XDFLDs a segment; XDFLD and FIELD together at most 255 a segment and
// 1000 a DBD); LCHILD statement (up to 255 a DBD); XDFLD SRCH=, SUBSEQ=, DDATA= (up to 5 fields).
constexpr std::size_t kMaxFieldsPerSegment = 255;
constexpr std::size_t kMaxFieldsPerDbd = 1000;
constexpr std::size_t kMaxXdfldsPerSegment = 32;
constexpr std::size_t kMaxLchilds = 255;
constexpr std::size_t kMaxXdfldFields = 5;

// The items of an operand value: a list's, or the value itself.
std::vector<const macro::Value*> Items(const macro::Value& value) {
  std::vector<const macro::Value*> items;
  if (!value.isList) items.push_back(&value);
  else
    for (const auto& item : value.items) items.push_back(&item);
  return items;
}

// Statements that a DBD source may hold and that generation passes over.
bool IsAccepted(const std::string& op) {
  static const char* const kOps[] = {"DATASET", "AREA", "DFSMARSH", "DFSMAP", "DFSCASE",
                                     "TITLE",   "PRINT", "SPACE",   "EJECT",  "FINISH"};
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
      CheckShapes(s);
      if (s.op == "DBD") Dbd(s);
      else if (s.op == "SEGM") Segm(s);
      else if (s.op == "FIELD") FieldStatement(s);
      else if (s.op == "LCHILD") LchildStatement(s);
      else if (s.op == "XDFLD") XdfldStatement(s);
      else if (s.op == "DATASET") Dataset(s);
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
  // IBM, DBDGEN: the operand forms of DBD, SEGM, FIELD, LCHILD and XDFLD: a name, a number or
  // a keyword, a list of them (ACCESS=(HDAM,OSAM), BYTES=(max,min), NAME=(name,SEQ,U),
  // SRCH=(f1,f2)), and lists of lists only in SEGM PARENT= and SOURCE=.
  void CheckShapes(const Statement& s) {
    if (s.op == "DBD")
      report_.Shapes(s, {{"NAME", 0}, {"ACCESS", 1}, {"RMNAME", 1}, {"PASSWD", 0}, {"VERSION", 0}});
    else if (s.op == "SEGM")
      report_.Shapes(s, {{"NAME", 0}, {"BYTES", 1}, {"PARENT", 2}, {"SOURCE", 2}, {"RULES", 1}, {"PTR", 1},
                         {"POINTER", 1}, {"FREQ", 0}, {"EXTERNALNAME", 0}});
    else if (s.op == "FIELD")
      report_.Shapes(s, {{"NAME", 1}, {"BYTES", 0}, {"START", 0}, {"TYPE", 0}, {"RELSTART", 0}, {"PARENT", 0},
                         {"EXTERNALNAME", 0}, {"DATATYPE", 0}});
    else if (s.op == "LCHILD")
      report_.Shapes(s, {{"NAME", 1}, {"PTR", 0}, {"POINTER", 0}, {"PAIR", 0}, {"INDEX", 0}, {"RULES", 0}});
    else if (s.op == "XDFLD")
      report_.Shapes(s, {{"NAME", 0}, {"SEGMENT", 0}, {"SRCH", 1}, {"SUBSEQ", 1}, {"DDATA", 1}, {"NULLVAL", 0}});
  }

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

  // DATASET: kept for GSAM, whose data sets are files named by DD (IBM, "DBD statements:
  // DATASET statement": DD1= the input, DD2= the output DD, RECFM= F, FB, V, VB or U, RECORD=
  // the longest record and, for V, the shortest).
  void Dataset(const Statement& s) {
    if (access_ != "GSAM") return;
    if (haveDataset_) {
      report_.Error(s, "a second DATASET statement; a GSAM DBD has one");
      return;
    }
    haveDataset_ = true;
    const auto* dd1 = Keyword(s, "DD1");
    dd1_ = dd1 ? FirstWord(dd1->value) : "";
    if (dd1_.empty() || dd1_.size() > 8) report_.Error(s, "DATASET DD1= (the input DD name, 1 to 8 characters) is missing");
    if (const auto* dd2 = Keyword(s, "DD2")) dd2_ = FirstWord(dd2->value);
    if (dd2_.size() > 8) report_.Error(s, "DATASET DD2= is longer than 8 characters");
    const auto* recfm = Keyword(s, "RECFM");
    const std::string format = recfm ? FirstWord(recfm->value) : "V";
    if (format != "F" && format != "FB" && format != "V" && format != "VB" && format != "U")
      report_.Error(s, "DATASET RECFM= takes F, FB, V, VB or U");
    recfm_ = format.substr(0, 1);
    if (const auto* record = Keyword(s, "RECORD")) {
      auto words = Words(record->value);
      const long max = words.empty() ? 0 : Number(words[0], 32760).value_or(0);
      const long min = words.size() > 1 ? Number(words[1], 32760).value_or(0) : recfm_ == "F" ? max : 1;
      if (max == 0 || min == 0 || min > max) report_.Error(s, "DATASET RECORD= must be 1 to 32760 (and the shortest no longer)");
      else record_ = max, recordMin_ = min;
    } else if (recfm_ == "F") {
      report_.Error(s, "DATASET RECORD= (the record length) is missing; fixed records need it");
    } else {
      record_ = 32760, recordMin_ = 1;  // variable and undefined records up to the longest BSAM allows
    }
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
    if (!LogicalRelationship(s, parent, &seg)) {
      rejected_.insert(seg.name);
      inRejected_ = true;
      return;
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

  // PARENT=((pp[,SNGL|DBLE]),(lp[,PHYSICAL|VIRTUAL],dbd)), SOURCE=((seg[,DATA|KEY],dbd)[,...])
  // and RULES=(idr[,FIRST|LAST|HERE]) of a SEGM. IBM, DBDGEN: SEGM statement (PARENT=: the
  // physical parent with its child pointer, then the logical parent, whether its concatenated
  // key is stored in the logical child (PHYSICAL) or not (VIRTUAL), and its DBD; SOURCE=: one
  // or two source segments of a logical DBD or a virtual logical child; RULES=: insert, delete
  // and replace rules P, L or V, delete also B, then the position of a non-unique segment).
  bool LogicalRelationship(const Statement& s, const macro::Operand* parent, Seg* seg) {
    Relation& r = seg->relation;
    if (parent && parent->value.isList) {
      auto items = Items(parent->value);
      auto first = Items(*items[0]);
      if (first.size() > 1 && !first[1]->isList) {
        r.parentPointer = FirstWord(*first[1]);  // (pp,) leaves IBM's default
        if (!r.parentPointer.empty() && r.parentPointer != "SNGL" && r.parentPointer != "DBLE") {
          report_.Error(s, "SEGM " + seg->name + ": the physical parent's pointer must be SNGL or DBLE, not '" +
                               r.parentPointer + "'");
          return false;
        }
      }
      if (items.size() > 2) {
        report_.Error(s, "SEGM " + seg->name + ": PARENT= names a physical and a logical parent, no more");
        return false;
      }
      if (items.size() == 2) {
        auto logical = Items(*items[1]);
        r.logicalParent = FirstWord(*logical[0]);
        std::string key = logical.size() > 1 ? FirstWord(*logical[1]) : "";
        if (logical.size() == 2) {  // (lp,dbd): the key's storage left to IBM's default
          r.logicalParentDbd = key;
          key.clear();
        } else if (logical.size() > 2) {
          r.logicalParentDbd = FirstWord(*logical[2]);
        }
        if (key == "PHYSICAL" || key == "P") r.logicalKey = 'P';
        else if (key == "VIRTUAL" || key == "V") r.logicalKey = 'V';
        else if (!key.empty()) {
          report_.Error(s, "SEGM " + seg->name + ": the logical parent's key must be PHYSICAL or VIRTUAL, not '" +
                               key + "'");
          return false;
        }
        if (!IsValidName(r.logicalParent) || !IsValidName(r.logicalParentDbd)) {
          report_.Error(s, "SEGM " + seg->name + ": the logical parent needs a segment name and its DBD name");
          return false;
        }
      }
    }
    if (const auto* source = Keyword(s, "SOURCE")) {
      auto items = Items(source->value);
      // SOURCE=(seg,DATA,dbd) for one source, else a list of such lists.
      std::vector<std::vector<const macro::Value*>> sources;
      if (!items.empty() && !items[0]->isList) sources.push_back(items);
      else
        for (const auto* item : items) sources.push_back(Items(*item));
      if (sources.empty() || sources.size() > 2) {
        report_.Error(s, "SEGM " + seg->name + ": SOURCE= names one or two source segments");
        return false;
      }
      for (const auto& words : sources) {
        Relation::Source src;
        src.segment = FirstWord(*words[0]);
        std::string data = words.size() > 2 ? FirstWord(*words[1]) : "DATA";
        src.dbd = words.size() > 2 ? FirstWord(*words[2]) : words.size() == 2 ? FirstWord(*words[1]) : "";
        if (data == "KEY" || data == "K") src.data = 'K';
        else if (data != "DATA" && data != "D") {
          report_.Error(s, "SEGM " + seg->name + ": SOURCE= takes DATA or KEY, not '" + data + "'");
          return false;
        }
        if (!IsValidName(src.segment) || !IsValidName(src.dbd)) {
          report_.Error(s, "SEGM " + seg->name + ": each SOURCE= segment needs its name and its DBD name");
          return false;
        }
        r.sources.push_back(std::move(src));
      }
    }
    if (const auto* rules = Keyword(s, "RULES")) {
      auto items = Items(rules->value);
      const std::string letters = items.empty() ? "" : FirstWord(*items[0]);
      const std::string position = items.size() > 1 ? FirstWord(*items[1]) : "";
      bool ok = letters.size() <= 3;
      for (std::size_t i = 0; ok && i < letters.size(); ++i)
        ok = letters[i] == 'P' || letters[i] == 'L' || letters[i] == 'V' || (i == 1 && letters[i] == 'B');
      if (!ok || items.size() > 2 ||
          !(position.empty() || position == "FIRST" || position == "LAST" || position == "HERE")) {
        report_.Error(s, "SEGM " + seg->name + ": RULES= must be (insert delete replace rules of P, L, V "
                             "(delete also B), FIRST|LAST|HERE)");
        return false;
      }
      r.rules = letters;
      r.twinRule = position;
    }
    return true;
  }

  // IBM, DBDGEN: LCHILD statement. It follows the SEGM (or its FIELD and XDFLD statements)
  // of the segment it belongs to; NAME=(segment,dbd); PTR= (or POINTER=) SNGL, DBLE, NONE,
  // INDX or SYMB; PAIR= the paired segment; INDEX= the indexed field (in an index DBD);
  // RULES= FIRST, LAST or HERE.
  void LchildStatement(const Statement& s) {
    if (inRejected_) return;
    if (segs_.empty()) {
      report_.Error(s, "LCHILD before any SEGM statement");
      return;
    }
    if (lchildCount_ == kMaxLchilds) {
      report_.Error(s, "the DBD has more than " + std::to_string(kMaxLchilds) + " LCHILD statements");
      return;
    }
    Seg& seg = segs_.back();
    Lchild l;
    const auto* name = Keyword(s, "NAME");
    auto words = name ? Items(name->value) : std::vector<const macro::Value*>{};
    if (words.size() != 2 || words[0]->isList || words[1]->isList || !IsValidName(FirstWord(*words[0])) ||
        !IsValidName(FirstWord(*words[1]))) {
      report_.Error(s, "LCHILD NAME= must be (segment,dbd)");
      return;
    }
    l.child = FirstWord(*words[0]);
    l.childDbd = FirstWord(*words[1]);
    if (const auto* ptr = Keyword(s, {"PTR", "POINTER"})) {
      l.pointer = FirstWord(ptr->value);
      static const char* const kPointers[] = {"SNGL", "DBLE", "NONE", "INDX", "SYMB"};
      if (ptr->value.isList ||
          std::none_of(std::begin(kPointers), std::end(kPointers), [&](const char* p) { return l.pointer == p; })) {
        report_.Error(s, "LCHILD PTR= must be SNGL, DBLE, NONE, INDX or SYMB");
        return;
      }
    }
    if (const auto* pair = Keyword(s, "PAIR")) {
      l.pair = FirstWord(pair->value);
      if (pair->value.isList || !IsValidName(l.pair)) {
        report_.Error(s, "LCHILD PAIR= must name a segment");
        return;
      }
    }
    if (const auto* index = Keyword(s, "INDEX")) {
      l.index = FirstWord(index->value);
      if (index->value.isList || !IsValidName(l.index)) {
        report_.Error(s, "LCHILD INDEX= must name a field");
        return;
      }
    }
    if (const auto* rules = Keyword(s, "RULES")) {
      l.rules = FirstWord(rules->value);
      if (rules->value.isList || (l.rules != "FIRST" && l.rules != "LAST" && l.rules != "HERE")) {
        report_.Error(s, "LCHILD RULES= must be FIRST, LAST or HERE");
        return;
      }
    }
    seg.extras.push_back({store::layout::dbd_object::kLchild, seg.lchilds.size()});
    seg.lchilds.push_back(std::move(l));
    ++lchildCount_;
  }

  // IBM, DBDGEN: XDFLD statement. It follows the LCHILD of its secondary index under the
  // target segment; NAME= (required) the indexed field's name; SEGMENT= the source segment
  // (the target or one of its dependents; the target when left out); SRCH= (required),
  // SUBSEQ= and DDATA= up to 5 fields of the source segment; NULLVAL= a value that suppresses
  // the index entry. The source's fields are checked when the DBD is complete.
  void XdfldStatement(const Statement& s) {
    if (inRejected_) return;
    if (segs_.empty() || segs_.back().lchilds.empty()) {
      report_.Error(s, "XDFLD must follow the LCHILD statement of its secondary index");
      return;
    }
    Seg& seg = segs_.back();
    if (seg.xdflds.size() == kMaxXdfldsPerSegment) {
      report_.Error(s, "segment " + seg.name + " has more than " + std::to_string(kMaxXdfldsPerSegment) +
                           " XDFLD statements");
      return;
    }
    if (seg.fields.size() + seg.xdflds.size() == kMaxFieldsPerSegment || fieldCount_ == kMaxFieldsPerDbd) {
      report_.Error(s, "segment " + seg.name + " has more FIELD and XDFLD statements than IBM allows");
      return;
    }
    Xdfld x;
    x.line = s.line;
    x.indexDbd = seg.lchilds.back().childDbd;
    const auto* name = Keyword(s, "NAME");
    x.name = name ? FirstWord(name->value) : "";
    if (!name || name->value.isList || !IsValidName(x.name)) {
      report_.Error(s, "XDFLD NAME= must name the indexed field");
      return;
    }
    for (const auto& other : seg.xdflds)
      if (other.name == x.name) {
        report_.Error(s, "XDFLD " + x.name + " is defined twice in segment " + seg.name);
        return;
      }
    x.source = seg.name;
    if (const auto* segment = Keyword(s, "SEGMENT")) {
      x.source = FirstWord(segment->value);
      if (segment->value.isList || !IsValidName(x.source)) {
        report_.Error(s, "XDFLD " + x.name + ": SEGMENT= must name the source segment");
        return;
      }
    }
    struct List {
      const char* keyword;
      std::vector<std::string>* into;
      bool required;
    };
    for (const List& list : {List{"SRCH", &x.search, true}, List{"SUBSEQ", &x.subseq, false},
                             List{"DDATA", &x.ddata, false}}) {
      const auto* operand = Keyword(s, list.keyword);
      if (!operand) {
        if (list.required) {
          report_.Error(s, "XDFLD " + x.name + ": SRCH= is missing");
          return;
        }
        continue;
      }
      for (const auto* item : Items(operand->value)) {
        const std::string field = item->isList ? "" : Upper(item->text);
        if (field.empty() || (field[0] != '/' && !IsValidName(field))) {
          report_.Error(s, "XDFLD " + x.name + ": " + list.keyword + "= must list field names");
          return;
        }
        list.into->push_back(field);
      }
      if (list.into->size() > kMaxXdfldFields) {
        report_.Error(s, "XDFLD " + x.name + ": " + list.keyword + "= lists more than 5 fields");
        return;
      }
    }
    if (const auto* nullval = Keyword(s, "NULLVAL")) x.nullval = nullval->value.isList ? "" : nullval->value.text;
    seg.extras.push_back({store::layout::dbd_object::kXdfld, seg.xdflds.size()});
    seg.xdflds.push_back(std::move(x));
    ++fieldCount_;
  }

  // Each XDFLD's source segment is the target or one of its dependents, and its SRCH= and
  // SUBSEQ= fields are FIELDs of the source; their bytes make the index key.
  void CheckXdflds() {
    for (Seg& target : segs_)
      for (Xdfld& x : target.xdflds) {
        auto it = index_.find(x.source);
        bool below = false;
        for (auto at = it; at != index_.end();) {
          if (at->first == target.name) below = true;
          const std::string& up = segs_[at->second].parent;
          at = up.empty() ? index_.end() : index_.find(up);
        }
        if (it == index_.end() || !below) {
          report_.Add(x.line, Severity::Error, "XDFLD " + x.name + ": source segment " + x.source +
                                                   " is not " + target.name + " or one of its dependents");
          continue;
        }
        const Seg& source = segs_[it->second];
        x.keyLength = 0;
        for (const auto* list : {&x.search, &x.subseq, &x.ddata})
          for (const std::string& name : *list) {
            auto f = std::find_if(source.fields.begin(), source.fields.end(),
                                  [&](const Field& field) { return field.name == name; });
            if (f == source.fields.end()) {
              report_.Add(x.line, Severity::Error, "XDFLD " + x.name + ": " + name + " is not a field of segment " +
                                                       source.name);
              continue;
            }
            if (list != &x.ddata) x.keyLength += f->bytes;
          }
      }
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
    if (seg.fields.size() + seg.xdflds.size() == kMaxFieldsPerSegment) {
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
    // IBM, DBDGEN: FIELD statement: a field with EXTERNALNAME= only is metadata (NAME= is
    // required for a sequence, SSA, SENFLD or XDFLD field), known by that name alone.
    if (const auto* external = Keyword(s, "EXTERNALNAME")) field.externalName = FirstWord(external->value);
    // IBM, DBDGEN: FIELD statement: /SX is the 4-byte RBA of the segment (8 in a HALDB, its
    // ILK), so it needs no BYTES= and no START=.
    const bool sx = field.name.rfind("/SX", 0) == 0;
    const auto* bytes = Keyword(s, "BYTES");
    auto n = bytes ? Number(FirstWord(bytes->value), 32767) : std::nullopt;
    if (!bytes && sx) n = access_ == "PHDAM" || access_ == "PHIDAM" ? 8 : 4;
    if (!n || *n == 0) {
      report_.Error(s, "field " + Label(field) + ": BYTES must be 1 to 32767");
      return;
    }
    field.bytes = *n;
    if (sx && !Keyword(s, "START")) {
    } else if (const auto* start = Keyword(s, "START")) {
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
        // The structure may be a field with EXTERNALNAME= only.
        for (const auto& other : seg.fields)
          if (other.name == parentName || (other.name.empty() && other.externalName == parentName))
            field.start = other.start + *v - 1;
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
      // IBM, DBDGEN: FIELD statement: a sequence field, if one is defined, is always the
      // first FIELD of its segment.
      if (!seg.fields.empty()) {
        report_.Error(s, "sequence field " + field.name + " must be the first FIELD of segment " + seg.name);
        return;
      }
    }
    seg.fields.push_back(std::move(field));
    ++fieldCount_;
  }

  static std::string Label(const Field& field) {
    if (!field.name.empty()) return field.name;
    return field.externalName.empty() ? std::string("without name") : field.externalName;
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
    CheckXdflds();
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
    if (haveDataset_) {
      PutText(object.member, member::kDataset1, dd1_);
      PutText(object.member, member::kDataset2, dd2_);
      PutText(object.member, member::kRecordFormat, recfm_);
      PutNumber(object.member, member::kRecordLength, record_);
      PutNumber(object.member, member::kRecordMinimum, recordMin_);
    }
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
        store::layout::SetLetter(r, sr::kKeySequence, field.unique ? fr::kUnique : fr::kMultiple);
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
        PutText(f, fr::kExternalName, field.externalName);
        object.objects.push_back(f);
      }
    }
    // After the hierarchy, so that a reader of segments and their fields reads on as before.
    number = 0;
    for (std::size_t i : order) PutRelations(segs_[i], ++number, &object.objects);
    result_->objects.push_back(std::move(object));
  }

  // The segment's logical relationship, then its LCHILDs and XDFLDs in source order.
  void PutRelations(const Seg& seg, int number, std::vector<Record>* objects) const {
    namespace object = store::layout::dbd_object;
    using store::layout::SetLetter;
    auto start = [&](Record& r, char kind, store::layout::Field segment, store::layout::Field segmentNumber) {
      PutText(r, store::layout::dbd_object::kName, name_);
      SetLetter(r, object::kKind, kind);
      PutText(r, segment, seg.name);
      PutNumber(r, segmentNumber, number);
    };
    if (seg.relation.Present()) {
      namespace f = store::layout::dbd_relation;
      const Relation& x = seg.relation;
      Record r = Blank();
      start(r, object::kRelation, f::kSegmentName, f::kSegmentNumber);
      PutText(r, f::kParentPointer, x.parentPointer);
      PutText(r, f::kLogicalParent, x.logicalParent);
      SetLetter(r, f::kLogicalKey, x.logicalKey);
      PutText(r, f::kLogicalParentDbd, x.logicalParentDbd);
      PutText(r, f::kRules, x.rules);
      PutText(r, f::kTwinRule, x.twinRule);
      const store::layout::Field sources[2][3] = {{f::kSource1, f::kSource1Data, f::kSource1Dbd},
                                                  {f::kSource2, f::kSource2Data, f::kSource2Dbd}};
      for (std::size_t i = 0; i < x.sources.size() && i < 2; ++i) {
        PutText(r, sources[i][0], x.sources[i].segment);
        SetLetter(r, sources[i][1], x.sources[i].data);
        PutText(r, sources[i][2], x.sources[i].dbd);
      }
      objects->push_back(r);
    }
    auto joined = [](const std::vector<std::string>& names) {
      std::string text;
      for (const auto& n : names) text += (text.empty() ? "" : ",") + n;
      return text;
    };
    for (const Extra& extra : seg.extras) {
      Record r = Blank();
      if (extra.kind == object::kLchild) {
        namespace f = store::layout::dbd_lchild;
        const Lchild& l = seg.lchilds[extra.index];
        start(r, object::kLchild, f::kSegmentName, f::kSegmentNumber);
        PutText(r, f::kChild, l.child);
        PutText(r, f::kChildDbd, l.childDbd);
        PutText(r, f::kPointer, l.pointer);
        PutText(r, f::kPair, l.pair);
        PutText(r, f::kIndex, l.index);
        PutText(r, f::kRules, l.rules);
      } else {
        namespace f = store::layout::dbd_xdfld;
        const Xdfld& x = seg.xdflds[extra.index];
        start(r, object::kXdfld, f::kSegmentName, f::kSegmentNumber);
        PutText(r, f::kFieldName, x.name);
        PutText(r, f::kSource, x.source);
        PutText(r, f::kIndexDbd, x.indexDbd);
        PutText(r, f::kSearch, joined(x.search));
        PutText(r, f::kSubseq, joined(x.subseq));
        PutText(r, f::kDdata, joined(x.ddata));
        PutText(r, f::kNullval, x.nullval);
        PutNumber(r, f::kKeyLength, x.keyLength);
      }
      objects->push_back(r);
    }
  }

  GenResult* result_;
  Reporter report_;
  bool haveDbd_ = false, dbdgen_ = false, rootSeen_ = false, reportedNoDbd_ = false;
  bool inRejected_ = false;         // the latest SEGM was reported: its FIELDs are left out
  std::set<std::string> rejected_;  // segments reported, whose children are left out too
  std::size_t fieldCount_ = 0, lchildCount_ = 0;
  std::string name_, access_, organisation_;
  bool haveDataset_ = false;
  std::string dd1_, dd2_, recfm_;
  long record_ = 0, recordMin_ = 0;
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

// psb_check.cpp - the PSB verify findings, PCB by PCB.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/psbverify/psb_check.h"

#include <algorithm>
#include <map>

namespace imsrt::psbverify {

using gen::Severity;

namespace {

// The key of the secondary structure a PROCSEQ gives: the index key (the XDFLD's SRCH= and
// SUBSEQ= fields) in place of the target's physical concatenated key, then the keys of the
// sensitive segments below the target. 0 when the DBD has no XDFLD for that index.
int SecondaryKeyLength(const DbdInfo& dbd, const std::string& indexDbd, const std::vector<gen::Pcb>& sensegs) {
  const store::codec::Xdfld* xdfld = nullptr;
  for (const auto& x : dbd.xdflds)
    if (x.indexDbd == indexDbd) xdfld = &x;
  if (!xdfld) return 0;
  std::map<std::string, const gen::Segment*> byName;
  for (const auto& seg : dbd.segments) byName[seg.name] = &seg;
  std::map<std::string, int> keyTo;
  keyTo[xdfld->segment] = xdfld->keyLength;
  int longest = xdfld->keyLength;
  for (const auto& s : sensegs) {
    auto parent = keyTo.find(s.parent);
    auto seg = byName.find(s.senseg);
    if (parent == keyTo.end() || seg == byName.end() || keyTo.count(s.senseg)) continue;
    keyTo[s.senseg] = parent->second + seg->second->keyLength;
    longest = std::max(longest, keyTo[s.senseg]);
  }
  return longest;
}

void CheckDatabasePcb(const std::vector<gen::Pcb>& sensegs, const std::vector<store::codec::Senfld>& senflds,
                      const DbdLookup& lookup, std::vector<Finding>* findings) {
  const gen::Pcb& head = sensegs.front();
  auto add = [&](Severity severity, std::string message) {
    findings->push_back({severity, head.number, std::move(message)});
  };
  std::string label = head.pcbName.empty() ? "" : " " + head.pcbName;
  add(Severity::Info, "database PCB" + label + ": DBD " + head.target + ", KEYLEN " +
                          std::to_string(head.keyLength) + ", " + std::to_string(sensegs.size()) +
                          " sensitive segment(s)");
  for (const auto& s : sensegs)
    if (!gen::IsValidProcopt(s.procopt))
      add(Severity::Error, "PROCOPT '" + s.procopt + "' of sensitive segment " + s.senseg + " is not valid");
  if (head.target.empty()) {
    add(Severity::Error, "the PCB names no DBD");
    return;
  }
  auto dbd = lookup(head.target);
  if (!dbd) {
    add(Severity::Error, "DBD " + head.target + " is not generated in this location");
    return;
  }
  if (dbd->member.access == "GSAM") add(Severity::Error, "DBD " + head.target + " is a GSAM DBD; use a GSAM PCB");

  std::map<std::string, const gen::Segment*> byName;
  for (const auto& seg : dbd->segments) byName[seg.name] = &seg;
  int previousNumber = 0;
  // Concatenated key length up to each sensitive segment, along its sensitive parents (the
  // DBD's own path, except below a processing sequence that starts lower down).
  std::map<std::string, int> keyTo;
  int longest = 0;
  std::string longestName;
  for (const auto& s : sensegs) {
    auto it = byName.find(s.senseg);
    const bool first = &s == &sensegs.front();
    if (it == byName.end()) {
      add(Severity::Error, "sensitive segment " + s.senseg + " is not a segment of DBD " + head.target);
      continue;
    }
    const gen::Segment& seg = *it->second;
    if (seg.parent != s.parent) {
      if (first && s.parent.empty() && !s.procseq.empty())
        add(Severity::Warning, "sensitive segment " + s.senseg + " is not the root of DBD " + head.target +
                                   "; it must be the target of processing sequence " + s.procseq);
      else if (s.parent.empty())
        add(Severity::Error, "sensitive segment " + s.senseg + " is given as a root, but its parent in DBD " +
                                 head.target + " is " + seg.parent);
      else
        add(Severity::Error, "sensitive segment " + s.senseg + " has parent " + s.parent + ", but in DBD " +
                                 head.target + " its parent is " + (seg.parent.empty() ? "none (root)" : seg.parent));
    }
    if (seg.number < previousNumber)
      add(Severity::Error, "sensitive segment " + s.senseg + " is out of hierarchical order (DBD segment " +
                               std::to_string(seg.number) + " after " + std::to_string(previousNumber) + ")");
    previousNumber = std::max(previousNumber, seg.number);
    auto parentKey = keyTo.find(s.parent);
    keyTo[seg.name] = (parentKey == keyTo.end() ? 0 : parentKey->second) + seg.keyLength;
    if (keyTo[seg.name] > longest) {
      longest = keyTo[seg.name];
      longestName = seg.name;
    }
  }
  // IBM, PSBVERIFY rules taken from ACBGEN: a processing sequence names a generated index
  // DBD (DFS2431I: a DBD used as an index must be ACCESS=INDEX or PSINDEX), PROCSEQD only for
  // a DEDB (DFS2199E), and KEYLEN is the longer of the physical concatenated key and the key
  // of the secondary structure (DFS0919I).
  const std::string sequence = !head.procseq.empty() ? head.procseq : head.procseqd;
  if (!sequence.empty()) {
    auto index = lookup(sequence);
    if (!index)
      add(Severity::Error, "processing sequence " + sequence + " names a DBD that is not generated in this location");
    else if (index->member.access != "INDEX" && index->member.access != "PSINDEX")
      add(Severity::Error, "processing sequence " + sequence + " is a DBD of ACCESS " + index->member.access +
                               ", not an index (DFS2431I)");
    if (!head.procseqd.empty() && dbd->member.access != "DEDB")
      add(Severity::Error, "PROCSEQD is only for a DEDB; DBD " + head.target + " is " + dbd->member.access +
                               ": use PROCSEQ (DFS2199E)");
    const int secondary = SecondaryKeyLength(*dbd, sequence, sensegs);
    if (secondary > longest) {
      longest = secondary;
      longestName = "the secondary structure of " + sequence;
    }
  }
  // IBM, PSBGEN: SENFLD statement: the field is one a FIELD statement of the segment defines.
  for (const auto& f : senflds) {
    const bool known = std::any_of(dbd->fields.begin(), dbd->fields.end(), [&](const gen::DbdField& field) {
      return field.segment == f.senseg && field.name == f.name;
    });
    if (!known)
      add(Severity::Error, "SENFLD " + f.name + " of sensitive segment " + f.senseg + " is not a field of " +
                               f.senseg + " in DBD " + head.target);
  }
  if (head.keyLength < longest)
    add(Severity::Error, "KEYLEN " + std::to_string(head.keyLength) + " is shorter than the concatenated key of " +
                             longestName + " (" + std::to_string(longest) + " bytes" +
                             (sequence.empty() ? ")" : "; DFS0919I: KEYLEN should be " + std::to_string(longest) + ")"));
  else if (head.keyLength > longest && longest > 0)
    add(Severity::Info, "KEYLEN " + std::to_string(head.keyLength) + " is more than the longest concatenated key (" +
                            std::to_string(longest) + " bytes, " + longestName + ")");
}

void CheckGsamPcb(const gen::Pcb& pcb, const DbdLookup& lookup, std::vector<Finding>* findings) {
  findings->push_back({Severity::Info, pcb.number, "GSAM PCB: DBD " + pcb.target + ", PROCOPT " + pcb.procopt});
  auto dbd = lookup(pcb.target);
  if (!dbd)
    findings->push_back({Severity::Error, pcb.number, "DBD " + pcb.target + " is not generated in this location"});
  else if (dbd->member.access != "GSAM")
    findings->push_back({Severity::Error, pcb.number, "DBD " + pcb.target + " is not a GSAM DBD (ACCESS " +
                                                          dbd->member.access + ")"});
}

}  // namespace

DbdInfo DbdInfoOf(const store::Record& member, const std::vector<store::Record>& objects) {
  DbdInfo info{gen::ParseDbdMember(member), gen::SegmentsOf(objects), {}, {}};
  for (const auto& r : objects) {
    if (store::codec::IsFieldRecord(r)) info.fields.push_back(store::codec::ParseField(r));
    if (store::codec::ObjectKind(r) == store::layout::dbd_object::kXdfld)
      info.xdflds.push_back(store::codec::ParseXdfld(r));
  }
  return info;
}

std::vector<Finding> CheckPsb(const std::vector<gen::Record>& objectRecords, const DbdLookup& lookup,
                              const LtermLookup& lterms) {
  std::vector<Finding> findings;
  std::vector<gen::Record> pcbRecords;
  std::map<int, std::vector<store::codec::Senfld>> senflds;  // by PCB number
  for (const auto& record : objectRecords) {
    if (store::codec::IsPcbRecord(record)) pcbRecords.push_back(record);
    else {
      auto f = store::codec::ParseSenfld(record);
      senflds[f.number].push_back(f);
    }
  }
  std::vector<gen::Pcb> run;
  auto flush = [&] {
    if (!run.empty()) CheckDatabasePcb(run, senflds[run.front().number], lookup, &findings);
    run.clear();
  };
  for (const auto& record : pcbRecords) {
    gen::Pcb pcb = gen::ParsePcb(record);
    if (!run.empty() && (pcb.kind != 'D' || pcb.number != run.front().number)) flush();
    if (pcb.kind == 'D') {
      run.push_back(pcb);
    } else if (pcb.kind == 'G') {
      CheckGsamPcb(pcb, lookup, &findings);
    } else {
      std::string what = pcb.target.empty() ? "modifiable destination" : "destination " + pcb.target;
      findings.push_back({Severity::Info, pcb.number, "TP PCB: " + what + (pcb.express ? ", express" : "")});
      if (lterms && !pcb.target.empty() && !lterms(pcb.target))
        findings.push_back({Severity::Warning, pcb.number,
                            "LTERM " + pcb.target + " is not in the printers/LTERMs catalog of this location"});
    }
  }
  flush();
  if (pcbRecords.empty()) findings.push_back({Severity::Warning, 0, "the PSB has no PCB"});
  return findings;
}

int ReturnCode(const std::vector<Finding>& findings) {
  int rc = 0;
  for (const auto& f : findings) rc = std::max(rc, static_cast<int>(f.severity));
  return rc;
}

}  // namespace imsrt::psbverify

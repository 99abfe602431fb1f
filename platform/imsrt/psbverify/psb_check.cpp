// psb_check.cpp - the PSB verify findings, PCB by PCB.
#include "platform/imsrt/psbverify/psb_check.h"

#include <algorithm>
#include <map>

namespace imsrt::psbverify {

using gen::Severity;

namespace {

void CheckDatabasePcb(const std::vector<gen::Pcb>& sensegs, const DbdLookup& lookup,
                      std::vector<Finding>* findings) {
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
  if (head.keyLength < longest)
    add(Severity::Error, "KEYLEN " + std::to_string(head.keyLength) + " is shorter than the concatenated key of " +
                             longestName + " (" + std::to_string(longest) + " bytes)");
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

std::vector<Finding> CheckPsb(const std::vector<gen::Record>& pcbRecords, const DbdLookup& lookup,
                              const LtermLookup& lterms) {
  std::vector<Finding> findings;
  std::vector<gen::Pcb> run;
  auto flush = [&] {
    if (!run.empty()) CheckDatabasePcb(run, lookup, &findings);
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

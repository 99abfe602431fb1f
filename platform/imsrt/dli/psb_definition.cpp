// psb_definition.cpp - a PSB's PCBs from its catalog records.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/psb_definition.h"

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/store/record_codec.h"

namespace imsrt::dli {

namespace L = store::layout;

std::optional<PsbDefinition> PsbDefinition::FromCatalog(store::Location& location, const std::string& name,
                                                        std::string* error) {
  store::Record member;
  std::vector<store::Record> objects;
  if (!db::ReadGeneration(location, store::File::PsbGens, "PSB", name, &member, &objects, error)) return std::nullopt;
  return FromRecords(member, objects);
}

PsbDefinition PsbDefinition::FromRecords(const store::Record& member, const std::vector<store::Record>& records) {
  PsbDefinition psb;
  const store::codec::PsbMember m = store::codec::ParsePsbMember(member);
  psb.name = m.name;
  psb.language = m.language;
  psb.cmpat = m.cmpat;
  for (const store::Record& r : records) {
    if (!store::codec::IsPcbRecord(r)) {
      // A SENFLD follows its PCB's records: it belongs to that PCB's SENSEG of its name.
      const store::codec::Senfld f = store::codec::ParseSenfld(r);
      for (PcbDefinition& pcb : psb.pcbs)
        if (pcb.number == f.number)
          for (SensitiveSegment& s : pcb.sensegs)
            if (s.name == f.senseg) s.fields.push_back({f.name, f.start, f.replace});
      continue;
    }
    const store::codec::Pcb record = store::codec::ParsePcb(r);
    if (psb.pcbs.empty() || psb.pcbs.back().number != record.number) {
      PcbDefinition pcb;
      pcb.kind = record.kind;
      pcb.number = record.number;
      pcb.name = record.pcbName;
      pcb.target = record.target;
      pcb.procopt = record.pcbProcopt;
      // Catalogs written before the PCB's own options were kept: the first segment's.
      if (pcb.procopt.empty()) pcb.procopt = record.procopt;
      if (pcb.procopt.empty() && pcb.kind == L::psb_pcb::kDatabase) pcb.procopt = "A";
      pcb.procseq = record.procseq;
      pcb.keyLength = record.keyLength;
      pcb.modify = record.modify;
      pcb.express = record.express;
      pcb.multiplePositioning = record.pos == 'M';
      psb.pcbs.push_back(std::move(pcb));
    }
    if (psb.pcbs.back().kind == L::psb_pcb::kDatabase && !record.senseg.empty())
      psb.pcbs.back().sensegs.push_back({record.senseg, record.parent, record.procopt, {}});
  }
  return psb;
}

}  // namespace imsrt::dli

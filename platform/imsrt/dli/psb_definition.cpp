// psb_definition.cpp - a PSB's PCBs from its catalog records.
#include "platform/imsrt/dli/psb_definition.h"

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/store/record_layout.h"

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
  psb.name = L::Text(member, L::psb_member::kName);
  psb.language = L::Text(member, L::psb_member::kLanguage);
  psb.cmpat = L::Letter(member, L::psb_member::kCmpat) == 'Y';
  for (const store::Record& r : records) {
    const int number = static_cast<int>(L::Number(r, L::psb_pcb::kNumber));
    if (psb.pcbs.empty() || psb.pcbs.back().number != number) {
      PcbDefinition pcb;
      pcb.kind = L::Letter(r, L::psb_pcb::kKind);
      pcb.number = number;
      pcb.name = L::Text(r, L::psb_pcb::kPcbName);
      pcb.target = L::Text(r, L::psb_pcb::kTarget);
      pcb.procopt = L::Text(r, L::psb_pcb::kPcbProcopt);
      // Catalogs written before the PCB's own options were kept: the first segment's.
      if (pcb.procopt.empty()) pcb.procopt = L::Text(r, L::psb_pcb::kProcopt);
      if (pcb.procopt.empty() && pcb.kind == L::psb_pcb::kDatabase) pcb.procopt = "A";
      pcb.procseq = L::Text(r, L::psb_pcb::kProcseq);
      pcb.keyLength = static_cast<int>(L::Number(r, L::psb_pcb::kKeyLength));
      pcb.modify = L::Letter(r, L::psb_pcb::kModify) == 'Y';
      pcb.express = L::Letter(r, L::psb_pcb::kExpress) == 'Y';
      pcb.multiplePositioning = L::Letter(r, L::psb_pcb::kPos) == 'M';
      psb.pcbs.push_back(std::move(pcb));
    }
    const std::string senseg = L::Text(r, L::psb_pcb::kSenseg);
    if (psb.pcbs.back().kind == L::psb_pcb::kDatabase && !senseg.empty())
      psb.pcbs.back().sensegs.push_back({senseg, L::Text(r, L::psb_pcb::kParent), L::Text(r, L::psb_pcb::kProcopt)});
  }
  return psb;
}

}  // namespace imsrt::dli

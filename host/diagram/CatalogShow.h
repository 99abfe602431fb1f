// CatalogShow.h - a generated DBD's segments and a generated PSB's PCBs as the catalog holds
// them, read through `imscat show ... --format json` (the host reads the catalog only through
// the catalog's own programs).
#pragma once

#include <string>
#include <vector>

#include "HierarchyLayout.h"

struct PcbRecord {
  int number = 0;
  std::string kind;  // "DB", "TP", "GSAM"
  std::string pcbName;
  std::string senseg, parent, procopt;
  std::string target;  // the DBD (or LTERM) it names
};

// The segments of DBD `name` in the catalog of `dir`, in hierarchical sequence; false with
// the reason when imscat fails or the DBD is not there.
bool ShowDbdSegments(const std::string& imscat, const std::string& dir, const std::string& name,
                     std::vector<HierarchyNode>* segments, std::string* error);
// The PCB records of PSB `name` (a database PCB has one per sensitive segment).
bool ShowPsbPcbs(const std::string& imscat, const std::string& dir, const std::string& name,
                 std::vector<PcbRecord>* pcbs, std::string* error);

// The fields of the objects in the array `array` of a JSON document, in order: strings and
// numbers as their text, null as an empty text (nested objects and arrays are left out). False when the text is no JSON object with such an array.
bool JsonArrayObjects(const std::string& json, const std::string& array,
                      std::vector<std::vector<std::pair<std::string, std::string>>>* objects);

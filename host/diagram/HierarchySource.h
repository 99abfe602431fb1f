// HierarchySource.h - the typed hierarchy a plug-in publishes (IImsHierarchy), read into the
// diagram's model: which DBD or PSB a window shows, a DBD's segments, a PSB's PCBs and their
// sensitive segments.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HierarchyLayout.h"
#include "ide_ims_interfaces.h"

class CWnd;
class HostApp;
struct LoadedPlugin;

enum class DetailsKind { None, Dbd, Psb };

class HierarchySource {
 public:
  // The first plug-in's hierarchy, if one offers it.
  explicit HierarchySource(HostApp& app);
  ~HierarchySource();
  HierarchySource(const HierarchySource&) = delete;
  HierarchySource& operator=(const HierarchySource&) = delete;

  bool Available() const { return m_hierarchy != nullptr; }
  // What `window` shows, its name and the location it came from (0 when it does not say).
  DetailsKind ObjectOf(CWnd* window, std::string* name, int* location);
  // The segments of DBD `dbd`, location `location` looked in first; false when no location
  // has it. `foundIn` (may be null) gets the location that had it.
  bool DbdSegments(const std::string& dbd, int location, std::vector<HierarchyNode>* segments, int* foundIn);
  bool PsbPcbs(const std::string& psb, int location, std::vector<ImsPcbInfo>* pcbs, int* foundIn);
  // The access method of DBD `dbd` ("HIDAM,OSAM"); empty when no location has it.
  std::string DbdAccess(const std::string& dbd, int location);
  bool SensitiveSegments(const std::string& psb, int location, int pcb, std::vector<ImsSensitiveSegmentInfo>* segments);

 private:
  // Calls the interface as a guarded call of its plug-in; -1 when the call threw.
  template <class F>
  std::int32_t Call(const char* what, F&& f);

  HostApp& m_app;
  const LoadedPlugin* m_owner = nullptr;
  IImsHierarchy* m_hierarchy = nullptr;
};

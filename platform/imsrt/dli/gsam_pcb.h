// gsam_pcb.h - the calls on a GSAM PCB: OPEN, CLSE, GU, GN and ISRT on the sequential file
// that its DBD's DD names, with fixed (F), variable (V) and undefined (U) records and the
// record search argument (RSA) that finds a record again.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/dli/function_code.h"
#include "platform/imsrt/dli/psb_definition.h"
#include "platform/imsrt/store/catalog_store.h"

namespace imsrt::dli {

// A GSAM DBD: its DATASET statement.
struct GsamDescription {
  std::string name;
  std::string input, output;  // DD1=, DD2= (the output DD is DD1 when there is no DD2)
  char format = 'V';          // F, V or U
  std::size_t longest = 0, shortest = 0;  // RECORD=: the record as the program's I/O area holds it (V: with its LL)
  bool largeFormat = false;   // a 12-byte RSA (the database entry's large format)

  // Reads GSAM DBD `name` from a location's catalog; nothing, with a message, when it is not
  // generated there or is no GSAM DBD.
  static std::optional<GsamDescription> FromCatalog(store::Location& location, const std::string& name,
                                                    std::string* error);
};

class GsamPcb {
 public:
  // `mask` is the program's GSAM PCB mask of MaskSize() bytes. `messageRegion`: an MPP, which
  // GSAM is not for.
  GsamPcb(const PcbDefinition& definition, GsamDescription dbd, unsigned char* mask, bool messageRegion);
  ~GsamPcb();
  GsamPcb(const GsamPcb&) = delete;
  GsamPcb& operator=(const GsamPcb&) = delete;

  // The mask: DBD name (8), reserved (2), status (2), processing options (4), reserved (12),
  // the length of the key feedback area (4: the RSA and the record length field), reserved
  // (4), the RSA (8, 12 in large format), the length of an undefined-length record (4).
  static std::size_t MaskSize(bool largeFormat) { return 36 + (largeFormat ? 12u : 8u) + 4; }

  // A call; `arguments` are those after the I/O area (the RSA). Answers the status it put in
  // the mask; `Problem()` says more when a data set could not be opened, read or written.
  std::string Call(Function function, unsigned char* io, const std::vector<const unsigned char*>& arguments);
  const std::string& Problem() const { return m_problem; }

  // Where the data set stands, for a symbolic checkpoint, and back there at a restart.
  std::string SavedPosition() const;
  bool Reposition(const std::string& saved);
  // Closes the data set (the end of the run).
  void Close();

  const PcbDefinition& Definition() const { return m_definition; }
  const GsamDescription& Description() const { return m_dbd; }
  unsigned char* Mask() const { return m_mask; }

 private:
  std::string Open(bool output, bool truncate);
  std::string Read(unsigned char* io, unsigned long long at, const std::vector<const unsigned char*>& arguments);
  std::string Insert(const unsigned char* io, const std::vector<const unsigned char*>& arguments);
  void PutRsa(unsigned long long offset, const std::vector<const unsigned char*>& arguments);
  std::string DataSetPath(const std::string& dd);
  std::size_t RsaSize() const { return m_dbd.largeFormat ? 12 : 8; }

  PcbDefinition m_definition;
  GsamDescription m_dbd;
  unsigned char* m_mask;
  bool m_messageRegion;
  std::FILE* m_input = nullptr;
  int m_outputFd = -1;
  unsigned long long m_next = 0;  // input: where the next record starts; output: the bytes written
  bool m_lineEnds = false;        // fixed records each followed by a line end, as an editor saves them
  std::string m_problem;
};

}  // namespace imsrt::dli

// field_view.h - field-level sensitivity: a segment as a PCB's SENFLD statements show it to
// the program (IBM, PSBGEN SENFLD statement; "Field-level sensitivity"): the I/O area holds
// the sensitive fields at their START= positions, gaps blank; on REPL a field with REPL=NO
// may not change (DA) and the fields the PCB omits keep their stored bytes; on ISRT the
// omitted fields are filled by their FIELD type: C blanks, P packed zero, X (and others)
// binary zeros.
//
// A variable-length segment (IBM, "Using field-level sensitivity with variable-length
// segments") is seen fixed in length as well, without its LL field: a field the stored segment
// does not reach shows its fill value, one it reaches in part the bytes it has and the fill
// after them. ISRT stores the segment as long as its sensitive fields need; REPL lengthens it
// only as far as a changed field past its end needs. Overlapping sensitive fields of such a
// segment must all be character.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/dli/psb_definition.h"

namespace imsrt::dli {

class FieldView {
 public:
  // The view of `segment` the SENFLDs give; false with a message naming the field when one
  // is not a field of the segment or lies outside the I/O area.
  bool Build(const db::SegmentDef& segment, const std::vector<SenfldDef>& fields, std::string* error);

  std::size_t Length() const { return m_length; }
  // The program's I/O area from the stored segment.
  std::string ToView(std::string_view stored) const;
  // The stored segment from the program's I/O area: over `old` for a REPL (nullptr for an
  // ISRT, whose omitted fields are filled by type). False when a REPL=NO field changed.
  bool FromView(const unsigned char* view, const std::string* old, std::string* stored) const;
  // Whether an SSA may name the field at `start` (0-based) of `length` bytes: a sensitive
  // field, or the sequence field.
  bool Names(int start, int length, bool sequenceField) const;

 private:
  struct Part {
    std::size_t stored = 0, view = 0, length = 0;
    bool replace = true;
    std::string name;
    char type = 'C';
  };
  // The part as the program sees it from a stored segment of `stored` bytes.
  std::string Shown(const Part& p, std::string_view stored) const;
  // Puts the LL field of a variable-length segment that is `length` bytes long.
  static void PutLength(std::string* stored, std::size_t length);
  std::vector<Part> m_parts;
  std::string m_filled;  // a new segment's bytes before the program's fields go in
  std::size_t m_length = 0, m_storedLength = 0;
  bool m_variable = false;
  std::size_t m_minLength = 0, m_keyEnd = 0;
};

}  // namespace imsrt::dli

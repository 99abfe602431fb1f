// record_layout.cpp - reading and writing the named fields of a catalog record.
// SPDX-License-Identifier: Apache-2.0
#include "record_layout.h"

#include <cstring>

namespace imsrt::store::layout {

namespace {

// Every field lies inside the record.
constexpr bool Fits(Field field) { return field.End() <= kRecordSize; }
static_assert(Fits(Stamp(dbd_member::kGenDate)) && Fits(Stamp(psb_member::kGenDate)) &&
              Fits(Stamp(mfs_member::kGenDate)) && Fits(mfs_member::kMidName) &&
              Fits(dbd_segment::kFieldCount) && Fits(dbd_field::kSequence) &&
              Fits(psb_pcb::kPos) && Fits(Stamp(transaction::kGenDate)) &&
              Fits(Stamp(printer::kGenDate)) && Fits(Stamp(database::kGenDate)) &&
              Fits(system_record::kDefaultFormat));
// A date is followed by its time.
static_assert(dbd_member::kGenTime.offset == dbd_member::kGenDate.End() &&
              psb_member::kGenTime.offset == psb_member::kGenDate.End() &&
              mfs_member::kGenTime.offset == mfs_member::kGenDate.End() &&
              transaction::kGenTime.offset == transaction::kGenDate.End() &&
              printer::kGenTime.offset == printer::kGenDate.End() &&
              database::kGenTime.offset == database::kGenDate.End());

}  // namespace

std::string_view Bytes(const Record& record, Field field) {
  return std::string_view(reinterpret_cast<const char*>(record.data()) + field.offset,
                          field.width);
}

std::string Text(const Record& record, Field field) {
  std::string_view bytes = Bytes(record, field);
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return std::string(bytes);
}

long Number(const Record& record, Field field) {
  const std::string_view bytes = Bytes(record, field);
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  bool negative = false;
  if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+')) negative = bytes[i++] == '-';
  long value = 0;
  for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
    value = value * 10 + (bytes[i] - '0');
  return negative ? -value : value;
}

char Letter(const Record& record, Field field) {
  return static_cast<char>(record[field.offset]);
}

void SetText(Record& record, Field field, std::string_view text) {
  unsigned char* out = record.data() + field.offset;
  const std::size_t n = text.size() < field.width ? text.size() : field.width;
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', field.width - n);
}

void SetNumber(Record& record, Field field, long value) {
  if (value < 0) value = 0;
  for (std::size_t i = field.width; i-- > 0;) {
    record[field.offset + i] = static_cast<unsigned char>('0' + value % 10);
    value /= 10;
  }
}

void SetLetter(Record& record, Field field, char letter) {
  record[field.offset] = static_cast<unsigned char>(letter);
}

}  // namespace imsrt::store::layout

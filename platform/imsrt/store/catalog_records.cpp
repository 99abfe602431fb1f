// catalog_records.cpp - the catalog files, their record keys and generation stamps.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_store.h"
#include "catalog_key.h"
#include "record_layout.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace imsrt::store {

bool IsGensFile(File file) {
  return file == File::DbdGens || file == File::PsbGens || file == File::MfsGens;
}

std::optional<File> FileFromSelector(char selector) {
  if (selector < '1' || selector > '7') return std::nullopt;
  return static_cast<File>(selector - '0');
}

const char* FileName(File file) {
  switch (file) {
    case File::Transactions: return "transactions";
    case File::Printers: return "printers/LTERMs";
    case File::System: return "IMS system";
    case File::DbdGens: return "DBD gens";
    case File::PsbGens: return "PSB gens";
    case File::MfsGens: return "MFS gens";
    case File::Databases: return "databases";
  }
  return "unknown";
}

Record BlankRecord() {
  Record record;
  record.fill(' ');
  return record;
}

bool ValidKey(File file, const std::string& key) {
  if (key.size() != kKeyWidth) return false;
  bool blank = true;
  for (unsigned char c : key) {
    if (c < 0x20 || c > 0x7e) return false;
    if (c != ' ') blank = false;
  }
  return file == File::System ? blank : !blank;
}

std::string RecordKey(File file, const Record& record) {
  switch (file) {
    case File::System:
      return std::string(kKeyWidth, ' ');
    case File::Transactions: {
      if (imskey::KeyedByProgram(layout::Bytes(record, layout::transaction::kProgramType)))
        return std::string(layout::Bytes(record, layout::transaction::kProgram));
      return std::string(layout::Bytes(record, layout::transaction::kName));
    }
    case File::DbdGens: return std::string(layout::Bytes(record, layout::dbd_member::kName));
    case File::PsbGens: return std::string(layout::Bytes(record, layout::psb_member::kName));
    case File::MfsGens: return std::string(layout::Bytes(record, layout::mfs_member::kModName));
    case File::Printers: return std::string(layout::Bytes(record, layout::printer::kName));
    case File::Databases: return std::string(layout::Bytes(record, layout::database::kName));
  }
  return std::string(kKeyWidth, ' ');
}

void StampGeneration(Record& record, std::size_t offset) {
  if (offset + layout::kStampWidth > record.size()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The date and time to the second are worked out once a second: a bulk write stamps many
  // records within the same second, and the local time conversion is the costly part.
  thread_local time_t second = -1;
  thread_local char digits[16];
  if (now.tv_sec != second) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", (local.tm_year + 1900) % 10000,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::memcpy(digits, text, 14);
    second = now.tv_sec;
  }
  const int hundredths = static_cast<int>(now.tv_nsec / 10000000);
  digits[14] = static_cast<char>('0' + hundredths / 10);
  digits[15] = static_cast<char>('0' + hundredths % 10);
  std::memcpy(record.data() + offset, digits, layout::kStampWidth);
}

std::optional<std::size_t> GenerationOffset(File file) {
  switch (file) {
    case File::Transactions: return layout::transaction::kGenDate.offset;
    case File::Printers: return layout::printer::kGenDate.offset;
    case File::Databases: return layout::database::kGenDate.offset;
    case File::DbdGens: return layout::dbd_member::kGenDate.offset;
    case File::PsbGens: return layout::psb_member::kGenDate.offset;
    case File::MfsGens: return layout::mfs_member::kGenDate.offset;
    case File::System: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace imsrt::store

// request_block.h - the 448-byte catalog request block that IMSCATIO reads and answers in,
// field by field. The routine writes only the status, the message, its own area and, after
// a successful get, the record area.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalog_store.h"
#include "record_layout.h"

namespace imsrt::catio {

// The block's fields. Text is single-byte, blank padded and not terminated.
namespace block {
using store::layout::Field;
using namespace schema::request_block;  // the fields, as the schema writes them
inline constexpr unsigned char kHeaderBytes[2] = {0x00, 0x01};
static_assert(kRecordArea.End() == kSize && kRecordArea.width == store::kRecordSize);
static_assert(kKey.width == store::kKeyWidth);
}  // namespace block

class RequestBlock {
 public:
  explicit RequestBlock(unsigned char* bytes) : bytes_(bytes) {}

  bool HeaderOk() const {
    return std::memcmp(bytes_ + block::kHeader.offset, block::kHeaderBytes, block::kHeader.width) == 0;
  }
  std::string Code() const { return Text(block::kFunctionCode); }
  const unsigned char* CodeBytes() const { return bytes_ + block::kFunctionCode.offset; }
  char Selector() const { return static_cast<char>(bytes_[block::kFileSelector.offset]); }
  std::string Key() const { return Text(block::kKey); }
  int Number() const {
    return (bytes_[block::kNumber.offset] << 8) | bytes_[block::kNumber.offset + 1];
  }

  store::Record Record() const {
    store::Record record;
    std::memcpy(record.data(), bytes_ + block::kRecordArea.offset, record.size());
    return record;
  }
  void SetRecord(const store::Record& record) {
    std::memcpy(bytes_ + block::kRecordArea.offset, record.data(), record.size());
  }

  void SetStatus(const std::string& status) {
    unsigned char* out = bytes_ + block::kStatus.offset;
    for (std::size_t i = 0; i < block::kStatus.width; ++i)
      out[i] = static_cast<unsigned char>(i < status.size() ? status[i] : ' ');
  }
  std::string Status() const { return Text(block::kStatus); }
  // A successful get: status "00", a blank message and the record.
  void SetOk(const store::Record& record) {
    std::memcpy(bytes_ + block::kStatus.offset, store::status::kOk, block::kStatus.width);
    std::memset(bytes_ + block::kMessageText.offset, ' ', block::kMessageText.width);
    SetRecord(record);
  }

  // Plain text, blank padded; characters that cannot be shown become '?'.
  void SetMessage(const std::string& message) {
    unsigned char* out = bytes_ + block::kMessageText.offset;
    if (message.empty()) {  // every successful request
      std::memset(out, ' ', block::kMessageText.width);
      return;
    }
    for (std::size_t i = 0; i < block::kMessageText.width; ++i) {
      unsigned char c = i < message.size() ? static_cast<unsigned char>(message[i]) : ' ';
      out[i] = (c >= 0x20 && c < 0x7f) ? c : '?';
    }
  }

  unsigned char* Area() { return bytes_ + block::kRoutineArea.offset; }
  const unsigned char* Area() const { return bytes_ + block::kRoutineArea.offset; }

 private:
  std::string Text(block::Field field) const {
    return std::string(reinterpret_cast<const char*>(bytes_) + field.offset, field.width);
  }
  unsigned char* bytes_;
};

}  // namespace imsrt::catio

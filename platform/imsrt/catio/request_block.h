// request_block.h - the fields of the 448-byte catalog request block that IMSCATIO reads and
// answers in. The routine writes only the status, the message, its own area and, after a
// successful get, the record area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalog_store.h"

namespace imsrt::catio {

inline constexpr std::size_t kBlockSize = 448;
inline constexpr std::size_t kStatusOffset = 15;
inline constexpr std::size_t kMessageOffset = 20;
inline constexpr std::size_t kMessageSize = 80;
inline constexpr std::size_t kAreaOffset = 100;
inline constexpr std::size_t kAreaSize = 92;
inline constexpr std::size_t kRecordOffset = 192;

class RequestBlock {
 public:
  explicit RequestBlock(unsigned char* bytes) : bytes_(bytes) {}

  bool HeaderOk() const { return bytes_[0] == 0x00 && bytes_[1] == 0x01; }
  std::string Code() const { return Text(2, 4); }
  const unsigned char* CodeBytes() const { return bytes_ + 2; }
  char Selector() const { return static_cast<char>(bytes_[6]); }
  std::string Key() const { return Text(7, 8); }
  int Number() const { return (bytes_[18] << 8) | bytes_[19]; }

  store::Record Record() const {
    store::Record record;
    std::memcpy(record.data(), bytes_ + kRecordOffset, record.size());
    return record;
  }
  void SetRecord(const store::Record& record) {
    std::memcpy(bytes_ + kRecordOffset, record.data(), record.size());
  }

  void SetStatus(const std::string& status) {
    bytes_[kStatusOffset] = static_cast<unsigned char>(status.size() > 0 ? status[0] : ' ');
    bytes_[kStatusOffset + 1] = static_cast<unsigned char>(status.size() > 1 ? status[1] : ' ');
  }
  std::string Status() const { return Text(kStatusOffset, 2); }

  // Plain text, blank padded; characters that cannot be shown become '?'.
  void SetMessage(const std::string& message) {
    if (message.empty()) {
      std::memset(bytes_ + kMessageOffset, ' ', kMessageSize);
      return;
    }
    for (std::size_t i = 0; i < kMessageSize; ++i) {
      unsigned char c = i < message.size() ? static_cast<unsigned char>(message[i]) : ' ';
      bytes_[kMessageOffset + i] = (c >= 0x20 && c < 0x7f) ? c : '?';
    }
  }

  unsigned char* Area() { return bytes_ + kAreaOffset; }
  const unsigned char* Area() const { return bytes_ + kAreaOffset; }

 private:
  std::string Text(std::size_t offset, std::size_t width) const {
    return std::string(reinterpret_cast<const char*>(bytes_) + offset, width);
  }
  unsigned char* bytes_;
};

}  // namespace imsrt::catio

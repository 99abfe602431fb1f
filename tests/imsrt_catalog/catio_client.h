// catio_client.h - a test client of IMSCATIO: builds request blocks and calls the routine
// resolved through the COBOL run-time, as the plug-in does.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstring>
#include <string>

#include "cobol_runtime.h"

using CatalogEntry = void (*)(unsigned char*);

inline CatalogEntry ResolveCatalogRoutine() {
  ResolveCobolEntry(0, "ZQIMSGEN.DLL");
  return reinterpret_cast<CatalogEntry>(ResolveCobolEntry(0, "IMSCATIO"));
}

struct CatalogBlock {
  std::array<unsigned char, 448> bytes{};

  CatalogBlock() { bytes[1] = 0x01; }

  // Sends one request; the key is upper-cased and blank padded as the plug-in does.
  std::string Call(CatalogEntry entry, const std::string& code, char selector,
                   const std::string& key = "", int number = 0) {
    bytes[0] = 0x00;
    bytes[1] = 0x01;
    std::string c = code;
    c.resize(4, ' ');
    std::memcpy(&bytes[2], c.data(), 4);
    bytes[6] = static_cast<unsigned char>(selector);
    std::string k = key;
    k.resize(8, ' ');
    std::memcpy(&bytes[7], k.data(), 8);
    bytes[18] = static_cast<unsigned char>(number >> 8);
    bytes[19] = static_cast<unsigned char>(number & 0xff);
    entry(bytes.data());
    return Status();
  }
  // Sends the block as it is (for raw and malformed requests).
  std::string CallRaw(CatalogEntry entry) {
    entry(bytes.data());
    return Status();
  }

  std::string Status() const { return std::string(reinterpret_cast<const char*>(&bytes[15]), 2); }
  std::string Message() const {
    std::string text(reinterpret_cast<const char*>(&bytes[20]), 80);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string Record(std::size_t offset, std::size_t width) const {
    return std::string(reinterpret_cast<const char*>(&bytes[192 + offset]), width);
  }
  void SetRecord(const std::string& text) {
    std::memset(&bytes[192], ' ', 256);
    std::memcpy(&bytes[192], text.data(), std::min<std::size_t>(text.size(), 256));
  }
};

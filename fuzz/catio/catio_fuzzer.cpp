// catio_fuzzer.cpp - feeds the catalog routine sequences of arbitrary request blocks on a few
// blocks at once, over two real location directories, and checks after every call that the
// routine answered with a status and wrote nothing outside its part of the block.
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "imscatio.h"

namespace {

constexpr int kBlocks = 3;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Empty() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  void Bytes(unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Byte();
  }
};

std::string g_root;

void Setup() {
  const char* shm = "/dev/shm";
  std::filesystem::path base = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
  g_root = (base / ("catio-fuzz-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_root + "/loc1");
  std::filesystem::create_directories(g_root + "/loc2");
  setenv("IMSLIB", (g_root + "/loc1").c_str(), 1);
  setenv("IMSLIB2", (g_root + "/loc2").c_str(), 1);
  setenv("IMSDAT", (g_root + "/loc1;" + g_root + "/loc2;" + g_root + "/missing").c_str(), 1);
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "100", 1);
  unsetenv("IMSCATIO_TRACE");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
  });
}

// Each run starts from locations without catalogs, so that a finding replays the same way.
void ResetLocations() {
  std::error_code ignored;
  for (const char* loc : {"/loc1", "/loc2"})
    for (const char* file : {"/imscat.db", "/imscat.db-journal", "/imscat.db-wal", "/imscat.db-shm"})
      std::filesystem::remove(g_root + loc + file, ignored);
}

const char* const kCodes[] = {"OPEN", "OINP", "CFIL", "GU  ", "GN  ", "GMBF", "GMBR",
                              "ISRT", "REPL", "DLET", "RORG", "CLOS", "CANC"};
const char* const kKeys[] = {"        ", "CUSTDB  ", "ORDERS  ", "PGMA    ", "TRANA   ", "A       "};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "catalog routine broke a rule: %s\n", what);
    std::abort();
  }
}

void Call(std::array<unsigned char, 448>& block, std::array<unsigned char, 92>& area) {
  const auto before = block;
  IMSCATIO(block.data());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const bool answer = (i >= 15 && i <= 16) || (i >= 20 && i <= 191);
    const bool record = i >= 192;
    if (!answer && !record) Check(block[i] == before[i], "wrote outside its fields");
  }
  const bool ok = block[15] == '0' && block[16] == '0';
  Check(block[15] >= '0' && block[15] <= '9' && block[16] >= '0' && block[16] <= '9',
        "status is not two digits");
  if (!ok) {
    Check(std::memcmp(block.data() + 192, before.data() + 192, 256) == 0,
          "changed the record area on a failure");
    bool blank = true;
    for (std::size_t i = 20; i < 100; ++i) blank = blank && block[i] == ' ';
    Check(!blank, "failed without a message");
  }
  for (std::size_t i = 20; i < 100; ++i)
    Check(block[i] >= 0x20 && block[i] < 0x7f, "message is not plain text");
  std::memcpy(area.data(), block.data() + 100, area.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  ResetLocations();
  std::array<std::array<unsigned char, 448>, kBlocks> blocks{};
  std::array<std::array<unsigned char, 92>, kBlocks> areas{};
  for (auto& block : blocks) block[1] = 0x01;

  Input in{data, size};
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const std::uint8_t op = in.Byte();
    auto& block = blocks[op % kBlocks];
    auto& area = areas[op % kBlocks];
    switch ((op / kBlocks) % 4) {
      case 0:
      case 1: {  // a well-formed request with fuzzed choices
        block[0] = 0x00;
        block[1] = 0x01;
        std::memcpy(&block[2], kCodes[in.Byte() % 13], 4);
        block[6] = static_cast<unsigned char>('0' + in.Byte() % 9);
        std::memcpy(&block[7], kKeys[in.Byte() % 6], 8);
        block[18] = 0;
        block[19] = in.Byte() % 4;
        if (std::memcmp(&block[2], "ISRT", 4) == 0 || std::memcmp(&block[2], "REPL", 4) == 0) {
          std::memset(&block[192], ' ', 256);
          std::memcpy(&block[192], kKeys[in.Byte() % 6], 8);
          std::memcpy(&block[212], kKeys[in.Byte() % 6], 8);
          block[192 + (in.Byte() % 4 == 0 ? 0 : 8)] = in.Byte() % 2 ? 'D' : 'B';
        }
        break;
      }
      case 2: {  // arbitrary bytes in the request fields
        const std::size_t at = in.Byte() % 20;
        const std::size_t n = 1 + in.Byte() % 8;
        for (std::size_t i = 0; i < n && at + i < 20; ++i) block[at + i] = in.Byte();
        if (in.Byte() % 2) in.Bytes(&block[192], 16);
        break;
      }
      default: {  // arbitrary bytes in the routine's own area
        const std::size_t at = in.Byte() % 92;
        const std::size_t n = 1 + in.Byte() % 16;
        for (std::size_t i = 0; i < n && at + i < 92; ++i) block[100 + at + i] = in.Byte();
        break;
      }
    }
    Call(block, area);
  }
  // End every conversation with the handle the routine last gave, so no run leaks into the next.
  for (int i = 0; i < kBlocks; ++i) {
    std::memcpy(blocks[i].data() + 100, areas[i].data(), areas[i].size());
    blocks[i][0] = 0;
    blocks[i][1] = 1;
    std::memcpy(&blocks[i][2], "CANC", 4);
    IMSCATIO(blocks[i].data());
  }
  return 0;
}

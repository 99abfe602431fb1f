// imscatio.cpp - the exported catalog routine's entries: one request per call, answered in the
// block, with an optional trace line per request (IMSCATIO_TRACE=path).
// SPDX-License-Identifier: Apache-2.0
#include "imscatio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "catalog_routine.h"
#include "private_file.h"
#include "request_block.h"

namespace {

std::string Quoted(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += digits[c >> 4];
      shown += digits[c & 15];
    }
  }
  return shown + "\"";
}

// Where the trace goes, empty for none. IMSCATIO_TRACE is read again at every request that
// is not a sequential read ("GN  ", "GMBR"); those follow the request before them, so that
// reading a file of many records does not look the variable up once per record.
std::string& TracePath() {
  static std::string path;
  return path;
}

void ReadTraceSetting(const imsrt::catio::RequestBlock& block) {
  const unsigned char* code = block.CodeBytes();
  const bool sequential = std::memcmp(code, "GN  ", 4) == 0 || std::memcmp(code, "GMBR", 4) == 0;
  static bool read = false;
  if (sequential && read) return;
  read = true;
  const char* path = std::getenv("IMSCATIO_TRACE");
  if (path == nullptr) path = "";
  if (TracePath() != path) TracePath() = path;
}

// Appends the trace line with one write, so that lines of several processes do not mix.
void Trace(const imsrt::catio::RequestBlock& block) {
  const std::string& path = TracePath();
  if (path.empty()) return;
  const std::string line = "code=" + Quoted(block.Code()) + " selector=" +
                           Quoted(std::string(1, block.Selector())) + " key=" +
                           Quoted(block.Key()) + " number=" + std::to_string(block.Number()) +
                           " status=" + Quoted(block.Status()) + "\n";
  std::string reason;
  const int fd = fileio::OpenOwnFileForAppend(path, &reason);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

// One routine for both entries: the catalogs it keeps open and its conversations are the
// process's, whichever way the location is given.
void Handle(unsigned char* bytes, const imsrt::catio::LocationSource& where) {
  if (bytes == nullptr) return;
  static std::mutex mutex;
  static imsrt::catio::CatalogRoutine routine;
  imsrt::catio::RequestBlock block(bytes);
  // The trace setting is kept between requests, so it is read and used under the lock.
  std::unique_lock<std::mutex> lock;
  try {
    lock = std::unique_lock<std::mutex>(mutex);
    ReadTraceSetting(block);
    // A record of a sequential read is answered without building an answer: loaders send
    // one such request per record.
    const imsrt::store::Record* record = nullptr;
    imsrt::catio::Answer answer;
    const bool sequential = routine.ReadOn(block, &record, &answer);
    if (sequential && record) {
      block.SetOk(*record);
    } else {
      if (!sequential) answer = routine.Handle(block, where);
      block.SetStatus(answer.status);
      block.SetMessage(answer.message);
      if (answer.status == imsrt::store::status::kOk && answer.record) block.SetRecord(*answer.record);
    }
  } catch (const std::exception& e) {
    block.SetStatus(imsrt::store::status::kIoError);
    block.SetMessage(std::string("catalog routine failure: ") + e.what());
  } catch (...) {
    block.SetStatus(imsrt::store::status::kIoError);
    block.SetMessage("catalog routine failure");
  }
  if (!lock.owns_lock()) return;
  try {
    Trace(block);
  } catch (...) {
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void IMSCATIO(unsigned char* bytes) {
  Handle(bytes, {[] { return imsloc::Location::FromEnvironment(); }, true});
}

extern "C" __attribute__((visibility("default"))) void IMSCATLC(unsigned char* bytes, const ImsLocationTexts* location) {
  Handle(bytes, {[location] { return location ? imsloc::Location::FromTexts(*location) : imsloc::Location(); }, false});
}

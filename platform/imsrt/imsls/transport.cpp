// transport.cpp - LSP base protocol framing (transport.h).
// SPDX-License-Identifier: Apache-2.0
#include "transport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cctype>

namespace imsls {

namespace {
// A header line longer than this is not LSP's.
constexpr std::size_t kLongestHeader = 4096;
}

bool Reader::Fill() {
  if (at_ > 0) {  // what was read is dropped, so a long session keeps a small buffer
    buffer_.erase(0, at_);
    at_ = 0;
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool Reader::ReadLine(std::string* line) {
  line->clear();
  for (;;) {
    std::size_t nl = buffer_.find('\n', at_);
    if (nl != std::string::npos) {
      line->append(buffer_, at_, nl - at_);
      at_ = nl + 1;
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    if (buffer_.size() - at_ + line->size() > kLongestHeader) {
      line->append(buffer_, at_, std::string::npos);
      at_ = buffer_.size();
      return true;  // the caller finds it malformed
    }
    line->append(buffer_, at_, std::string::npos);
    at_ = buffer_.size();
    if (!Fill()) return false;
  }
}

bool Reader::Skip(std::size_t n) {
  while (n > 0) {
    if (at_ == buffer_.size() && !Fill()) return false;
    std::size_t take = std::min(n, buffer_.size() - at_);
    at_ += take;
    n -= take;
  }
  return true;
}

Reader::Status Reader::Next(std::string* body, std::string* error) {
  long long length = -1;
  bool any = false, bad = false;
  std::string line;
  for (;;) {
    if (!ReadLine(&line)) return Status::End;
    if (line.empty()) {
      if (!any) continue;  // blank lines between messages are passed over
      break;
    }
    any = true;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() > kLongestHeader) {
      bad = true;
      continue;
    }
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "content-length") continue;
    std::string value = line.substr(colon + 1);
    std::size_t b = value.find_first_not_of(' ');
    if (b == std::string::npos) {
      bad = true;
      continue;
    }
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(value.c_str() + b, &end, 10);
    if (errno != 0 || n < 0 || (*end != '\0' && *end != ' ')) bad = true;
    else length = n;
  }
  if (bad || length < 0) {
    *error = "a message without a valid Content-Length header";
    return Status::BadHeader;
  }
  if (static_cast<unsigned long long>(length) > kLargestMessage) {
    *error = "a message of " + std::to_string(length) + " bytes, larger than the " +
             std::to_string(kLargestMessage >> 20) + " MiB taken";
    return Skip(static_cast<std::size_t>(length)) ? Status::TooLarge : Status::End;
  }
  body->clear();
  std::size_t need = static_cast<std::size_t>(length);
  while (buffer_.size() - at_ < need)
    if (!Fill()) return Status::End;
  body->assign(buffer_, at_, need);
  at_ += need;
  return Status::Message;
}

bool WriteMessage(int fd, const std::string& body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace imsls

// transport.h - JSON-RPC messages over a byte stream with LSP's Content-Length headers.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

namespace imsls {

// The largest message body taken: a source the size the macro reader takes, with room for
// JSON's escapes. A larger one is read past and answered with an error.
inline constexpr std::size_t kLargestMessage = 160u << 20;

class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}
  enum class Status { Message, End, BadHeader, TooLarge };
  // The next message's body. BadHeader and TooLarge leave the stream at the next message;
  // `error` says what was wrong.
  Status Next(std::string* body, std::string* error);

 private:
  bool Fill();
  bool ReadLine(std::string* line);
  bool Skip(std::size_t n);
  int fd_;
  std::string buffer_;
  std::size_t at_ = 0;
};

// Writes one message (header and body); false when the peer is gone.
bool WriteMessage(int fd, const std::string& body);

}  // namespace imsls

// message_queue.cpp - input and output message files.
#include "platform/imsrt/dli/message_queue.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace imsrt::dli {

bool ReadInputMessages(const std::string& path, std::vector<InputMessage>* messages, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "the input message file " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '+' && !messages->empty()) {
      messages->back().segments.push_back(line.substr(1));
      continue;
    }
    messages->push_back({{line}});
  }
  return true;
}

void WriteOutputMessages(std::FILE* out, const std::vector<OutputMessage>& messages) {
  static const char digits[] = "0123456789ABCDEF";
  for (const OutputMessage& m : messages) {
    std::string destination = m.destination;
    destination.resize(8, ' ');
    for (std::size_t i = 0; i < m.segments.size(); ++i) {
      std::string line = destination + (i == 0 ? " " : "+");
      for (char c : m.segments[i]) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
          line += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
          line += c;
        } else {
          line += "\\x";
          line += digits[u >> 4];
          line += digits[u & 15];
        }
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out);
    }
  }
  std::fflush(out);
}

}  // namespace imsrt::dli

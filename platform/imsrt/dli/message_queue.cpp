// message_queue.cpp - input and output message files.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/message_queue.h"

#include "file_read.h"

namespace imsrt::dli {

namespace {

std::string TooLong(std::size_t text) {
  return "a segment of " + std::to_string(text) + " bytes; a message segment holds at most " +
         std::to_string(kMaxSegmentText) + " (LL at most 32767)";
}

bool ParseLines(std::string_view data, const std::string& name, std::vector<InputMessage>* messages,
                std::string* error) {
  std::size_t lineNumber = 0;
  while (!data.empty()) {
    ++lineNumber;
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const bool further = line[0] == '+' && !messages->empty();
    if (further) line.remove_prefix(1);
    if (line.size() > kMaxSegmentText) {
      *error = name + ":" + std::to_string(lineNumber) + ": " + TooLong(line.size());
      return false;
    }
    if (further) messages->back().segments.emplace_back(line);
    else messages->push_back({{std::string(line)}});
  }
  return true;
}

bool ParseLlzz(std::string_view data, const std::string& name, std::vector<InputMessage>* messages,
               std::string* error) {
  bool open = false;  // a message has segments and is not ended yet
  std::size_t at = 0;
  auto fail = [&](const std::string& what) {
    *error = name + ": byte " + std::to_string(at) + ": " + what;
    return false;
  };
  while (at < data.size()) {
    if (data.size() - at < 2) return fail("the file ends inside an LL");
    const std::size_t ll = static_cast<unsigned char>(data[at]) << 8 | static_cast<unsigned char>(data[at + 1]);
    if (ll == 0) {
      open = false;
      at += 2;
      continue;
    }
    if (ll < 4) return fail("LL " + std::to_string(ll) + " is shorter than LL and ZZ themselves");
    if (ll > 32767) return fail(TooLong(ll - 4));
    if (data.size() - at < ll) return fail("the file ends inside a segment of LL " + std::to_string(ll));
    std::string text(data.substr(at + 4, ll - 4));
    if (open) messages->back().segments.push_back(std::move(text));
    else messages->push_back({{std::move(text)}});
    open = true;
    at += ll;
  }
  return true;
}

}  // namespace

bool ParseInputMessages(std::string_view data, MessageFormat format, const std::string& name,
                        std::vector<InputMessage>* messages, std::string* error) {
  std::vector<InputMessage> parsed;
  const bool ok = format == MessageFormat::Llzz ? ParseLlzz(data, name, &parsed, error)
                                                : ParseLines(data, name, &parsed, error);
  if (ok) *messages = std::move(parsed);
  return ok;
}

bool ReadInputMessages(const std::string& path, MessageFormat format, std::vector<InputMessage>* messages,
                       std::string* error) {
  // Every failure of the read is one, so that a file that cannot be read never passes for a
  // file without messages.
  std::string data, reason;
  if (!fileio::ReadWholeFile(path, &data, &reason)) {
    *error = "the input message file " + path + " cannot be read: " + reason;
    return false;
  }
  return ParseInputMessages(data, format, path, messages, error);
}

void WriteOutputMessages(std::FILE* out, const std::vector<OutputMessage>& messages, bool modNames) {
  static const char digits[] = "0123456789ABCDEF";
  for (const OutputMessage& m : messages) {
    std::string destination = m.destination;
    destination.resize(8, ' ');
    if (modNames && m.hasMod) {
      std::string mod = m.mod;
      mod.resize(8, ' ');
      const std::string line = destination + "=" + mod + "\n";
      std::fwrite(line.data(), 1, line.size(), out);
    }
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

bool ParseOutputMessages(std::string_view data, std::vector<OutputMessage>* messages, std::string* error) {
  std::vector<OutputMessage> parsed;
  bool modNext = false;  // a MOD line came: the next line starts its message
  std::string mod;
  std::size_t lineNumber = 0;
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
  };
  while (!data.empty()) {
    ++lineNumber;
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    if (line.empty()) continue;
    if (line.size() < 9) {
      *error = std::to_string(lineNumber) + ": a line shorter than its destination and mark";
      return false;
    }
    const std::string destination = trim(line.substr(0, 8));
    if (line[8] == '=') {
      modNext = true;
      mod = trim(line.substr(9, 8));
      continue;
    }
    std::string text;
    for (std::size_t i = 9; i < line.size(); ++i) {
      auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
        text += '\\';
        ++i;
      } else if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x' && hex(line[i + 2]) >= 0 && hex(line[i + 3]) >= 0) {
        text += static_cast<char>(hex(line[i + 2]) << 4 | hex(line[i + 3]));
        i += 3;
      } else {
        text += line[i];
      }
    }
    if (modNext || line[8] != '+' || parsed.empty()) {
      parsed.push_back({destination, {}, modNext, modNext ? mod : std::string()});
      modNext = false;
    }
    parsed.back().segments.push_back(std::move(text));
  }
  *messages = std::move(parsed);
  return true;
}

}  // namespace imsrt::dli

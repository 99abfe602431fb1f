// message_queue.h - the messages of a message-driven run: input messages read from a file,
// output messages written to a file at each commit point.
//
// Input file, in one of two formats:
// - lines: one message a line, the line being its first segment (transaction code and text,
//   as the terminal sent it); a line that starts with '+' is a further segment of the message
//   before it (the '+' is not part of the segment). Empty lines are skipped.
// - LLZZ: segments as a program receives them, so that they may hold any byte: LL (2 bytes,
//   high byte first: the segment's length with LL and ZZ, 4 to 32,767), ZZ (2 bytes,
//   ignored), the text. Two zero bytes (LL 0) end a message, as does the end of the file.
// A segment holds at most 32,763 bytes of text (its LL at most 32,767) in both formats.
// Output file: one segment a line: the destination (8 characters, padded), then a blank for
// the first segment of a message or '+' for a further one, then the text. Bytes that are not
// printable ASCII are written \xHH, a backslash \\.
// With MOD names (an option of the writer, so that readers of the plain form keep working):
// the same lines, and before the first segment of a message whose ISRT or PURG named a MOD
// (or took it from its PCB) a line of the destination, '=' and the MOD name (8 characters;
// eight blanks ask for IMS's default format). A file without such lines reads as before.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace imsrt::dli {

struct InputMessage {
  std::vector<std::string> segments;
};

struct OutputMessage {
  std::string destination;
  std::vector<std::string> segments;
  bool hasMod = false;  // a MOD name goes with the message
  std::string mod;      // its MOD name, blanks trimmed (empty: eight blanks)
};

enum class MessageFormat { Lines, Llzz };

// The longest text of a message segment: LL is a halfword of at most 32,767 with itself and ZZ.
constexpr std::size_t kMaxSegmentText = 32767 - 4;

// Parses the contents of an input message file; false with "NAME:LINE: ..." (lines) or "NAME:
// byte N: ..." (LLZZ) at the first thing wrong, and no messages.
bool ParseInputMessages(std::string_view data, MessageFormat format, const std::string& name,
                        std::vector<InputMessage>* messages, std::string* error);

// Reads and parses an input message file; false with a message naming the file when it
// cannot be read whole or is not in the format.
bool ReadInputMessages(const std::string& path, MessageFormat format, std::vector<InputMessage>* messages,
                       std::string* error);

// Writes messages in the output file format, with their MOD names when `modNames`.
void WriteOutputMessages(std::FILE* out, const std::vector<OutputMessage>& messages, bool modNames = false);

// Reads the output file format, either form; false with "LINE: ..." at a line that is not in it.
bool ParseOutputMessages(std::string_view data, std::vector<OutputMessage>* messages, std::string* error);

}  // namespace imsrt::dli

// message_queue.h - the messages of a message-driven run: input messages read from a file,
// output messages written to a file at each commit point.
//
// Input file: one message a line, the line being its first segment (transaction code and
// text, as the terminal sent it); a line that starts with '+' is a further segment of the
// message before it (the '+' is not part of the segment). Empty lines are skipped.
// Output file: one segment a line: the destination (8 characters, padded), then a blank for
// the first segment of a message or '+' for a further one, then the text. Bytes that are not
// printable ASCII are written \xHH, a backslash \\.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace imsrt::dli {

struct InputMessage {
  std::vector<std::string> segments;
};

struct OutputMessage {
  std::string destination;
  std::vector<std::string> segments;
};

// Reads an input message file; false with a message naming the file when it cannot be read.
bool ReadInputMessages(const std::string& path, std::vector<InputMessage>* messages, std::string* error);

// Writes messages in the output file format.
void WriteOutputMessages(std::FILE* out, const std::vector<OutputMessage>& messages);

}  // namespace imsrt::dli

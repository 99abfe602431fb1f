// mfs_editing.h - MFS input and output editing: a screen and a key through the MID into the
// segments the program gets; the program's output segments through the MOD onto screens.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/imsrt/mfs/mfs_format.h"
#include "platform/imsrt/mfs/screen.h"

namespace imsrt::mfs {

// Enter is key 0; PF1-PF36 are 1-36.
// Builds the input message's segments (text after LL ZZ; option 3 segments start with their
// relative segment number and each field with its length and offset, 2 bytes each, high byte
// first). False with the message IMS would show when the key has no assignment or the
// message cannot be built.
bool EditInput(const MessageDescriptor& mid, const Screen& screen, int key, std::vector<std::string>* segments,
               std::string* error);

// The values system literals take on output.
struct OutputContext {
  std::string lterm = "TERM0001";
  std::string modName;
  long sequence = 1;
  std::time_t now = 0;  // 0: the current time
};

// The screens (one a logical page) an output message shows through the MOD and its format.
// A page whose segments run out before the LPAGE's end shows what it has; segments past an
// LPAGE's end start the next series: on the LPAGE whose COND= its first segment meets (else
// the last LPAGE) when the MOD has COND=, else on the next LPAGE (the last one repeating).
std::vector<Screen> EditOutput(const MessageDescriptor& mod, const Format& format,
                               const std::vector<std::string>& segments, const OutputContext& context);

// IMS's default output format for a message without a MOD: each segment's text from a new
// line, 79 columns a line, 22 lines a page, on a 24x80 screen; `message` on the last line.
std::vector<Screen> DefaultOutput(const std::vector<std::string>& segments, const std::string& message = {});

}  // namespace imsrt::mfs

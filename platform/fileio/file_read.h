// file_read.h - reads a file whole, so that a failed read is never taken for an empty file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace fileio {

// The whole contents of `path` in `data`; false with the reason (strerror text) on any
// failure, a directory among them.
bool ReadWholeFile(const std::string& path, std::string* data, std::string* reason);

}  // namespace fileio

// program_test.h - the reader of a program test file NAME.imstest: one setting a line
// (NAME=value), '#' starting a comment, empty lines skipped.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace imsrt::rtprobe {

// The settings of a test file's text. False with what is wrong ("'LINE' is no setting
// (NAME=value)", or the settings a test needs) and no settings.
bool ParseProgramTest(std::string_view text, std::map<std::string, std::string>* settings, std::string* error);

}  // namespace imsrt::rtprobe

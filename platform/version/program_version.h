// program_version.h - `--version` for every program of the product, in one line of its main,
// and the answer to a wrong command line.
//
//   int main(int argc, char** argv) {
//     if (int rc = imside::AnswerVersion(argc, argv); rc >= 0) return rc;
//     ...
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace imside {

// The product's version, "1.0.1".
const char* ProductVersion();

// When the first argument is --version: prints "PROGRAM (imside) VERSION" to standard output
// and answers 0 (1 when it cannot be written); otherwise -1 and nothing happens.
int AnswerVersion(int argc, char** argv);

// A wrong command line: "PROGRAM: message" and the program's usage text on standard error.
// Answers 2, the exit code for it.
int UsageError(const char* program, const std::string& message, const char* usage);

}  // namespace imside

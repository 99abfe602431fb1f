// program_version.h - `--version` for every program of the product, in one line of its main.
//
//   int main(int argc, char** argv) {
//     if (int rc = imside::AnswerVersion(argc, argv); rc >= 0) return rc;
//     ...
#pragma once

namespace imside {

// The product's version, "1.0.1".
const char* ProductVersion();

// When the first argument is --version: prints "PROGRAM (imside) VERSION" to standard output
// and answers 0 (1 when it cannot be written); otherwise -1 and nothing happens.
int AnswerVersion(int argc, char** argv);

}  // namespace imside

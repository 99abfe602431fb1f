// imscatio.h - the catalog routine IMSCATIO, exported by the run-time module zqimsgen.so.
// SPDX-License-Identifier: Apache-2.0
#pragma once

extern "C" {
// Handles one request of a 448-byte catalog request block and answers in the same block.
void IMSCATIO(unsigned char* block);
}

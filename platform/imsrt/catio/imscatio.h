// imscatio.h - the catalog routine, exported by the run-time module zqimsgen.so: IMSCATIO for
// a program started for a location (it reads the location from its environment), IMSCATLC
// for a caller that holds the location itself and hands it over with each request (the IDE).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ims_location.h"

extern "C" {
// Handles one request of a 448-byte catalog request block and answers in the same block.
void IMSCATIO(unsigned char* block);
// The same, with the location numbers of the request counted in `location`.
void IMSCATLC(unsigned char* block, const ImsLocationTexts* location);
}

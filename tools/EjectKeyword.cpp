// EjectKeyword.cpp - the print utilities' form-feed keywords.
// SPDX-License-Identifier: Apache-2.0
#include "EjectKeyword.h"

const char* EjectKeyword(int eject) {
  static constexpr const char* kKeywords[] = {"NOFF", "INITFF", "TRAILFF", "INITTRAILFF"};
  return eject >= 0 && eject < 4 ? kKeywords[eject] : "";
}

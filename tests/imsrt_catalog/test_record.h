// test_record.h - a catalog record for tests: the text at its start, blanks after it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "catalog_store.h"

inline imsrt::store::Record Rec(const std::string& text) {
  imsrt::store::Record record = imsrt::store::BlankRecord();
  std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
  return record;
}

// statement_builder.h - the statements of a generator test's source, read by the run-time's
// own macro reader (so the tests see what the generators see from a file).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>
#include <vector>

#include "platform/imsrt/macro/macro_source.h"

namespace imsrt::gen::test {

inline std::vector<macro::Statement> Build(std::string_view source) {
  return macro::ReadSource(source, macro::ReadOptions{}, nullptr);
}

}  // namespace imsrt::gen::test

// catalog_writer.h - puts generated objects into a catalog location.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/imsrt/gen/generators.h"

namespace imsrt::gen {

// Writes every object of `result` (creating the gens file when it is absent) in one
// transaction: all objects land or none. A result with return code 8 writes nothing and
// fails.
bool StoreObjects(store::Location& location, const GenResult& result, store::Error* error);

}  // namespace imsrt::gen

// ImsCatalogAccess.h - the file types of the catalog service interface (IImsCatalogAccess).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "afx_types.h"

// The category of a file type: 1 DBD gens, 2 MFS gens, 3 PSB gens, 4 transactions,
// 5 printers/LTERMs, 6 databases, 7 the IMS system file; 0 for any other value.
UINT FileTypeToCategory(std::int32_t fileType);

// Status a catalog method writes into the caller's block, with a message, when the file type
// names no catalog file; the method then answers 0 and makes no catalog request.
inline constexpr int IMS_STATUS_BAD_FILE_TYPE = 95;

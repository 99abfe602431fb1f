// ImsCategories.h - the catalog categories: the tree's item data, the detail view's current
// category and the gateway's choice of catalog file.
#pragma once

#include "afx_types.h"

inline constexpr UINT IMS_CAT_DBD_GENS = 12000;     // generated DBDs
inline constexpr UINT IMS_CAT_MFS_GENS = 12001;     // generated MFS formats
inline constexpr UINT IMS_CAT_PSB_GENS = 12002;     // generated PSBs
inline constexpr UINT IMS_CAT_TRANSACTION = 12003;  // transactions
inline constexpr UINT IMS_CAT_PRINTER = 12004;      // printers and logical terminals
inline constexpr UINT IMS_CAT_DATABASE = 12005;     // databases of the catalog
inline constexpr UINT IMS_CAT_SYSTEM = 12006;       // the IMS system file (no list)

// True for the six categories the detail list shows.
inline constexpr bool IsListCategory(UINT category) {
  return category >= IMS_CAT_DBD_GENS && category <= IMS_CAT_DATABASE;
}

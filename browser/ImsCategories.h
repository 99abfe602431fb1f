// ImsCategories.h - the browser's categories: the tree's item data, the detail list's current
// category and the catalog file a request goes to.
#pragma once

inline constexpr unsigned IMS_CAT_DBD_GENS = 12000;
inline constexpr unsigned IMS_CAT_MFS_GENS = 12001;
inline constexpr unsigned IMS_CAT_PSB_GENS = 12002;
inline constexpr unsigned IMS_CAT_TRANSACTION = 12003;
inline constexpr unsigned IMS_CAT_PRINTER = 12004;
inline constexpr unsigned IMS_CAT_DATABASE = 12005;
inline constexpr unsigned IMS_CAT_SYSTEM = 12006;

// The categories the detail list shows (the root of the tree shows none).
inline constexpr bool IsListCategory(unsigned category) {
  return category >= IMS_CAT_DBD_GENS && category <= IMS_CAT_DATABASE;
}

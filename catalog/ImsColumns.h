// ImsColumns.h - the columns of the detail list, one constant table per list category: each
// column's title, width, how it shows its field and which field of the entry that is.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

#include "CatalogEntries.h"

// How a column shows its field.
enum ImsColumnKind : int { ColumnText = 0, ColumnNumber = 1, ColumnDateTime = 3, ColumnLocation = 6 };

// The field a column shows, read from an entry of the column's category.
struct ImsFieldValue {
  std::string_view text;          // ColumnText
  LONG number = 0;                // ColumnNumber, ColumnLocation
  FILETIME time;                  // ColumnDateTime
};
using ImsFieldReader = ImsFieldValue (*)(const void* entry);

struct ImsColumnDesc {
  const char* title;
  int width;  // pixels; 0 leaves the column out
  int kind;   // ImsColumnKind
  ImsFieldReader source;
};

// A column table: its first column and the number of columns.
struct ImsColumnTableRef {
  const ImsColumnDesc* columns;
  int count;
};

extern const ImsColumnTableRef kDbdGenColumns;
extern const ImsColumnTableRef kMfsGenColumns;
extern const ImsColumnTableRef kPsbGenColumns;
extern const ImsColumnTableRef kTransactionColumns;
extern const ImsColumnTableRef kPrinterColumns;
extern const ImsColumnTableRef kDatabaseColumns;

// ImsCategories.h - the catalog categories, one row each: the facts every layer asks about a
// category (its catalog file, its list's settings, menus and commands, its sheet), and the
// typed parts of the list categories (entry type, collection, loader, columns).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "CatalogEntries.h"
#include "ImsCatalogLoader.h"
#include "ImsColumns.h"
#include "afx_types.h"
#include "catalog_key.h"
#include "resource.h"

// The categories: the tree's item data, the detail view's current category and the gateway's
// choice of catalog file. 0 means no category.
inline constexpr UINT IMS_CAT_DBD_GENS = 12000;     // generated DBDs
inline constexpr UINT IMS_CAT_MFS_GENS = 12001;     // generated MFS formats
inline constexpr UINT IMS_CAT_PSB_GENS = 12002;     // generated PSBs
inline constexpr UINT IMS_CAT_TRANSACTION = 12003;  // transactions
inline constexpr UINT IMS_CAT_PRINTER = 12004;      // printers and logical terminals
inline constexpr UINT IMS_CAT_DATABASE = 12005;     // databases of the catalog
inline constexpr UINT IMS_CAT_SYSTEM = 12006;       // the IMS system file (no list)

struct ImsCategory {
  UINT id;
  char selector;             // the catalog routine's file selector
  std::int32_t fileType;     // the file type of the catalog service interface
  const char* settingsKey;   // the list's column layout in section "ImsView"; "" none
  bool gensFile;             // generated objects (made by the generators) rather than entries
  bool createdWhenMissing;   // a load creates the file in location 1 when it is missing
  UINT itemMenu;             // the list's menu over a selected row; 0 no list
  UINT noItemMenu;           // the list's menu over empty space
  UINT doubleClick;          // the command a double-clicked row sends; 0 none
  const char* entryName;     // in "Add New %s..." of the tree's menu; null: the popup has none
  int treePopup;             // the popup of the tree's menu; -1 none
  const char* sheetCaption;  // the entry sheet of Properties and Add New; null none
  bool editOpensSource;      // Edit opens the object's source instead of a sheet
  const char* fileTitle;     // the catalog file in messages
};

inline constexpr ImsCategory kImsCategories[] = {
    {IMS_CAT_DBD_GENS, '4', 1, "ImsDBDView", true, false, IDR_MENU_ITEM_DBD, IDR_MENU_NOITEM_GENS,
     ID_IMS_SHOW_DETAILS, nullptr, -1, nullptr, true, "The DBD gens file"},
    {IMS_CAT_MFS_GENS, '6', 2, "ImsMFSView", true, false, IDR_MENU_ITEM_MFS, IDR_MENU_NOITEM_GENS, ID_IMS_SHOW_DETAILS, nullptr,
     -1, nullptr, false, "The MFS gens file"},
    {IMS_CAT_PSB_GENS, '5', 3, "ImsPSBView", true, false, IDR_MENU_ITEM_PSB, IDR_MENU_NOITEM_GENS,
     ID_IMS_SHOW_DETAILS, nullptr, -1, nullptr, false, "The PSB gens file"},
    {IMS_CAT_TRANSACTION, '1', 4, "ImsTransView", false, true, IDR_MENU_ITEM_REST, IDR_MENU_NOITEM_REST,
     ID_IMS_PROPERTIES, "Transaction", 2, "Transaction Properties", false, "The transactions file"},
    {IMS_CAT_PRINTER, '2', 5, "ImsTermView", false, true, IDR_MENU_ITEM_PRINTER, IDR_MENU_NOITEM_REST, ID_IMS_PROPERTIES,
     "Printer/LTERM", 0, "Printer/LTERM Properties", false, "The printers/LTERMs file"},
    {IMS_CAT_DATABASE, '7', 6, "ImsDatabaseView", false, true, IDR_MENU_ITEM_REST, IDR_MENU_NOITEM_REST,
     ID_IMS_PROPERTIES, "Database", 0, "Database Properties", false, "The databases file"},
    {IMS_CAT_SYSTEM, '3', 7, "", false, false, 0, 0, 0, nullptr, 1, "IMS System Properties", false, "The IMS system file"},
};

// The row of a category, or null for a value that names none.
constexpr const ImsCategory* FindImsCategory(UINT id) {
  for (const ImsCategory& category : kImsCategories)
    if (category.id == id) return &category;
  return nullptr;
}
// The row of a file type of the catalog service interface, or null.
constexpr const ImsCategory* FindImsFileType(std::int32_t fileType) {
  for (const ImsCategory& category : kImsCategories)
    if (category.fileType == fileType) return &category;
  return nullptr;
}

// True for the six categories the detail list shows.
constexpr bool IsListCategory(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row != nullptr && row->itemMenu != 0;
}
// True for the files of generated objects (DBD, MFS and PSB gens).
constexpr bool IsGensCategory(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row != nullptr && row->gensFile;
}

// The typed parts of a list category, by its entry type: the category, the collection that
// holds its entries, the loader that reads them, the list's columns, and the key that names
// an entry in its catalog file.
class CatalogLock;

template <class Entry>
struct ImsCategoryTraits;

using ImsLoaderFunction = void (CImsCatalogLoader::*)(const CatalogLock&, CatalogRequest*, LONG, LONG);

// What the list categories share: an entry's key is its name.
template <class EntryType, UINT Category, CImsEntryArray<EntryType> ImsCatalogEntries::*Collection,
          ImsLoaderFunction Loader, const ImsColumnTableRef* ColumnTable>
struct ImsListCategoryTraits {
  using Entry = EntryType;
  static constexpr UINT kCategory = Category;
  static constexpr CImsEntryArray<EntryType> ImsCatalogEntries::*kCollection = Collection;
  static constexpr ImsLoaderFunction kLoader = Loader;
  static const ImsColumnTableRef& Columns() { return *ColumnTable; }
  static CString Key(const Entry& entry) { return CString(entry.m_strName.view()); }
};

template <>
struct ImsCategoryTraits<DbdGenEntry>
    : ImsListCategoryTraits<DbdGenEntry, IMS_CAT_DBD_GENS, &ImsCatalogEntries::m_dbdGens,
                            &CImsCatalogLoader::LoadDbdGens, &kDbdGenColumns> {};
template <>
struct ImsCategoryTraits<MfsGenEntry>
    : ImsListCategoryTraits<MfsGenEntry, IMS_CAT_MFS_GENS, &ImsCatalogEntries::m_mfsGens,
                            &CImsCatalogLoader::LoadMfsGens, &kMfsGenColumns> {};
template <>
struct ImsCategoryTraits<PsbGenEntry>
    : ImsListCategoryTraits<PsbGenEntry, IMS_CAT_PSB_GENS, &ImsCatalogEntries::m_psbGens,
                            &CImsCatalogLoader::LoadPsbGens, &kPsbGenColumns> {};
template <>
struct ImsCategoryTraits<TransactionEntry>
    : ImsListCategoryTraits<TransactionEntry, IMS_CAT_TRANSACTION, &ImsCatalogEntries::m_transactions,
                            &CImsCatalogLoader::LoadTransactions, &kTransactionColumns> {
  // Batch programs (BMP, DLI) are filed under their program, message-driven ones under their
  // transaction.
  static CString Key(const Entry& entry) {
    const bool batch = imskey::KeyedByProgram(entry.m_strProgramType.view());
    return CString((batch ? entry.m_strProgramName : entry.m_strTransactionName).view());
  }
};
template <>
struct ImsCategoryTraits<PrinterEntry>
    : ImsListCategoryTraits<PrinterEntry, IMS_CAT_PRINTER, &ImsCatalogEntries::m_printers,
                            &CImsCatalogLoader::LoadPrinters, &kPrinterColumns> {};
template <>
struct ImsCategoryTraits<DatabaseEntry>
    : ImsListCategoryTraits<DatabaseEntry, IMS_CAT_DATABASE, &ImsCatalogEntries::m_databases,
                            &CImsCatalogLoader::LoadDatabases, &kDatabaseColumns> {};

// Calls `visit` with the traits of list category `category` (an ImsCategoryTraits<Entry>
// object); false, without a call, for any other category.
template <class Visitor>
bool VisitListCategory(UINT category, Visitor&& visit) {
  auto one = [&]<class Entry>(ImsCategoryTraits<Entry> traits) {
    if (traits.kCategory != category) return false;
    visit(traits);
    return true;
  };
  return one(ImsCategoryTraits<DbdGenEntry>{}) || one(ImsCategoryTraits<MfsGenEntry>{}) ||
         one(ImsCategoryTraits<PsbGenEntry>{}) || one(ImsCategoryTraits<TransactionEntry>{}) ||
         one(ImsCategoryTraits<PrinterEntry>{}) || one(ImsCategoryTraits<DatabaseEntry>{});
}

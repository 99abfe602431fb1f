// ImsCatalogLoader.h - CImsCatalogLoader, the catalog loading behind the detail list: a
// category's file of every location read into that category's collection.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogEntries.h"

struct CatalogRequest;
class CatalogLock;
namespace imsloc { class Location; }

class CImsCatalogLoader {
 public:
  explicit CImsCatalogLoader(ImsCatalogEntries& entries) : m_entries(entries) {}

  // Refills the collection of `category` from its catalog file in every location of
  // `location`, location 1 first, and rebuilds the writable flags. Outside the list
  // categories nothing happens; without locations the collection is only emptied.
  void LoadCategory(UINT category, const imsloc::Location& location);

  // Each reads the open file of one location into its collection, one entry per record,
  // until a request fails.
  void LoadDbdGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadPsbGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadMfsGens(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadTransactions(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadPrinters(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadDatabases(const CatalogLock& lock, CatalogRequest* request, LONG nLocation, LONG bWritable);

 private:
  ImsCatalogEntries& m_entries;
};

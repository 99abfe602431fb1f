// ImsDetailView.h - CImsDetailView, the detail list of the location window.
#pragma once

#include "CatalogEntries.h"
#include "afx_frame.h"

struct CatalogRequest;

class CImsDetailView : public CView {
 public:
  CImsDetailView();
  ~CImsDetailView() override;

  void OnDraw(CDC* dc) override;

  // Catalog loading (ImsDetailViewLoad.cpp).
  // Refills the collection of the current category from the catalog file of every location
  // of the document, location 1 first, and rebuilds m_locationWritable.
  void LoadCategory();
  // Each reads the open file of one location into its collection, one entry per record,
  // until a request fails.
  void LoadDbdGens(CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadPsbGens(CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadMfsGens(CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadTransactions(CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadPrinters(CatalogRequest* request, LONG nLocation, LONG bWritable);
  void LoadDatabases(CatalogRequest* request, LONG nLocation, LONG bWritable);

  // The entries of the six list categories; a row's item data is its entry's index.
  DbdGenArray m_dbdGens;
  PsbGenArray m_psbGens;
  MfsGenArray m_mfsGens;
  TransactionArray m_transactions;
  PrinterArray m_printers;
  DatabaseArray m_databases;
  // Current category (IMS_CAT_...); 0 before the first selection.
  UINT m_nCategory = 0;
  // One value per location of the document: 1 when the current category's file there is
  // writable (opened for update, or created in location 1), else 0.
  CArray<DWORD> m_locationWritable;

  static const CRuntimeClass classCImsDetailView;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// ImsDetailLoad.cpp - placeholder for the catalog load of the detail list until the catalog
// gateway is part of the build: the collections keep what they hold.
#include "ImsDetailView.h"

void CImsDetailView::LoadCategory() {}
void CImsDetailView::LoadDbdGens(CatalogRequest&, int, int) {}
void CImsDetailView::LoadPsbGens(CatalogRequest&, int, int) {}
void CImsDetailView::LoadMfsGens(CatalogRequest&, int, int) {}
void CImsDetailView::LoadTransactions(CatalogRequest&, int, int) {}
void CImsDetailView::LoadPrinters(CatalogRequest&, int, int) {}
void CImsDetailView::LoadDatabases(CatalogRequest&, int, int) {}

// CatalogEntries.h - the catalog entries the detail list shows, one type per category, and
// their in-memory collections. Every entry starts with its name, the location number it was
// read from (1 for the first location directory) and whether that location's file was
// opened for update.
#pragma once

#include "ImsFileTime.h"
#include "afx_array.h"
#include "afx_string.h"

// A generated DBD; also one segment row of the DBD gen details.
struct DbdGenEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CString m_strSegmentName;
  LONG m_nSegmentLevel = 0;
  LONG m_nSegmentNumber = 0;
  CString m_strParent;
  LONG m_nSegmentLength = 0;
  FILETIME m_ftLastGen;
  CString m_strKeyName;
  LONG m_nKeyStart = 0;
  LONG m_nKeyLength = 0;
};

// A generated PSB; also one PCB row of the PSB gen details.
struct PsbGenEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CString m_strPcbName;
  LONG m_nPcbNumber = 0;
  LONG m_nKeyLength = 0;
  CString m_strProcOptions;
  CString m_strProcSequence;
  FILETIME m_ftLastGen;
  CString m_strSensitiveSegment;
  CString m_strParent;
  LONG m_bDatabasePcb = 0;
};

// A generated MFS format, named by its MOD.
struct MfsGenEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  LONG m_nModLength = 0;
  LONG m_nMidLength = 0;
  FILETIME m_ftLastGen;
};

// A transaction; its name stays empty, the transaction and program names have fields of
// their own.
struct TransactionEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CString m_strProgramType;
  CString m_strTransactionName;
  CString m_strPsbName;
  CString m_strProgramName;
  LONG m_nSpaSize = 0;
  LONG m_nProcessingLimit = 0;
  LONG m_nMaxSegmentNumber = 0;
  FILETIME m_ftLastGen;
};

// A printer or logical terminal; the type is its display text ("Printer", "3270 model 4").
struct PrinterEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CString m_strType;
  FILETIME m_ftLastGen;
};

// A database of the catalog, with its display texts.
struct DatabaseEntry {
  CString m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CString m_strType;             // the type letter as stored
  CString m_strKeyCompression;   // "Yes" / "No"
  CString m_strDataCompression;  // the three stored digits
  CString m_strFormat;           // "Large database format" / "Standard format"
  FILETIME m_ftLastGen;
};

using DbdGenArray = CArray<DbdGenEntry>;
using PsbGenArray = CArray<PsbGenEntry>;
using MfsGenArray = CArray<MfsGenEntry>;
using TransactionArray = CArray<TransactionEntry>;
using PrinterArray = CArray<PrinterEntry>;
using DatabaseArray = CArray<DatabaseEntry>;

// What the detail view lists: one collection per list category, and for the category loaded
// last one flag per location (element n-1 for location n): 1 when its file could be opened
// for update (or was created in location 1), else 0. Filled only by the loader.
struct ImsCatalogEntries {
  DbdGenArray m_dbdGens;
  PsbGenArray m_psbGens;
  MfsGenArray m_mfsGens;
  TransactionArray m_transactions;
  PrinterArray m_printers;
  DatabaseArray m_databases;
  CArray<DWORD> m_locationWritable;
};

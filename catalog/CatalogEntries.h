// CatalogEntries.h - the catalog entries the detail list shows, one type per category, and
// their in-memory collections. Every entry starts with its name, the location number it was
// read from (1 for the first location directory) and whether that location's file was
// opened for update. Texts are kept in place, each as wide as the catalog field it comes
// from, so that an entry is a few dozen bytes and a million of them fit in memory.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ImsEntryArray.h"
#include "ImsFileTime.h"
#include "ImsFixedText.h"
#include "afx_array.h"
#include "afx_string.h"

// A name or key of the catalog (eight characters).
using CImsName = CImsFixedText<8>;

// A generated DBD; also one segment row of the DBD gen details.
struct DbdGenEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CImsName m_strSegmentName;
  LONG m_nSegmentLevel = 0;
  LONG m_nSegmentNumber = 0;
  CImsName m_strParent;
  LONG m_nSegmentLength = 0;
  FILETIME m_ftLastGen;
  CImsName m_strKeyName;
  LONG m_nKeyStart = 0;
  LONG m_nKeyLength = 0;
  CString m_strRelations;  // its LCHILD, XDFLD and logical relationship, as DBDGEN writes them
};

// A generated PSB; also one PCB row of the PSB gen details.
struct PsbGenEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CImsName m_strPcbName;
  LONG m_nPcbNumber = 0;
  LONG m_nKeyLength = 0;
  CImsFixedText<4> m_strProcOptions;
  CImsName m_strProcSequence;
  FILETIME m_ftLastGen;
  CImsName m_strSensitiveSegment;
  CImsName m_strParent;
  LONG m_bDatabasePcb = 0;
  CImsFixedText<4> m_strPcbType;  // DB, TP or GSAM
  CImsName m_strDbd;              // the DBD a database or GSAM PCB reaches
  CString m_strSensitiveFields;   // the SENFLDs of its sensitive segment, as PSBGEN writes them
};

// A generated MFS format, named by its MOD.
struct MfsGenEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  LONG m_nModLength = 0;
  LONG m_nMidLength = 0;
  FILETIME m_ftLastGen;
};

// A transaction; its name stays empty, the transaction and program names have fields of
// their own.
struct TransactionEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CImsFixedText<4> m_strProgramType;
  CImsName m_strTransactionName;
  CImsName m_strPsbName;
  CImsName m_strProgramName;
  LONG m_nSpaSize = 0;
  LONG m_nProcessingLimit = 0;
  LONG m_nMaxSegmentNumber = 0;
  FILETIME m_ftLastGen;
};

// A printer or logical terminal; the type is its display text ("Printer", "3270 model 4").
struct PrinterEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CImsFixedText<12> m_strType;
  FILETIME m_ftLastGen;
};

// A database of the catalog, with its display texts.
struct DatabaseEntry {
  CImsName m_strName;
  LONG m_nLocation = 0;
  LONG m_bWritable = 0;
  CImsFixedText<1> m_strType;             // the type letter as stored
  CImsFixedText<3> m_strKeyCompression;   // "Yes" / "No"
  CImsFixedText<3> m_strDataCompression;  // the three stored digits
  CImsFixedText<21> m_strFormat;          // "Large database format" / "Standard format"
  FILETIME m_ftLastGen;
};

using DbdGenArray = CImsEntryArray<DbdGenEntry>;
using PsbGenArray = CImsEntryArray<PsbGenEntry>;
using MfsGenArray = CImsEntryArray<MfsGenEntry>;
using TransactionArray = CImsEntryArray<TransactionEntry>;
using PrinterArray = CImsEntryArray<PrinterEntry>;
using DatabaseArray = CImsEntryArray<DatabaseEntry>;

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

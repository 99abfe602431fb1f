// ImsEntries.h - the catalog entries the location window lists, one type per category, and
// their collections.
#pragma once

#include "afx_array.h"
#include "afx_string.h"
#include "afx_types.h"

// A point in time as 100-nanosecond steps since 1601-01-01, low half first; zero when the
// catalog holds no valid date.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// What every entry starts with.
struct ImsEntry {
  CString m_strName;     // empty for transactions
  LONG m_nLocation = 0;  // 1 for the first location directory of the document
  LONG m_bWritable = 0;  // the entry's catalog file was opened for update
};

struct DbdGenEntry : ImsEntry {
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

struct PsbGenEntry : ImsEntry {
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

struct MfsGenEntry : ImsEntry {
  LONG m_nModLength = 0;
  LONG m_nMidLength = 0;
  FILETIME m_ftLastGen;
};

struct TransactionEntry : ImsEntry {
  CString m_strProgType;
  CString m_strTranName;
  CString m_strPsbName;
  CString m_strProgName;
  LONG m_nSpaSize = 0;
  LONG m_nProcLimitCount = 0;
  LONG m_nMaxSegNo = 0;
  FILETIME m_ftLastGen;
};

struct PrinterEntry : ImsEntry {
  CString m_strType;
  FILETIME m_ftLastGen;
};

struct DatabaseEntry : ImsEntry {
  CString m_strType;
  CString m_strKeyCompress;
  CString m_strDataCompress;
  CString m_strFormat;
  FILETIME m_ftLastGen;
};

using DbdGenArray = CArray<DbdGenEntry>;
using PsbGenArray = CArray<PsbGenEntry>;
using MfsGenArray = CArray<MfsGenEntry>;
using TransactionArray = CArray<TransactionEntry>;
using PrinterArray = CArray<PrinterEntry>;
using DatabaseArray = CArray<DatabaseEntry>;

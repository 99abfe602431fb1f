// ImsColumns.cpp - the column tables of the detail list's categories.
// SPDX-License-Identifier: Apache-2.0
#include "ImsColumns.h"

namespace {
template <class Entry>
const Entry& As(const void* e) {
  return *static_cast<const Entry*>(e);
}

template <int N>
ImsFieldValue Text(const CImsFixedText<N>& s) {
  ImsFieldValue v;
  v.text = s.view();
  return v;
}
ImsFieldValue Number(LONG n) {
  ImsFieldValue v;
  v.number = n;
  return v;
}
ImsFieldValue Time(const FILETIME& t) {
  ImsFieldValue v;
  v.time = t;
  return v;
}
// The name, the location number and the last generation are in every entry type.
template <class Entry>
ImsFieldValue Name(const void* e) {
  return Text(As<Entry>(e).m_strName);
}
template <class Entry>
ImsFieldValue Location(const void* e) {
  return Number(As<Entry>(e).m_nLocation);
}
template <class Entry>
ImsFieldValue LastGen(const void* e) {
  return Time(As<Entry>(e).m_ftLastGen);
}

const ImsColumnDesc kDbdGen[] = {
    {"DBD Name", 100, ColumnText, &Name<DbdGenEntry>},
    {"Last Gen", 160, ColumnDateTime, &LastGen<DbdGenEntry>},
    {"Location", 300, ColumnLocation, &Location<DbdGenEntry>},
};

const ImsColumnDesc kMfsGen[] = {
    {"MOD Name", 100, ColumnText, &Name<MfsGenEntry>},
    {"MOD Length", 80, ColumnNumber, [](const void* e) { return Number(As<MfsGenEntry>(e).m_nModLength); }},
    {"MID Length", 80, ColumnNumber, [](const void* e) { return Number(As<MfsGenEntry>(e).m_nMidLength); }},
    {"Last Gen", 160, ColumnDateTime, &LastGen<MfsGenEntry>},
    {"Location", 300, ColumnLocation, &Location<MfsGenEntry>},
};

const ImsColumnDesc kPsbGen[] = {
    {"PSB Name", 100, ColumnText, &Name<PsbGenEntry>},
    {"Last Gen", 160, ColumnDateTime, &LastGen<PsbGenEntry>},
    {"Location", 300, ColumnLocation, &Location<PsbGenEntry>},
};

const ImsColumnDesc kTransaction[] = {
    {"Prog Type", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strProgramType); }},
    {"Tran Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strTransactionName); }},
    {"PSB Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strPsbName); }},
    {"Prog Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strProgramName); }},
    {"SPA Size", 60, ColumnNumber, [](const void* e) { return Number(As<TransactionEntry>(e).m_nSpaSize); }},
    {"Proc Lim Count", 100, ColumnNumber,
     [](const void* e) { return Number(As<TransactionEntry>(e).m_nProcessingLimit); }},
    {"Max Seg No", 80, ColumnNumber, [](const void* e) { return Number(As<TransactionEntry>(e).m_nMaxSegmentNumber); }},
    {"Last Gen", 160, ColumnDateTime, &LastGen<TransactionEntry>},
    {"Location", 300, ColumnLocation, &Location<TransactionEntry>},
};

const ImsColumnDesc kPrinter[] = {
    {"Name", 120, ColumnText, &Name<PrinterEntry>},
    {"Type", 120, ColumnText, [](const void* e) { return Text(As<PrinterEntry>(e).m_strType); }},
    {"Last Gen", 160, ColumnDateTime, &LastGen<PrinterEntry>},
    {"Location", 300, ColumnLocation, &Location<PrinterEntry>},
};

const ImsColumnDesc kDatabase[] = {
    {"DBD Name", 100, ColumnText, &Name<DatabaseEntry>},
    {"Type", 60, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strType); }},
    {"Key Compress", 100, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strKeyCompression); }},
    {"Data Compress", 100, ColumnText,
     [](const void* e) { return Text(As<DatabaseEntry>(e).m_strDataCompression); }},
    {"DB Format", 120, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strFormat); }},
    {"Last Gen", 160, ColumnDateTime, &LastGen<DatabaseEntry>},
    {"Location", 300, ColumnLocation, &Location<DatabaseEntry>},
};

template <std::size_t N>
constexpr ImsColumnTableRef Ref(const ImsColumnDesc (&table)[N]) {
  return {table, static_cast<int>(N)};
}
}  // namespace

const ImsColumnTableRef kDbdGenColumns = Ref(kDbdGen);
const ImsColumnTableRef kMfsGenColumns = Ref(kMfsGen);
const ImsColumnTableRef kPsbGenColumns = Ref(kPsbGen);
const ImsColumnTableRef kTransactionColumns = Ref(kTransaction);
const ImsColumnTableRef kPrinterColumns = Ref(kPrinter);
const ImsColumnTableRef kDatabaseColumns = Ref(kDatabase);

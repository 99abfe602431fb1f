// contract_test.cpp - the plug-in and the IMS run-time agree on every block, record field,
// file selector and status code they exchange. Both sides take their record offsets from the
// record schema; the plug-in names them in its own headers, and this test is the one place
// that sees both, and the one that checks the schema itself is a layout.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "CatalogRequest.h"
#include "ExtractImportRequest.h"
#include "ImsCategories.h"
#include "catalog_store.h"
#include "imstrx_block.h"
#include "record_layout.h"
#include "record_schema.h"
#include "request_block.h"

namespace {

namespace layout = imsrt::store::layout;
using layout::Field;
using imsrt::store::File;

// A plug-in field (its offset, and the offset of the field after it when the two touch, so
// that the width follows) against the run-time's field.
struct RecordField {
  const char* name;
  int offset;
  int next;  // -1 when the plug-in's next field does not follow directly
  Field runtime;
};

void ExpectFields(const char* record, const std::vector<RecordField>& fields) {
  for (const RecordField& f : fields) {
    SCOPED_TRACE(std::string(record) + "::" + f.name);
    EXPECT_EQ(static_cast<std::size_t>(f.offset), f.runtime.offset);
    if (f.next >= 0) {
      EXPECT_EQ(static_cast<std::size_t>(f.next - f.offset), f.runtime.width);
    }
  }
}

// A member of one of the plug-in's block structures against the run-time's field.
struct BlockMember {
  const char* name;
  std::size_t offset, size;
  Field runtime;
};

void ExpectMembers(const std::vector<BlockMember>& members) {
  for (const BlockMember& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.offset, m.runtime.offset);
    EXPECT_EQ(m.size, m.runtime.width);
  }
}

TEST(Contract, TheRequestBlockHasOneLayout) {
  namespace block = imsrt::catio::block;
  EXPECT_EQ(sizeof(CatalogRequest), block::kSize);
  ExpectMembers({
      {"Header", offsetof(CatalogRequest, Header), sizeof(CatalogRequest::Header), block::kHeader},
      {"FunctionCode", offsetof(CatalogRequest, FunctionCode), sizeof(CatalogRequest::FunctionCode),
       block::kFunctionCode},
      {"FileSelector", offsetof(CatalogRequest, FileSelector), sizeof(CatalogRequest::FileSelector),
       block::kFileSelector},
      {"Key", offsetof(CatalogRequest, Key), sizeof(CatalogRequest::Key), block::kKey},
      {"Status", offsetof(CatalogRequest, Status), sizeof(CatalogRequest::Status), block::kStatus},
      {"Reserved", offsetof(CatalogRequest, Reserved), sizeof(CatalogRequest::Reserved),
       block::kReserved},
      {"Number", offsetof(CatalogRequest, Number), sizeof(CatalogRequest::Number), block::kNumber},
      {"MessageText", offsetof(CatalogRequest, MessageText), sizeof(CatalogRequest::MessageText),
       block::kMessageText},
      {"RoutineArea", offsetof(CatalogRequest, RoutineArea), sizeof(CatalogRequest::RoutineArea),
       block::kRoutineArea},
      {"RecordArea", offsetof(CatalogRequest, RecordArea), sizeof(CatalogRequest::RecordArea),
       block::kRecordArea},
  });
  EXPECT_EQ(sizeof(CatalogRequest::RecordArea), imsrt::store::kRecordSize);
  EXPECT_EQ(sizeof(CatalogRequest::Key), imsrt::store::kKeyWidth);
}

TEST(Contract, EveryCategoryNamesTheRunTimesFileBySelectorDigit) {
  struct Pair {
    UINT category;
    File file;
  };
  const Pair pairs[] = {
      {IMS_CAT_DBD_GENS, File::DbdGens},        {IMS_CAT_MFS_GENS, File::MfsGens},
      {IMS_CAT_PSB_GENS, File::PsbGens},        {IMS_CAT_TRANSACTION, File::Transactions},
      {IMS_CAT_PRINTER, File::Printers},        {IMS_CAT_DATABASE, File::Databases},
      {IMS_CAT_SYSTEM, File::System},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(imsrt::store::FileName(p.file));
    const char selector = CatalogSelector(p.category);
    ASSERT_TRUE(imsrt::store::FileFromSelector(selector).has_value()) << selector;
    EXPECT_EQ(*imsrt::store::FileFromSelector(selector), p.file);
    EXPECT_EQ(imsrt::store::IsGensFile(p.file), p.category <= IMS_CAT_PSB_GENS);
  }
  EXPECT_EQ(CatalogSelector(0), 0) << "no category, no file";
}

TEST(Contract, StatusCodesMeanTheSameOnBothSides) {
  namespace status = imsrt::store::status;
  // The plug-in reads the status as a number: "00" is success, "84" read-only.
  EXPECT_EQ(std::atoi(status::kOk), 0);
  EXPECT_EQ(std::atoi(status::kReadOnly), IMS_STATUS_READ_ONLY);
  // The status the plug-in makes up when no routine could be resolved is none of the
  // routine's own.
  for (const char* code : {status::kOk, status::kEnd, status::kDuplicate, status::kNotFound,
                           status::kNoFile, status::kReadOnly, status::kBusy, status::kDamaged,
                           status::kIoError, status::kSequence, status::kBadRequest,
                           status::kNoLocation, status::kNoConversation, status::kLimit}) {
    EXPECT_EQ(std::string(code).size(), imsrt::catio::block::kStatus.width) << code;
    EXPECT_NE(std::atoi(code), IMS_STATUS_NO_ROUTINE) << code;
  }
}

TEST(Contract, MemberRecordsHaveOneLayout) {
  ExpectFields("DbdGenMemberRecord",
               {{"Name", DbdGenMemberRecord::Name, -1, layout::dbd_member::kName},
                {"GenDate", DbdGenMemberRecord::GenDate, DbdGenMemberRecord::GenTime,
                 layout::dbd_member::kGenDate},
                {"GenTime", DbdGenMemberRecord::GenTime, -1, layout::dbd_member::kGenTime}});
  ExpectFields("PsbGenMemberRecord",
               {{"Name", PsbGenMemberRecord::Name, -1, layout::psb_member::kName},
                {"GenDate", PsbGenMemberRecord::GenDate, PsbGenMemberRecord::GenTime,
                 layout::psb_member::kGenDate},
                {"GenTime", PsbGenMemberRecord::GenTime, -1, layout::psb_member::kGenTime}});
  ExpectFields("MfsGenMemberRecord",
               {{"Name", MfsGenMemberRecord::Name, MfsGenMemberRecord::MidLength,
                 layout::mfs_member::kModName},
                {"MidLength", MfsGenMemberRecord::MidLength, MfsGenMemberRecord::ModLength,
                 layout::mfs_member::kMidLength},
                {"ModLength", MfsGenMemberRecord::ModLength, MfsGenMemberRecord::GenDate,
                 layout::mfs_member::kModLength},
                {"GenDate", MfsGenMemberRecord::GenDate, MfsGenMemberRecord::GenTime,
                 layout::mfs_member::kGenDate},
                {"GenTime", MfsGenMemberRecord::GenTime, -1, layout::mfs_member::kGenTime}});
}

TEST(Contract, ObjectRecordsHaveOneLayout) {
  namespace seg = layout::dbd_segment;
  ExpectFields("DbdSegmentRecord",
               {{"Name", DbdSegmentRecord::Name, -1, seg::kName},
                {"SegmentName", DbdSegmentRecord::SegmentName, DbdSegmentRecord::SegmentNumber,
                 seg::kSegmentName},
                {"SegmentNumber", DbdSegmentRecord::SegmentNumber, DbdSegmentRecord::SegmentLevel,
                 seg::kNumber},
                {"SegmentLevel", DbdSegmentRecord::SegmentLevel, DbdSegmentRecord::Parent,
                 seg::kLevel},
                {"Parent", DbdSegmentRecord::Parent, -1, seg::kParent},
                {"SegmentLength", DbdSegmentRecord::SegmentLength, -1, seg::kLength},
                {"KeyName", DbdSegmentRecord::KeyName, DbdSegmentRecord::KeyLength, seg::kKeyName},
                {"KeyLength", DbdSegmentRecord::KeyLength, DbdSegmentRecord::KeyStart,
                 seg::kKeyLength},
                {"KeyStart", DbdSegmentRecord::KeyStart, -1, seg::kKeyStart}});
  namespace pcb = layout::psb_pcb;
  ExpectFields("PsbPcbRecord",
               {{"Name", PsbPcbRecord::Name, PsbPcbRecord::Kind, pcb::kName},
                {"Kind", PsbPcbRecord::Kind, PsbPcbRecord::PcbNumber, pcb::kKind},
                {"PcbNumber", PsbPcbRecord::PcbNumber, PsbPcbRecord::PcbName, pcb::kNumber},
                {"PcbName", PsbPcbRecord::PcbName, PsbPcbRecord::SensitiveSegment, pcb::kPcbName},
                {"SensitiveSegment", PsbPcbRecord::SensitiveSegment, PsbPcbRecord::SensitiveParent,
                 pcb::kSenseg},
                {"SensitiveParent", PsbPcbRecord::SensitiveParent, PsbPcbRecord::ProcessingOptions,
                 pcb::kParent},
                {"ProcessingOptions", PsbPcbRecord::ProcessingOptions,
                 PsbPcbRecord::ProcessingSequence, pcb::kProcopt},
                {"ProcessingSequence", PsbPcbRecord::ProcessingSequence, PsbPcbRecord::KeyLength,
                 pcb::kProcseq},
                {"KeyLength", PsbPcbRecord::KeyLength, -1, pcb::kKeyLength}});
  // The plug-in tells a database PCB by this letter.
  EXPECT_EQ(pcb::kDatabase, 'D');
}

TEST(Contract, EntryRecordsHaveOneLayout) {
  namespace t = layout::transaction;
  ExpectFields("TransactionRecord",
               {{"ProgramType", TransactionRecord::ProgramType, TransactionRecord::TransactionName,
                 t::kProgramType},
                {"TransactionName", TransactionRecord::TransactionName, TransactionRecord::PsbName,
                 t::kName},
                {"PsbName", TransactionRecord::PsbName, TransactionRecord::ProgramName, t::kPsb},
                {"ProgramName", TransactionRecord::ProgramName, TransactionRecord::ProcessingLimit,
                 t::kProgram},
                {"ProcessingLimit", TransactionRecord::ProcessingLimit, TransactionRecord::SpaSize,
                 t::kProcessingLimit},
                {"SpaSize", TransactionRecord::SpaSize, TransactionRecord::MaxSegmentNumber,
                 t::kSpaSize},
                {"MaxSegmentNumber", TransactionRecord::MaxSegmentNumber, TransactionRecord::GenDate,
                 t::kMaxSegments},
                {"GenDate", TransactionRecord::GenDate, TransactionRecord::GenTime, t::kGenDate},
                {"GenTime", TransactionRecord::GenTime, -1, t::kGenTime}});
  namespace p = layout::printer;
  ExpectFields("PrinterRecord", {{"Name", PrinterRecord::Name, PrinterRecord::Type, p::kName},
                                 {"Type", PrinterRecord::Type, PrinterRecord::GenDate, p::kType},
                                 {"GenDate", PrinterRecord::GenDate, PrinterRecord::GenTime,
                                  p::kGenDate},
                                 {"GenTime", PrinterRecord::GenTime, PrinterRecord::Length,
                                  p::kGenTime}});
  namespace d = layout::database;
  ExpectFields("DatabaseRecord",
               {{"Name", DatabaseRecord::Name, DatabaseRecord::Type, d::kName},
                {"Type", DatabaseRecord::Type, DatabaseRecord::Blanks, d::kType},
                {"Blanks", DatabaseRecord::Blanks, DatabaseRecord::KeyCompression, d::kBlanks},
                {"KeyCompression", DatabaseRecord::KeyCompression, DatabaseRecord::DataCompression,
                 d::kKeyCompression},
                {"DataCompression", DatabaseRecord::DataCompression, DatabaseRecord::Format,
                 d::kDataCompression},
                {"Format", DatabaseRecord::Format, DatabaseRecord::GenDate, d::kFormat},
                {"GenDate", DatabaseRecord::GenDate, DatabaseRecord::GenTime, d::kGenDate},
                {"GenTime", DatabaseRecord::GenTime, DatabaseRecord::Length, d::kGenTime}});
  namespace s = layout::system_record;
  ExpectFields("SystemRecord",
               {{"TraceInputFile", SystemRecord::TraceInputFile, -1, s::kTraceFile},
                {"DefaultDatabaseType", SystemRecord::DefaultDatabaseType, -1, s::kDefaultDbType},
                {"DefaultKeyCompression", SystemRecord::DefaultKeyCompression,
                 SystemRecord::DefaultDataCompression, s::kDefaultKeyCompression},
                {"DefaultDataCompression", SystemRecord::DefaultDataCompression,
                 SystemRecord::DefaultFormat, s::kDefaultDataCompression},
                {"DefaultFormat", SystemRecord::DefaultFormat, -1, s::kDefaultFormat}});
}

// Both sides take their offsets from the record schema: what it says must be a layout. The
// named fields of a record kind lie inside the record, do not overlap, have column names of
// their own, and each generation date has its time directly after it.
TEST(Contract, TheRecordSchemaIsALayout) {
  namespace schema = imsrt::schema;
  std::set<std::string> views;
  for (const schema::RecordKind& kind : schema::kRecordKinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(views.insert(kind.view).second) << "view " << kind.view << " twice";
    std::vector<schema::Field> fields;
    for (const schema::SchemaField& f : schema::kFields)
      if (std::string(f.kind) == kind.name) fields.push_back(f.field);
    ASSERT_FALSE(fields.empty());
    std::set<std::string> columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const schema::Field& a = fields[i];
      EXPECT_LE(a.End(), schema::kRecordSize) << a.column;
      EXPECT_GT(a.width, 0u) << a.column;
      if (a.form == schema::Form::Part) continue;
      EXPECT_TRUE(columns.insert(a.column).second) << "column " << a.column << " twice";
      const std::string column = a.column;
      for (char c : column)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9' && c != column[0])) << column;
      if (a.form == schema::Form::Stamp) {
        bool timed = false;
        for (const schema::Field& b : fields) timed |= b.offset == a.End() && a.width + b.width == schema::kStampWidth;
        EXPECT_TRUE(timed) << a.column << " has no time after it";
      }
      for (std::size_t j = i + 1; j < fields.size(); ++j) {
        const schema::Field& b = fields[j];
        if (b.form == schema::Form::Part) continue;
        EXPECT_TRUE(a.End() <= b.offset || b.End() <= a.offset) << a.column << " overlaps " << b.column;
      }
    }
  }
}

TEST(Contract, TheStage1BlocksHaveOneLayout) {
  namespace request = imsrt::imsdev::request;
  const ExtractImportFunction function = MakeExtractImportFunction();
  EXPECT_EQ(sizeof function, imsrt::imsdev::kFunctionSize);
  EXPECT_EQ(std::string(function.m_szName, sizeof function.m_szName),
            imsrt::imsdev::kTransactionFunction);
  EXPECT_EQ(sizeof(ExtractImportRequest), request::kSize);
  ExpectMembers({
      {"m_cJob", offsetof(ExtractImportRequest, m_cJob), sizeof(ExtractImportRequest::m_cJob),
       request::kJob},
      {"m_cResult", offsetof(ExtractImportRequest, m_cResult),
       sizeof(ExtractImportRequest::m_cResult), request::kResult},
      {"m_szStage1File", offsetof(ExtractImportRequest, m_szStage1File),
       sizeof(ExtractImportRequest::m_szStage1File), request::kStage1File},
      {"m_szTransFile", offsetof(ExtractImportRequest, m_szTransFile),
       sizeof(ExtractImportRequest::m_szTransFile), request::kTransactionFile},
      {"m_cReplaceExisting", offsetof(ExtractImportRequest, m_cReplaceExisting),
       sizeof(ExtractImportRequest::m_cReplaceExisting), request::kReplaceExisting},
      {"m_cDeleteExisting", offsetof(ExtractImportRequest, m_cDeleteExisting),
       sizeof(ExtractImportRequest::m_cDeleteExisting), request::kDeleteExisting},
      {"m_cReserved", offsetof(ExtractImportRequest, m_cReserved),
       sizeof(ExtractImportRequest::m_cReserved), request::kReserved},
  });
  EXPECT_EQ(IMS_STAGE1_JOB_EXTRACT, request::kExtract);
  EXPECT_EQ(IMS_STAGE1_JOB_IMPORT, request::kImport);
  // A name the plug-in writes (two quotes and a zero byte around it) fits the field.
  EXPECT_LE(static_cast<std::size_t>(IMS_STAGE1_MAX_NAME) + 3, request::kStage1File.width);
}

}  // namespace

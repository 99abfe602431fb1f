// catalog_views.h - SQL views of a catalog database with named, typed columns, for readers
// outside the run-time (the sqlite3 shell, DB Browser for SQLite, psql, report tools).
//
// The catalog's tables hold whole 256-byte records; each view cuts the fields of one record
// kind out of them, one view per kind of the record schema (schema/record_schema.def), its
// columns named as the schema names them (the names imscat prints):
//
//   dbdgens        dbd, access, organisation, segments, levels, generated
//   dbd_segments   dbd, name, number, level, parent, min_length, length, key_name,
//                  key_length, key_start, fields
//   dbd_fields     dbd, segment, segment_number, number, name, start, length, type, sequence,
//                  external_name
//   dbd_lchilds    dbd, segment, segment_number, child, child_dbd, pointer, pair, index_field,
//                  rules
//   dbd_xdflds     dbd, segment, segment_number, name, source, index_dbd, srch, subseq, ddata,
//                  nullval, key_length
//   dbd_relations  dbd, segment, segment_number, parent_pointer, logical_parent, logical_key,
//                  logical_parent_dbd, rules, source1, source1_data, source1_dbd, source2,
//                  source2_data, source2_dbd, twin_rule
//   psbgens        psb, language, cmpat, pcbs, generated
//   psb_pcbs       psb, kind, number, pcb_name, senseg, parent, procopt, procseq, keylen,
//                  dbd_or_lterm, modify, express, pos, pcb_procopt, procseqd
//   psb_senflds    psb, number, senseg, name, start, repl
//   mfsgens        mod, mid_length, mod_length, generated, mid
//   mfs_dflds      mod, format, device, lines, columns, dpage, name, line, column, length,
//                  attributes, literal
//   mfs_mflds      mod, message, direction, segment, number, dfld, length, system_literal, attr,
//                  literal
//   transactions   type, tran, psb, program, proclim, spa, segno, generated
//   printers       lterm, type, generated
//   databases      dbd, type, key_compression, data_compression, large_format, generated
//   system         trace_file, default_db_type, default_key_compression,
//                  default_data_compression, default_large_format
//
// Text and letter columns lose their trailing blanks, number columns are INTEGER, and a blank
// field (an absent value) is NULL; `generated` is the generation stamp as
// 'yyyy-mm-dd hh:mm:ss' text, NULL when the record has none; flags are 'Y' or 'N'. The views
// only read: writes go through the store. The store makes them when it opens a catalog for
// writing, and remakes those of an older schema. A catalog on PostgreSQL has the same views
// with the same columns (text, integer) in its schema, made by `imscat init` and kept by the
// PostgreSQL store (pg_location.cpp) the same way.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace imsrt::store {

struct CatalogView {
  std::string name;
  std::string sql;  // the CREATE VIEW statement
};

enum class ViewDialect { Sqlite, Postgres };

// Every view, in the schema's order. PostgreSQL's name their schema "@." (the tables, the
// views, the function of PgViewFunction) for the store to fill in.
const std::vector<CatalogView>& CatalogViews(ViewDialect dialect = ViewDialect::Sqlite);
// PostgreSQL: the statement that makes @.imscat_text, the views' text of a field.
const std::string& PgViewFunction();
// A short text that changes whenever a view's statement (or the function) does.
std::string ViewsDigest(ViewDialect dialect);

// Makes the views that are missing and remakes those whose statement differs (a catalog of
// an older layout), in one write transaction; nothing when all are current. False, with the
// reason, when they cannot be written.
bool KeepCatalogViews(sqlite3* db, std::string* problem);

}  // namespace imsrt::store

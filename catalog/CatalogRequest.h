// CatalogRequest.h - the 448-byte parameter block of the catalog routine IMSCATIO: the
// request the plug-in fills and the answer the routine writes back into it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "afx_types.h"
#include "record_schema.h"

// The caller owns the block for a whole conversation (open, gets or one write, close) and
// passes it back unchanged between requests: the routine keeps the conversation's handle in
// its own area. All text is single-byte, blank padded and not terminated.
struct CatalogRequest {
  BYTE Header[2];         // 0x00 0x01, written before every call
  char FunctionCode[4];   // "OPEN", "GU  ", ... blank padded
  char FileSelector;      // '1'..'7': the catalog file
  char Key[8];            // upper case, blank padded
  char Status[2];         // the routine's answer: "00" success, "84" read-only after "OPEN"
  BYTE Reserved;          // never read or written by the plug-in
  BYTE Number[2];         // location number, high byte first; 0 with "OINP"
  char MessageText[80];   // the routine's message for a failed request, blank padded
  BYTE RoutineArea[92];   // the routine's own: passed back unread
  char RecordArea[256];   // one catalog record (layouts in CatalogRecords.h)
};

namespace catalog_block = imsrt::schema::request_block;
static_assert(sizeof(CatalogRequest) == catalog_block::kSize);
static_assert(offsetof(CatalogRequest, FunctionCode) == catalog_block::kFunctionCode.offset);
static_assert(offsetof(CatalogRequest, FileSelector) == catalog_block::kFileSelector.offset);
static_assert(offsetof(CatalogRequest, Key) == catalog_block::kKey.offset);
static_assert(offsetof(CatalogRequest, Status) == catalog_block::kStatus.offset);
static_assert(offsetof(CatalogRequest, Number) == catalog_block::kNumber.offset);
static_assert(offsetof(CatalogRequest, MessageText) == catalog_block::kMessageText.offset);
static_assert(offsetof(CatalogRequest, RoutineArea) == catalog_block::kRoutineArea.offset);
static_assert(offsetof(CatalogRequest, RecordArea) == catalog_block::kRecordArea.offset);
static_assert(sizeof(CatalogRequest::RecordArea) == catalog_block::kRecordArea.width);

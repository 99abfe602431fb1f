// GenObjectRecords.h - walking the records of one generated object (the segments of a DBD,
// the PCBs of a PSB) in the catalog, as the gen details list them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstring>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "QvImsFrg.h"

// Under the catalog lock: opens the object's gens file at `location` ("OPEN", or "OINP" for
// 0), reads the object's first record with "GU  " and the next ones with "GN  " for as long as
// they carry its name (record bytes 0-7, compared without regard to case; a name of more than
// eight characters by its first eight), hands each record area to `visit`, then closes the
// file. A failure anywhere only ends the walk.
template <class Visit>
void ForEachObjectRecord(UINT category, const CString& name, WORD location, Visit&& visit) {
  CatalogLock lock(ImsFrg().OpenLocation());
  CatalogRequest request;
  std::memset(&request, ' ', sizeof request);
  if (!lock.OpenForRead(&request, category, location)) return;
  if (lock.GetUnique(&request, category, name)) {
    do {
      const char* record = request.RecordArea;
      if (TrimmedField(record, 8).CompareNoCase(name.Left(8)) != 0) break;
      visit(record);
    } while (lock.GetNext(&request, category));
  }
  lock.CloseFile(&request, category);
}

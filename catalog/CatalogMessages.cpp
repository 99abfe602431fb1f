// CatalogMessages.cpp - catalog failures in words.
// SPDX-License-Identifier: Apache-2.0
#include "CatalogMessages.h"

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "resource.h"

CString CatalogReasonText(DWORD status, WORD location) {
  struct Reason {
    DWORD status;
    UINT text;
  };
  static constexpr Reason kReasons[] = {
      {IMS_OPEN_REFUSED, IDS_REASON_REFUSED},     {IMS_STATUS_READ_ONLY, IDS_REASON_READ_ONLY},
      {IMS_STATUS_DUPLICATE, IDS_REASON_DUPLICATE},     {IMS_STATUS_NOT_FOUND, IDS_REASON_NOT_FOUND},
      {IMS_STATUS_NO_FILE, IDS_REASON_NO_FILE},         {IMS_STATUS_BUSY, IDS_REASON_BUSY},
      {IMS_STATUS_BAD_REQUEST, IDS_REASON_BAD_REQUEST}, {IMS_STATUS_NO_LOCATION, IDS_REASON_NO_LOCATION},
      {IMS_STATUS_NO_ROUTINE, IDS_REASON_NO_ROUTINE},
  };
  CString format, text;
  for (const Reason& reason : kReasons)
    if (reason.status == status) {
      format.LoadString(reason.text);
      text.Format(format, static_cast<unsigned>(location));
      return text;
    }
  format.LoadString(IDS_REASON_STATUS);
  text.Format(format, static_cast<unsigned>(location), static_cast<int>(status));
  return text;
}

CString CatalogFailureText(const CString& entry, const char* action, WORD location, DWORD status,
                           const CatalogRequest& request) {
  CString format, text;
  format.LoadString(IDS_CATALOG_FAILED);
  text.Format(format, entry.c_str(), action, CatalogReasonText(status, location).c_str());
  // A refusal by the host leaves the block as it was: nothing of the routine's to add.
  if (status != IMS_OPEN_REFUSED) {
    CString routine = TrimmedField(request.MessageText, static_cast<int>(sizeof request.MessageText));
    if (!routine.IsEmpty()) text += "\n" + routine;
  }
  return text;
}

// IMSEntrySave.cpp - the entry pages' message for a save that could not open the catalog.
#include "IMSEntrySave.h"

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "resource.h"

CString NotSavedMessage(const CatalogRequest& request, DWORD status, WORD location) {
  CString format, text;
  if (status == IMS_OPEN_REFUSED) {
    text.LoadString(IDS_NOT_SAVED_REFUSED);
  } else if (status == IMS_STATUS_READ_ONLY) {
    format.LoadString(IDS_NOT_SAVED_READ_ONLY);
    text.Format(format.c_str(), static_cast<unsigned>(location));
  } else {
    CString reason = TrimmedField(request.MessageText, static_cast<int>(sizeof request.MessageText));
    if (reason.IsEmpty()) reason.Format("The catalog routine answered status %u.", static_cast<unsigned>(status));
    format.LoadString(IDS_NOT_SAVED_OPEN_FAILED);
    text.Format(format.c_str(), static_cast<unsigned>(location), reason.c_str());
  }
  return text;
}

// IMSEntrySave.h - what the entry pages share when they save: the message that tells the
// user why nothing was saved when the catalog file could not be opened for the write.
#pragma once

#include "CatalogRequest.h"
#include "afx_string.h"

// The text for an open of location `location` that answered `status` (the low 16 bits of
// OpenForUpdate's result): read-only, refused by the host, or failed with the routine's
// message.
CString NotSavedMessage(const CatalogRequest& request, DWORD status, WORD location);

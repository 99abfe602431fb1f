// CatalogMessages.h - what a person is told when a catalog request fails: the entry, what
// could not be done to it, the reason in words, then the catalog routine's own text.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogRequest.h"
#include "afx_string.h"

// The reason for `status` (an answer of the routine, or IMS_OPEN_REFUSED) at location
// `location`, in words: "the catalog of location 2 can only be read".
CString CatalogReasonText(DWORD status, WORD location);

// "<entry> could not be <action>: <reason>." and, on a line of its own, the routine's message
// in the block (trailing blanks removed) when it has one.
CString CatalogFailureText(const CString& entry, const char* action, WORD location, DWORD status,
                           const CatalogRequest& request);

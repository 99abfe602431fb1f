// ImsNames.h - names as IMS takes them (DBD, PSB, program, transaction and LTERM names):
// 1 to 8 characters of A-Z, 0-9, $, # and @, not starting with a digit.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_string.h"

// True when `name` is such a name as it stands (upper case).
bool IsImsName(const CString& name);

// Why `name`, taken in upper case, is not such a name, in words that call it `what` ("The
// DBD name") and end with the rule (the string `rule`, when the field has a rule of its own,
// such as a program type's 4 characters); empty when it is one.
CString ImsNameFault(const CString& name, const char* what, unsigned rule = 0);

// ImsNames.cpp - the name rule and the words for a name that breaks it.
// SPDX-License-Identifier: Apache-2.0
#include "ImsNames.h"

#include "resource.h"

namespace {
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '#' || c == '@';
}

CString Fault(UINT format, const char* what, const CString& name, unsigned ruleId) {
  CString text, rule, pattern;
  pattern.LoadString(format);
  text.Format(pattern, what, name.c_str());
  rule.LoadString(ruleId ? ruleId : IDS_NAME_RULE);
  return text + "\n" + rule;
}
}  // namespace

bool IsImsName(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > 8 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (int i = 0; i < name.GetLength(); ++i)
    if (!IsNameCharacter(name[i])) return false;
  return true;
}

CString ImsNameFault(const CString& name, const char* what, unsigned rule) {
  CString upper = name;
  upper.MakeUpper();
  if (IsImsName(upper)) return CString();
  if (upper.IsEmpty()) return Fault(IDS_NAME_MISSING, what, upper, rule);
  if (upper.Find(' ') >= 0) return Fault(IDS_NAME_BLANK, what, upper, rule);
  for (int i = 0; i < upper.GetLength(); ++i)
    if (!IsNameCharacter(upper[i])) return Fault(IDS_NAME_CHARACTER, what, upper, rule);
  if (upper[0] >= '0' && upper[0] <= '9') return Fault(IDS_NAME_DIGIT, what, upper, rule);
  return Fault(IDS_NAME_LONG, what, upper, rule);
}

// ssa.h - segment search arguments as DL/I reads them from a program's storage.
//
// An SSA is an 8-byte segment name, then a blank (unqualified), or '*' and command codes,
// or '(' and qualification statements: an 8-byte field name, a 2-byte relational operator,
// a value as long as the field, then ')' or a Boolean operator and the next statement.
// '*' and '&' join statements with AND, '+' and '|' with OR; a segment satisfies the SSA
// when it satisfies every statement of one AND-set. Values compare as bytes, whatever the
// field's type. Command code C replaces the qualification by a concatenated key.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/imsrt/db/database_description.h"

namespace imsrt::dli {

enum class Relation { Equal, GreaterEqual, LessEqual, Greater, Less, NotEqual };

struct Qualification {
  int start = 0;        // 0-based offset of the field in the segment
  int length = 0;
  bool sequenceField = false;
  Relation relation = Relation::Equal;
  std::string value;
  std::size_t valueAt = 0;  // where the value lies in the SSA
  bool orNext = false;  // an OR follows (a new AND-set starts after this statement)
};

struct Ssa {
  int segment = -1;              // segment type index in the DBD
  std::string commandCodes;      // the letters given, '-' and Q's class left out
  std::vector<Qualification> qualifications;
  std::string concatenatedKey;   // command code C: the key to match
  std::size_t keyAt = 0;         // where that key lies in the SSA
  bool keyed = false;            // command code C was given
  std::size_t length = 0;        // bytes the SSA takes in storage

  bool Has(char code) const { return commandCodes.find(code) != std::string::npos; }
  bool Qualified() const { return keyed || !qualifications.empty(); }
  // True when the segment data (of its own type) satisfies the qualification statements.
  bool Matches(const std::string& data) const;
};

// Reads one SSA from `bytes`, at most `limit` bytes of it. Answers "" when it is valid, else
// the status: "AJ" a malformed SSA (a bad command code, operator or Boolean operator, no
// closing parenthesis within `limit`), "AC" a segment name the DBD has not or the program is
// not sensitive to, "AK" a field name the segment has not. `sensitive[i]` says whether
// segment type i may be named.
std::string ParseSsa(const unsigned char* bytes, std::size_t limit, const db::DatabaseDescription& dbd,
                     const std::vector<bool>& sensitive, Ssa* ssa);

// The SSA as the call trace shows it, appended to `out`: printable bytes as they are, others as '.'.
void AppendShownSsa(std::string* out, const unsigned char* bytes, std::size_t length);

}  // namespace imsrt::dli

// tool_support.h - what the catalog programs (imscat, DBDMAP, PSBVERIFY) share: finding
// the location directories and reading the keyword command line of the IMS utilities.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace imsrt::gen {

// Where location number n (1-based) keeps its catalog, as imsrt::LocationText finds it (the
// n-th entry of $IMSDAT, else $IMSLIB or $IMSLIB<n>: a directory or a server's URI). Empty
// when there is none.
std::string LocationText(int number);

// An 8-character catalog key: upper case, blank padded (longer names are cut).
std::string CatalogKey(const std::string& name);

// A word of a utility command line: WIDTH(4000) gives keyword "WIDTH" and the arguments
// {"4000"}; a bare word gives only the keyword.
struct UtilityWord {
  std::string keyword;  // upper case
  std::vector<std::string> arguments;
  bool hasParentheses = false;
};
// False when the word is malformed (unbalanced parentheses).
bool ParseUtilityWord(const std::string& text, UtilityWord* word);
// A decimal number within [low, high], or nullopt.
std::optional<int> ParseInt(const std::string& text, int low, int high);
// The location number (1 to 999) of an IMSLIBNO(n) word; nullopt for another word or a
// number out of range.
std::optional<int> LocationNumber(const UtilityWord& word);
// Why location `number` has no directory: "location 2 is not set (IMSLIB2 or IMSDAT)".
std::string LocationNotSet(int number);

// ECHO(MSGS,level,limit): the messages of at least `level` are also written to standard
// error, at most `limit` of them.
struct Echo {
  bool on = false;
  int level = 4;
  int limit = 50;
  int written = 0;
  void Message(int severity, const std::string& text);
  // Takes the arguments of an ECHO(...) word.
  void Configure(const UtilityWord& word);
};

}  // namespace imsrt::gen

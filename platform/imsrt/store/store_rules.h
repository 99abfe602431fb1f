// store_rules.h - what both catalog stores check and answer alike before they touch their
// tables: key and file rules, and the messages of the statuses they share.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalog_store.h"
#include "utf8_text.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace imsrt::store::rules {

inline bool SetError(Error* error, const char* status, std::string message) {
  if (error != nullptr) {
    error->status = status;
    error->message = std::move(message);
  }
  return false;
}

// Printable form of a key for messages (ShowBytes), "(blank)" for a blank one.
inline std::string ShowKey(const std::string& key) {
  const std::string text = ShowBytes(key);
  return text.empty() ? std::string("(blank)") : text;
}

inline bool UsableFile(File file, Error* error) {
  const int n = static_cast<int>(file);
  if (n < 1 || n > 7) return SetError(error, status::kBadRequest, "there is no catalog file " + std::to_string(n));
  return true;
}

// The 8-character blank-padded form of a key given by a caller; a write needs a key that is
// not blank.
inline bool NormalKey(File file, const std::string& key, std::string& normal, Error* error, bool forWrite) {
  if (key.size() > kKeyWidth)
    return SetError(error, status::kBadRequest, "the key " + ShowKey(key) + " is longer than 8");
  normal = key;
  normal.resize(kKeyWidth, ' ');
  for (unsigned char c : normal)
    if (c < 0x20 || c > 0x7e)
      return SetError(error, status::kBadRequest, "the key " + ShowKey(normal) + " holds characters that are not printable");
  if (forWrite && !ValidKey(file, normal)) return SetError(error, status::kBadRequest, "a key is needed: the key is blank");
  return true;
}

// A record's own key, as Insert and Replace store it.
inline bool StorableKey(File file, const std::string& key, Error* error) {
  if (ValidKey(file, key)) return true;
  return SetError(error, status::kBadRequest, "the record's key " + ShowKey(key) + " is blank or not printable");
}

// What PutObject takes: a gens file, a member name, object records that all start with it.
inline bool StorableObject(File file, const Record& member, const std::vector<Record>& objects, Error* error) {
  if (!IsGensFile(file))
    return SetError(error, status::kBadRequest, std::string("the ") + FileName(file) + " file holds no generated objects");
  const std::string key = RecordKey(file, member);
  if (!ValidKey(file, key))
    return SetError(error, status::kBadRequest, "the member name " + ShowKey(key) + " is blank or not printable");
  for (const Record& object : objects)
    if (std::memcmp(object.data(), member.data(), kKeyWidth) != 0)
      return SetError(error, status::kBadRequest, "an object record of " + ShowKey(key) + " starts with another name");
  return true;
}

// What PutExact takes: a record with a storable key, and on gens files objects of its member.
inline bool StorableCopy(File file, const Record& record, const std::vector<Record>& objects, Error* error) {
  if (!StorableKey(file, RecordKey(file, record), error)) return false;
  return !IsGensFile(file) || StorableObject(file, record, objects, error);
}

inline void Stamp(File file, Record& record) {
  if (auto offset = GenerationOffset(file)) StampGeneration(record, *offset);
}

inline bool Duplicate(File file, const std::string& key, Error* error) {
  return SetError(error, status::kDuplicate, "key " + ShowKey(key) + " already exists in the " + FileName(file) + " file");
}

inline bool NotFound(File file, const std::string& key, Error* error) {
  return SetError(error, status::kNotFound, "key " + ShowKey(key) + " is not in the " + FileName(file) + " file");
}

}  // namespace imsrt::store::rules

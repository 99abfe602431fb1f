// database_report.cpp - printing and checking a database.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/database_report.h"

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/db/unload_file.h"

namespace imsrt::db {

std::string DescribePath(const DatabaseDescription& dbd, std::string_view hkey) {
  std::vector<KeyLevel> levels;
  if (!SplitKey(dbd, hkey, &levels)) return "a segment of no type of DBD " + dbd.Name();
  std::string text;
  std::size_t start = 0;
  for (const KeyLevel& l : levels) {
    const SegmentDef& s = dbd.Segment(l.segment);
    if (!text.empty()) text += " > ";
    text += s.name;
    if (s.Keyed()) text += " " + QuoteSegmentData(hkey.substr(start + 1, static_cast<std::size_t>(s.KeyLength())));
    start = l.end;
  }
  return text;
}

long long PrintSegments(Database& db, std::FILE* out, std::string* error) {
  const DatabaseDescription& dbd = db.Description();
  auto cursor = db.Scan("", false, error);
  if (!cursor) return -1;
  long long count = 0;
  std::string_view hkey, data;
  int segment = -1;
  std::string line;
  while (cursor->Step(&hkey, &segment, &data, error)) {
    ++count;
    if (segment < 0 || segment >= static_cast<int>(dbd.Segments().size())) continue;
    const SegmentDef& s = dbd.Segment(segment);
    line.assign(static_cast<std::size_t>(2 * (s.level - 1)), ' ');
    line += s.name;
    line.append(s.name.size() < 8 ? 8 - s.name.size() : 0, ' ');
    if (s.Keyed()) line += "  key " + QuoteSegmentData(SequenceField(s, data.substr(0, std::min(data.size(), static_cast<std::size_t>(s.maxLength)))));
    line += "  " + std::to_string(data.size()) + " bytes  |";
    for (char c : data) {
      auto u = static_cast<unsigned char>(c);
      line += u >= 0x20 && u < 0x7f ? c : '.';
    }
    line += "|\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return error->empty() ? count : -1;
}

bool CheckSegments(Database& db, CheckResult* result, std::string* error, std::size_t limit) {
  const DatabaseDescription& dbd = db.Description();
  *result = CheckResult{};
  auto cursor = db.Scan("", false, error);
  if (!cursor) return false;
  std::string_view hkey, data;
  int segment = -1;
  std::vector<std::string> path;  // hierarchy keys of the latest segment of each level
  std::vector<KeyLevel> levels;
  long long omitted = 0;
  auto problem = [&](std::string_view key, const std::string& text) {
    if (result->problems.size() < limit) result->problems.push_back(DescribePath(dbd, key) + ": " + text);
    else ++omitted;
  };
  while (cursor->Step(&hkey, &segment, &data, error)) {
    ++result->segments;
    if (!SplitKey(dbd, hkey, &levels)) {
      problem(hkey, "its key is no hierarchy key of DBD " + dbd.Name());
      continue;
    }
    const int type = levels.back().segment;
    const SegmentDef& s = dbd.Segment(type);
    const std::size_t depth = levels.size();
    if (segment != type) problem(hkey, "it is recorded as segment type " + std::to_string(segment + 1) + ", its key says " + s.name);
    if (depth > 1) {
      const std::string_view parentKey = hkey.substr(0, levels[depth - 2].end);
      if (path.size() < depth - 1 || path[depth - 2] != parentKey) problem(hkey, "its parent is not in the database");
    }
    const std::size_t size = data.size();
    bool lengthOk = true;
    if (s.Variable()) {
      lengthOk = size >= static_cast<std::size_t>(s.minLength) && size <= static_cast<std::size_t>(s.maxLength) && size >= 2;
      if (!lengthOk) {
        problem(hkey, std::to_string(size) + " bytes long; its length must be " + std::to_string(s.minLength) + " to " +
                          std::to_string(s.maxLength));
      } else if (((static_cast<unsigned char>(data[0]) << 8) | static_cast<unsigned char>(data[1])) != static_cast<int>(size)) {
        problem(hkey, "its length field does not say its length " + std::to_string(size));
      }
    } else if (size != static_cast<std::size_t>(s.maxLength)) {
      lengthOk = false;
      problem(hkey, std::to_string(size) + " bytes long; it must be " + std::to_string(s.maxLength));
    }
    if (s.Keyed()) {
      const std::size_t start = depth > 1 ? levels[depth - 2].end : 0;
      const std::string_view stored = hkey.substr(start + 1, static_cast<std::size_t>(s.KeyLength()));
      if (size < static_cast<std::size_t>(s.KeyStart() + s.KeyLength() - 1)) {
        if (lengthOk) problem(hkey, "too short to hold its key field");
      } else if (SequenceField(s, data) != stored) {
        problem(hkey, "its key field holds " + QuoteSegmentData(SequenceField(s, data)) + ", not its key");
      }
    }
    path.resize(depth - 1);
    path.emplace_back(hkey);
  }
  if (!error->empty()) return false;
  if (omitted > 0) result->problems.push_back("... and " + std::to_string(omitted) + " more problem(s)");
  return true;
}

}  // namespace imsrt::db

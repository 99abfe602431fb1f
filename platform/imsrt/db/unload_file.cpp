// unload_file.cpp - writing and reading unload files.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/unload_file.h"

#include <vector>

#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::db {

namespace {

constexpr const char* kHeader = "IMSUNLOAD";
constexpr int kVersion = 1;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Key bytes for a message: printable as they are, others as \xHH, in quotes.
std::string ShowKey(std::string_view key) { return QuoteSegmentData(key); }

}  // namespace

std::string QuoteSegmentData(std::string_view data) {
  std::string out;
  AppendQuotedSegmentData(&out, data);
  return out;
}

void AppendQuotedSegmentData(std::string* out, std::string_view data) {
  static const char digits[] = "0123456789ABCDEF";
  out->reserve(out->size() + data.size() + 2);
  *out += '"';
  // Runs of bytes shown as they are go in one piece: the call trace quotes a key every call.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') continue;
    out->append(data.data() + plain, i - plain);
    plain = i + 1;
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else {
      const char hex[4] = {'\\', 'x', digits[u >> 4], digits[u & 15]};
      out->append(hex, 4);
    }
  }
  out->append(data.data() + plain, data.size() - plain);
  *out += '"';
}

bool UnquoteSegmentData(std::string_view text, std::string* data, std::string* error) {
  data->clear();
  if (text.empty() || text.front() != '"') {
    *error = "the segment data must be in double quotes";
    return false;
  }
  std::size_t i = 1;
  for (;;) {
    if (i >= text.size()) {
      *error = "the quoted segment data has no closing quote";
      return false;
    }
    char c = text[i];
    if (c == '"') break;
    if (c == '\\') {
      char e = i + 1 < text.size() ? text[i + 1] : '\0';
      if (e == '"' || e == '\\') {
        *data += e;
        i += 2;
        continue;
      }
      int high = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      int low = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
      if (e != 'x' || high < 0 || low < 0) {
        *error = "bad escape in the segment data at column " + std::to_string(i + 1) + " (\\\\, \\\" and \\xHH are known)";
        return false;
      }
      *data += static_cast<char>(high * 16 + low);
      i += 4;
      continue;
    }
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
      *error = "a byte that is not printable ASCII in the segment data; write it as \\xHH";
      return false;
    }
    *data += c;
    ++i;
  }
  for (char c : text.substr(i + 1))
    if (c != ' ' && c != '\t' && c != '\r') {
      *error = "text after the closing quote of the segment data";
      return false;
    }
  return true;
}

long long Unload(Database& db, std::FILE* out, std::string* error) {
  const DatabaseDescription& dbd = db.Description();
  std::fprintf(out, "%s DBD=%s VERSION=%d\n", kHeader, dbd.Name().c_str(), kVersion);
  auto cursor = db.Scan("", false, error);
  if (!cursor) return -1;
  long long count = 0;
  std::string_view hkey, data;
  int segment = -1;
  std::string line;
  while (cursor->Step(&hkey, &segment, &data, error)) {
    if (segment < 0 || segment >= static_cast<int>(dbd.Segments().size())) {
      *error = "the database holds a segment of an unknown type " + std::to_string(segment);
      return -1;
    }
    const SegmentDef& s = dbd.Segment(segment);
    line.assign(static_cast<std::size_t>(2 * (s.level - 1)), ' ');
    line += s.name;
    line += ' ';
    line += QuoteSegmentData(data);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    ++count;
  }
  if (!error->empty()) return -1;
  std::fprintf(out, "END SEGMENTS=%lld\n", count);
  return count;
}

bool Load(Database& db, std::istream& in, bool replace, LoadResult* result, std::string* error) {
  const DatabaseDescription& dbd = db.Description();
  *result = LoadResult{};
  int lineNumber = 0;
  auto fault = [&](const std::string& message) {
    result->line = lineNumber;
    *error = "line " + std::to_string(lineNumber) + ": " + message;
    db.Rollback();
    return false;
  };
  if (!db.Begin(error)) return false;
  {
    std::string probe;
    StoredSegment any;
    if (db.First("", &any, &probe)) {
      if (!replace) {
        db.Rollback();
        *error = "database " + dbd.Name() + " holds segments already; it is loaded only to be replaced";
        return false;
      }
      if (!db.Clear(error)) {
        db.Rollback();
        return false;
      }
    } else if (!probe.empty()) {
      db.Rollback();
      *error = probe;
      return false;
    }
  }

  struct Level {
    int segment;
    std::string hkey;
  };
  std::vector<Level> path;  // the latest segment of each level, root first
  std::string previous, line, data, hkey, problem;
  bool header = false, ended = false;
  long long count = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() == '*') continue;
    if (ended) return fault("text after the END line");
    std::size_t blank = text.find_first_of(" \t");
    std::string_view word = text.substr(0, blank);
    std::string_view rest = blank == std::string_view::npos ? std::string_view() : TrimLeft(text.substr(blank));
    if (!header) {
      const std::string expected = "DBD=" + dbd.Name();
      if (word != kHeader) return fault("the file does not start with the IMSUNLOAD line; it is no unload file");
      std::string_view dbdWord = rest.substr(0, rest.find_first_of(" \t"));
      if (dbdWord != expected)
        return fault("the file is an unload of " + std::string(dbdWord.substr(dbdWord.find('=') + 1)) +
                     ", not of DBD " + dbd.Name());
      std::string_view version = TrimLeft(rest.substr(dbdWord.size()));
      if (version != "VERSION=1") return fault("unknown unload file version '" + std::string(version) + "'");
      header = true;
      continue;
    }
    if (word == "END") {
      const std::string expected = "SEGMENTS=" + std::to_string(count);
      if (rest.substr(0, rest.find_first_of(" \t")) != expected)
        return fault("the END line says '" + std::string(rest) + "' but " + std::to_string(count) +
                     " segment(s) came before it");
      ended = true;
      continue;
    }
    const int index = dbd.Find(std::string(word));
    if (index < 0) return fault("DBD " + dbd.Name() + " has no segment " + std::string(word));
    const SegmentDef& s = dbd.Segment(index);
    if (s.VirtualSegment())
      return fault(s.name + " is a virtual logical child: it is not stored; load its real child " + s.sourceSegment +
                   " in DBD " + s.sourceDbd);
    if (!UnquoteSegmentData(rest, &data, &problem)) return fault(s.name + ": " + problem);

    const std::size_t size = data.size();
    if (s.Variable()) {
      if (size < static_cast<std::size_t>(s.minLength) || size > static_cast<std::size_t>(s.maxLength))
        return fault(s.name + " is " + std::to_string(size) + " bytes long; its length must be " +
                     std::to_string(s.minLength) + " to " + std::to_string(s.maxLength));
      const std::size_t ll = (static_cast<unsigned char>(data[0]) << 8) | static_cast<unsigned char>(data[1]);
      if (ll != size)
        return fault(s.name + ": the length field at its start says " + std::to_string(ll) + " but the segment is " +
                     std::to_string(size) + " bytes long");
    } else if (size != static_cast<std::size_t>(s.maxLength)) {
      return fault(s.name + " is " + std::to_string(size) + " bytes long; it must be " + std::to_string(s.maxLength));
    }
    if (s.Keyed() && size < static_cast<std::size_t>(s.KeyStart() + s.KeyLength() - 1))
      return fault(s.name + " is too short to hold its key field");

    const std::size_t level = static_cast<std::size_t>(s.level);
    if (s.parent >= 0) {
      if (path.size() < level - 1 || path[level - 2].segment != s.parent) {
        std::string before = path.size() >= level - 1 ? " (the segment before it at that level is " +
                                                            dbd.Segment(path[level - 2].segment).name + ")"
                                                      : "";
        return fault(s.name + " comes before any parent " + dbd.Segment(s.parent).name + " it could belong to" + before);
      }
      hkey = path[level - 2].hkey;
    } else {
      hkey.clear();
    }
    hkey += KeyPart(s, data, s.UniqueKey() ? 0 : db.NextTwin());
    if (hkey <= previous) {
      const Level& twin = path[level - 1];  // the segment before this one under the same parent
      if (twin.segment != index)
        return fault(s.name + " comes after " + dbd.Segment(twin.segment).name +
                     " under the same parent; the dependents of a segment come in hierarchical order (" + s.name +
                     " first)");
      std::string_view key = SequenceField(s, data);
      std::string_view before = std::string_view(twin.hkey).substr(twin.hkey.size() - static_cast<std::size_t>(KeyPartLength(s)) + 1,
                                                                  static_cast<std::size_t>(s.KeyLength()));
      if (key == before) return fault(s.name + ": duplicate key " + ShowKey(key) + "; its keys are unique");
      return fault(s.name + ": key " + ShowKey(key) + " comes after the greater key " + ShowKey(before) +
                   "; twins must be in ascending key order");
    }
    if (!db.Insert(hkey, index, data, error)) return fault(s.name + ": " + *error);
    path.resize(level - 1);
    path.push_back({index, hkey});
    previous.swap(hkey);
    ++count;
  }
  if (in.bad()) return fault("the file could not be read to its end");
  if (!header) return fault("the file is empty; an unload file starts with the IMSUNLOAD line");
  if (!ended) return fault("the file ends without its END line; it may have been cut short");
  if (!db.Commit(error)) {
    db.Rollback();
    return false;
  }
  result->segments = count;
  return true;
}

}  // namespace imsrt::db

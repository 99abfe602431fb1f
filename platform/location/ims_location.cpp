// ims_location.cpp - reading an IMS Location and the environment of its programs.
// SPDX-License-Identifier: Apache-2.0
#include "ims_location.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace imsloc {
namespace {

const char* LibVariable(int number) {
  const std::string name = number == 1 ? "IMSLIB" : "IMSLIB" + std::to_string(number);
  return std::getenv(name.c_str());
}

}  // namespace

LocationEntry EntryOf(std::string text, int line) {
  const EntryKind kind = IsServerText(text) ? EntryKind::Server : EntryKind::Directory;
  return LocationEntry{kind, std::move(text), line};
}

Location Location::FromText(const std::string& text) {
  Location location;
  int line = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;
    ++line;
    if (length > 0) location.Add(EntryOf(text.substr(start, length), line));
    start = end + 1;
  }
  return location;
}

bool Location::ReadFile(const std::string& path, Location* location) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  bool tooLarge = false;
  for (std::size_t n; !tooLarge && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    text.append(buffer, n);
    tooLarge = text.size() > kLargestLocationFile;
  }
  if (tooLarge) {
    std::fclose(f);
    errno = EFBIG;
    return false;
  }
  const bool ok = !std::ferror(f);
  // The caller tells the person why a file could not be read.
  const int error = ok ? 0 : (errno ? errno : EIO);
  std::fclose(f);
  errno = error;
  if (ok) *location = FromText(text);
  return ok;
}

Location Location::FromTexts(const ImsLocationTexts& texts) {
  Location location;
  for (int i = 0; i < texts.count && texts.texts != nullptr; ++i)
    location.Add(EntryOf(texts.texts[i] != nullptr ? texts.texts[i] : "", 0));
  return location;
}

ImsLocationTexts Location::Texts(std::vector<const char*>* storage) const {
  storage->clear();
  for (const LocationEntry& entry : m_entries) storage->push_back(entry.text.c_str());
  return ImsLocationTexts{static_cast<int>(storage->size()), storage->data()};
}

Location Location::FromEnvironment() {
  Location location;
  const char* dat = std::getenv("IMSDAT");
  if (dat != nullptr && *dat != '\0') {
    const std::string value = dat;
    for (std::size_t start = 0;;) {
      const std::size_t semi = value.find(';', start);
      location.Add(EntryOf(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start), 0));
      if (semi == std::string::npos) return location;
      start = semi + 1;
    }
  }
  for (int n = 1;; ++n) {
    const char* dir = LibVariable(n);
    if (dir == nullptr || *dir == '\0') return location;
    location.Add(EntryOf(dir, 0));
  }
}

bool IsServerText(const std::string& text) {
  return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

std::string ShownText(const std::string& text) {
  if (!IsServerText(text)) return text;
  std::string shown = text;
  const std::size_t start = shown.find("://") + 3;
  const std::size_t end = std::min(shown.find_first_of("/?", start), shown.size());
  const std::size_t at = shown.rfind('@', end);
  if (at != std::string::npos && at >= start) {
    const std::size_t colon = shown.find(':', start);
    if (colon < at) shown.erase(colon, at - colon);
  }
  // A password among the parameters: the parameter goes, whatever its case.
  for (std::size_t pos = shown.find('?'); pos != std::string::npos && pos < shown.size();) {
    const std::size_t next = shown.find('&', pos + 1);
    const std::string param = shown.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    if (param.rfind("password=", 0) == 0) {
      shown.erase(pos + 1, next == std::string::npos ? std::string::npos : next - pos);
      if (pos + 1 >= shown.size() || shown[pos + 1] == '&') shown.erase(pos + 1, pos + 1 < shown.size() ? 1 : 0);
      continue;
    }
    pos = next;
  }
  while (!shown.empty() && (shown.back() == '?' || shown.back() == '&')) shown.pop_back();
  return shown;
}

std::optional<LocationEntry> Location::EnvironmentCatalog(int number) {
  const char* dat = std::getenv("IMSDAT");
  if (dat != nullptr && *dat != '\0') return FromEnvironment().Catalog(number);
  const char* dir = number >= 1 ? LibVariable(number) : nullptr;
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return EntryOf(dir, 0);
}

std::optional<LocationEntry> Location::Catalog(int number) const {
  if (number < 1 || number > Count()) return std::nullopt;
  const LocationEntry& entry = m_entries[static_cast<std::size_t>(number) - 1];
  if (entry.text.empty()) return std::nullopt;
  return entry;
}

std::vector<LocationEntry> Location::Catalogs() const {
  std::vector<LocationEntry> entries;
  for (int n = 1; n <= Count(); ++n)
    if (auto entry = Catalog(n)) entries.push_back(std::move(*entry));
  return entries;
}

std::optional<std::string> Location::Directory(int number) const {
  auto entry = Catalog(number);
  if (!entry || entry->kind != EntryKind::Directory) return std::nullopt;
  return entry->text;
}

std::vector<std::string> Location::Directories() const {
  std::vector<std::string> dirs;
  for (int n = 1; n <= Count(); ++n)
    if (auto dir = Directory(n)) dirs.push_back(std::move(*dir));
  return dirs;
}

int Location::FindUnusable() const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries[static_cast<std::size_t>(i)].text.find(';') != std::string::npos) return i;
  return -1;
}

std::vector<std::pair<std::string, std::string>> Location::Environment() const {
  std::vector<std::pair<std::string, std::string>> variables;
  std::string imsdat;
  for (int n = 1; n <= Count(); ++n) {
    const std::string& text = m_entries[static_cast<std::size_t>(n) - 1].text;
    variables.emplace_back(n == 1 ? "IMSLIB" : "IMSLIB" + std::to_string(n), text);
    if (n > 1) imsdat += ';';
    imsdat += text;
  }
  variables.emplace_back("IMSDAT", imsdat);
  return variables;
}


}  // namespace imsloc

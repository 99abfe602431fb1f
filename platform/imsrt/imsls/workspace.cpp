// workspace.cpp - open documents, sources beside them and location catalogs (workspace.h).
// SPDX-License-Identifier: Apache-2.0
#include "workspace.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/location/ims_location.h"

namespace imsls {

namespace {

// Sources beside an open one are read when at most this large; a bigger file is a stage 1
// deck or data, never a DBD a PSB needs.
constexpr long long kLargestNeighbour = 4 << 20;
// A directory of more files than this is not a source library; it is not scanned.
constexpr std::size_t kMostNeighbours = 2000;

bool ReadWhole(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return {};
  std::string rest = uri.substr(scheme.size());
  std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return {};
  rest = rest.substr(slash);  // an authority (localhost) is dropped
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && Hex(rest[i + 1]) >= 0 && Hex(rest[i + 2]) >= 0) {
      path += static_cast<char>(Hex(rest[i + 1]) * 16 + Hex(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // A path holding a NUL names no file.
  return path.find('\0') == std::string::npos ? path : std::string();
}

std::string UriOfPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LocationDirectoryFor(const std::string& dir, const std::string& setting) {
  auto fromFile = [](const std::string& file) -> std::string {
    imsloc::Location location;
    if (!imsloc::Location::ReadFile(file, &location)) return {};
    // Location 1's catalog, a directory or a server's URI alike.
    const auto first = location.Catalog(1);
    return first ? first->text : std::string();
  };
  struct stat st {};
  if (!setting.empty()) {
    if (stat(setting.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return setting;
    return fromFile(setting);
  }
  for (std::string d = dir; !d.empty();) {
    if (DIR* h = opendir(d.c_str())) {
      std::vector<std::string> found;
      while (dirent* e = readdir(h)) {
        std::string n = e->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".imsl") == 0) found.push_back(n);
      }
      closedir(h);
      std::sort(found.begin(), found.end());  // the same one every time when there are several
      if (!found.empty()) return fromFile(d + "/" + found.front());
    }
    if (d == "/" || d == ".") break;
    d = DirectoryOf(d);
  }
  return {};
}

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

Document& Workspace::Open(const std::string& uri, std::string text, int version) {
  Document& doc = docs_[uri];
  doc.uri = uri;
  doc.path = PathOfUri(uri);
  doc.text = std::move(text);
  doc.version = version;
  doc.crlf = doc.text.find("\r\n") != std::string::npos;
  Reanalyse(doc);
  return doc;
}

void Workspace::Close(const std::string& uri) { docs_.erase(uri); }

Document* Workspace::Find(const std::string& uri) {
  auto it = docs_.find(uri);
  return it == docs_.end() ? nullptr : &it->second;
}

void Workspace::Reanalyse(Document& doc) {
  const std::string dir = doc.path.empty() ? std::string() : DirectoryOf(doc.path);
  catalogs_.clear();  // a build may have changed the catalog since
  doc.analysis = std::make_shared<const Analysis>(
      Analyse(doc.text, [this, dir](const std::string& name) { return Dbd(name, dir); }));
}

void Workspace::ScanDirectory(const std::string& dir) {
  if (dir.empty()) return;
  DIR* h = opendir(dir.c_str());
  if (!h) return;
  std::size_t seen = 0;
  while (dirent* e = readdir(h)) {
    if (e->d_name[0] == '.') continue;
    if (++seen > kMostNeighbours) break;
    std::string path = dir + "/" + e->d_name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestNeighbour) continue;
    CachedFile& c = files_[path];
    if (c.analysis && c.mtime == st.st_mtime && c.size == st.st_size) continue;
    std::string text;
    c.mtime = st.st_mtime;
    c.size = st.st_size;
    c.analysis = ReadWhole(path, &text) ? std::make_shared<const Analysis>(Analyse(text)) : nullptr;
  }
  closedir(h);
}

std::vector<SourceRef> Workspace::Sources(const std::string& dir) {
  std::vector<SourceRef> out;
  for (const auto& [uri, doc] : docs_) out.push_back({uri, doc.analysis});
  ScanDirectory(dir);
  for (const auto& [path, c] : files_) {
    if (!c.analysis || DirectoryOf(path) != dir) continue;
    std::string uri = UriOfPath(path);
    if (!docs_.count(uri)) out.push_back({uri, c.analysis});
  }
  return out;
}

std::optional<SourceRef> Workspace::DbdSource(const std::string& name, const std::string& dir) {
  if (name.empty()) return std::nullopt;
  for (const auto& s : Sources(dir))
    if (s.analysis && s.analysis->kind == Kind::Dbd && s.analysis->name == name) return s;
  return std::nullopt;
}

imsrt::store::Location* Workspace::Catalog(const std::string& dir) {
  std::string catalog = LocationDirectoryFor(dir, location_);
  if (catalog.empty()) return nullptr;
  auto it = catalogs_.find(catalog);
  if (it == catalogs_.end()) {
    imsrt::store::Error error;
    it = catalogs_.emplace(catalog, imsrt::store::Location::Open(catalog, imsrt::store::Location::Mode::Read,
                                                                  false, &error)).first;
  }
  return it->second.get();
}

std::optional<imsrt::psbverify::DbdInfo> Workspace::Dbd(const std::string& name, const std::string& dir) {
  if (auto s = DbdSource(name, dir); s && s->analysis->dbd) return s->analysis->dbd;
  imsrt::store::Location* catalog = Catalog(dir);
  if (!catalog) return std::nullopt;
  imsrt::store::Error e;
  const std::string key = imsrt::gen::CatalogKey(name);
  auto member = catalog->Get(imsrt::store::File::DbdGens, key, &e);
  if (!member) return std::nullopt;
  auto objects = catalog->Objects(imsrt::store::File::DbdGens, key, &e);
  if (!e.status.empty()) return std::nullopt;
  return imsrt::psbverify::DbdInfoOf(*member, objects);
}

}  // namespace imsls

// workspace.h - the sources imsls knows: the documents the editor has open, the other sources
// of their directories, and the catalog of the location a source belongs to.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"

namespace imsrt::store {
class Location;
}

namespace imsls {

struct Document {
  std::string uri;
  std::string path;  // empty when the URI is not a file
  std::string text;
  int version = 0;
  bool crlf = false;
  std::shared_ptr<const Analysis> analysis;
};

// A source found by name: where it is and what it holds.
struct SourceRef {
  std::string uri;
  std::shared_ptr<const Analysis> analysis;
};

class Workspace {
 public:
  Workspace();
  ~Workspace();

  // A location file (.imsl) or catalog directory set by the editor; empty: each source's own.
  void SetLocation(std::string location) { location_ = std::move(location); catalogs_.clear(); }

  Document& Open(const std::string& uri, std::string text, int version);
  void Close(const std::string& uri);
  Document* Find(const std::string& uri);
  // Reads and checks a document again (after its text changed, or a DBD it uses did).
  void Reanalyse(Document& doc);
  const std::map<std::string, Document>& Documents() const { return docs_; }

  // The DBD source named `name` for a source in `dir`: an open document first, then a source
  // of that directory.
  std::optional<SourceRef> DbdSource(const std::string& name, const std::string& dir);
  // Every source of `dir` and every open document, for references.
  std::vector<SourceRef> Sources(const std::string& dir);
  // The generated DBD `name` as a PSB in `dir` is checked against: its source's when there is
  // one (what the next build puts into the location), else the location catalog's.
  std::optional<imsrt::psbverify::DbdInfo> Dbd(const std::string& name, const std::string& dir);

 private:
  struct CachedFile {
    std::time_t mtime = 0;
    long long size = -1;
    std::shared_ptr<const Analysis> analysis;
  };
  void ScanDirectory(const std::string& dir);
  imsrt::store::Location* Catalog(const std::string& dir);

  std::map<std::string, Document> docs_;
  std::map<std::string, CachedFile> files_;  // by path
  std::string location_;
  std::map<std::string, std::unique_ptr<imsrt::store::Location>> catalogs_;  // by catalog directory
};

// file:///a%20b -> /a b; empty for a URI of another scheme.
std::string PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);
std::string DirectoryOf(const std::string& path);
// The catalog directory of the location a source in `dir` belongs to: `setting` (an .imsl
// file, whose first directory is taken, or a directory), else the first .imsl file found in
// `dir` or a directory above it. Empty when there is none.
std::string LocationDirectoryFor(const std::string& dir, const std::string& setting);

}  // namespace imsls

// SourceWindows.h - the host's source and listing windows: opening a source once, new sources
// from a template, utilities' reports as read-only listings.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SourceDocument.h"
#include "afx_doc.h"

// A file in a read-only listing window of `sources` (the source windows' template), titled
// `title`. Null when the file cannot be read.
CDocument* OpenListingWith(CDocTemplate& sources, const std::string& path, const std::string& title);

class SourceWindows {
 public:
  SourceWindows();
  ~SourceWindows();

  // The source at `path` in its editor (the open window, else a new one), the caret on `line`
  // (1-based; 0 leaves it). Null when the file cannot be opened.
  CDocument* OpenSource(const std::string& path, int line = 0);
  // The caret of every view of `doc` on the `occurrence`-th statement `operation` ("PCB").
  static void GoToStatement(CDocument* doc, std::string_view operation, int occurrence);
  // A utility's report in a read-only fixed-font window of its own, titled `title`. Null when
  // the file cannot be read.
  CDocument* OpenListing(const std::string& path, const std::string& title);
  // An untitled source of `kind` from its template (NEWDBD1, NEWPSB2, STAGE3, ...).
  void NewSource(SourceKind kind);
  // Asks about every source with unsaved changes; false when the person cancels.
  bool QueryCloseAll();

  // Recovery copies: when the session ends under the host (logout, SIGTERM) there is no one
  // to ask, so the unsaved text of each modified source goes to a file of its own in `dir`
  // and the sources themselves stay as they are on disk. Returns how many were written;
  // `error` holds the first failure.
  int WriteRecoveryCopies(const std::string& dir, std::string* error);
  // The recovery copies in `dir`, oldest first.
  static std::vector<std::string> RecoveryCopies(const std::string& dir);
  // The name the copy at `path` was kept for ("CUSTDB.dbd"), empty when it is no copy.
  static std::string RecoveredName(const std::string& path);
  // Opens the source of the copy at `path` (an untitled source when it was one) with the
  // copy's text as its unsaved changes, and removes the copy. Null when it cannot.
  CDocument* RestoreRecoveryCopy(const std::string& path);
  // Drops the template (the windows are closed by then).
  void Reset() { m_template.reset(); }

 private:
  std::unique_ptr<CMultiDocTemplate> m_template;
  int m_untitledCount = 0;
};

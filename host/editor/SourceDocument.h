// SourceDocument.h - the document of an IMS source (DBD, PSB, MFS, stage 1 deck) or a
// listing: its text with undo, saving, the read-only rule, new sources from templates, and
// the look-up of a generated object's source in the location directories.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "EbcdicText.h"
#include "SourceText.h"
#include "afx_doc.h"

enum class SourceKind { Unknown, Dbd, Psb, Mfs, Stage1, Listing };

// The kind a file name's extension says (.dbd, .psb, .mfs, .asm/.stage1/.s1), Unknown else.
SourceKind SourceKindOfPath(const std::string& path);
// What a source is by its statements, as Build takes it: DBD (DBD, SEGM, FIELD, LCHILD, XDFLD,
// DBDGEN), PSB (PCB, SENSEG, SENFLD, PSBGEN), MFS (FMT, MSG and their statements) or a stage 1
// deck (the system definition macros); the first statement that tells decides. Unknown for
// any other file, one that cannot be read, or a listing.
SourceKind SourceKindOfContent(const std::string& path);
const char* SourceKindName(SourceKind kind);  // "DBD", "PSB", "MFS", "stage 1", "listing", "text"
// Whether the generators or the stage 1 extract build this kind.
bool IsBuildableKind(SourceKind kind);

class SourceDocument : public CDocument {
 public:
  // A new source from the template of `kind`, named `name` until it is saved.
  bool NewFromTemplate(SourceKind kind, const std::string& name);
  bool OnNewDocument() override;
  bool OnOpenDocument(const char* path) override;
  void SetPathName(const char* path, bool addToRecent = true) override;
  // Writes the text to `path` (through a new file that replaces the old one; a symbolic link's
  // target is what is replaced, the link stays); false with the reason in `error`.
  bool SaveTo(const std::string& path, std::string* error);

  // What the file on disk did since it was read or saved here.
  enum class DiskChange { None, Changed, Removed };
  DiskChange ChangeOnDisk() const;
  // Looks at the file: an unmodified source takes what is on disk now; a modified one keeps
  // the person's text and asks before its next save. True when the text was reloaded.
  bool CheckDisk();
  bool IsModified() override { return m_text.IsModified(); }
  // Asks whether to save a modified source before it closes; false when the person cancels
  // or the save fails.
  bool SaveModified();

  // A listing opened for reading only (a utility's report), shown without card columns.
  void MakeListing(const std::string& title);

  SourceText& Text() { return m_text; }
  const SourceText& Text() const { return m_text; }
  SourceKind Kind() const { return m_kind; }
  bool IsUntitled() const { return m_strPathName.IsEmpty(); }
  bool IsReadOnly() const { return !m_readOnlyReason.empty(); }
  // The name shown in titles and questions: the file's name, or the new source's name.
  std::string DisplayName() const;

  // The one way the text changes: views and front ends call it; every view hears of it.
  // False when the document is read-only or the range is outside the text.
  bool Edit(std::size_t offset, std::size_t length, std::string_view insert, bool newStep = false);
  std::optional<std::size_t> Undo();
  std::optional<std::size_t> Redo();
  int ReplaceAll(std::string_view what, std::string_view with, const FindOptions& options);

  void OnFileSave();
  void OnFileSaveAs();
  void OnUpdateFileSave(CCmdUI* ui);
  void OnUpdateFileSaveAs(CCmdUI* ui);
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classSourceDocument;
  const CRuntimeClass* GetRuntimeClass() const override;

 private:
  void TextChanged();
  void UpdateTitle();
  bool Load(const std::string& path, std::string* error);
  // Takes the file's text again, dropping the unsaved changes; false when it cannot be read.
  bool Reload();
  // Before a save over a file that changed on disk: true to go on with the save.
  bool ConfirmOverwrite();
  void CompareWithDisk();
  void RememberDisk();

  struct DiskStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const DiskStamp&) const = default;
  };
  static DiskStamp StampOf(const std::string& path);

  SourceText m_text;
  SourceKind m_kind = SourceKind::Unknown;
  std::string m_untitledName;
  std::string m_readOnlyReason;
  std::string m_listingTitle;
  bool m_crlf = false;    // the file's lines end with CR LF: saved that way again
  bool m_latin1 = false;  // the file is not UTF-8: read and saved as Latin-1
  EbcdicForm m_ebcdic;    // an EBCDIC file's page and line form (no page: not EBCDIC)
  bool m_wasModified = false;
  DiskStamp m_disk;  // the file as it was when read or last saved here
};

// What a document name asks for: "DBD NAME.VoVIZUZ", "PSB NAME PCB.VoVIZUZ" or, for a
// generated MFS format, "MFS NAME.VoVIZUZ" (NAME a MOD, MID or FMT name).
struct SourceRequest {
  std::string kind;  // "DBD", "PSB" or "MFS"
  std::string name;
  int pcb = 0;       // the PCB number a PSB request names, 0 when none
};
bool ParseSourceDocumentName(const std::string& documentName, SourceRequest* request);
// The source file of `request` in one of `directories`: NAME with the extension of its kind
// (".dbd" or ".psb"), name and extension compared without regard to case. Empty when none.
std::string FindSourceFile(const SourceRequest& request, const std::vector<std::string>& directories);
// The MFS source that defines `name`: the first .mfs file (in name order, directory by
// directory) with a MSG or FMT statement labelled `name`, and that statement's line. Empty
// when none.
std::string FindMfsSourceFile(const std::string& name, const std::vector<std::string>& directories, int* line);
// Why a file cannot be changed ("the file is read-only", "the location ... is read-only"), or
// empty when it can. A file without write permission counts as read-only for every user.
std::string ReadOnlyReasonOf(const std::string& path);

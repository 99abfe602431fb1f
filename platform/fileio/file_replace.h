// file_replace.h - replaces a file whole or not at all: a private temporary file beside it,
// synced, renamed over it, the directory synced; a planted link is never written through.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace fileio {

// What happens when the name to be written is a symbolic link.
enum class LinkPolicy {
  Refuse,       // the link is an error; nothing is written
  WriteTarget,  // the file the link names is replaced, when the link is the user's own (or root's)
};

struct ReplaceOptions {
  LinkPolicy links = LinkPolicy::Refuse;
  // The mode a new file asks for; the user's umask, default ACLs and a setgid directory's
  // group apply to it as to any file the user creates. A replaced file keeps its own mode.
  mode_t newMode = 0666;
  // The file must not exist yet: a file that appeared meanwhile is an error, never replaced.
  bool createOnly = false;
  // False for a file that is thrown away when its program ends (a temporary profile): it is
  // still replaced whole, but neither it nor its directory is synced to the disk first.
  bool durable = true;
};

// One replacement of `path`. Write the new contents to Descriptor() (or let another library
// write TempPath()), then Commit(); a ReplacementFile destroyed before Commit leaves `path`
// as it was. Temporary files have names of their own (`.NAME.imside-tmp-XXXXXXXX`), and those
// left behind by a killed writer are removed by the next Open of the same name.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile() { Abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // False with the reason (no file is made) when the directory cannot be written, `path` is
  // a link the policy refuses, is not a regular file, or exists under createOnly.
  bool Open(const std::string& path, const ReplaceOptions& options, std::string* reason);
  bool Open(const std::string& path, std::string* reason) { return Open(path, ReplaceOptions{}, reason); }
  // Appends to the temporary file; an error is kept and reported by Commit.
  bool Write(std::string_view data);
  int Descriptor() const { return m_fd; }
  const std::string& TempPath() const { return m_temp; }
  // The file that will be replaced (the link's target under LinkPolicy::WriteTarget).
  const std::string& TargetPath() const { return m_target; }
  // Syncs the temporary file, puts it in place of the file and syncs the directory (unless the
  // options said it need not last). False with the reason (the file stays as it was) on any
  // failure, a full disk among them.
  bool Commit(std::string* reason);
  // Removes the temporary file.
  void Abandon();

 private:
  std::string m_target, m_temp;
  int m_fd = -1;
  int m_writeErrno = 0;
  bool m_exists = false, m_createOnly = false, m_durable = true;
  mode_t m_mode = 0;
  gid_t m_gid = 0;
};

// `data` as the whole new contents of `path`.
bool ReplaceFile(const std::string& path, std::string_view data, const ReplaceOptions& options, std::string* reason);
inline bool ReplaceFile(const std::string& path, std::string_view data, std::string* reason) {
  return ReplaceFile(path, data, ReplaceOptions{}, reason);
}

// Whether `name` (a file name without directory) is a temporary file of a replacement.
bool IsReplacementTemp(std::string_view name);

}  // namespace fileio

// private_file.h - opens a log or trace file that only its user writes: never through a link,
// never a file of another user.
#pragma once

#include <string>

namespace fileio {

// A descriptor open for appending to `path` (close-on-exec), or -1 with the reason: `path` is
// a symbolic link, not a regular file, or another user's. A new file is made 0600, or 0660
// in a directory whose setgid bit shares it with a team (less the umask in both cases).
int OpenOwnFileForAppend(const std::string& path, std::string* reason);

}  // namespace fileio

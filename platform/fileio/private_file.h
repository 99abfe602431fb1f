// private_file.h - opens a log or trace file, or the directory for them, that only its user
// writes: never through a link another user planted, never a file of another user.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace fileio {

// A descriptor open for appending to `path` (close-on-exec), or -1 with the reason: `path` is
// a symbolic link, not a regular file, or another user's. A new file is made 0600, or 0660
// in a directory whose setgid bit shares it with a team (less the umask in both cases).
int OpenOwnFileForAppend(const std::string& path, std::string* reason);

// A descriptor open for writing the data set or listing `path` names (close-on-exec, from
// its start when `truncate`, else at its start without cutting it), or -1 with the reason: the
// last component is a symbolic link (a link planted in a shared directory must not redirect
// the output), or it is neither a regular file nor a device such as /dev/null. A new file takes
// the umask and a setgid directory's group, so that a team directory shares it; another
// member's file there is written as its mode allows.
int OpenOutputFile(const std::string& path, bool truncate, std::string* reason);

// A descriptor of the directory `path`, each missing directory on the way made (0700). The
// directory itself must be the user's own and no link; each one above it must belong to the
// user or root, be written by no one else unless it is sticky (as /tmp), and be reached
// through links of the user's own or root's only. -1 with the reason, naming the directory.
int OpenOwnDirectoryPath(const std::string& path, std::string* reason);

// The user's directory for the product's state: $XDG_STATE_HOME/imside, else
// ~/.local/state/imside.
std::string StateDirectory();

}  // namespace fileio

// ProfileStore.cpp - the host's profile and the removal of a temporary one.
// SPDX-License-Identifier: Apache-2.0
#include "ProfileStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#include <vector>

namespace {

// A temporary profile is removed when the host is ended by a signal too: the handler may
// only use what is safe in a signal, so the names are kept ready in fixed buffers.
char s_signalProfileDir[4096];
char s_signalProfileFile[4096 + 16];
volatile std::sig_atomic_t s_signalProfileSet = 0;

extern "C" void RemoveProfileAndEnd(int signal) {
  if (s_signalProfileSet) {
    unlink(s_signalProfileFile);
    rmdir(s_signalProfileDir);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void RemoveTemporaryProfileOnSignal(const std::string& dir) {
  if (dir.size() >= sizeof s_signalProfileDir) return;
  std::memcpy(s_signalProfileDir, dir.c_str(), dir.size() + 1);
  std::snprintf(s_signalProfileFile, sizeof s_signalProfileFile, "%s/imside.ini", dir.c_str());
  s_signalProfileSet = 1;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) std::signal(signal, RemoveProfileAndEnd);
  }
}

void ForgetTemporaryProfileOnSignal() { s_signalProfileSet = 0; }

// Removes `path` with its files and, `depth` levels down, its folders.
void RemoveOwnDirectory(const std::string& path, int depth) {
  if (DIR* dir = opendir(path.c_str())) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names)
      if (unlink((path + "/" + name).c_str()) != 0 && depth > 0) RemoveOwnDirectory(path + "/" + name, depth - 1);
  }
  rmdir(path.c_str());
}

}  // namespace

bool ProfileStore::Open(const std::string& given, std::string* error) {
  std::string path = given;
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/imside-profile-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      *error = "cannot create a temporary profile in " + tmpl.substr(0, tmpl.find_last_of('/'));
      return false;
    }
    m_tempDir = tmpl;
    path = m_tempDir + "/imside.ini";
    RemoveTemporaryProfileOnSignal(m_tempDir);
  }
  m_profile.Load(path);
  // The temporary profile goes with the host: its saves need not wait for the disk (each cost
  // a script run about half a millisecond, more on a busy disk).
  m_profile.SetThrowaway(!m_tempDir.empty());
  if (m_profile.IsNew()) {
    // A new profile switches the IMS locations on, so that the demo opens.
    m_profile.Set("Ide", "Enable IMSL", "1");
    m_profile.Set("Ide", "IMS All Categories", "1");
    m_profile.Save();
  }
  return true;
}

void ProfileStore::Discard() {
  if (m_tempDir.empty()) return;
  ForgetTemporaryProfileOnSignal();
  // The directory is the host's own (mkdtemp): whatever is in it goes, the profile, any file
  // a save left half way, and the folders kept beside the profile (recovery copies).
  RemoveOwnDirectory(m_tempDir, 1);
  m_tempDir.clear();
}

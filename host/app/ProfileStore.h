// ProfileStore.h - the host's profile: the person's file, or a fresh temporary one that goes
// with the host (also when a signal ends it).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "afx_profile.h"

class ProfileStore {
 public:
  ProfileStore() = default;
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;
  ~ProfileStore() { Discard(); }

  // Loads `path`, or makes a temporary profile when it is empty; a new profile gets the
  // settings that let the demo open.
  bool Open(const std::string& path, std::string* error);
  CIniProfile& Profile() { return m_profile; }
  const std::string& Path() const { return m_profile.Path(); }
  // Removes the temporary profile (if one was made); also for a run that ends without
  // unwinding.
  void Discard();

 private:
  CIniProfile m_profile;
  std::string m_tempDir;
};

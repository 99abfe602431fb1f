// program_module.h - the program imsrun runs: a GnuCOBOL module (cobc -m) or a shared
// library with a C entry, loaded into the process and called at its entry with the PCBs.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace imsrt::imsrun {

enum class Language { Cobol, C };

class ProgramModule {
 public:
  ~ProgramModule();

  // Loads the module and finds its entry: `entry`, else the module's name in upper case (a
  // COBOL PROGRAM-ID), else DLITCBL. The module decides how it is called: one made by
  // GnuCOBOL (it needs COBOL's run-time) is called as COBOL, any other as C, whatever the PSB's
  // LANG= says. False with a message when the file cannot be loaded or has none of these entries.
  bool Load(const std::string& path, const std::string& entry, std::string* error);
  Language Kind() const { return m_language; }
  const std::string& Entry() const { return m_entry; }

  // Calls the entry with one PCB address per parameter; answers the program's return code.
  int Run(const std::vector<unsigned char*>& pcbs);

  static constexpr std::size_t kMaxPcbs = 32;

 private:
  void* m_handle = nullptr;
  void* m_function = nullptr;
  Language m_language = Language::C;
  std::string m_entry;
};

}  // namespace imsrt::imsrun

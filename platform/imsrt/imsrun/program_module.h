// program_module.h - the program imsrun runs: a GnuCOBOL module (cobc -m) or a shared
// library with a C entry, loaded into the process and called at its entry with the PCBs.
#pragma once

#include <string>
#include <vector>

namespace imsrt::imsrun {

enum class Language { Cobol, C };

class ProgramModule {
 public:
  ~ProgramModule();

  // Loads the module and finds its entry: `entry`, else DLITCBL, else the module's name in
  // upper case (a COBOL PROGRAM-ID). False with a message when the file cannot be loaded or
  // has none of these entries.
  bool Load(const std::string& path, Language language, const std::string& entry, std::string* error);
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

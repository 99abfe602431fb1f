// program_module.cpp - loading and calling the program.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsrun/program_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#ifdef IMSRUN_HAVE_LIBCOB
#include <libcob.h>
#endif

namespace imsrt::imsrun {

namespace {

using Pointer = void*;

// A call with exactly N pointer arguments, for a C entry that takes N PCBs.
template <std::size_t... I>
int CallWith(void* function, const std::vector<unsigned char*>& pcbs, std::index_sequence<I...>) {
  using Entry = int (*)(decltype(I, Pointer())...);
  return reinterpret_cast<Entry>(function)(static_cast<Pointer>(I < pcbs.size() ? pcbs[I] : nullptr)...);
}

template <std::size_t... N>
constexpr auto CallTable(std::index_sequence<N...>) {
  return std::array<int (*)(void*, const std::vector<unsigned char*>&), sizeof...(N)>{
      [](void* f, const std::vector<unsigned char*>& p) { return CallWith(f, p, std::make_index_sequence<N>()); }...};
}

std::string Stem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// How many COBOL programs a GnuCOBOL module holds: cobc gives each one a local function
// NAME_module_init, named in the file's symbol table. -1 when that cannot be told (a
// stripped module, say).
int CobolProgramsIn(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  void* map = fstat(fd, &st) == 0 && st.st_size > 0
                  ? mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                  : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return -1;
  const auto size = static_cast<std::size_t>(st.st_size);
  const auto* base = static_cast<const unsigned char*>(map);
  int programs = -1;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
  const auto within = [size](std::size_t offset, std::size_t length) { return offset <= size && length <= size - offset; };
  if (within(0, sizeof(Elf64_Ehdr)) && std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 &&
      header->e_ident[EI_CLASS] == ELFCLASS64 && header->e_shentsize == sizeof(Elf64_Shdr) &&
      within(header->e_shoff, std::size_t{header->e_shnum} * sizeof(Elf64_Shdr))) {
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    for (std::size_t i = 0; i < header->e_shnum; ++i) {
      const Elf64_Shdr& symtab = sections[i];
      if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= header->e_shnum) continue;
      const Elf64_Shdr& strtab = sections[symtab.sh_link];
      if (!within(symtab.sh_offset, symtab.sh_size) || !within(strtab.sh_offset, strtab.sh_size)) break;
      const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + symtab.sh_offset);
      const char* names = reinterpret_cast<const char*>(base + strtab.sh_offset);
      programs = 0;
      for (std::size_t n = 0; n < symtab.sh_size / sizeof(Elf64_Sym); ++n) {
        if (symbols[n].st_name >= strtab.sh_size || ELF64_ST_TYPE(symbols[n].st_info) != STT_FUNC) continue;
        const char* name = names + symbols[n].st_name;
        const std::size_t length = strnlen(name, strtab.sh_size - symbols[n].st_name);
        constexpr std::string_view kInit = "_module_init";
        if (length > kInit.size() && std::string_view(name, length).ends_with(kInit)) ++programs;
      }
      break;
    }
  }
  munmap(map, size);
  return programs;
}

}  // namespace

ProgramModule::~ProgramModule() {
  // The module stays loaded: a COBOL run-time may still refer to it while the process ends.
}

bool ProgramModule::Load(const std::string& path, const std::string& entry, std::string* error) {
  // Global, so that the COBOL run-time finds the entry and the module finds CBLTDLI.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!m_handle) {
    const char* why = dlerror();
    *error = "the program " + path + " cannot be loaded: " + (why ? why : "unknown reason");
    return false;
  }
  // A GnuCOBOL module needs COBOL's run-time: the lookup through its handle searches the module
  // and what it needs only, so a C module does not find it even where imsrun has it loaded.
  m_language = dlsym(m_handle, "cob_init") ? Language::Cobol : Language::C;
#ifdef IMSRUN_HAVE_LIBCOB
  if (m_language == Language::Cobol) cob_init(0, nullptr);
#else
  if (m_language == Language::Cobol) {
    *error = "this imsrun was built without GnuCOBOL's run-time; COBOL programs cannot run";
    return false;
  }
#endif
  // The program's own entry before the generic one, where a module has both, but for a
  // COBOL module of one program: there DLITCBL is an ENTRY of that program, the one that
  // takes the PCBs (its PROCEDURE DIVISION often takes none).
  std::vector<std::string> names;
  if (!entry.empty()) names.push_back(entry);
  else if (m_language == Language::Cobol && CobolProgramsIn(path) <= 1) names = {"DLITCBL", Stem(path)};
  else names = {Stem(path), "DLITCBL"};
  for (const std::string& name : names)
    if ((m_function = dlsym(m_handle, name.c_str()))) {
      m_entry = name;
      return true;
    }
  std::string tried;
  for (const std::string& name : names) tried += (tried.empty() ? "" : ", ") + name;
  *error = "the program " + path + " has no entry " + tried;
  return false;
}

int ProgramModule::Run(const std::vector<unsigned char*>& pcbs) {
#ifdef IMSRUN_HAVE_LIBCOB
  if (m_language == Language::Cobol) {
    // Through the COBOL run-time, which tells the program how many arguments it was given.
    std::vector<void*> arguments(pcbs.begin(), pcbs.end());
    return cob_call(m_entry.c_str(), static_cast<int>(arguments.size()), arguments.data());
  }
#endif
  static constexpr auto kTable = CallTable(std::make_index_sequence<kMaxPcbs + 1>());
  return kTable[pcbs.size() <= kMaxPcbs ? pcbs.size() : kMaxPcbs](m_function, pcbs);
}

}  // namespace imsrt::imsrun

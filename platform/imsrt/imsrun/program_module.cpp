// program_module.cpp - loading and calling the program.
#include "platform/imsrt/imsrun/program_module.h"

#include <dlfcn.h>

#include <array>
#include <cctype>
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

}  // namespace

ProgramModule::~ProgramModule() {
  // The module stays loaded: a COBOL run-time may still refer to it while the process ends.
}

bool ProgramModule::Load(const std::string& path, Language language, const std::string& entry, std::string* error) {
  m_language = language;
#ifdef IMSRUN_HAVE_LIBCOB
  if (language == Language::Cobol) cob_init(0, nullptr);
#else
  if (language == Language::Cobol) {
    *error = "this imsrun was built without GnuCOBOL's run-time; COBOL programs cannot run";
    return false;
  }
#endif
  // Global, so that the COBOL run-time finds the entry and the module finds CBLTDLI.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!m_handle) {
    const char* why = dlerror();
    *error = "the program " + path + " cannot be loaded: " + (why ? why : "unknown reason");
    return false;
  }
  std::vector<std::string> names;
  if (!entry.empty()) names.push_back(entry);
  else names = {"DLITCBL", Stem(path)};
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

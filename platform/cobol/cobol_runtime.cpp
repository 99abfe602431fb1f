// cobol_runtime.cpp - entry resolution, install directory and file status of the COBOL run-time.
// SPDX-License-Identifier: Apache-2.0
#include "cobol_runtime.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_mutex;
std::map<std::string, void*>& Registered() {
  static std::map<std::string, void*> entries;
  return entries;
}
// Every module this run-time has loaded, by full path; they stay loaded for the process.
std::map<std::string, void*>& Loaded() {
  static std::map<std::string, void*> modules;
  return modules;
}
// The modules loaded through COBOLgetpf's module step, in load order.
std::vector<void*>& HostLoaded() {
  static std::vector<void*> modules;
  return modules;
}

std::string ModuleDirectory() {
  const char* configured = std::getenv("IMSRT_MODULE_DIR");
  if (configured != nullptr && *configured != '\0') {
    std::string dir = configured;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ResolveCobolEntry), &info) != 0 && info.dli_fname) {
    std::string self = info.dli_fname;
    std::size_t slash = self.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    return dir + "/imsrt";
  }
  return "imsrt";
}

enum class Defines { Yes, No, Unknown };

// Whether the module at `path` defines `name` among its dynamic symbols, read from its file
// without loading it; Unknown for a file that is no ELF object of this machine's kind or that
// cannot be read (it is then loaded to find out).
Defines DefinesSymbol(const std::string& path, const std::string& name) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Defines::Unknown;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  auto read = [&](void* to, std::size_t size, std::uint64_t at) {
    return pread(fd, to, size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
  };
  constexpr unsigned char kOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  constexpr std::uint64_t kLargest = 64u << 20;  // a table larger than this is no module's
  Elf64_Ehdr header{};
  if (!read(&header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != kOrder ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
    return Defines::Unknown;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read(sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) return Defines::Unknown;
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_DYNSYM) continue;
    if (table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym) || table.sh_size > kLargest ||
        sections[table.sh_link].sh_size > kLargest)
      return Defines::Unknown;
    const Elf64_Shdr& strings = sections[table.sh_link];
    std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
    std::string names(strings.sh_size, '\0');
    if (!read(symbols.data(), symbols.size() * sizeof(Elf64_Sym), table.sh_offset) ||
        !read(names.data(), names.size(), strings.sh_offset))
      return Defines::Unknown;
    names.push_back('\0');
    for (const Elf64_Sym& symbol : symbols) {
      const unsigned bind = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) || symbol.st_name >= names.size())
        continue;
      if (name == names.c_str() + symbol.st_name) return Defines::Yes;
    }
    return Defines::No;
  }
  return Defines::Unknown;
}

void* LoadModule(const std::string& path) {
  auto it = Loaded().find(path);
  if (it != Loaded().end()) return it->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) Loaded().emplace(path, handle);
  return handle;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
      return false;
  return true;
}

// "ZQIMSGEN.DLL" -> "zqimsgen.so"; a name already ending in ".so" only loses its case.
std::string ModuleFileName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (EndsWithNoCase(name, ".dll")) name.resize(name.size() - 4);
  else if (EndsWithNoCase(name, ".so")) name.resize(name.size() - 3);
  return name + ".so";
}

bool IsModuleName(const std::string& name) {
  return EndsWithNoCase(name, ".dll") || EndsWithNoCase(name, ".so");
}

void* FindInModules(const std::string& name) {
  const std::string dir = ModuleDirectory();
  std::vector<std::string> files;
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* item = readdir(listing)) {
      std::string file = item->d_name;
      if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0) files.push_back(file);
    }
    closedir(listing);
  }
  std::sort(files.begin(), files.end());
  // Only a module that defines the entry is loaded for it: loading every module before it in
  // name order cost a location's first catalog request a module it never used (imsdev.so,
  // with its libraries bound at once). When none defines it itself, it may still come from a
  // library one of them uses: then each is loaded and asked, as before.
  auto find = [&](bool every) -> void* {
    for (const std::string& file : files) {
      const std::string path = dir + "/" + file;
      if (!every && Loaded().count(path) == 0 && DefinesSymbol(path, name) == Defines::No) continue;
      void* handle = LoadModule(path);
      if (handle == nullptr) continue;
      if (void* entry = dlsym(handle, name.c_str())) return entry;
    }
    return nullptr;
  };
  if (void* entry = find(false)) return entry;
  return find(true);
}

void* Resolve(const char* name, bool registeredFirst) {
  if (name == nullptr || *name == '\0') return nullptr;
  std::string text = name;
  if (registeredFirst) {
    auto it = Registered().find(text);
    if (it != Registered().end()) return it->second;
  }
  if (IsModuleName(text)) {
    if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos)
      return nullptr;
    return LoadModule(ModuleDirectory() + "/" + ModuleFileName(text));
  }
  return FindInModules(text);
}

}  // namespace

extern "C" {

void* ResolveCobolEntry(int /*option*/, const char* name) {
  try {
    std::lock_guard lock(g_mutex);
    return Resolve(name, true);
  } catch (...) {
    return nullptr;
  }
}

void* LookupCobolModuleEntry(const char* name) {
  try {
    std::lock_guard lock(g_mutex);
    return Resolve(name, false);
  } catch (...) {
    return nullptr;
  }
}

void RegisterCobolEntry(const char* name, void* address) {
  if (name == nullptr) return;
  try {
    std::lock_guard lock(g_mutex);
    if (address == nullptr) Registered().erase(name);
    else Registered()[name] = address;
  } catch (...) {
  }
}

int GetInstallDir(int /*flags*/, const int32_t params[5], const char* /*component*/,
                  const char* /*sub*/, char* buffer) {
  if (buffer == nullptr) return 1;
  try {
    std::size_t size = params != nullptr ? static_cast<std::size_t>(std::max(params[4], 0)) : 260;
    std::string dir;
    {
      std::lock_guard lock(g_mutex);
      dir = ModuleDirectory();
    }
    if (size == 0) return 2;
    if (dir.size() + 1 > size) {
      buffer[0] = '\0';
      return 2;
    }
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 0;
  } catch (...) {
    return 3;
  }
}

int CheckFileExist(const char* name, unsigned char details[16]) {
  if (name == nullptr || *name == '\0') return 1;
  try {
    std::string path = name;
    // Names may come quoted, as the host writes them into its parameter blocks.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
      path = path.substr(1, path.size() - 2);
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 1;
    if (details == nullptr) return 0;
    std::tm local{};
    time_t seconds = info.st_mtim.tv_sec;
    localtime_r(&seconds, &local);
    auto size = static_cast<std::uint64_t>(info.st_size);
    for (int i = 0; i < 8; ++i) details[i] = static_cast<unsigned char>(size >> (56 - 8 * i));
    const int year = local.tm_year + 1900;
    details[8] = static_cast<unsigned char>(local.tm_mday);
    details[9] = static_cast<unsigned char>(local.tm_mon + 1);
    details[10] = static_cast<unsigned char>((year >> 8) & 0xff);
    details[11] = static_cast<unsigned char>(year & 0xff);
    details[12] = static_cast<unsigned char>(local.tm_hour);
    details[13] = static_cast<unsigned char>(local.tm_min);
    details[14] = static_cast<unsigned char>(local.tm_sec);
    details[15] = static_cast<unsigned char>(info.st_mtim.tv_nsec / 10000000);
    return 0;
  } catch (...) {
    return 2;
  }
}

void* COBOLgetpf(const char* name, int /*option*/) {
  if (name == nullptr || *name == '\0') return nullptr;
  try {
    std::lock_guard lock(g_mutex);
    std::string text = name;
    std::size_t cut = text.find_last_of("/\\");
    if (cut != std::string::npos || IsModuleName(text)) {
      // A module path: both separators count, and the module is its lower-case .so file.
      std::string dir = cut == std::string::npos ? ModuleDirectory() : text.substr(0, cut);
      std::replace(dir.begin(), dir.end(), '\\', '/');
      if (dir.empty()) dir = "/";
      const std::string file = ModuleFileName(cut == std::string::npos ? text : text.substr(cut + 1));
      void* handle = LoadModule(dir + (dir.back() == '/' ? "" : "/") + file);
      if (handle != nullptr &&
          std::find(HostLoaded().begin(), HostLoaded().end(), handle) == HostLoaded().end())
        HostLoaded().push_back(handle);
      return handle;
    }
    auto it = Registered().find(text);
    if (it != Registered().end()) return it->second;
    for (void* handle : HostLoaded())
      if (void* entry = dlsym(handle, text.c_str())) return entry;
    return nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"

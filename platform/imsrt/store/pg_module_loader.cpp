// pg_module_loader.cpp - opens a postgresql:// location through libimspgstore.so, loaded the
// first time one is opened, so that a program that never opens one never maps libpq.
//
// The module is looked for at one absolute path only, derived from the file this code is
// linked into (the program in bin/, a library in lib/imside/, a run-time module or plug-in in
// lib/imside/imsrt or plugins/) as the installation and the build tree lay them out: never on
// the library search path, the working directory or an environment variable, where another
// user could plant a file of that name.
// SPDX-License-Identifier: Apache-2.0
#include "pg_module.h"
#include "program_version.h"
#include "server_location.h"
#include "store_rules.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace imsrt::store {

namespace pgmodule {
namespace {

// Its address names the file (program or shared object) that holds this copy of the loader.
void Anchor() {}

// The real path of the file holding this code, or empty.
std::string OwnFile() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&Anchor), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  // The program itself has no name in its link map (dladdr gives argv[0], which may be
  // relative or anything the caller chose).
  const char* file = map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : "/proc/self/exe";
  char* real = realpath(file, nullptr);
  if (real == nullptr) return {};
  std::string path = real;
  std::free(real);
  return path;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// lib/imside/libimspgstore.so of the installation (or build tree) that holds `file`.
std::string ModulePathFor(const std::string& file) {
  const std::string dir = file.substr(0, file.rfind('/'));
  if (EndsWith(dir, "/lib/imside")) return dir + "/" + kFileName;
  const std::string parent = dir.substr(0, dir.rfind('/'));
  if (EndsWith(parent, "/lib/imside")) return parent + "/" + kFileName;
  return parent + "/lib/imside/" + kFileName;
}

struct Loaded {
  const Entry* entry = nullptr;
  std::string problem;
};

Loaded Load() {
  Loaded loaded;
  const std::string own = OwnFile();
  if (own.empty()) {
    loaded.problem = "the program's own file cannot be found to look for " + std::string(kFileName) + " beside it";
    return loaded;
  }
  const std::string path = ModulePathFor(own);
  // Kept loaded for the life of the process: its locations' code lives in it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.problem = why != nullptr ? why : path + ": cannot be loaded";
    return loaded;
  }
  auto function = reinterpret_cast<EntryFunction>(dlsym(handle, kEntryName));
  const Entry* entry = function != nullptr ? function(kInterfaceVersion) : nullptr;
  if (entry == nullptr || entry->version != kInterfaceVersion || entry->product == nullptr ||
      std::strcmp(entry->product, imside::ProductVersion()) != 0) {
    loaded.problem = path + " is from another build of imside (this program is " + imside::ProductVersion() +
                     ", interface " + std::to_string(kInterfaceVersion) + ")";
    return loaded;
  }
  loaded.entry = entry;
  return loaded;
}

}  // namespace

const Entry* Module(Error* error) {
  static const Loaded loaded = Load();
  if (loaded.entry == nullptr)
    rules::SetError(error, status::kIoError, "PostgreSQL support is not installed: " + loaded.problem);
  return loaded.entry;
}

}  // namespace pgmodule

std::unique_ptr<Location> OpenServerLocation(const std::string& uri, Location::Mode mode, bool create, Error* error) {
  if (error != nullptr) *error = Error{};
  try {
    const pgmodule::Entry* module = pgmodule::Module(error);
    return module != nullptr ? module->openCatalog(uri, mode, create, error) : nullptr;
  } catch (const std::bad_alloc&) {
    rules::SetError(error, status::kIoError, "out of memory opening the catalog of " + ShownLocation(uri));
    return nullptr;
  }
}

}  // namespace imsrt::store

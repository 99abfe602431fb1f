// PluginLoader.cpp - dlopen of plug-in modules with their checks.
// SPDX-License-Identifier: Apache-2.0
#include "PluginLoader.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>

#include <exception>

#include "ide_app.h"
#include "ide_fragment.h"

std::vector<LoadedPlugin> PluginLoader::LoadDirectory(const std::string& directory, std::vector<std::string>* problems) {
  std::vector<std::string> files;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) files.push_back(n);
    }
    closedir(d);
  } else {
    problems->push_back(directory + ": the plug-in directory cannot be read");
  }
  std::sort(files.begin(), files.end());
  std::vector<LoadedPlugin> loaded;
  for (const std::string& f : files) {
    LoadedPlugin plugin;
    std::string problem;
    if (Load(directory + "/" + f, &plugin, &problem)) {
      loaded.push_back(std::move(plugin));
    } else {
      problems->push_back(problem);
    }
  }
  return loaded;
}

bool PluginLoader::Load(const std::string& path, LoadedPlugin* plugin, std::string* problem) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  plugin->name = name;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *problem = name + ": cannot be loaded: " + (why ? why : "unknown reason");
    return false;
  }
  auto* version = static_cast<const std::uint32_t*>(dlsym(handle, "RerUzidVersion"));
  if (!version) {
    *problem = name + ": missing export RerUzidVersion";
    dlclose(handle);
    return false;
  }
  if (*version != kHostInterfaceVersion) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ": wrong version %u (the host needs %u)", *version, kHostInterfaceVersion);
    *problem = name + buf;
    dlclose(handle);
    return false;
  }
  auto init = reinterpret_cast<int (*)()>(dlsym(handle, "InitFragment"));
  if (!init) {
    *problem = name + ": missing export InitFragment";
    dlclose(handle);
    return false;
  }
  plugin->doCmdLine = reinterpret_cast<int (*)(int, char**)>(dlsym(handle, "DoCmdLine"));
  plugin->doCmdLineHelp = reinterpret_cast<int (*)()>(dlsym(handle, "DoCmdLineHelp"));

  CIdeApp* app = IdeGetApp();
  std::size_t before = app ? app->GetFragments().size() : 0;
  // From here on the module stays loaded whatever happens: it may have registered objects.
  int rc = 0;
  try {
    rc = init();
  } catch (const std::exception& e) {
    *problem = name + ": InitFragment threw an exception: " + e.what();
    return false;
  } catch (...) {
    *problem = name + ": InitFragment threw an exception";
    return false;
  }
  if (rc != 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ": InitFragment failed (%d)", rc);
    *problem = name + buf;
    return false;
  }
  if (app) {
    const auto& all = app->GetFragments();
    plugin->fragments.assign(all.begin() + static_cast<long>(before), all.end());
    if (plugin->fragments.empty()) {
      *problem = name + ": InitFragment registered no plug-in object";
      return false;
    }
  }
  for (CIdeFragment* f : plugin->fragments)
    if (AfxModule* m = AfxFindModule(f->m_hInstance)) plugin->module = m;
  if (auto* ranges = static_cast<const std::uint32_t(*)[3]>(dlsym(handle, "IdeResource")); ranges && plugin->module && app) {
    std::vector<IdeResourceRange> list;
    for (int i = 0; i < 64 && ranges[i][0] != 0; ++i) list.push_back({ranges[i][0], ranges[i][1], ranges[i][2]});
    app->SetModuleRanges(plugin->module, std::move(list));
  }
  plugin->handle = handle;
  return true;
}

// HostPlugins.cpp - the host's plug-ins: their start-up, guarded calls, commands, switching
// one off, and the interfaces the host asks them for.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "HostApp.h"
#include "afx_filedialog.h"
#include "afx_frontend.h"
#include "ide_fragment.h"
#include "ide_ims_interfaces.h"

void HostApp::StartPlugins() {
  if (m_pluginsStarted) return;
  m_pluginsStarted = true;
  PluginLoader loader;
  m_plugins = loader.LoadDirectory(m_settings.pluginDir, &m_problems);
  for (const std::string& p : m_problems) std::fprintf(stderr, "imside: plug-in %s\n", p.c_str());
  // Each start-up step only while the ones before it succeeded.
  for (LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments)
      CallGuarded(p, "OnHostServicesReady", [&] { return f->OnHostServicesReady() != 0; }) &&
          CallGuarded(p, "OnMergeMenus", [&] { return f->OnMergeMenus(&m_menu) != 0; }) &&
          CallGuarded(p, "OnCreateDocTemplates", [&] { return f->OnCreateDocTemplates() != 0; });
  AddImsTerminal(m_menu);
}

LoadedPlugin* HostApp::PluginOwning(CIdeFragment* fragment) {
  for (LoadedPlugin& p : m_plugins)
    if (std::find(p.fragments.begin(), p.fragments.end(), fragment) != p.fragments.end()) return &p;
  return nullptr;
}

void HostApp::SwitchOff(const LoadedPlugin& plugin, const std::string& problem) {
  LoadedPlugin* p = nullptr;
  for (LoadedPlugin& candidate : m_plugins)
    if (&candidate == &plugin || (candidate.handle == plugin.handle && candidate.name == plugin.name)) p = &candidate;
  if (!p || !p->enabled) return;
  p->enabled = false;
  const std::string text = problem + "; the plug-in is switched off";
  m_problems.push_back(text);
  std::fprintf(stderr, "imside: plug-in %s\n", text.c_str());
  m_transcript->Line("plug-in: " + text);
  // Commands no longer go to its objects. Its windows may be on the stack of this very call,
  // so its documents and their types go later, at the next idle pass.
  for (CIdeFragment* f : p->fragments) m_fragments.erase(std::remove(m_fragments.begin(), m_fragments.end(), f), m_fragments.end());
}

void HostApp::WithdrawSwitchedOff() {
  for (LoadedPlugin& p : m_plugins) {
    if (p.enabled || p.withdrawn) continue;
    p.withdrawn = true;
    std::vector<CDocTemplate*> own;
    for (CDocTemplate* t : m_templates) {
      auto* ide = dynamic_cast<CIdeMultiDocTemplate*>(t);
      const bool owner = ide && std::find(p.fragments.begin(), p.fragments.end(), ide->m_pOwner) != p.fragments.end();
      if (ide && (owner || (p.module && ide->GetModule() == p.module))) own.push_back(t);
    }
    for (CDocTemplate* t : own) {
      const std::vector<CDocument*> documents = t->GetDocuments();
      for (CDocument* doc : documents) {
        try {
          CModuleSwitch module(p.module);
          doc->OnCloseDocument();
        } catch (...) {
        }
      }
      if (!t->GetDocuments().empty()) continue;  // a document that would not close keeps its type
      m_templates.erase(std::remove(m_templates.begin(), m_templates.end(), t), m_templates.end());
      delete t;
    }
  }
}

bool HostApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWinApp::OnCmdMsg(id, code, extra, info)) return true;
  // A copy: a plug-in switched off on the way leaves the list.
  const std::vector<CIdeFragment*> fragments = m_fragments;
  for (CIdeFragment* f : fragments) {
    if (std::find(m_fragments.begin(), m_fragments.end(), f) == m_fragments.end()) continue;
    LoadedPlugin* p = PluginOwning(f);
    if (!p) {
      if (f->OnCmdMsg(id, code, extra, info)) return true;
      continue;
    }
    bool handled = false;
    CallGuarded(*p, code == CN_UPDATE_COMMAND_UI ? "the update of command " + std::to_string(id)
                                                  : "command " + std::to_string(id),
                [&] {
                  handled = f->OnCmdMsg(id, code, extra, info);
                  return true;
                });
    if (handled) return true;
  }
  return false;
}

void HostApp::SendCommand(CWnd* target, UINT id) {
  if (!target) return;
  GuardedCommand(id, [&] { target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); });
}

void HostApp::CommandThrew(UINT id, const std::string& why) {
  // The handler was in a window of a plug-in: the plug-in whose commands include this one.
  for (LoadedPlugin& p : m_plugins) {
    const std::vector<IdeResourceRange>* ranges = p.module ? GetModuleRanges(p.module) : nullptr;
    if (!ranges) continue;
    for (const IdeResourceRange& r : *ranges)
      if (r.kind == 1 && id >= r.first && id <= r.last) {
        SwitchOff(p, p.name + ": command " + std::to_string(id) + " " + why);
        return;
      }
  }
  const std::string text = "command " + std::to_string(id) + " " + why;
  m_problems.push_back(text);
  std::fprintf(stderr, "imside: %s\n", text.c_str());
  m_transcript->Line("plug-in: " + text);
}

void* HostApp::FindPluginInterface(const GUID& iid, const LoadedPlugin** owner) {
  for (const LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments) {
      void* object = nullptr;
      HRESULT answer = E_NOINTERFACE;
      CallGuarded(p, "ExternalQueryInterface", [&] {
        answer = f->ExternalQueryInterface(&iid, &object);
        return true;
      });
      if (answer == S_OK && object) {
        *owner = &p;
        return object;
      }
    }
  return nullptr;
}

namespace {
IIMSFileDetails* FindFileDetails(HostApp& app, const LoadedPlugin** owner) {
  return static_cast<IIMSFileDetails*>(app.FindPluginInterface(IID_IIMSFileDetails, owner));
}
}  // namespace

bool HostApp::ShowFileProperties(const char* path) {
  const LoadedPlugin* owner = nullptr;
  IIMSFileDetails* details = FindFileDetails(*this, &owner);
  if (!details) {
    AppMessageBox("No plug-in shows the IMS properties of files.", MB_OK | MB_ICONINFORMATION, 0);
    return false;
  }
  return CallGuarded(*owner, "ShowFileDetails", [&] {
    details->ShowFileDetails(path);
    details->Release();
    return true;
  });
}

void HostApp::OnFileProperties() {
  FileDialogRequest request;
  request.open = true;
  request.defaultExt = "acb";
  request.filter = "Generated IMS Files (*.acb;*.mfsx)|*.acb;*.mfsx|All Files (*.*)|*.*||";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (AfxGetFrontEnd()->RunFileDialog(request)) ShowFileProperties(request.result);
}

void HostApp::OnUpdateFileProperties(CCmdUI* ui) {
  const LoadedPlugin* owner = nullptr;
  IIMSFileDetails* details = FindFileDetails(*this, &owner);
  ui->Enable(details != nullptr);
  if (details) CallGuarded(*owner, "Release", [&] {
    details->Release();
    return true;
  });
}

namespace {
// A plug-in's line in About: its version as it reports it, named by its file here ("zqrims.so")
// where the version names it by the other system's file ("ZQRIMS.DLL").
std::string AboutLine(const std::string& file, const std::string& version) {
  const std::size_t end = version.find_first_of("\t ");
  const std::string first = version.substr(0, end);
  if (end == std::string::npos || first.size() < 5 || strcasecmp(first.c_str() + first.size() - 4, ".dll") != 0)
    return version;
  return file + version.substr(end);
}
}  // namespace

void HostApp::OnHelpAbout() {
  std::string text = "imside: IMS development on Linux";
  for (const LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments) {
      char version[256] = {};
      if (CallGuarded(p, "GetVersionString", [&] {
            f->GetVersionString(version, sizeof version - 1);
            return true;
          }))
        text += "\n" + AboutLine(p.name, version);
    }
  AppMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION, 0);
}

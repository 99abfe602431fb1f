// ScriptRunner.cpp - script steps, modal runs driven by the script, and the transcript.
// SPDX-License-Identifier: Apache-2.0
#include "ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "CatalogTrace.h"
#include "afx_dialog.h"
#include "afx_frame.h"
#include "afx_menu.h"
#include "ide_fragment.h"

namespace {
std::string Join(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

bool ParseInt(const std::string& s, long* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtol(s.c_str(), &end, 0);
  return end && *end == '\0';
}

const GUID* ServiceByName(const std::string& name) {
  if (name == "HostBuildService") return &IID_HostBuildService;
  if (name == "HostImsService") return &IID_HostImsService;
  if (name == "HostLocationService") return &IID_HostLocationService;
  return nullptr;
}

std::string EndCode(int result) {
  if (result == IDOK) return "OK";
  if (result == IDCANCEL) return "CANCEL";
  return std::to_string(result);
}
}  // namespace

ScriptRunner::ScriptRunner(HostApp& app, Transcript& transcript, std::istream& in, std::string name)
    : m_app(app), m_transcript(transcript), m_in(in), m_name(std::move(name)) {}

bool ScriptRunner::SplitLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string w;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          w += line[i++];
        } else {
          w += d;
        }
      }
      if (!closed) {
        *error = "a quoted word is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    words->push_back(w);
  }
  return true;
}

void ScriptRunner::Fail(int status, const std::string& what) {
  std::string where = "line " + std::to_string(m_line);
  if (status == 2) m_transcript.Line("error: " + where + ": " + what);
  std::fprintf(stderr, "imside: %s:%d: %s\n", m_name.c_str(), m_line, what.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  m_app.DiscardTemporaryProfile();
  // Steps may fail deep inside a plug-in's modal run; leave without unwinding through it.
  _exit(status);
}

int ScriptRunner::Run() {
  AfxSetFrontEnd(this);
  while (NextStep()) {
  }
  EnsurePlugins();
  AfxSetFrontEnd(nullptr);
  return 0;
}

bool ScriptRunner::NextStep() {
  std::string line;
  while (std::getline(m_in, line)) {
    ++m_line;
    std::vector<std::string> words;
    std::string error;
    if (!SplitLine(line, &words, &error)) Fail(2, error);
    if (words.empty()) continue;
    Execute(words);
    return true;
  }
  return false;
}

void ScriptRunner::RunUntilDone(Pending& pending) {
  m_stack.push_back(&pending);
  while (!pending.done) {
    if (pending.kind == Pending::Modal && !pending.window->IsModalLoopRunning()) break;
    if (!NextStep()) {
      const char* what = pending.kind == Pending::Message  ? "a message box is left unanswered"
                         : pending.kind == Pending::Popup  ? "a popup menu is left open"
                         : pending.kind == Pending::File   ? "a file dialog is left open"
                                                           : "a modal window is still open at the end";
      Fail(2, what);
    }
  }
  m_stack.pop_back();
}

CWnd* ScriptRunner::ModalWindow() const {
  for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
    if ((*it)->kind == Pending::Modal) return (*it)->window;
  return nullptr;
}

int ScriptRunner::RunModal(CWnd* window) {
  m_transcript.Line("dialog: " + window->GetWindowTextValue().str());
  Pending pending{Pending::Modal};
  pending.window = window;
  RunUntilDone(pending);
  m_transcript.Line("end: " + window->GetWindowTextValue().str() + " " + EndCode(window->GetModalResult()));
  return window->GetModalResult();
}

int ScriptRunner::MessageBox(const char* text, const char*, UINT style) {
  m_transcript.Line("message: " + EscapeLineBreaks(text ? text : "") + " | style " + std::to_string(style));
  Pending pending{Pending::Message};
  pending.style = style;
  RunUntilDone(pending);
  return pending.answer;
}

bool ScriptRunner::RunFileDialog(FileDialogRequest& request) {
  m_transcript.Line(std::string("file dialog: ") + (request.open ? "open" : "save") + " ext=" + request.defaultExt.str() +
                    " name=" + request.fileName.str() + " filter=" + request.filter.str() +
                    " flags=" + std::to_string(request.flags));
  Pending pending{Pending::File};
  pending.file = &request;
  RunUntilDone(pending);
  return pending.answer == IDOK;
}

UINT ScriptRunner::TrackPopupMenu(CMenu* popup, UINT, CPoint, CWnd*) {
  std::string line = "menu:";
  bool first = true;
  for (const CMenu::Item& it : popup->Items()) {
    line += first ? " " : " | ";
    first = false;
    if (it.flags & MF_SEPARATOR) {
      line += "-";
      continue;
    }
    line += it.text.str();
    if (it.flags & (MF_GRAYED | MF_DISABLED)) line += " (disabled)";
  }
  m_transcript.Line(line);
  Pending pending{Pending::Popup};
  pending.popup = popup;
  RunUntilDone(pending);
  return pending.chosen;
}

void ScriptRunner::SetWaitCursor(bool on) { m_waitCursor += on ? 1 : -1; }

bool ScriptRunner::OpenInViewer(const char* path) {
  m_transcript.Line(std::string("viewer: ") + (path ? path : ""));
  return true;
}

void ScriptRunner::EnsurePlugins() {
  if (!m_app.PluginsStarted()) m_app.StartPlugins();
}

void ScriptRunner::RequireNoBlockingBox(const std::string& step) {
  Pending* top = Top();
  if (!top || top->kind == Pending::Modal) return;
  const char* what = top->kind == Pending::Message ? "a message box is showing"
                     : top->kind == Pending::Popup ? "a popup menu is open"
                                                   : "a file dialog is showing";
  Fail(2, std::string(what) + ": '" + step + "' cannot be done now");
}

// ---- the runner's own steps, in the order the automation document gives them ----

const ScriptStepTable& ScriptRunner::CoreSteps() {
  using W = const std::vector<std::string>&;
  static const ScriptStepTable steps = {
      // Set-up: also while a box waits for its answer, and before the plug-ins start.
      {"profile", nullptr, 3, 3, "profile SECTION KEY VALUE", kStepWhileAsked,
       [](ScriptRunner& r, W w) { r.m_app.WriteProfileString(w[1].c_str(), w[2].c_str(), w[3].c_str()); }},
      {"env", nullptr, 2, 2, "env NAME VALUE", kStepWhileAsked,
       [](ScriptRunner&, W w) { setenv(w[1].c_str(), w[2].c_str(), 1); }},
      {"unsetenv", nullptr, 1, 1, "unsetenv NAME", kStepWhileAsked, [](ScriptRunner&, W w) { unsetenv(w[1].c_str()); }},
      {"service", nullptr, 2, 2, "service HostBuildService|HostImsService|HostLocationService absent", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         const GUID* iid = ServiceByName(w[1]);
         if (!iid || w[2] != "absent") r.Fail(2, "service HostBuildService|HostImsService|HostLocationService absent");
         if (r.m_app.PluginsStarted()) r.Fail(2, "services are set before the first step that needs the plug-ins");
         r.m_app.SetServiceOffered(*iid, false);
       }},
      {"imsstatus", nullptr, 1, 1, "imsstatus N", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         long v = 0;
         if (!ParseInt(w[1], &v)) r.Fail(2, "imsstatus N");
         r.m_app.SetImsStatus(static_cast<int>(v));
       }},
      {"build", "start", 1, 1, "build start|stop", kStepWhileAsked, [](ScriptRunner& r, W) { r.m_app.SetBuilding(true); }},
      {"build", "stop", 1, 1, "build start|stop", kStepWhileAsked, [](ScriptRunner& r, W) { r.m_app.SetBuilding(false); }},
      {"launch", "record", 1, 1, "launch record|run", kStepWhileAsked,
       [](ScriptRunner& r, W) { r.m_app.SetStartPrograms(false); }},
      {"launch", "run", 1, 1, "launch record|run", kStepWhileAsked, [](ScriptRunner& r, W) { r.m_app.SetStartPrograms(true); }},
      {"trace", "catalog", 2, 2, "trace catalog on|off", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         if (w[2] != "on" && w[2] != "off") r.Fail(2, "trace catalog on|off");
         std::string error;
         if (!SetCatalogTrace(w[2] == "on", &r.m_transcript, &error)) r.Fail(2, error);
       }},

      // Host and browser.
      {"open", nullptr, 1, 1, "open PATH", kStepPlugins, [](ScriptRunner& r, W w) { r.m_app.OpenDocumentFile(w[1].c_str()); }},
      {"close", nullptr, 0, 0, "close", kStepPlugins,
       [](ScriptRunner& r, W) {
         CMDIChildWnd* child = r.m_app.MainFrame()->MDIGetActive();
         if (!child) r.Fail(2, "no document is open");
         child->SendMessage(WM_CLOSE);
       }},
      {"menu", nullptr, 1, -1, "menu TEXT TEXT ...", kStepPlugins,
       [](ScriptRunner& r, W w) { r.ChooseMenuPath(std::vector<std::string>(w.begin() + 1, w.end())); }},
      {"command", nullptr, 1, 1, "command ID", kStepPlugins,
       [](ScriptRunner& r, W w) {
         long id = 0;
         if (!ParseInt(w[1], &id)) r.Fail(2, "command ID");
         // As the program's own code sends it: through the routing, past the command's enable
         // rule (keys, accelerators and menus ask the rule first).
         if (CWnd* modal = r.ModalWindow()) modal->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
         else r.m_app.MainFrame()->OnCmdMsg(static_cast<UINT>(id), CN_COMMAND, nullptr, nullptr);
       }},
      {"key", nullptr, 1, 1, "key NAME", kStepPlugins, [](ScriptRunner& r, W w) { r.SendKey(w[1]); }},
      {"cmdline", nullptr, 0, -1, "cmdline WORD ...", kStepPlugins,
       [](ScriptRunner& r, W w) {
         std::vector<std::string> words(w.begin() + 1, w.end());
         std::vector<char*> argv;
         for (std::string& s : words) argv.push_back(s.data());
         argv.push_back(nullptr);
         bool handled = false;
         for (const LoadedPlugin& p : r.m_app.Plugins()) {
           if (!p.doCmdLine || handled) continue;
           std::fflush(stdout);
           handled = p.doCmdLine(static_cast<int>(words.size()), argv.data()) != 0;
         }
         r.m_transcript.Line(handled ? "cmdline: handled" : "cmdline: not handled");
       }},
      {"cmdhelp", nullptr, 0, 0, "cmdhelp", kStepPlugins,
       [](ScriptRunner& r, W) {
         std::fflush(stdout);
         for (const LoadedPlugin& p : r.m_app.Plugins())
           if (p.doCmdLineHelp) p.doCmdLineHelp();
       }},
      {"idle", nullptr, 0, 0, "idle", kStepPlugins,
       [](ScriptRunner& r, W) {
         AfxIdleUpdateDialogs();
         r.m_app.IdlePass();
       }},
      {"choose", nullptr, 1, -1, "choose TEXT", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         Pending* top = r.Top();
         if (!top || top->kind != Pending::Popup) r.Fail(2, "no popup menu is open");
         std::string text = Join(w, 1);
         const CMenu::Item* found = nullptr;
         for (const CMenu::Item& it : top->popup->Items())
           if (!(it.flags & MF_SEPARATOR) && !it.popup && StripAccessKeys(it.text).str() == text) found = &it;
         if (!found) r.Fail(2, "the popup menu has no item '" + text + "'");
         if (found->flags & (MF_GRAYED | MF_DISABLED)) r.Fail(2, "the menu item '" + text + "' is disabled");
         top->chosen = found->id;
         top->done = true;
       }},
      {"dismiss", nullptr, 0, 0, "dismiss", kStepWhileAsked,
       [](ScriptRunner& r, W) {
         Pending* top = r.Top();
         if (!top || top->kind != Pending::Popup) r.Fail(2, "no popup menu is open");
         top->chosen = 0;
         top->done = true;
       }},

      // Modal windows.
      {"answer", nullptr, 1, 1, "answer ok|cancel|yes|no", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         Pending* top = r.Top();
         if (!top || top->kind != Pending::Message) r.Fail(2, "no message box is showing");
         UINT buttons = top->style & 0xF;
         int answer = 0;
         if (w[1] == "ok" && (buttons == MB_OK || buttons == MB_OKCANCEL)) answer = IDOK;
         else if (w[1] == "cancel" && (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL)) answer = IDCANCEL;
         else if (w[1] == "yes" && (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)) answer = IDYES;
         else if (w[1] == "no" && (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)) answer = IDNO;
         else r.Fail(2, "the message box has no '" + w[1] + "' button");
         top->answer = answer;
         top->done = true;
       }},
      {"file", nullptr, 1, 1, "file PATH | file cancel", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         Pending* top = r.Top();
         if (!top || top->kind != Pending::File) r.Fail(2, "no file dialog is showing");
         if (w[1] == "cancel") {
           top->answer = IDCANCEL;
         } else {
           top->file->result = w[1];
           top->answer = IDOK;
         }
         top->done = true;
       }},

      // Inspection.
      {"show", nullptr, 0, 0, "show", kStepWhileAsked | kStepPlugins,
       [](ScriptRunner& r, W) {
         CWnd* top = r.ModalWindow();
         std::string text = DescribeWindow(top ? top : r.m_app.MainFrame());
         if (!text.empty() && text.back() == '\n') text.pop_back();
         r.m_transcript.Line(text);
       }},
      {"show", "env", 2, 2, "show env NAME", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         const char* v = std::getenv(w[2].c_str());
         r.m_transcript.Line(v ? "env: " + w[2] + "=" + v : "env: " + w[2] + " unset");
       }},
      {"show", "menu", 1, 1, "show menu", kStepWhileAsked | kStepPlugins,
       [](ScriptRunner& r, W) {
         r.m_app.IdlePass();
         std::string text = DescribeMenu(*r.m_app.MainMenu());
         if (!text.empty() && text.back() == '\n') text.pop_back();
         r.m_transcript.Line(text);
       }},
      {"expect", nullptr, 0, -1, "expect TEXT", kStepWhileAsked,
       [](ScriptRunner& r, W w) {
         std::string text = Join(w, 1);
         std::string since = r.m_transcript.TakeSinceLastCheck();
         if (since.find(text) == std::string::npos) r.Fail(1, "expected in the transcript: " + text);
       }},
  };
  return steps;
}

namespace {
std::vector<const ScriptStepTable*>& Tables() {
  static std::vector<const ScriptStepTable*> tables;
  return tables;
}
}  // namespace

void ScriptRunner::AddSteps(const ScriptStepTable& steps) {
  for (const ScriptStepTable* table : Tables())
    if (table == &steps) return;
  Tables().push_back(&steps);
}

std::vector<const ScriptStepTable*> ScriptRunner::StepTables() {
  std::vector<const ScriptStepTable*> tables = Tables();
  tables.push_back(&CoreSteps());
  return tables;
}

StepMatch ScriptRunner::MatchStep(const std::vector<const ScriptStepTable*>& tables, const std::vector<std::string>& w,
                                  bool modalShowing) {
  // The first row that fits: the steps files' rows come first, then the runner's own, so a
  // row that names a second word or a modal window comes before the general row of its step.
  StepMatch match;
  const int words = static_cast<int>(w.size()) - 1;
  for (const ScriptStepTable* table : tables)
    for (const ScriptStep& row : *table) {
      if (w[0] != row.name) continue;
      if (std::find(match.usages.begin(), match.usages.end(), row.usage) == match.usages.end())
        match.usages.push_back(row.usage);
      if (row.word && (w.size() < 2 || w[1] != row.word)) continue;
      if (words < row.minWords || (row.maxWords >= 0 && words > row.maxWords)) continue;
      if ((row.needs & kStepModal) && !modalShowing) {
        match.wantsModal = true;
        continue;
      }
      if ((row.needs & kStepNoModal) && modalShowing) continue;
      match.step = &row;
      return match;
    }
  return match;
}

const ScriptStep& ScriptRunner::FindStep(const std::vector<std::string>& w) {
  StepMatch match = MatchStep(StepTables(), w, ModalWindow() != nullptr);
  if (match.step) return *match.step;
  if (match.usages.empty()) Fail(2, "unknown step '" + w[0] + "'");
  if (match.wantsModal) Fail(2, "nothing modal is showing: '" + w[0] + "' cannot be done");
  std::string usage;
  for (const std::string& u : match.usages) usage += (usage.empty() ? "" : " | ") + u;
  Fail(2, usage);
}

void ScriptRunner::Execute(const std::vector<std::string>& w) {
  const ScriptStep& step = FindStep(w);
  if (!(step.needs & kStepWhileAsked)) RequireNoBlockingBox(w[0]);
  if (step.needs & kStepPlugins) EnsurePlugins();
  step.handler(*this, w);
}

void ScriptRunner::ChooseMenuPath(const std::vector<std::string>& path) {
  m_app.IdlePass();
  CMenu* menu = m_app.MainMenu();
  for (std::size_t i = 0; i < path.size(); ++i) {
    const CMenu::Item* found = nullptr;
    for (const CMenu::Item& it : menu->Items())
      if (!(it.flags & MF_SEPARATOR) && StripAccessKeys(it.text).str() == path[i]) found = &it;
    if (!found) Fail(2, "no menu item '" + path[i] + "'");
    bool last = i + 1 == path.size();
    if (found->popup) {
      if (last) Fail(2, "'" + path[i] + "' is a menu, not an item");
      menu = found->popup.get();
      continue;
    }
    if (!last) Fail(2, "'" + path[i] + "' is an item, not a menu");
    if (found->flags & (MF_GRAYED | MF_DISABLED)) Fail(2, "the menu item '" + path[i] + "' is disabled");
    m_app.SendCommand(m_app.MainFrame(), found->id);
  }
}

void ScriptRunner::SendKey(const std::string& name) {
  // SHIFT+, CTRL+ and ALT+ in any order before the key's name.
  LPARAM modifiers = 0;
  std::string key = name;
  for (bool more = true; more;) {
    more = false;
    for (auto [prefix, bit] : {std::pair<const char*, LPARAM>{"SHIFT+", 1}, {"CTRL+", 2}, {"ALT+", 4}})
      if (key.rfind(prefix, 0) == 0 && key.size() > std::strlen(prefix)) {
        modifiers |= bit;
        key = key.substr(std::strlen(prefix));
        more = true;
      }
  }
  bool shift = (modifiers & 1) != 0;
  UINT vk = VirtualKeyFromName(key);
  if (!vk) Fail(2, "unknown key '" + name + "'");
  CWnd* target = CWnd::GetFocus();
  if (!target) target = ModalWindow();
  if (!target) target = m_app.MainFrame();
  for (CWnd* w = target; w; w = w->GetParent())
    if (w->PreTranslateMessage(WM_KEYDOWN, vk, modifiers)) return;
  if (shift && vk == VK_F10) {
    target->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(CPoint(-1, -1)));
    return;
  }
  target->SendMessage(WM_KEYDOWN, vk, modifiers);
}

std::string ScriptRunner::DescribeWindow(CWnd* window, int depth) {
  if (!window) return {};
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += window->GetKind().str();
  line += " " + std::to_string(window->GetDlgCtrlID());
  line += " \"" + EscapeLineBreaks(window->GetWindowTextValue().str()) + "\"";
  if (!window->IsWindowEnabled()) line += " disabled";
  if (!window->IsVisibleFlag()) line += " hidden";
  if (window->HasFocus()) line += " focus";
  CString state = window->DescribeState();
  if (!state.IsEmpty()) line += " " + state.str();
  line += "\n";
  for (CWnd* child : window->GetChildren()) line += DescribeWindow(child, depth + 1);
  return line;
}

std::string ScriptRunner::DescribeMenu(const CMenu& menu, int depth) {
  std::string out;
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const CMenu::Item& it : menu.Items()) {
    if (it.flags & MF_SEPARATOR) {
      out += indent + "-\n";
      continue;
    }
    out += indent + StripAccessKeys(it.text).str();
    if (!it.popup && (it.flags & (MF_GRAYED | MF_DISABLED))) out += " (disabled)";
    out += "\n";
    if (it.popup) out += DescribeMenu(*it.popup, depth + 1);
  }
  return out;
}

// BuildController.cpp - the host's build: planning, running, problems, reloading.
// SPDX-License-Identifier: Apache-2.0
#include "BuildController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "BuildPlan.h"
#include "HostApp.h"
#include "SourceDocument.h"
#include "SourceView.h"
#include "ide_listctrl.h"

namespace {
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }
}  // namespace

BuildController::BuildController(HostApp& app) : m_app(app) {
  SourceView::SetMarkSource([this](const std::string& path) {
    std::vector<LineMark> marks;
    for (const Problem* p : m_problems.ProblemsOf(path))
      if (p->line > 0) marks.push_back(LineMark{p->line - 1, p->error, p->message});
    return marks;
  });
  m_problems.AddListener([] { SourceView::RefreshAllMarks(); });
}

BuildController::~BuildController() {
  SourceView::SetMarkSource({});
  RemoveWorkDir();
}

void BuildController::RemoveWorkDir() {
  if (m_workDir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_workDir, ignored);
  m_workDir.clear();
}

void BuildController::BuildActive() {
  if (m_app.IsBuilding()) return;
  auto say = [](const std::string& text) { AppMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION, 0); };
  std::vector<std::string> dirs = m_app.LocationDirectories();
  CMDIChildWnd* active = m_app.MainFrame() ? m_app.MainFrame()->MDIGetActive() : nullptr;
  auto* doc = active ? dynamic_cast<SourceDocument*>(active->GetActiveDocument()) : nullptr;
  std::vector<BuildSource> sources;
  std::string location;
  m_outcomes.clear();
  m_skipped.clear();
  m_summary = false;
  if (doc) {
    const bool cobol = IsCobolProgram(doc->GetPathName().str());
    if (!cobol && !IsBuildableKind(doc->Kind()) && doc->Kind() != SourceKind::Unknown) {
      say("Build generates DBD, PSB and MFS sources and stage 1 decks and compiles COBOL programs; " + doc->DisplayName() +
          " is none of them.");
      return;
    }
    // The source is built as it stands in the window: saved first.
    if (doc->IsUntitled() || doc->IsModified()) doc->OnFileSave();
    if (doc->IsUntitled() || doc->IsModified()) return;
    std::string path = doc->GetPathName().str();
    // What it is comes from its statements: a DBD named .asm builds as a DBD.
    SourceKind kind = cobol ? SourceKind::Unknown : SourceKindOfContent(path);
    if (!cobol && !IsBuildableKind(kind)) kind = doc->Kind();
    if (!cobol && !IsBuildableKind(kind)) {
      say("Build generates DBD, PSB and MFS sources and stage 1 decks and compiles COBOL programs; " + doc->DisplayName() +
          " is none of them.");
      return;
    }
    sources.push_back({path, kind, cobol});
    for (const std::string& dir : dirs)
      if (location.empty() && SameFile(DirectoryOf(path), dir)) location = dir;
    // A source from elsewhere goes where new entries go: the first location.
    if (location.empty() && !dirs.empty()) location = dirs.front();
    if (location.empty()) {
      say("Open an IMS Location to build " + doc->DisplayName() + " into its catalog.");
      return;
    }
  } else if (!dirs.empty()) {
    location = dirs.front();
    sources = BuildableSourcesIn(location, &m_skipped);
    if (sources.empty()) {
      say("The location " + location + " holds no DBD, PSB, MFS or stage 1 sources or COBOL programs to build.");
      return;
    }
    m_summary = true;
    // Open windows of these sources are built as they stand.
    for (CMDIChildWnd* child : m_app.MainFrame()->GetChildFrames())
      if (auto* open = dynamic_cast<SourceDocument*>(child->GetActiveDocument()); open && open->IsModified() && !open->IsReadOnly())
        for (const BuildSource& s : sources)
          if (SameFile(s.path, open->GetPathName().str())) open->OnFileSave();
  } else {
    say("Open an IMS Location, or a source in it, to build.");
    return;
  }
  // The catalog is the location directory's imscat.db: the message names the directory.
  const std::string catalog = location + "/imscat.db";
  const std::string readOnly = ReadOnlyReasonOf(catalog);
  if (!readOnly.empty()) {
    // As the read-only rule takes it: no write permission bit, or no write access.
    struct stat st {};
    const bool file = stat(catalog.c_str(), &st) == 0 &&
                      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(catalog.c_str(), W_OK) != 0);
    say("Nothing can be generated into " + location + ": " +
        (file ? "its catalog imscat.db is read-only" : "the location directory is read-only") + ".");
    return;
  }
  m_buildLocation = location;
  for (const BuildSource& s : sources) m_outcomes.push_back({s.path, s.cobol ? "COBOL" : SourceKindName(s.kind), {}, -1, -1});
  char tmpl[] = "/tmp/imside-build-XXXXXX";
  RemoveWorkDir();
  if (mkdtemp(tmpl)) m_workDir = tmpl;
  std::string error;
  // The code page the editor reads EBCDIC sources in, and the 3270-An sizes of the profile.
  BuildSettings settings{m_app.GetProfileString("Editor", "CodePage", "IBM1047").str(),
                         m_app.GetProfileString("MFS", "DeviceSizes", "").str()};
  auto steps = PlanBuild(sources, location, m_app.GetProfileString("Build", "Command", "").str(), m_workDir,
                         m_app.ProgramSearchPath().str(), &error, settings);
  // The steps are programs started for the open location: they are given its variables, as
  // every program the IDE starts is (a build command may read IMSLIB instead of taking %l).
  const std::vector<std::string> locationVariables = m_app.LocationEnvironment();
  for (BuildRunner::Step& step : steps)
    for (const std::string& variable : locationVariables) {
      const std::string name = variable.substr(0, variable.find('=') + 1);
      const bool own = std::any_of(step.env.begin(), step.env.end(),
                                   [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
      if (!own) step.env.push_back(variable);
    }
  if (steps.empty() || !Start(std::move(steps), &error)) {
    RemoveWorkDir();
    say("The build cannot start: " + error + ".");
  }
}

bool BuildController::BuildCommand(const std::string& command, std::string* error) {
  std::vector<std::string> words = SplitCommandWords(command);
  if (words.empty()) {
    *error = "the build command is empty";
    return false;
  }
  std::string program = FindProgram(words[0], m_app.ProgramSearchPath().str());
  if (program.empty()) {
    *error = "the build program " + words[0] + " cannot be found";
    return false;
  }
  BuildRunner::Step step;
  step.argv = words;
  step.argv[0] = program;
  step.display = command;
  return Start({step}, error);
}

bool BuildController::Start(std::vector<BuildRunner::Step> steps, std::string* error) {
  std::string first = steps.empty() ? std::string() : steps.front().display;
  m_problems.Clear();
  if (!m_runner.Start(std::move(steps), error)) return false;
  m_app.GetTranscript()->Line("build: " + first);
  Output("> " + first);
  return true;
}

BuildController::SourceOutcome* BuildController::OutcomeOf(const std::string& path) {
  for (SourceOutcome& o : m_outcomes)
    if (o.path == path) return &o;
  return nullptr;
}

void BuildController::Line(const std::string& line, const BuildRunner::Step& step) {
  Output(line);
  // A generator step names each of its sources on its lines: "FILE: generated PSB NAME (n
  // record(s)), return code 0" (the PSB to verify) or "FILE: nothing generated, return code 8".
  for (const char* mark : {": generated ", ": nothing generated, return code "}) {
    const std::size_t at = line.find(mark);
    if (step.sources.empty() || at == std::string::npos) continue;
    const std::string file = line.substr(0, at);
    SourceOutcome* o = std::find(step.sources.begin(), step.sources.end(), file) != step.sources.end() ? OutcomeOf(file) : nullptr;
    if (!o) break;
    const std::string rest = line.substr(at + std::strlen(mark));
    const std::string psb = "PSB ";
    if (o->kind == std::string("PSB") && o->generated.empty() && rest.compare(0, psb.size(), psb) == 0)
      o->generated = rest.substr(psb.size(), rest.find(' ', psb.size()) - psb.size());
    if (const std::size_t code = line.rfind("return code "); code != std::string::npos)
      o->code = std::max(o->code, std::atoi(line.c_str() + code + 12));
    break;
  }
  // PSBVERIFY names each PSB it checked: "PSBVERIFY NAME: ...; return code N" at the end of
  // its report, or "PSBVERIFY NAME: ERROR: ..." when it could not check it.
  if (IsVerifyStep(step) && line.compare(0, 10, "PSBVERIFY ") == 0)
    if (const std::size_t colon = line.find(": ", 10); colon != std::string::npos) {
      const std::string name = line.substr(10, colon - 10);
      const std::size_t code = line.rfind("; return code ");
      const bool failed = line.compare(colon, 9, ": ERROR: ") == 0;
      if (code != std::string::npos || failed)
        for (SourceOutcome& o : m_outcomes)
          if (o.generated == name && std::find(step.sources.begin(), step.sources.end(), o.path) != step.sources.end())
            o.verifyCode = failed ? 8 : std::atoi(line.c_str() + code + 14);
    }
  if (auto problem = ParseProblemLine(line, step.source)) {
    if (!step.standsFor.empty() && problem->path == step.standsFor) problem->path = step.source;
    m_app.GetTranscript()->Line("build: " + problem->Text());
    m_problems.Add(*problem);
  }
}

bool BuildController::IsVerifyStep(const BuildRunner::Step& step) {
  return !step.argv.empty() && step.argv[0].size() >= 9 &&
         step.argv[0].compare(step.argv[0].size() - 9, 9, "PSBVERIFY") == 0;
}

void BuildController::Poll() {
  if (!m_runner.Running()) return;
  bool ended = m_runner.Poll([this](const std::string& line, const BuildRunner::Step& step) { Line(line, step); },
                             [this](const BuildRunner::Step& step) {
                               m_app.GetTranscript()->Line("build: " + step.display);
                               Output("> " + step.display);
                             },
                             [this](const BuildRunner::Step& step, int code) { StepEnded(step, code); });
  if (ended) Ended();
}

void BuildController::StepEnded(const BuildRunner::Step& step, int code) {
  if (IsVerifyStep(step)) {
    // A PSB its report did not name was not checked.
    for (const std::string& path : step.sources)
      if (SourceOutcome* o = OutcomeOf(path); o && o->verifyCode < 0)
        o->verifyCode = step.sources.size() == 1 ? code : std::max(code, 8);
    return;
  }
  // One source's step: its exit code is the source's. A step of several has set each one's
  // code from its lines; one it never named was not built.
  if (step.sources.size() <= 1)
    if (SourceOutcome* o = OutcomeOf(step.source)) o->code = std::max(o->code, code);
  // Each PSB the step generated is verified against the catalog right after it, all in one run.
  BuildRunner::Step check;
  std::vector<std::string> names;
  for (const std::string& path : step.sources) {
    const SourceOutcome* o = OutcomeOf(path);
    if (!o || o->kind != std::string("PSB") || o->code < 0 || o->code >= 8 || o->generated.empty() || o->verifyCode >= 0)
      continue;
    check.sources.push_back(path);
    names.push_back(o->generated);
  }
  if (names.empty()) return;
  const std::string psbverify = FindProgram("PSBVERIFY", m_app.ProgramSearchPath().str());
  if (psbverify.empty()) return;
  // The location the PSBs went into, as PSBVERIFY's location 1 whatever the environment holds.
  check.argv = {psbverify};
  check.argv.insert(check.argv.end(), names.begin(), names.end());
  check.argv.insert(check.argv.end(), {"IMSLIBNO(1)", "imsdev"});
  check.env = {"IMSDAT=" + m_buildLocation, "IMSLIB=" + m_buildLocation};
  if (check.sources.size() == 1) check.source = check.sources.front();
  check.display = "PSBVERIFY";
  for (const std::string& name : names) check.display += " " + name;
  check.goOn = true;
  m_runner.InsertNext(std::move(check));
}

void BuildController::Ended() {
  RemoveWorkDir();
  std::string how;
  if (m_runner.WasStopped()) how = "stopped";
  else if (!m_runner.Failure().empty()) how = "failed: " + m_runner.Failure();
  else how = "ended with " + Plural(m_problems.Errors(), "error") + " and " + Plural(m_problems.Warnings(), "warning");
  m_app.GetTranscript()->Line("build: " + how);
  Output("Build " + how + ".");
  // A location's build names every source with its return code: none fails unseen.
  if (m_summary && !m_runner.WasStopped()) {
    auto report = [&](const std::string& text) {
      m_app.GetTranscript()->Line("build: " + text);
      Output(text);
    };
    report("Build summary of " + std::to_string(m_outcomes.size() + m_skipped.size()) + " file(s):");
    for (const SourceOutcome& o : m_outcomes) {
      std::string text = "  " + o.path + ": " + o.kind + (o.generated.empty() ? "" : " " + o.generated) + ", " +
                         (o.code < 0 ? std::string("not built") : "return code " + std::to_string(o.code));
      if (o.verifyCode >= 0) text += ", PSBVERIFY return code " + std::to_string(o.verifyCode);
      report(text);
    }
    for (const std::string& path : m_skipped)
      report("  " + path + ": skipped: not a DBD, PSB or MFS source or a stage 1 deck");
  }
  // What the build generated shows in the browser.
  CIdeListCtrl::RefreshAllLists();
}

void BuildController::Stop() { m_runner.Stop(); }

int BuildController::AddOutputListener(std::function<void(const std::string& line)> listener) {
  m_outputListeners.emplace_back(++m_nextListener, std::move(listener));
  return m_nextListener;
}

void BuildController::RemoveOutputListener(int id) {
  for (auto it = m_outputListeners.begin(); it != m_outputListeners.end(); ++it)
    if (it->first == id) {
      m_outputListeners.erase(it);
      return;
    }
}

void BuildController::Output(const std::string& line) {
  for (auto& [id, listener] : m_outputListeners) listener(line);
}

bool BuildController::OpenProblem(std::size_t index) {
  if (index >= m_problems.Problems().size()) return false;
  Problem problem = m_problems.Problems()[index];
  return m_app.OpenSource(problem.path, problem.line) != nullptr;
}

bool BuildController::Wait(double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (m_runner.Running()) {
    Poll();
    if (!m_runner.Running()) break;
    if (std::chrono::steady_clock::now() > until) return false;
    // A short nap: each step of a build waits it out once more when it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

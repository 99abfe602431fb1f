// ScriptRunner.h - the script front end: runs the host without a display, step by step as a
// person would, and prints what the host shows as a transcript.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "afx_frontend.h"
#include "HostApp.h"
#include "ScriptStep.h"

class ScriptRunner : public IFrontEnd {
 public:
  ScriptRunner(HostApp& app, Transcript& transcript, std::istream& in, std::string name);

  // Runs every step; returns the exit status (0 ran to the end, 1 an expect failed, 2 a step
  // could not be carried out).
  int Run();

  // IFrontEnd
  int RunModal(CWnd* window) override;
  int MessageBox(const char* text, const char* caption, UINT style) override;
  bool RunFileDialog(FileDialogRequest& request) override;
  UINT TrackPopupMenu(CMenu* popup, UINT flags, CPoint point, CWnd* owner) override;
  void SetWaitCursor(bool on) override;
  // A script shows no viewer: the transcript names the file ("viewer: PATH").
  bool OpenInViewer(const char* path) override;

  // Splits a script line into words (quotes with \" and \\, '#' comments).
  static bool SplitLine(const std::string& line, std::vector<std::string>* words, std::string* error);
  // The window tree as `show` prints it.
  static std::string DescribeWindow(CWnd* window, int depth = 0);
  static std::string DescribeMenu(const CMenu& menu, int depth = 0);

  // Adds a steps file's table (once; adding it again changes nothing). The runner's own steps
  // come after every table added.
  static void AddSteps(const ScriptStepTable& steps);
  // The runner's own steps (set-up, host, modal answers, inspection).
  static const ScriptStepTable& CoreSteps();
  // The tables a line is looked up in: those added, then the runner's own.
  static std::vector<const ScriptStepTable*> StepTables();
  // The row of `tables` for a line (`modalShowing`: a modal window shows), with the usages of
  // every row of its step for when none fits.
  static StepMatch MatchStep(const std::vector<const ScriptStepTable*>& tables, const std::vector<std::string>& words,
                             bool modalShowing);

  [[noreturn]] void Fail(int status, const std::string& what);
  HostApp& App() { return m_app; }
  Transcript& Out() { return m_transcript; }
  // The modal window showing now (dialog or property sheet), or null.
  CWnd* ModalWindow() const;

 private:
  struct Pending {
    enum Kind { Modal, Message, File, Popup } kind;
    CWnd* window = nullptr;
    UINT style = 0;
    bool done = false;
    int answer = 0;
    FileDialogRequest* file = nullptr;
    CMenu* popup = nullptr;
    UINT chosen = 0;
  };

  bool NextStep();          // runs one line; false at the end of the script
  void RunUntilDone(Pending& pending);
  void Execute(const std::vector<std::string>& words);
  // The row for a line: unknown steps, wrong usage and a missing modal window fail here,
  // before any handler runs.
  const ScriptStep& FindStep(const std::vector<std::string>& words);
  void RequireNoBlockingBox(const std::string& step);
  void EnsurePlugins();
  void ChooseMenuPath(const std::vector<std::string>& path);
  void SendKey(const std::string& name);
  Pending* Top() { return m_stack.empty() ? nullptr : m_stack.back(); }

  HostApp& m_app;
  Transcript& m_transcript;
  std::istream& m_in;
  std::string m_name;
  int m_line = 0;
  std::vector<Pending*> m_stack;
  int m_waitCursor = 0;
};

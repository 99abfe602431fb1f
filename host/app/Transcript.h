// Transcript.h - what the host shows a person, one event a line ("title: ...", "launch: ...").
// The script front end prints it; the desktop window shows it in its output pane.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

class Transcript {
 public:
  // Writes one line (a newline is added) and keeps it for `expect`.
  void Line(const std::string& line);
  // Everything written since the last call, then forgets it.
  std::string TakeSinceLastCheck();
  // Also send every line to `sink` (the window's output pane).
  void AddSink(std::function<void(const std::string&)> sink) { m_sinks.push_back(std::move(sink)); }
  void SetEcho(bool echo) { m_echo = echo; }

 private:
  std::string m_since;
  bool m_echo = true;
  std::vector<std::function<void(const std::string&)>> m_sinks;
};

// "\n" for line breaks, as message lines show them.
std::string EscapeLineBreaks(const std::string& text);

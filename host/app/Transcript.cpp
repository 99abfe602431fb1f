// Transcript.cpp - the host's event lines.
// SPDX-License-Identifier: Apache-2.0
#include "Transcript.h"

#include <cstdio>

void Transcript::Line(const std::string& line) {
  if (m_echo) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  m_since += line;
  m_since += '\n';
  for (auto& sink : m_sinks) sink(line);
}

std::string Transcript::TakeSinceLastCheck() {
  std::string out;
  out.swap(m_since);
  return out;
}

std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

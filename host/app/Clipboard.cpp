// Clipboard.cpp - the host's clipboard with a replaceable backend.
// SPDX-License-Identifier: Apache-2.0
#include "Clipboard.h"

namespace {
struct Backend {
  std::string own;
  std::function<void(const std::string&)> set;
  std::function<std::string()> get;
};
Backend& State() {
  static Backend backend;
  return backend;
}
}  // namespace

void SetClipboardText(const std::string& text) {
  Backend& b = State();
  if (b.set) b.set(text);
  else b.own = text;
}

std::string ClipboardText() {
  Backend& b = State();
  return b.get ? b.get() : b.own;
}

void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get) {
  Backend& b = State();
  b.set = std::move(set);
  b.get = std::move(get);
}

// server.h - imsls's language server: LSP requests and notifications on the workspace.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "workspace.h"

namespace imsls {

using Json = nlohmann::json;

class Server {
 public:
  // `send` writes one message to the client; `sendText` one already in JSON's text (the
  // diagnostics of a large source are written without building their JSON first).
  Server(std::function<void(const Json&)> send, std::function<void(const std::string&)> sendText)
      : send_(std::move(send)), sendText_(std::move(sendText)) {}

  // Handles one message body as read. A malformed one is answered with JSON-RPC's error.
  void Handle(const std::string& body);
  // True once "exit" came; ExitCode() is 0 when "shutdown" came before it.
  bool Done() const { return done_; }
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  void Dispatch(const Json& message);
  Json Request(const std::string& method, const Json& params);
  void Notification(const std::string& method, const Json& params);
  void Publish(const Document& doc);
  void Changed(Document& doc);

  Json Initialize(const Json& params);
  Json Hover(const Document& doc, Position p);
  Json Definition(const Document& doc, Position p);
  Json References(const Document& doc, Position p, bool declaration);
  Json Completion(const Document& doc, Position p);
  Json Symbols(const Document& doc);
  Json Folding(const Document& doc);
  Json SemanticTokens(const Document& doc);
  Json Formatting(const Document& doc);

  std::function<void(const Json&)> send_;
  std::function<void(const std::string&)> sendText_;
  Workspace workspace_;
  bool initialized_ = false, shutdown_ = false, done_ = false;
};

}  // namespace imsls

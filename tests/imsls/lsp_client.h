// lsp_client.h - a language client for the tests and the benchmark: starts imsls on pipes
// and speaks LSP's framing to it, as an editor does.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace imsls_test {

using Json = nlohmann::json;

class LspClient {
 public:
  explicit LspClient(const std::string& program, std::vector<std::string> args = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~LspClient() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  void SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) throw std::runtime_error("imsls stopped reading");
      done += static_cast<std::size_t>(n);
    }
  }
  void Send(const Json& message) {
    std::string body = message.dump();
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  void Notify(const std::string& method, const Json& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // Sends a request and answers its reply; notifications met on the way are kept.
  Json Call(const std::string& method, const Json& params) {
    int id = ++lastId_;
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return ReplyTo(id);
  }
  Json ReplyTo(const Json& id) {
    for (;;) {
      Json m = Receive();
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
      notes_.push_back(m);
    }
  }
  // The next publishDiagnostics for `uri` (kept or still to come).
  Json Diagnostics(const std::string& uri) {
    for (std::size_t i = 0; i < notes_.size(); ++i)
      if (IsDiagnostics(notes_[i], uri)) {
        Json d = notes_[i]["params"]["diagnostics"];
        notes_.erase(notes_.begin() + static_cast<long>(i));
        return d;
      }
    for (;;) {
      Json m = Receive();
      if (IsDiagnostics(m, uri)) return m["params"]["diagnostics"];
      notes_.push_back(m);
    }
  }
  void Open(const std::string& uri, const std::string& text, int version = 1) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "ims"}, {"version", version}, {"text", text}}}});
  }
  Json Initialize(const Json& options = nullptr) {
    Json params = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", Json::object()}};
    if (!options.is_null()) params["initializationOptions"] = options;
    Json reply = Call("initialize", params);
    Notify("initialized", Json::object());
    return reply;
  }
  // Shuts the server down as a client does; its exit status.
  int Shutdown() {
    Call("shutdown", nullptr);
    Notify("exit", nullptr);
    return Wait();
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The next message; throws when the server closes its output (it stopped or crashed).
  Json Receive() {
    for (;;) {
      std::size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t at = buffer_.find("Content-Length:");
        std::size_t length = std::stoul(buffer_.substr(at + 15, end - at - 15));
        if (buffer_.size() >= end + 4 + length) {
          Json m = Json::parse(buffer_.substr(end + 4, length));
          buffer_.erase(0, end + 4 + length);
          return m;
        }
      }
      char chunk[65536];
      ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("imsls closed its output");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  pid_t Pid() const { return pid_; }

 private:
  static bool IsDiagnostics(const Json& m, const std::string& uri) {
    return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri;
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool reaped_ = false;
  int lastId_ = 0;
  std::string buffer_;
  std::vector<Json> notes_;
};

}  // namespace imsls_test

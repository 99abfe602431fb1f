// imsls_main.cpp - imsls: the language server for DBD, PSB, MFS and stage 1 sources, over
// standard input and output.
//
//   imsls [--stdio] [--location FILE.imsl|DIR]
// SPDX-License-Identifier: Apache-2.0
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "command_line.h"
#include "server.h"
#include "transport.h"

namespace {

const char* const kUsage =
    "usage: imsls [--stdio] [--location FILE.imsl|DIR]\n"
    "Serves the Language Server Protocol on standard input and output for DBD, PSB, MFS and\n"
    "stage 1 sources: the generator's, the stage 1 extract's and PSBVERIFY's findings as you\n"
    "type, hover, go to definition, references, completion, outline, folding, semantic tokens\n"
    "and formatting in the card layout. --location names the location whose catalog a PSB is\n"
    "checked against (otherwise the first .imsl file in the source's directory or above it).\n";

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imsls", kUsage, {{"stdio", 0, false}, {"location", 'l', true}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  if (!line.Operands().empty()) return line.Error("unexpected operand '" + line.Operands().front() + "'");
  std::signal(SIGPIPE, SIG_IGN);  // a client gone is seen as a failed write

  bool peerGone = false;
  auto write = [&](const std::string& body) {
    if (!peerGone && !imsls::WriteMessage(STDOUT_FILENO, body)) peerGone = true;
  };
  imsls::Server server(
      [&](const imsls::Json& message) { write(message.dump(-1, ' ', false, imsls::Json::error_handler_t::replace)); },
      write);
  if (line.Has("location"))
    server.Handle(imsls::Json{{"jsonrpc", "2.0"}, {"method", "workspace/didChangeConfiguration"},
                              {"params", {{"settings", {{"imsls", {{"location", line.Value("location")}}}}}}}}
                      .dump());
  imsls::Reader reader(STDIN_FILENO);
  std::string body, error;
  while (!server.Done() && !peerGone) {
    auto status = reader.Next(&body, &error);
    if (status == imsls::Reader::Status::End) return server.Done() ? server.ExitCode() : 1;
    if (status != imsls::Reader::Status::Message) {
      std::fprintf(stderr, "imsls: %s\n", error.c_str());
      imsls::Json reply = {{"jsonrpc", "2.0"}, {"id", nullptr},
                           {"error", {{"code", status == imsls::Reader::Status::TooLarge ? -32600 : -32700},
                                      {"message", error}}}};
      imsls::WriteMessage(STDOUT_FILENO, reply.dump());
      continue;
    }
    server.Handle(body);
  }
  return server.ExitCode();
}

// extension.js - starts imsls for IMS sources and hands VS Code its diagnostics, hover,
// outline, completion and formatting.
// SPDX-License-Identifier: Apache-2.0
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration("imsls");
  const command = config.get("path") || "imsls";
  const location = config.get("location") || "";
  const server = { command, args: ["--stdio"] };
  client = new LanguageClient("imsls", "imsls", { run: server, debug: server }, {
    // A source is recognised by its statements, so .asm decks are offered too.
    documentSelector: [{ scheme: "file", language: "ims" }, { scheme: "file", pattern: "**/*.asm" }],
    initializationOptions: location ? { location } : {},
    synchronize: { configurationSection: "imsls" },
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };

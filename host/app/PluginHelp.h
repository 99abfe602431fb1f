// PluginHelp.h - the part of `imside --help` about the plug-ins: each one that loaded with its
// version and the command-line options it adds, and each one that did not with the reason.
// SPDX-License-Identifier: Apache-2.0
#pragma once

class HostApp;

// Prints to standard output (where the plug-ins print their options) after starting the
// plug-ins of `app`.
void PrintPluginHelp(HostApp& app);

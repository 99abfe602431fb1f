// PluginOption.h - the plug-ins' own options on the host's command line ("imside /IMSUTIL
// LIST"): the option and the words after it go to the plug-ins' DoCmdLine, and the programs
// a plug-in starts for them are waited for, their output copied to standard output.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

class HostApp;

// True when `word` is a plug-in option rather than a file: a slash followed by letters and
// digits only ("/IMSUTIL"), naming no file that exists.
bool IsPluginOption(const std::string& word);

// Hands `words` (the option first) to each plug-in's DoCmdLine until one handles them, as
// DoCmdLine(n, [NAME, host program, option, word...]) with NAME the option without its
// slash. Returns the exit status of the host: the highest exit status of the programs the
// plug-in started (a program ended by a signal counts as 8), 8 when it could start none, 2
// when no plug-in handles the option.
int RunPluginOption(HostApp& app, const std::string& hostProgram, const std::vector<std::string>& words);

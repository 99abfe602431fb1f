// HostHelp.h - Help > imside Help: the README in the person's viewer.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// The help document: the installed README, else the source tree's; empty when neither is there.
std::string HelpFilePath();
// Shows the help in the person's viewer, or says what is missing.
void ShowHelpContents();

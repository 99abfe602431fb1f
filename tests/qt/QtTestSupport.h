// QtTestSupport.h - the host shared by the desktop tests, and small helpers.
#pragma once

#include <string>

#include "HostApp.h"

// One host for the whole run, with its plug-ins started (the plug-in keeps global state).
HostApp& TestHost();
// A temporary directory removed at the end of the run.
const std::string& TestDir();
// Runs Qt's events for about `ms` milliseconds (deferred deletions, timers).
void SpinEvents(int ms = 20);

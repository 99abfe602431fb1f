// QtTestSupport.h - the host shared by the desktop tests, and small helpers.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HostApp.h"

// The host of the running test, with its plug-ins started: made at a test's first call and
// shut down when the test ends, so that no test sees another's location, profile or windows.
HostApp& TestHost();
// A temporary directory removed at the end of the run.
const std::string& TestDir();
// Runs Qt's events for about `ms` milliseconds (deferred deletions, timers).
void SpinEvents(int ms = 20);
// Runs Qt's events until `condition` holds (true) or `timeoutMs` has passed (false).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
// Once `ready` holds, runs `act` once, from Qt's events (also inside a modal loop or a popup
// menu's); gives up after `timeoutMs`.
void WhenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs = 5000);
// The whole text of the file at `path` ("" when there is none).
std::string ReadFile(const std::string& path);
// Runs the test build's imscat with `args`; its standard output, or "" when it failed.
std::string RunImscat(const std::vector<std::string>& args);

// HostAccelerators.h - the main window's keys: Ctrl+O opens, Ctrl+W closes the active
// document, Ctrl+Q quits, F5 reloads every list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_resource.h"

const std::vector<AcceleratorEntry>& HostAccelerators();

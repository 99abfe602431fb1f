// HostAccelerators.h - the main window's keys: Ctrl+O opens, Ctrl+W closes the active
// document, Ctrl+Q quits, F5 reloads every list.
#pragma once

#include <vector>

#include "afx_resource.h"

const std::vector<AcceleratorEntry>& HostAccelerators();

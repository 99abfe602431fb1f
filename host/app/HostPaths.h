// HostPaths.h - where the host finds itself and the IMS run-time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// The directory of the running program (bin/ in the build tree and when installed).
std::string ExecutableDir();
// The IMS run-time's module directory: $IMSRT_MODULE_DIR, else lib/imside/imsrt beside the host.
std::string RuntimeDirectory();
bool FileExists(const std::string& path);

// server_location.cpp - telling a server location's text from a directory, and showing it.
// SPDX-License-Identifier: Apache-2.0
#include "server_location.h"

#include "ims_location.h"

namespace imsrt::store {

bool IsServerLocation(const std::string& text) { return imsloc::IsServerText(text); }

std::string ShownLocation(const std::string& text) { return imsloc::ShownText(text); }

}  // namespace imsrt::store

// location_directories.h - where location n of the open IMS Location is, for every part of
// the run-time: the catalog routine, the utilities, imscat and the stage 1 import.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace imsrt {

// Location n (1 for the first): the n-th directory of IMSDAT when IMSDAT is set and not
// empty (the open IMS Location rewrites it on every open, while IMSLIB2, IMSLIB3, ... of an
// earlier, longer location stay behind); otherwise IMSLIB for 1 and IMSLIBn for n. The
// directory is taken exactly as written: blanks and quotes are part of its name. Nothing
// (nullopt) for a number without a directory or with an empty one.
std::optional<std::string> LocationDirectory(int number);

// Every location in order, by the same rule (empty entries of IMSDAT left out).
std::vector<std::string> LocationDirectories();

}  // namespace imsrt

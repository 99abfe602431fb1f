// location_directories.cpp - location directories of the environment the IDE gave the program.
// SPDX-License-Identifier: Apache-2.0
#include "location_directories.h"

#include "ims_location.h"

namespace imsrt {

std::optional<std::string> LocationDirectory(int number) { return imsloc::Location::EnvironmentDirectory(number); }

std::vector<std::string> LocationDirectories() { return imsloc::Location::FromEnvironment().Directories(); }

}  // namespace imsrt

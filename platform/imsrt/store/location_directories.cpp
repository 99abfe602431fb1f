// location_directories.cpp - the locations of the environment the IDE gave the program.
// SPDX-License-Identifier: Apache-2.0
#include "location_directories.h"

namespace imsrt {

std::optional<imsloc::LocationEntry> LocationCatalog(int number) { return imsloc::Location::EnvironmentCatalog(number); }

std::vector<imsloc::LocationEntry> LocationCatalogs() { return imsloc::Location::FromEnvironment().Catalogs(); }

std::string LocationText(int number) {
  auto entry = LocationCatalog(number);
  return entry ? entry->text : std::string();
}

std::vector<std::string> LocationTexts() {
  std::vector<std::string> texts;
  for (imsloc::LocationEntry& entry : LocationCatalogs()) texts.push_back(std::move(entry.text));
  return texts;
}

}  // namespace imsrt

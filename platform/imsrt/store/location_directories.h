// location_directories.h - where location n of the open IMS Location keeps its catalog, for
// every part of the run-time: the catalog routine, the utilities, imscat and the stage 1 import.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ims_location.h"

namespace imsrt {

// Location n (1 for the first) of the environment the program was given: the n-th entry of
// IMSDAT when IMSDAT is set and not empty (the IDE writes it for every program it starts,
// while IMSLIB2, IMSLIB3, ... of an earlier, longer location may stay behind); otherwise
// IMSLIB for 1 and IMSLIBn for n. The entry is a directory, taken exactly as written (blanks
// and quotes are part of its name), or a server (a PostgreSQL connection URI). Nothing
// (nullopt) for a number without an entry or with an empty one.
std::optional<imsloc::LocationEntry> LocationCatalog(int number);

// Every location in order, by the same rule (empty entries of IMSDAT left out).
std::vector<imsloc::LocationEntry> LocationCatalogs();

// The text of location n's entry (a directory or a server's URI), empty when there is none:
// what store::Location::Open takes.
std::string LocationText(int number);
// The texts of LocationCatalogs(), in order.
std::vector<std::string> LocationTexts();

}  // namespace imsrt

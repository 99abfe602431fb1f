// checkpoint_file.h - the symbolic checkpoints of a PSB's runs, kept beside its databases so
// that a later run's XRST restarts from one: its ID, its time stamp, the program's save
// areas and the position of each database PCB.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace imsrt::dli {

struct Checkpoint {
  std::string id;                      // 8 bytes, as the program gave it
  std::string stamp;                   // 14 bytes IIIIDDDHHMMSST: region, day of year, time to tenths
  std::vector<std::string> areas;      // the save areas, in call order
  std::vector<std::string> positions;  // per database PCB in program order; "" without position
};

// Appends a checkpoint to the file at `path` (created when missing) and makes it durable.
bool AppendCheckpoint(const std::string& path, const Checkpoint& checkpoint, std::string* error);

// The last checkpoint of the file whose ID (8 bytes, blank-padded) or time stamp (14 bytes) is
// `wanted`; nothing when there is none (`error` says why when the file cannot be read). A
// record cut short by a crash while it was written is not a checkpoint.
std::optional<Checkpoint> FindCheckpoint(const std::string& path, const std::string& wanted, std::string* error);

}  // namespace imsrt::dli

// Zip archives written in memory through minizip, for packages such as .xlsx that are
// then saved in one piece (so a failed save never leaves half an archive on disk).
#pragma once

#include <span>
#include <string>

namespace zip {

struct EntryData {
  std::string name;  // the path inside the archive, "/" separated, not empty
  std::string data;
};

// The archive holding `entries` in their order, deflated, with a fixed 1980-01-01 time
// so the same entries give the same bytes. Throws std::invalid_argument for an empty or
// repeated name and std::runtime_error when minizip fails (the step and entry named).
std::string WriteArchive(std::span<const EntryData> entries);

}  // namespace zip

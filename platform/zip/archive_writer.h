// Zip archives written in memory through minizip, for packages such as .xlsx that are
// then saved in one piece (so a failed save never leaves half an archive on disk).
#pragma once

#include <span>
#include <string>

namespace zip {

struct StoredEntry;

struct EntryData {
  std::string name;  // the path inside the archive, "/" separated, not empty
  std::string data;
  // When set, this entry of a read archive is written as it was stored (its bytes,
  // method, check and time), and `data` is not used.
  const StoredEntry* copy = nullptr;
  // When set, the entry's bytes are these, owned by the caller until the archive is
  // written, and `data` is not used: a package's large parts are not copied to be saved.
  const std::string* borrowed = nullptr;
};

// The archive holding `entries` in their order, deflated, with a fixed 1980-01-01 time
// so the same entries give the same bytes (copied entries keep theirs). Throws std::invalid_argument for an empty or
// repeated name and std::runtime_error when minizip fails (the step and entry named).
std::string WriteArchive(std::span<const EntryData> entries);

}  // namespace zip

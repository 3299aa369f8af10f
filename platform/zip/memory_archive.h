// Zip archives held in memory, read through minizip with a memory stream (Debian's
// minizip has no memory I/O of its own). Archives come from devices and files, so
// every size they declare is bounded before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zip {

// The step at which reading an archive stopped; kNone on success.
enum class EntryStep : uint8_t {
  kNone,
  kOpen,       // not a zip archive (no central directory)
  kFirstFile,  // unzGoToFirstFile
  kFileInfo,   // unzGetCurrentFileInfo
  kOpenEntry,  // unzOpenCurrentFile
  kEmpty,      // the entry's uncompressed size is 0
  kTooLarge,   // the entry declares more than the caller's bound
  kRead,       // unzReadCurrentFile failed or delivered less than declared
  kCheck,      // the entry's CRC does not match its data
};

struct EntryResult {
  EntryStep step = EntryStep::kNone;
  int code = 0;  // minizip's answer at that step (0 where none applies)
  bool ok() const { return step == EntryStep::kNone; }
};

inline constexpr size_t kDefaultEntryBound = size_t{16} << 20;

// Expands the first entry of `archive` into `out`. On failure `out` is cleared,
// except when the archive could not be opened at all (kOpen), which leaves it as it
// was. An entry declaring more than `bound` bytes is refused before any allocation.
EntryResult ReadFirstEntry(std::span<const uint8_t> archive, std::string& out,
                           size_t bound = kDefaultEntryBound);

}  // namespace zip

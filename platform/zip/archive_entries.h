// Every entry of a zip archive held in memory, read through minizip, each kept both
// expanded and as stored, so an archive can be rewritten with its untouched entries
// copied byte for byte (office packages are edited this way). Archives come from
// users' files: every declared size is bounded before anything is allocated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zip {

// One entry as the archive stores it.
struct StoredEntry {
  std::string name;
  std::string data;    // expanded, its CRC checked
  std::string stored;  // the bytes as they lie in the archive (deflated or not)
  int method = 0;      // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint32_t dos_date = 0;  // the entry's time, kept when it is copied
};

struct ArchiveBounds {
  size_t entry = size_t{512} << 20;  // expanded bytes of one entry
  size_t total = size_t{1} << 30;    // expanded bytes of all entries
  size_t entries = 10000;
};

// Reads every entry of `archive` into `out` (cleared first, and again on failure).
// Answers a clear English message on failure, empty on success: not a zip archive,
// an entry that cannot be opened or read, a CRC that does not match, a name given
// twice, a method other than stored or deflated, or sizes beyond `bounds`. A declared
// size beyond what deflate can make of the stored bytes, and entries that together
// declare more stored bytes than the archive holds, are refused before allocating, so
// what an archive expands to stays within about a thousand times its size.
std::string ReadAllEntries(std::span<const uint8_t> archive, std::vector<StoredEntry>& out,
                           const ArchiveBounds& bounds = {});

}  // namespace zip

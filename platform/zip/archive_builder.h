// Test side: builds small zip archives in memory, with knobs to make them lie (a
// declared size or CRC that does not match the data), so readers can be tested on
// what a hostile device or file would send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip::testing {

struct ArchiveEntry {
  std::string name = "entry";
  std::string data{};
  bool deflate = true;
  std::optional<uint32_t> declared_size{};  // replaces the real uncompressed size
  std::optional<uint32_t> declared_crc{};  // replaces the real CRC-32
};

// A whole archive: local headers, data, central directory, end record.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveEntry>& entries);
inline std::vector<uint8_t> BuildArchive(std::string_view name, std::string_view data) {
  return BuildArchive({ArchiveEntry{.name = std::string(name), .data = std::string(data)}});
}

}  // namespace zip::testing

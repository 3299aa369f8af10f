// The configuration block kept in device storage:
//   offset 0  "CFBZ"
//   offset 4  u32 LE  length of the compressed body
//   offset 8  u32 LE  length of the text
//   offset 12 bzip2 stream of the text (the INI form of the configuration)
// Both lengths are non-zero and below 0x10000 in a readable block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr uint32_t kCfgBlockHeaderSize = 12;
inline constexpr uint32_t kCfgBlockLengthLimit = 0x10000;  // exclusive
inline constexpr std::array<uint8_t, 4> kCfgBlockMagic = {'C', 'F', 'B', 'Z'};

struct CfgBlockHeader {
  uint32_t body_length = 0;  // compressed
  uint32_t text_length = 0;
};

// The two lengths when the bytes start with the magic; nullopt otherwise.
std::optional<CfgBlockHeader> ParseCfgBlockHeader(std::span<const uint8_t, kCfgBlockHeaderSize> bytes);

// Whether a block with these lengths may be read (and may be written).
constexpr bool CfgBlockLengthsValid(const CfgBlockHeader& header) {
  return header.body_length != 0 && header.body_length < kCfgBlockLengthLimit &&
         header.text_length != 0 && header.text_length < kCfgBlockLengthLimit;
}

// The text of a compressed body; nullopt unless it decompresses to exactly
// `text_length` bytes.
std::optional<std::string> DecompressCfgBody(std::span<const uint8_t> body, uint32_t text_length);

// Header and compressed body of `text` (bzip2, work factor 30); nullopt when the
// compressor fails or the body does not fit its buffer (text length x 1.1 + 1024).
std::optional<std::vector<uint8_t>> BuildCfgBlock(std::string_view text);

}  // namespace ostrel

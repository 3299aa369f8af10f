/*
 * Packs configuration text into a header and a bzip2 body, and takes such a block apart in two
 * steps. ParseCfgBlockHeader checks only the magic and returns both lengths unjudged, so
 * CfgBlockLengthsValid has to be applied before they are used to read and expand a body.
 */
#include "base/config/config_block.h"

#include <bzlib.h>

#include <algorithm>

namespace ostrel {
namespace {

// A readable text is below 64 KiB, so one 100 000-byte block always holds it whole;
// larger blocks would only cost the compressor memory.
constexpr int kBzipBlockSize100k = 1;
constexpr int kBzipWorkFactor = 30;

// Each byte is widened before its shift, so a top byte of 0x80 or more does not shift into the
// sign of an int.
uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

}  // namespace

std::optional<CfgBlockHeader> ParseCfgBlockHeader(std::span<const uint8_t, kCfgBlockHeaderSize> bytes) {
  if (!std::equal(kCfgBlockMagic.begin(), kCfgBlockMagic.end(), bytes.begin())) return std::nullopt;
  return CfgBlockHeader{LoadLe32(bytes.data() + 4), LoadLe32(bytes.data() + 8)};
}

std::optional<std::string> DecompressCfgBody(std::span<const uint8_t> body, uint32_t text_length) {
  if (body.size() > UINT32_MAX) return std::nullopt;
  std::string text(text_length, '\0');
  // Goes in as the room available and comes out as the length produced. A text longer than
  // `text_length` makes the library fail, while a shorter one succeeds and is caught by the
  // comparison.
  unsigned int produced = text_length;
  // The library takes non-const pointers but does not write the source.
  const int rc = BZ2_bzBuffToBuffDecompress(text.data(), &produced,
                                            const_cast<char*>(reinterpret_cast<const char*>(body.data())),
                                            unsigned(body.size()), 0, 0);
  if (rc != BZ_OK || produced != text_length) return std::nullopt;
  return text;
}

std::optional<std::vector<uint8_t>> BuildCfgBlock(std::string_view text) {
  // Only the text is limited here. The body of an incompressible text can still reach
  // kCfgBlockLengthLimit, which is for the caller to check.
  if (text.empty() || text.size() >= kCfgBlockLengthLimit) return std::nullopt;
  // Multiplying first keeps the tenth in whole numbers: 23 bytes give 25 + 1024 = 1049.
  const size_t capacity = text.size() * 11 / 10 + 1024;
  std::vector<uint8_t> block(kCfgBlockHeaderSize + capacity);
  unsigned int body_length = unsigned(capacity);
  const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(block.data() + kCfgBlockHeaderSize),
                                          &body_length, const_cast<char*>(text.data()),
                                          unsigned(text.size()), kBzipBlockSize100k, 0, kBzipWorkFactor);
  if (rc != BZ_OK) return std::nullopt;
  std::copy(kCfgBlockMagic.begin(), kCfgBlockMagic.end(), block.begin());
  StoreLe32(block.data() + 4, body_length);
  StoreLe32(block.data() + 8, uint32_t(text.size()));
  block.resize(kCfgBlockHeaderSize + body_length);
  return block;
}

}  // namespace ostrel

/*
 * Checks four-letter colour-filter patterns, works out which one a picture's last row has, and
 * packs the letters into an integer that the library's own conversion reorders into its code and
 * back.
 */
#include "imaging/bayer_patterns.h"

#include <atomic>
#include <cstring>

#include "kernels/bayer_arrangement.h"

namespace kestrix {
namespace {

std::atomic<DemosaicFunction> demosaic{nullptr};

constexpr std::string_view kPatterns[] = {"RGGB", "GRBG", "GBRG", "BGGR"};


}  // namespace

void BindDemosaic(DemosaicFunction function) { demosaic.store(function); }
DemosaicFunction BoundDemosaic() { return demosaic.load(); }

std::optional<BayerPattern> ParseBayerPattern(std::string_view text) {
  for (std::string_view p : kPatterns) {
    if (text == p) {
      BayerPattern out;
      std::memcpy(out.cells, p.data(), 4);
      return out;
    }
  }
  return std::nullopt;
}

BayerPattern SwapRows(BayerPattern p) { return {{p.cells[2], p.cells[3], p.cells[0], p.cells[1]}}; }

// Rows alternate between two patterns, so the last row, number height - 1, matches the first when
// the height is odd. RGGB at height 1080 gives GBRG.
BayerPattern LastRowPattern(BayerPattern p, uint32_t height) { return height % 2 ? p : SwapRows(p); }

uint32_t FourCc(std::string_view four) {
  uint32_t v = 0;
  // The first letter takes the lowest byte, so RGGB becomes 0x42474752; a shorter text leaves the
  // high bytes zero.
  for (size_t i = 0; i < 4 && i < four.size(); ++i) v |= uint32_t(uint8_t(four[i])) << (8 * i);
  return v;
}

uint32_t DemosaicCodeFor(BayerPattern p) {
  if (!ParseBayerPattern(p.text())) return kMonoCode;
  return ostrel::LibraryOrderOf(FourCc(p.text()));
}

std::optional<BayerPattern> PatternOfDemosaicCode(uint32_t code) {
  const uint32_t rows = ostrel::FileOrderOf(code);
  const char text[4] = {char(rows), char(rows >> 8), char(rows >> 16), char(rows >> 24)};
  return ParseBayerPattern(std::string_view(text, 4));
}

}  // namespace kestrix

#include "imaging/bayer_patterns.h"

#include <atomic>
#include <cstring>

namespace kestrix {
namespace {

std::atomic<DemosaicFunction> demosaic{nullptr};

constexpr std::string_view kPatterns[] = {"RGGB", "GRBG", "GBRG", "BGGR"};

// The export reads "GRBG" and "GBRG" with their rows exchanged.
struct Code {
  std::string_view firstRows;
  std::string_view code;
};
constexpr Code kCodes[] = {{"RGGB", "RGGB"}, {"GBRG", "GRBG"}, {"GRBG", "GBRG"}, {"BGGR", "BGGR"}};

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

BayerPattern LastRowPattern(BayerPattern p, uint32_t height) { return height % 2 ? p : SwapRows(p); }

uint32_t FourCc(std::string_view four) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < four.size(); ++i) v |= uint32_t(uint8_t(four[i])) << (8 * i);
  return v;
}

uint32_t DemosaicCodeFor(BayerPattern p) {
  for (const Code& c : kCodes) {
    if (c.firstRows == p.text()) return FourCc(c.code);
  }
  return kMonoCode;
}

std::optional<BayerPattern> PatternOfDemosaicCode(uint32_t code) {
  for (const Code& c : kCodes) {
    if (FourCc(c.code) == code) return ParseBayerPattern(c.firstRows);
  }
  return std::nullopt;
}

}  // namespace kestrix

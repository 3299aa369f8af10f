#pragma once
// Colour-filter patterns ("RGGB": the first row's two cells, then the second row's) and
// the camera library's codes, which list the cells column by column (the conversion is
// the library's own, kernels/bayer_arrangement.h). The
// readers turn rows bottom-up before demosaicing; the pattern of the row handed over
// first depends on the picture height's parity, so it is derived here, once.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrix {

// The camera library's demosaic export (fourcc, width, height, input, output, bits per
// sample, output bits) -> HRESULT. The shell binds it at start-up; null until then.
using DemosaicFunction = int32_t (*)(uint32_t, int32_t, int32_t, const void*, void*, uint8_t, uint8_t);
void BindDemosaic(DemosaicFunction function);
DemosaicFunction BoundDemosaic();

struct BayerPattern {
  char cells[4];
  bool operator==(const BayerPattern&) const = default;
  std::string_view text() const { return {cells, 4}; }
};

// "RGGB", "GRBG", "GBRG" or "BGGR" exactly; nullopt for anything else.
std::optional<BayerPattern> ParseBayerPattern(std::string_view text);
// The pattern seen from the other row: "RGGB" <-> "GBRG".
BayerPattern SwapRows(BayerPattern p);
// The pattern of the last row of a picture `height` rows high whose first row is `p`.
BayerPattern LastRowPattern(BayerPattern p, uint32_t height);

uint32_t FourCc(std::string_view four);
inline constexpr uint32_t kMonoCode = 0x59595959;  // "YYYY"
// The demosaic export's code for a frame whose first row has pattern `p`, and back.
uint32_t DemosaicCodeFor(BayerPattern p);
std::optional<BayerPattern> PatternOfDemosaicCode(uint32_t code);

}  // namespace kestrix

/*
 * Builds a 256-byte curve at compile time and registers it with a camera's base, and with its
 * 8-bit pipeline if there is one.
 */
#include "models/cmos_b/raw_curve_1148.h"

#include <array>

#include "base/plbase/plbase.h"
#include "pipeline/pipeline.h"

namespace ostrel::models::cmos_b {

namespace {

// Straight pieces between the fixed points (7, 2), (128, 127) and (255, 255), rounded to
// the nearest step.
constexpr std::array<uint8_t, 256> MakeRawCurve1148() {
  std::array<uint8_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = 0;
    if (i < 4) {
      v = 0;
    } else if (i < 7) {
      v = 1;
    } else if (i <= 128) {
      // The 60 is half of 121, for rounding: at 128 this is 2 + (15,125 + 60) / 121 = 127, where
      // the next piece begins.
      v = 2 + ((i - 7) * 125 + 60) / 121;
    } else {
      // At 255 this is 127 + (16,256 + 63) / 127 = 255, so the cast to a byte loses nothing.
      v = 127 + ((i - 128) * 128 + 63) / 127;
    }
    t[i] = uint8_t(v);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kRawCurve1148 = MakeRawCurve1148();
static_assert(kRawCurve1148[3] == 0 && kRawCurve1148[4] == 1 && kRawCurve1148[6] == 1 && kRawCurve1148[7] == 2);
static_assert(kRawCurve1148[128] == 0x7F && kRawCurve1148[255] == 0xFF);

}  // namespace

std::span<const uint8_t, 256> RawCurve1148() { return std::span<const uint8_t, 256>(kRawCurve1148); }

void InstallRawCurve1148(PlBase& base) {
  // The base keeps a bare pointer, which stays valid because the table has static storage.
  base.m_linear8 = kRawCurve1148.data();
  if (const PipelineRef p = base.pipeline8()) (void)PL_SetLinear(p, kRawCurve1148.data(), nullptr);
}

}  // namespace ostrel::models::cmos_b

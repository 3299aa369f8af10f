// pixwork_demosaic beside the camera library's own bilinear demosaic: two independent
// implementations of the same arrangement must agree on a smooth frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ostrel.h"
#include "pixwork/demosaic_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::ChannelAt;
using pixwork_test::CodeOf;

// Runs both demosaics on one synthetic frame per arrangement and compares the outputs sample by
// sample as a PSNR.
TEST(PixworkDemosaicReference, SmoothTwelveBitFrameAgreesWithTheCameraLibrary) {
  constexpr int kW = 96, kH = 64;
  for (const char* letters : {"GBRG", "RGGB", "BGGR", "GRBG"}) {
    std::vector<uint16_t> raw(size_t(kW * kH));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Values in B, G, R order, between 300 and 3500, so the 12-bit limit of 4095 never comes
        // into play. The waves are long against the pixel spacing, which keeps interpolation
        // errors small.
        const double channel[3] = {1500 + 1200 * std::sin(x / 23.0),
                                   2000 + 1500 * std::cos(y / 19.0),
                                   1800 + 1000 * std::sin((x + y) / 31.0)};
        raw[size_t(y * kW + x)] = uint16_t(std::lround(channel[ChannelAt(letters, y, x)]));
      }
    // A row takes 96 * 6 = 576 bytes, already a multiple of 4, so there is no padding.
    const size_t stride = (size_t(kW) * 6 + 3) / 4 * 4;
    std::vector<uint8_t> ours(stride * kH), theirs(stride * kH);
    ASSERT_EQ(pixwork_demosaic(raw.data(), ours.data(), kW, kH, 12, CodeOf(letters), 0,
                               PIXWORK_DEMOSAIC_BILINEAR),
              0);
    ASSERT_EQ(Ostrel_deBayerV2(CodeOf(letters), kW, kH, raw.data(), theirs.data(), 12, 48), 0);
    double squares = 0;
    size_t n = 0;
    // Two pixels on each side are left out, since the implementations need not fill in missing
    // neighbours at the border alike.
    for (int y = 2; y < kH - 2; ++y)
      for (int x = 2; x < kW - 2; ++x)
        for (int c = 0; c < 3; ++c) {
          uint16_t a, b;
          std::memcpy(&a, ours.data() + size_t(y) * stride + (size_t(x) * 3 + size_t(c)) * 2, 2);
          std::memcpy(&b, theirs.data() + size_t(y) * stride + (size_t(x) * 3 + size_t(c)) * 2, 2);
          squares += (double(a) - b) * (double(a) - b);
          ++n;
        }
    // The floor of 1e-9 avoids dividing by zero when the outputs are identical. 40 dB allows a
    // root mean square difference of about 41 units, 1 % of 4095.
    const double psnr = 10 * std::log10(4095.0 * 4095.0 / std::max(squares / double(n), 1e-9));
    EXPECT_GE(psnr, 40.0) << letters;
  }
}

}  // namespace

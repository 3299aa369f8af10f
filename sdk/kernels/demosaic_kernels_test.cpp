// Every method, through the frame dispatch, against the plain reference methods on
// random frames: all arrangements, both byte orders, both row orders, 3 and 4 samples
// per pixel, 8-bit samples and 16-bit samples of 10 to 16 bits, sizes 0..9 x 0..9, odd
// sizes and a larger frame (64 x 48, once per arrangement). The whole output buffer is compared, so a write to a fourth
// sample, to row padding or outside the frame shows as well.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "kernels/demosaic_frame.h"
#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

struct Depth {
  bool wide;
  int bits;
};

constexpr uint8_t kKindOfMethod[4] = {kDemosaicBilinear, kDemosaicVng, kDemosaicEdge,
                                      kDemosaicAhd};

std::vector<std::pair<int, int>> Sizes() {
  std::vector<std::pair<int, int>> sizes;
  for (int h = 0; h <= 9; ++h)
    for (int w = 0; w <= 9; ++w) sizes.emplace_back(w, h);
  sizes.insert(sizes.end(), {{11, 7}, {7, 13}, {13, 11}});
  return sizes;
}

class DemosaicKernelsTest : public testing::TestWithParam<std::tuple<int, Depth>> {};

TEST_P(DemosaicKernelsTest, MatchesReference) {
  const int method = std::get<0>(GetParam());
  const Depth depth = std::get<1>(GetParam());
  std::mt19937 rng(1234u + method * 97u + depth.bits);
  const auto sizes = Sizes();
  AhdWorkBuffers8 ahd8;      // shared by every frame, as in a pipeline
  AhdWorkBuffers16 ahd16;
  int frame_number = 0;
  int config = 0;
  TestFrame f;  // buffers reused from frame to frame
  std::vector<uint8_t> expected;
  for (int index = 0; index < 4; ++index) {
    for (bool bgr : {true, false}) {
      for (bool upside_down : {true, false}) {
        for (int channels : {3, 4}) {
          // The larger frame for one layout per arrangement, each with another mix of
          // byte order, row order and samples per pixel (keeps the run short).
          auto frame_sizes = sizes;
          if (config++ % 9 == 0) frame_sizes.emplace_back(64, 48);
          for (auto [w, h] : frame_sizes) {
            f.width = w;
            f.height = h;
            f.wide = depth.wide;
            f.bit_depth = depth.bits;
            f.channels = channels;
            f.upside_down = upside_down;
            f.bgr = bgr;
            f.bayer_index = index;
            const uint32_t max = (1u << depth.bits) - 1;
            // Full-range values, tiny values (many equal gradients and ties), and for
            // 16-bit samples values beyond the bit depth.
            const int regime = frame_number++ % 3;
            const uint32_t limit = regime == 1 ? 3 : (regime == 2 && depth.wide ? 65535 : max);
            f.Randomise(rng, limit);

            expected = f.out;
            uint8_t table[16];
            demosaic_reference::RefDemosaic(method, f.Ref(table), expected);

            DemosaicSettings s;
            s.BitDepth = uint8_t(depth.bits);
            s.UpsideDown = upside_down;
            s.ColorBGR = bgr;
            s.OutChannels = uint8_t(channels);
            const uint8_t* arrangement = ArrangementFor(bgr).data();
            if (depth.wide)
              DemosaicFrame16(s, ahd16, false, uint8_t(index), arrangement, kKindOfMethod[method],
                              w, h, f.raw16.data(), reinterpret_cast<uint16_t*>(f.out.data()));
            else
              DemosaicFrame(s, ahd8, false, uint8_t(index), arrangement, kKindOfMethod[method], w,
                            h, f.raw8.data(), f.out.data());
            if (f.out != expected) {
              std::ostringstream where;
              where << "method " << method << " bits " << depth.bits << (depth.wide ? " wide" : "")
                    << " index " << index << " bgr " << bgr << " upside_down " << upside_down
                    << " channels " << channels << " size " << w << "x" << h << " limit " << limit;
              for (size_t i = 0; i < f.out.size(); ++i) {
                if (f.out[i] != expected[i]) {
                  where << ": first difference at byte " << i << " (row "
                        << i / f.StrideBytes() << "), got " << int(f.out[i]) << ", expected "
                        << int(expected[i]);
                  break;
                }
              }
              FAIL() << where.str();
            }
          }
        }
      }
    }
  }
}

std::string Name(const testing::TestParamInfo<std::tuple<int, Depth>>& info) {
  static const char* const kMethods[] = {"Bilinear", "Vng", "Edge", "Ahd"};
  const Depth d = std::get<1>(info.param);
  return std::string(kMethods[std::get<0>(info.param)]) + (d.wide ? "Wide" : "Byte") +
         std::to_string(d.bits);
}

// One program per method (DEMOSAIC_TEST_METHOD) keeps each run short.
INSTANTIATE_TEST_SUITE_P(AllLayouts, DemosaicKernelsTest,
                         testing::Combine(testing::Values(DEMOSAIC_TEST_METHOD),
                                          testing::Values(Depth{false, 8}, Depth{true, 10},
                                                          Depth{true, 12}, Depth{true, 14},
                                                          Depth{true, 16})),
                         Name);

}  // namespace
}  // namespace ostrel

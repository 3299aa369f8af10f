// Every method, through the frame dispatch, against the plain reference methods on
// random frames: all arrangements, both byte orders, both row orders, 3 and 4 samples
// per pixel, 8-bit samples and 16-bit samples of 10 to 16 bits, sizes 0..9 x 0..9, odd
// sizes and a larger frame (64 x 48, once per arrangement), each in every form the
// processor runs (plain, 128-bit, 256-bit); then every width from 0 to 130 from
// buffers that start off any alignment. The whole output buffer is compared, so a
// write to a fourth sample, to row padding or outside the frame shows as well.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "base/log/trace_log.h"
#include "kernels/cpu_dispatch.h"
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

using Param = std::tuple<int, Depth, SimdLevel>;

// Runs the form of the parameter's level: the library's SIMD switch on (off for the
// plain form) and the level forced.
class DemosaicKernelsTest : public testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    const SimdLevel level = std::get<2>(GetParam());
    if (!CpuSupportsSimdLevel(level))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(level) << " form";
    saved_flag_ = g_private_flag.load();
    if (level == SimdLevel::kPlain) g_private_flag &= ~kFlagUseSimd;
    else g_private_flag |= kFlagUseSimd;
    ASSERT_TRUE(SetSimdLevelOverride(level));
  }
  void TearDown() override {
    SetSimdLevelOverride(std::nullopt);
    g_private_flag = saved_flag_;
  }

 private:
  uint32_t saved_flag_ = 0;
};

// Runs the method on frame f through the frame dispatch, raw samples and output both
// `misalign` samples into their storage, and answers where the output first differs
// from `expected` (empty when it does not).
std::string RunAndCompare(int method, TestFrame& f, const std::vector<uint8_t>& expected,
                          size_t misalign, AhdWorkBuffers8& ahd8, AhdWorkBuffers16& ahd16) {
  DemosaicSettings s;
  s.BitDepth = uint8_t(f.bit_depth);
  s.UpsideDown = f.upside_down;
  s.ColorBGR = f.bgr;
  s.OutChannels = uint8_t(f.channels);
  const uint8_t* arrangement = ArrangementFor(f.bgr).data();
  const size_t bytes = f.wide ? 2 : 1;
  // Storage of whole samples, so a misaligned start is still a sample boundary.
  std::vector<uint16_t> raw_store(misalign + f.raw.size() + 1);
  std::vector<uint16_t> out_store(misalign + f.out.size() / bytes + 1);
  uint8_t* raw = reinterpret_cast<uint8_t*>(raw_store.data()) + misalign * bytes;
  uint8_t* out = reinterpret_cast<uint8_t*>(out_store.data()) + misalign * bytes;
  if (!f.raw.empty()) {
    if (f.wide) std::memcpy(raw, f.raw16.data(), f.raw16.size() * 2);
    else std::memcpy(raw, f.raw8.data(), f.raw8.size());
  }
  if (!f.out.empty()) std::memcpy(out, f.out.data(), f.out.size());
  const int w = f.width, h = f.height;
  if (f.wide)
    DemosaicFrame16(s, ahd16, false, uint8_t(f.bayer_index), arrangement, kKindOfMethod[method], w,
                    h, reinterpret_cast<const uint16_t*>(raw), reinterpret_cast<uint16_t*>(out));
  else
    DemosaicFrame(s, ahd8, false, uint8_t(f.bayer_index), arrangement, kKindOfMethod[method], w, h,
                  raw, out);
  if (!f.out.empty()) std::memcpy(f.out.data(), out, f.out.size());
  if (f.out == expected) return {};
  std::ostringstream where;
  where << "method " << method << " bits " << f.bit_depth << (f.wide ? " wide" : "") << " index "
        << f.bayer_index << " bgr " << f.bgr << " upside_down " << f.upside_down << " channels "
        << f.channels << " size " << w << "x" << h << " misalign " << misalign;
  for (size_t i = 0; i < f.out.size(); ++i) {
    if (f.out[i] != expected[i]) {
      where << ": first difference at byte " << i << " (row " << i / f.StrideBytes() << "), got "
            << int(f.out[i]) << ", expected " << int(expected[i]);
      break;
    }
  }
  return where.str();
}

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

            const std::string failure = RunAndCompare(method, f, expected, 0, ahd8, ahd16);
            if (!failure.empty()) FAIL() << failure << " limit " << limit;
          }
        }
      }
    }
  }
}

// Every width from 0 to 130 (vector steps of 4 and 8 cells with every remainder),
// heights 5 and 6, raw and output starting 1 to 3 samples off their storage's
// alignment; the layout varies with the width.
TEST_P(DemosaicKernelsTest, EveryWidthFromMisalignedBuffers) {
  const int method = std::get<0>(GetParam());
  const Depth depth = std::get<1>(GetParam());
  std::mt19937 rng(99u + method * 31u + depth.bits);
  AhdWorkBuffers8 ahd8;
  AhdWorkBuffers16 ahd16;
  TestFrame f;
  std::vector<uint8_t> expected;
  for (int w = 0; w <= 130; ++w) {
    f.width = w;
    f.height = 5 + w % 2;  // inner rows in every frame
    f.wide = depth.wide;
    f.bit_depth = depth.bits;
    f.bayer_index = w % 4;
    f.bgr = (w & 4) != 0;
    f.upside_down = (w & 8) != 0;
    f.channels = (w & 16) ? 4 : 3;
    f.Randomise(rng, (1u << depth.bits) - 1);
    expected = f.out;
    uint8_t table[16];
    demosaic_reference::RefDemosaic(method, f.Ref(table), expected);
    const std::string failure = RunAndCompare(method, f, expected, size_t(1 + w % 3), ahd8, ahd16);
    if (!failure.empty()) FAIL() << failure;
  }
}

std::string Name(const testing::TestParamInfo<Param>& info) {
  static const char* const kMethods[] = {"Bilinear", "Vng", "Edge", "Ahd"};
  static const char* const kLevels[] = {"Plain", "V128", "V256"};
  const Depth d = std::get<1>(info.param);
  return std::string(kMethods[std::get<0>(info.param)]) + (d.wide ? "Wide" : "Byte") +
         std::to_string(d.bits) + kLevels[int(std::get<2>(info.param))];
}

// One program per method and form (DEMOSAIC_TEST_METHOD, DEMOSAIC_TEST_LEVEL) keeps
// each run short.
INSTANTIATE_TEST_SUITE_P(AllLayouts, DemosaicKernelsTest,
                         testing::Combine(testing::Values(DEMOSAIC_TEST_METHOD),
                                          testing::Values(Depth{false, 8}, Depth{true, 10},
                                                          Depth{true, 12}, Depth{true, 14},
                                                          Depth{true, 16}),
                                          testing::Values(SimdLevel(DEMOSAIC_TEST_LEVEL))),
                         Name);

}  // namespace
}  // namespace ostrel

/*
 * Checks the frame dispatch from outside: recording callbacks show which hook ran and with what
 * arguments, and direct calls to the bilinear kernel give the expected pixels. A parameterised
 * fixture then runs the same frame under different row and byte orders and compares the outputs
 * with each other. Frames come from seeded generators, so a failure repeats.
 */
#include "kernels/demosaic_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "kernels/bayer_arrangement.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

// The letters follow the table's storage order, column parity before row parity. With 0 as blue
// and 2 as red, the first BGR group 1, 0, 2, 1 reads G, B, R, G, which is the first name.
TEST(BayerArrangement, TablesAndCodesMatchTheLetters) {
  EXPECT_EQ(kArrangementBgr, (ArrangementTable{1, 0, 2, 1, 2, 1, 1, 0, 0, 1, 1, 2, 1, 2, 0, 1}));
  EXPECT_EQ(kArrangementRgb, (ArrangementTable{1, 2, 0, 1, 0, 1, 1, 2, 2, 1, 1, 0, 1, 0, 2, 1}));
  const char* names[4] = {"GBRG", "RGGB", "BGGR", "GRBG"};
  for (uint8_t i = 0; i < 4; ++i) {
    // Reading the code's bytes as characters expects the first letter in the lowest byte, as a
    // little-endian processor stores it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kBayerFourcc[i]), 4), names[i]);
    EXPECT_EQ(ArrangementFromFourcc(kBayerFourcc[i]), i);
    EXPECT_TRUE(IsBayerGroup(kArrangementBgr.data(), i));
  }
  // An unknown code gives 0, the same answer as for GBRG, so the result alone does not tell the
  // two apart.
  EXPECT_EQ(ArrangementFromFourcc(0x12345678), 0);
}

// What the callbacks saw. The log gains one letter per call and so records their order; is_still
// starts at -1 so that a hook that never ran differs from both real values.
struct Calls {
  std::string log;
  uint32_t fourcc = 0;
  int32_t is_still = -1;
  uint8_t pixel_format = 0;
};

int32_t OnProcess(char stage, int32_t is_still, uint32_t fourcc, int32_t, int32_t, const void*,
                  uint8_t pixel_format, void* context) {
  auto* c = static_cast<Calls*>(context);
  c->log += stage;
  c->is_still = is_still;
  c->pixel_format = pixel_format;
  EXPECT_EQ(fourcc, kFourccYyyy);
  return 0;
}

// Changes one output byte only, so a kernel running as well would show up in the comparison. The
// size checks tie it to 6 x 6 frames.
void OnDemosaic(uint32_t fourcc, int32_t width, int32_t height, const void*, void* out,
                uint8_t, void* context) {
  auto* c = static_cast<Calls*>(context);
  c->log += 'C';
  c->fourcc = fourcc;
  static_cast<uint8_t*>(out)[0] = 42;
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 6);
}

TestFrame Random(int w, int h, int index, uint32_t seed) {
  TestFrame f;
  f.width = w;
  f.height = h;
  f.bayer_index = index;
  std::mt19937 rng(seed);
  f.Randomise(rng, 255);
  return f;
}

// Asks for the homogeneity method on purpose: its work buffers must still have no capacity
// afterwards, which shows that the callback returned before any kernel was reached.
TEST(DemosaicFrame, CallerDemosaicReplacesEveryKernel) {
  for (uint8_t index = 0; index < 4; ++index) {
    TestFrame f = Random(6, 6, index, index);
    const auto before = f.out;
    Calls calls;
    DemosaicSettings s;
    s.PixelFormat = 4;
    s.ProcessCallback = OnProcess;
    s.ProcessContext = &calls;
    s.DemosaicCallback = OnDemosaic;
    s.DemosaicContext = &calls;
    AhdWorkBuffers8 ahd;
    DemosaicFrame(s, ahd, true, index, kArrangementBgr.data(), kDemosaicAhd, 6, 6,
                  f.raw8.data(), f.out.data());
    EXPECT_EQ(calls.log, "DC");
    EXPECT_EQ(calls.fourcc, kBayerFourcc[index]);
    EXPECT_EQ(calls.is_still, 1);
    EXPECT_EQ(calls.pixel_format, 4);
    auto expected = before;
    expected[0] = 42;
    EXPECT_EQ(f.out, expected);
    EXPECT_EQ(ahd.CapacityPixels(), 0u);
  }
}

// The expected output starts as a copy of the frame's own output bytes, so the whole buffers can
// be compared, row padding included.
TEST(DemosaicFrame, ProcessHookRunsBeforeTheKernel) {
  TestFrame f = Random(8, 6, 2, 9);
  std::vector<uint8_t> bilinear = f.out;
  DemosaicBilinear(f.Args<uint8_t>(bilinear));
  Calls calls;
  DemosaicSettings s;
  s.ProcessCallback = OnProcess;
  s.ProcessContext = &calls;
  AhdWorkBuffers8 ahd;
  DemosaicFrame(s, ahd, false, 2, kArrangementBgr.data(), 0, 8, 6, f.raw8.data(), f.out.data());
  EXPECT_EQ(calls.log, "D");
  EXPECT_EQ(calls.is_still, 0);
  EXPECT_EQ(f.out, bilinear);
}

TEST(DemosaicFrame, KindsBeyondThreeRunTheBilinearKernel) {
  for (uint8_t kind : {0, 4, 5, 7, 255}) {
    TestFrame f = Random(9, 7, 3, kind);
    f.wide = true;
    f.bit_depth = 12;
    std::mt19937 rng(kind);
    f.Randomise(rng, 4095);
    // Taken after the second Randomise, so that the direct call and the dispatch start from the
    // same output bytes.
    std::vector<uint8_t> bilinear = f.out;
    DemosaicBilinear16(f.Args<uint16_t>(bilinear));
    DemosaicSettings s;
    s.BitDepth = 12;
    AhdWorkBuffers16 ahd;
    DemosaicFrame16(s, ahd, false, 3, kArrangementBgr.data(), kind, 9, 7, f.raw16.data(),
                    reinterpret_cast<uint16_t*>(f.out.data()));
    EXPECT_EQ(f.out, bilinear) << int(kind);
  }
}

// Properties every method shares, checked through the dispatch.
class DemosaicKindTest : public testing::TestWithParam<uint8_t> {
 protected:
  // Works on a copy of the frame's output, so several runs start from equal bytes. The byte order
  // goes in twice, as ColorBGR and as the matching arrangement table, and the two must agree.
  std::vector<uint8_t> Run(TestFrame& f, bool bgr, bool upside_down) {
    std::vector<uint8_t> out = f.out;
    DemosaicSettings s;
    s.ColorBGR = bgr;
    s.UpsideDown = upside_down;
    s.OutChannels = uint8_t(f.channels);
    DemosaicFrame(s, ahd_, false, uint8_t(f.bayer_index), ArrangementFor(bgr).data(), GetParam(),
                  f.width, f.height, f.raw8.data(), out.data());
    return out;
  }
  // Kept between the runs of one test, so a second run meets buffers the first has already used.
  AhdWorkBuffers8 ahd_;
};

TEST_P(DemosaicKindTest, BottomUpOutputIsTheTopDownOutputReversed) {
  TestFrame f = Random(11, 9, 1, GetParam());
  f.FillOut(0);
  const auto top_down = Run(f, true, true);
  const auto bottom_up = Run(f, true, false);
  const size_t stride = f.StrideBytes();
  // Compares full strides, so padding counts too; both runs began from the zero fill. With nine
  // rows, top-down row 0 must equal bottom-up row 8.
  for (int row = 0; row < 9; ++row)
    EXPECT_TRUE(std::equal(top_down.begin() + row * stride, top_down.begin() + (row + 1) * stride,
                           bottom_up.begin() + (8 - row) * stride))
        << row;
}

TEST_P(DemosaicKindTest, RedFirstOrderSwapsSamplesZeroAndTwo) {
  TestFrame f = Random(10, 9, 2, GetParam() + 50u);
  f.channels = 4;
  f.FillOut(0);
  const auto bgr = Run(f, true, true);
  const auto rgb = Run(f, false, true);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(f.At(bgr, x, y, 0), f.At(rgb, x, y, 2));
      EXPECT_EQ(f.At(bgr, x, y, 1), f.At(rgb, x, y, 1));
      EXPECT_EQ(f.At(bgr, x, y, 2), f.At(rgb, x, y, 0));
      EXPECT_EQ(f.At(bgr, x, y, 3), 0u);  // the fourth sample is never written
    }
}

TEST_P(DemosaicKindTest, ConstantFrameGivesGreyOfThatValue) {
  TestFrame f = Random(9, 8, 0, 1);
  f.raw.assign(72, 77);
  // The samples are edited in raw but Run passes raw8 to the kernel, so Sync has to come in
  // between.
  f.Sync();
  f.FillOut(0);
  const auto out = Run(f, true, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x)
      for (int k = 0; k < 3; ++k) {
        // The homogeneity method's directional greens halve each sample first (76).
        const uint32_t lo = GetParam() == kDemosaicAhd ? 75 : 77;
        EXPECT_GE(f.At(out, x, y, k), lo);
        EXPECT_LE(f.At(out, x, y, k), 77u);
      }
}

// kDemosaicCfa is left out because it takes the same branch as kDemosaicBilinear; these four
// values reach each kernel once.
INSTANTIATE_TEST_SUITE_P(EveryKind, DemosaicKindTest,
                         testing::Values(kDemosaicBilinear, kDemosaicVng, kDemosaicEdge,
                                         kDemosaicAhd));

}  // namespace
}  // namespace ostrel

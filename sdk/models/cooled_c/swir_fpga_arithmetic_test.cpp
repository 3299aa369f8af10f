// The FPGA-timed short-wave infrared camera's arithmetic against its own numbers: the
// region rule on the 1280 x 1024 sensor, the frame ring and transfer blocks of each
// sample form, the frame-rate bound by form and bandwidth (an empty window and a
// precise value of 0 among the rows), the exposure registers with a frame-rate value
// above 16 bits, the fixed-pattern modes, the CDS value and the capability word.
#include "models/cooled_c/swir_fpga.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "catalogue/model_pixel_format.h"
#include "models/cooled_c/hw_rows_test_support.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

const group3::Cm2909Model& Model() { return kC18.model; }

TEST(SwirFpgaArithmeticTest, RegionsKeepEvenRowsAndWidthsOf32InsideTheSensor) {
  struct Case {
    const char* name;
    RoiRect in, out;
  } cases[] = {
      // Width 100 raised to 128 in steps of 32; top cut to even; the area needs no growth.
      {"small", {5, 3, 100, 20}, {0, 2, 128, 20}},
      // Left cut to 1264 and held at 1248; 32 x 4 is below 1024 pixels and narrower than
      // 64, so 32 lines, downward.
      {"right edge", {1270, 0, 1280, 4}, {1248, 0, 1280, 32}},
      // At the bottom the growth goes upward; a width of 64 grows by 16.
      {"bottom edge", {0, 1020, 64, 1024}, {0, 1008, 64, 1024}},
      // An odd bottom becomes the next even row.
      {"odd bottom", {32, 10, 288, 21}, {32, 10, 288, 22}},
      // Past the right edge the rounded width is kept and moves left.
      {"wide past the edge", {1200, 0, 1300, 64}, {1152, 0, 1280, 64}},
      {"all zero", {0, 0, 0, 0}, {0, 0, 1280, 1024}},
      // Edges outside the sensor stay inside it: the window registers never wrap.
      {"hostile", {-50, -20, 5000, 3000}, {0, 0, 1280, 1024}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(group3::Cm2909AlignRoi(c.in, int32_t(Model().width), int32_t(Model().height)), c.out) << c.name;
  }
}

TEST(SwirFpgaArithmeticTest, RingAndTransferBlocksOfEachSampleForm) {
  struct Case {
    const char* name;
    uint32_t w, h;
    uint8_t format;
    bool deep;
    uint32_t frame_bytes;
    uint16_t frames;
    uint32_t rest, blocks;
  } cases[] = {
      // 1,970,176 bytes a frame, 128 frames of the 256,000,000-byte memory; 15,728,640 bits
      // give 1920 blocks and a rest of 2.
      {"packed 12-bit", 1280, 1024, RAW12PACK, true, 1970176, 128, 2, 1920},
      {"14-bit", 1280, 1024, RAW14, true, 2625536, 96, 2, 2560},
      {"8-bit", 1280, 1024, RAW8, false, 1314816, 193, 2, 1280},
      // A small window: the remainders show.
      {"packed region", 32, 34, RAW12PACK, true, 5728, 44691, 21, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const group3::DdrRing r = group3::Cm2909DdrRing(Model(), c.w, c.h, c.format, c.deep, false);
    EXPECT_EQ(r.count, c.frames);
    const uint32_t ring = uint32_t(c.frames) * c.frame_bytes;
    EXPECT_EQ(RowsOf(r.frames), (Rows{{0xB600, c.frames},
                                      {0xB800, uint16_t(c.frame_bytes & 0xFFF8)},
                                      {0xBA00, uint16_t(c.frame_bytes >> 16)},
                                      {0xBC00, uint16_t(ring & 0xFFFF)},
                                      {0xBE00, uint16_t(ring >> 16)}}));
    EXPECT_EQ(RowsOf(r.blocks), (Rows{{0x5A00, uint16_t(c.rest)}, {0x5C00, uint16_t(c.blocks)}, {0x5E00, 0}}));
  }
  // Real time: the camera holds no frame, the count is kept for the switch back.
  const group3::DdrRing realtime = group3::Cm2909DdrRing(Model(), 1280, 1024, RAW8, false, true);
  EXPECT_EQ(realtime.count, 193);
  EXPECT_EQ(RowsOf(realtime.frames).front(), (std::pair<uint16_t, uint16_t>{0xB600, 0}));
}

TEST(SwirFpgaArithmeticTest, FrameRateBoundByFormAndBandwidth) {
  struct Case {
    const char* name;
    uint32_t w, h;
    uint8_t format;
    uint32_t bandwidth, bound;
  } cases[] = {
      // min(420,000,000 / 202,427 = 2074, 3,800,000,000 / 1,310,720 / 2 = 1449).
      {"14-bit full", 1280, 1024, RAW14, 100, 1449},
      {"8-bit full", 1280, 1024, RAW8, 100, 2074},
      {"packed full", 1280, 1024, RAW12PACK, 100, 1932},
      {"14-bit at half bandwidth", 1280, 1024, RAW14, 50, 724},
      // A small window: above 65535, so the frame-rate value needs its high part.
      {"small window", 32, 32, RAW8, 100, 208851},
      // An empty window divides by nothing: the line bound alone.
      {"empty window", 0, 0, RAW8, 100, 600858},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(group3::Cm2909MaxPrecise(Model(), {.width = c.w, .height = c.h, .format = c.format,
                                                  .bandwidth = c.bandwidth}),
              c.bound)
        << c.name;
  }
  EXPECT_EQ(group3::kCm2909MinPrecise, 10u);
}

TEST(SwirFpgaArithmeticTest, ExposureInMicrosecondsWithTheFrameRateValue) {
  struct Case {
    uint32_t time, precise;
    Rows rows;
  } cases[] = {
      // The frame-rate value's bits above 16 travel in the register index.
      {2000, 100000, {{0x5101, 0x86A0}, {0x5300, 2000}, {0x5200, 0}}},
      {70000, 300, {{0x5100, 300}, {0x5300, 70000 & 0xFFFF}, {0x5200, 1}}},
      {0xFFFFFFFF, 10, {{0x5100, 10}, {0x5300, 0xFFFF}, {0x5200, 0xFFFF}}},
      // A precise value of 0 is written as it is; nothing divides by it.
      {16, 0, {{0x5100, 0}, {0x5300, 16}, {0x5200, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(group3::Cm2909ExposureList(c.time, c.precise)), c.rows) << c.time;
}

TEST(SwirFpgaArithmeticTest, FixedPatternModesAndLevels) {
  struct Case {
    int32_t mode;
    Rows rows;
  } cases[] = {
      {-4, {{0x5700, 0x1000}, {0x5600, 0}, {0x3B00, 1}}},
      {-3, {{0x5600, 1}, {0x5500, 1}}},
      {-2, {{0x5400, 0}}},  // only the switch
      {-1, {{0x5700, 0}, {0x5600, 1}, {0x5400, 1}}},
      {0, {{0x5700, 0}, {0x5600, 0}, {0x5400, 1}}},
      {120, {{0x5700, 120}, {0x5600, 0}, {0x5400, 1}}},
      {-5, {{0x5700, 0xFFFB}, {0x5600, 0}, {0x5400, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(SwirFpgaFpncList(c.mode)), c.rows) << c.mode;
}

TEST(SwirFpgaArithmeticTest, CdsValueAndCapabilities) {
  EXPECT_EQ(group3::Cm2909CdsValue(100), 15);
  EXPECT_EQ(group3::Cm2909CdsValue(7), 1);
  EXPECT_EQ(group3::Cm2909CdsValue(6), 0);
  // CDS (0x100000), the mechanical shutter (0x2000000), defect correction (0x10000), no
  // feature-level bit of its own.
  EXPECT_EQ(kC18.frame.caps, CCooledC18::kCaps);
  EXPECT_EQ(CCooledC18::kCaps & 0x2130000u, 0x2110000u);
  EXPECT_EQ(kC18.frame.chip_id, 0x331B);
  EXPECT_EQ(kC18.frame.io_clock, 42.0);
}

}  // namespace
}  // namespace ostrel::models::cooled_c

// The arithmetic of CM2917 without a device: exposure (lines, frame and shutter lengths
// with both shutter registers, FPGA timer words), line length and frame-rate bounds by
// format and trigger mode, the mosaic placement of the nine sensor images, the
// dual-gain merge and the pair read.
#include "models/group3/cm2917_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <numeric>
#include <optional>
#include <vector>

#include "kernels/cpu_dispatch.h"
#include "models/frame/cooling.h"
#include "models/group3/cm2903_driver.h"
#include "models/group3/cm2913_driver.h"
#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

using testing::PairValue;

uint32_t SensorValue(const HwList& l, uint16_t reg, uint8_t low) {
  for (const HwTriple& t : l.triples()) {
    if (t.reg == reg && (t.value >> 8) == low) return t.value & 0xFF;
  }
  return 0xFFFFFFFF;
}
uint32_t Triple24(const HwList& l, uint16_t reg, uint8_t low) {
  return SensorValue(l, reg, low) | SensorValue(l, reg, uint8_t(low + 1)) << 8 | SensorValue(l, reg, uint8_t(low + 2)) << 16;
}

TEST(Cm2917Arithmetic, ExposureProgramsBothShuttersFrameAndTimers) {
  struct Case {
    const char* what;
    Cm2917Timing timing;
    uint32_t time_us;
    uint32_t lines, frame, shutter;
  };
  const Cm2917Timing k4312{.line_length = 4312, .precise = 80};
  Cm2917Timing pair = k4312;
  pair.hdr_pair = true;
  pair.precise = 40;
  const Case cases[] = {
      {"10 ms", k4312, 10000, 172, 2152, 1980},
      // One more line than the odd count gives an odd shutter, rounded up to even.
      {"shutter rounded to even", k4312, 10058, 173, 2152, 1980},
      {"the shortest exposure is one line", k4312, 15, 1, 2152, 2152},
      {"below the 8 us offset", k4312, 3, 1, 2152, 2152},
      {"the pair format paces two frames", pair, 10000, 172, 2152, 1980},
      {"1 s extends the frame", k4312, 1000000, 17219, 17271, 52},
      {"precise 0: the minimum frame", {.line_length = 4312, .precise = 0}, 10000, 172, 2140, 1968},
      {"line length 0", {.line_length = 0, .precise = 80}, 10000, 1, 2140, 2140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cm2917Exposure e = Cm2917ExposureOf(c.timing, c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    ASSERT_EQ(e.list.triples().size(), 18u);
    EXPECT_EQ(Triple24(e.list, 0x1004, 0x40), c.shutter);
    EXPECT_EQ(Triple24(e.list, 0x1004, 0x44), c.shutter);
    EXPECT_EQ(Triple24(e.list, 0x1002, 0xD4), c.frame);
    EXPECT_EQ(PairValue(e.list, 0xEC05, 0xEC06), uint64_t(50) * (c.time_us > 8 ? c.time_us - 8 : 0));
    EXPECT_EQ(PairValue(e.list, 0xEC24, 0xEC25), uint64_t(double(c.timing.line_length) * 50.0 * 2140 / 74.25));
  }
}

TEST(Cm2917Arithmetic, LineLengthAndFrameRateByFormatAndTriggerMode) {
  struct Case {
    const char* what;
    bool usb3, deep, trigger;
    uint32_t base;
  };
  for (const Case& c : {Case{"USB 3, 8-bit", true, false, false, 4312}, Case{"USB 3, deep", true, true, false, 8624},
                        Case{"USB 2, 8-bit", false, false, false, 50730}, Case{"USB 2, deep", false, true, false, 101460},
                        Case{"trigger mode halves it", true, false, true, 2156}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cm2917BaseLine(c.usb3, c.deep, c.trigger), c.base);
  }
  EXPECT_EQ(Cm2913LineLength(50730, 100), 50730u);
  EXPECT_EQ(Cm2913LineLength(101460, 100), 65534u);
  EXPECT_EQ(Cm2917MaxPrecise(false, 4312, 2140, false), 80u);
  EXPECT_EQ(Cm2917MaxPrecise(false, 4312, 2140, true), 40u);
  EXPECT_EQ(Cm2917MaxPrecise(true, 2156, 2140, false), uint32_t(10000000.0 / (2140.0 * 2156 / 74.25 + 1)));
  EXPECT_EQ(Cm2917MaxPrecise(false, 0, 2140, false), 0xFFFFFFFFu);
}

TEST(Cm2917Arithmetic, GainsFanAndHeater) {
  const HwList pair = Cm2917HdrGainList(100, 1800);
  ASSERT_EQ(pair.triples().size(), 6u);
  EXPECT_EQ(pair.triples()[1].value, 0x1400);
  EXPECT_EQ(pair.triples()[3].value, 0x1600 | (251 & 0xFF));  // 200 x log10(18) = 251.05
  EXPECT_EQ(pair.triples()[4].value, 0x1700);
  struct Level {
    int32_t level;
    uint16_t fan, heat;
  };
  for (const Level& l : {Level{1, 450, 350}, Level{2, 300, 250}, Level{3, 150, 150}, Level{4, 0, 0}, Level{5, 150, 350}}) {
    SCOPED_TRACE(l.level);
    EXPECT_EQ(Cm2903FanValue(l.level), l.fan);
    EXPECT_EQ(HeaterLevelValue(l.level, 0), l.heat);
  }
}

// ---- Mosaic placement ----------------------------------------------------------------

TEST(Cm2917Placement, StreamBytesLandInTheirSensorsTile) {
  struct Case {
    uint32_t bytes_per_pixel;
    uint64_t stream, mosaic;
  };
  const Case cases[] = {
      {1, 0, 0},
      {1, 2559, 2559},
      {1, 2560, 7680},                      // line 1, column 0
      {1, 5242880, 2560},                   // the second sensor: line 0, column 2560
      {1, 2 * 5242880, 5120},               // the third: column 5120
      {1, 3 * 5242880, 2048ull * 7680},     // the fourth: line 2048, column 0
      {1, 9 * 5242880, 6144ull * 7680},     // the footer follows the mosaic
      {2, 5120, 2 * 7680},                  // two-byte pixels: line 1
      {2, 2 * 5242880, 2 * 2560},           // the second sensor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes_per_pixel << " bytes, stream " << c.stream);
    EXPECT_EQ(Cm2917PlacedOffset(Cm2917Layout(c.bytes_per_pixel), c.stream), c.mosaic);
  }
  EXPECT_EQ(Cm2917BytesPerPixel(0), 1u);
  EXPECT_EQ(Cm2917BytesPerPixel(9), 1u);
  EXPECT_EQ(Cm2917BytesPerPixel(2), 2u);
  EXPECT_EQ(Cm2917BytesPerPixel(17), 2u);
  EXPECT_EQ(Cm2917BytesPerPixel(7), 3u);
}

// A transfer of blocks placed one by one as OnGrabPacket places them.
struct Transfer {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<uint32_t> lengths;
  std::vector<const uint8_t*> pointers;
  GrabPlan plan;
  Transfer(uint64_t stream_bytes, uint32_t block_size, uint8_t* destination) {
    const uint32_t count = uint32_t((stream_bytes + block_size - 1) / block_size);
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t n = uint32_t(std::min<uint64_t>(block_size, stream_bytes - offset));
      std::vector<uint8_t> b(n);
      for (uint32_t j = 0; j < n; ++j) b[j] = uint8_t((offset + j) * 7 / 2560);
      blocks.push_back(std::move(b));
      lengths.push_back(n);
      offset += n;
    }
    for (const auto& b : blocks) pointers.push_back(b.data());
    plan.destination = destination;
    plan.block_count = count;
    plan.block_size = block_size;
    plan.last_bytes = lengths.back();
    plan.bytes_read = lengths.data();
    plan.buffers = pointers.data();
  }
};

TEST(Cm2917Placement, TwoSensorsPlacedSideBySide) {
  // Two sensor images and a footer: sensor 1 lands right of sensor 0, the footer in
  // line 0 after them.
  const uint64_t stream = 2ull * 2560 * 2048 + 68;
  std::vector<uint8_t> mosaic(size_t(7680) * 2048, 0);
  Transfer t(stream, 1 << 20, mosaic.data());
  const PlacementLayout layout = Cm2917Layout(1);
  PlacementState state;
  for (uint32_t i = 0; i < t.plan.block_count; ++i) ASSERT_TRUE(PlaceBlock(t.plan, i, layout, state, mosaic.size()));
  EXPECT_EQ(t.plan.blocks_done.load(), t.plan.block_count);
  const auto stream_byte = [](uint64_t s) { return uint8_t(s * 7 / 2560); };
  EXPECT_EQ(mosaic[7680 * 5 + 10], stream_byte(5 * 2560 + 10));
  EXPECT_EQ(mosaic[7680 * 5 + 2560 + 10], stream_byte(5242880 + 5 * 2560 + 10));
  EXPECT_EQ(mosaic[5120], stream_byte(2 * 5242880));
  EXPECT_EQ(mosaic[5120 + 67], stream_byte(2 * 5242880 + 67));
  EXPECT_EQ(mosaic[5120 + 68], 0);
}

TEST(Cm2917Placement, HostileBlocksAreRefusedAndStoreNothingOutside) {
  const uint64_t stream = 3ull * 2560 * 16;
  std::vector<uint8_t> mosaic(size_t(7680) * 16, 0);
  const PlacementLayout layout = Cm2917Layout(1);
  {
    // A block of the wrong length resets the position to the first sensor.
    Transfer t(stream, 4096, mosaic.data());
    PlacementState state;
    ASSERT_TRUE(PlaceBlock(t.plan, 0, layout, state, mosaic.size()));
    EXPECT_NE(state, PlacementState{});
    t.lengths[1] = 4095;
    EXPECT_FALSE(PlaceBlock(t.plan, 1, layout, state, mosaic.size()));
    EXPECT_EQ(state, PlacementState{});
    EXPECT_EQ(t.plan.blocks_done.load(), 1u);
  }
  {
    // A buffer too small for the sensor's lines: the block that would pass its end is
    // refused and the bytes after the buffer stay as they were.
    std::vector<uint8_t> guarded(size_t(7680) * 4 + 64, 0xEE);
    Transfer t(stream, 4096, guarded.data());
    PlacementState state;
    uint32_t placed = 0;
    for (uint32_t i = 0; i < t.plan.block_count; ++i) {
      if (!PlaceBlock(t.plan, i, layout, state, guarded.size() - 64)) break;
      ++placed;
    }
    EXPECT_LT(placed, t.plan.block_count);
    for (size_t i = guarded.size() - 64; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], 0xEE) << i;
  }
  {
    // More blocks than the plan holds.
    Transfer t(4096, 4096, mosaic.data());
    PlacementState state;
    ASSERT_TRUE(PlaceBlock(t.plan, 0, layout, state, mosaic.size()));
    EXPECT_FALSE(PlaceBlock(t.plan, 0, layout, state, mosaic.size()));
  }
}

TEST(Cm2917Placement, FooterIsReadWhereThePlacementPutIt) {
  const PlacementLayout layout = Cm2917Layout(1);
  const TrailerForm form{.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 100.0};
  // Two sensor images: the footer lands in line 0 at column 5120.
  std::vector<uint8_t> mosaic(size_t(7680) * 4, 0);
  mosaic[5120 + 48] = 42;
  mosaic[5120 + 56] = 200;
  PlbFrameInfo info;
  ASSERT_TRUE(Cm2917DecodeFooter(form, mosaic, layout, 2ull * 2560 * 2048, info));
  EXPECT_EQ(info.seq, 42u);
  EXPECT_EQ(info.timestamp, 2u);
  EXPECT_EQ(info.flag & kCm2917SecondFrame, 0u);
  mosaic[5120 + 63] = 1;
  info = {};
  ASSERT_TRUE(Cm2917DecodeFooter(form, mosaic, layout, 2ull * 2560 * 2048, info));
  EXPECT_EQ(info.flag & kCm2917SecondFrame, kCm2917SecondFrame);
  // A footer past the buffer (nine sensors into a small buffer) is not read.
  info = {};
  EXPECT_FALSE(Cm2917DecodeFooter(form, mosaic, layout, 9ull * 2560 * 2048, info));
  EXPECT_EQ(info.flag, 0u);
  // Nor one that starts inside and runs past its end.
  EXPECT_FALSE(Cm2917DecodeFooter(form, {mosaic.data(), 5120 + 67}, layout, 2ull * 2560 * 2048, info));
}

// ---- Dual-gain merge and the pair read ------------------------------------------------

TEST(Cm2917Hdr, MergeOfTheTwoGains) {
  struct Case {
    const char* what;
    uint16_t k, b, t, first, second, out;
  };
  const Case cases[] = {
      {"K x first >> 7", 2304, 0, 4000, 100, 4000, 1800},
      {"a second sample below the threshold passes", 2304, 0, 4000, 100, 3999, 3999},
      {"0 or less gives 0", 100, 500, 10, 5, 20, 0},
      {"above 0x7FFF80 saturates", 2304, 0, 10, 4000, 20, 0xFFFF},
      {"at 0x7FFF80 it does not", 128, 0, 10, 65535, 20, 65535},
      // 65535 x 65535 passes 32-bit signed arithmetic: it must saturate, not wrap to 0.
      {"large K with a full-scale sample", 65535, 0, 10, 65535, 20, 0xFFFF},
      {"large K minus B", 40000, 1, 10, 60000, 20, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> first{c.first};
    const std::vector<uint16_t> second{c.second};
    Cm2917MergeHdr(first, second, c.k, c.b, c.t);
    EXPECT_EQ(first[0], c.out);
  }
}

// Every vector form against a reference sharing no code with them, over samples that
// reach each clamp, with lengths that leave tails after the vector runs.
TEST(Cm2917Hdr, EveryFormMergesAsTheReference) {
  const auto reference = [](uint16_t first, uint16_t second, uint16_t k, uint16_t b, uint16_t t) -> uint16_t {
    if (second < t) return second;
    const int64_t v = int64_t(k) * first - b;
    if (v <= 0) return 0;
    if (v > 8388480) return 0xFFFF;
    return uint16_t(v >> 7);
  };
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return uint16_t(seed >> 16);
  };
  struct Coefficients {
    uint16_t k, b, t;
  };
  for (SimdLevel level : {SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256}) {
    if (!SetSimdLevelOverride(level)) continue;
    for (const Coefficients& c : {Coefficients{2304, 0, 4000}, Coefficients{65535, 65535, 0}, Coefficients{128, 300, 60000},
                                  Coefficients{40000, 1, 1000}}) {
      for (size_t n : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), size_t(1000)}) {
        SCOPED_TRACE(::testing::Message() << SimdLevelName(level) << " k " << c.k << " b " << c.b << " n " << n);
        std::vector<uint16_t> first(n);
        std::vector<uint16_t> second(n);
        for (size_t i = 0; i < n; ++i) {
          first[i] = i % 7 == 0 ? 0xFFFF : next();
          second[i] = next();
        }
        std::vector<uint16_t> expected(n);
        for (size_t i = 0; i < n; ++i) expected[i] = reference(first[i], second[i], c.k, c.b, c.t);
        Cm2917MergeHdr(first, second, c.k, c.b, c.t);
        EXPECT_EQ(first, expected);
      }
    }
  }
  SetSimdLevelOverride(std::nullopt);
}

TEST(Cm2917Hdr, PairReadTakesAFirstThenASecondFrame) {
  struct Case {
    const char* what;
    std::vector<int32_t> answers;   // per read: the result
    std::vector<bool> second_flag;  // per read: the frame is the second of a pair
    int32_t result;
    size_t reads;
  };
  const Case cases[] = {
      {"in order", {1, 1}, {false, true}, 1, 2},
      {"a stray second frame is skipped", {1, 1, 1}, {true, false, true}, 1, 3},
      {"a failed read ends the pair", {1, -2}, {false, true}, -2, 2},
      {"no frame of the wanted kind: no frame after four reads", {1, 1, 1, 1, 1}, {true, true, true, true, true}, 0, 4},
      {"no second frame", {1, 1, 1, 1, 1}, {false, false, false, false, false}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t reads = 0;
    const auto read = [&](PlbFrame& f) {
      EXPECT_EQ(f.info.flag, 0u);
      const size_t i = reads++;
      if (i >= c.answers.size()) return 0;
      if (c.second_flag[i]) f.info.flag |= kCm2917SecondFrame;
      return c.answers[i];
    };
    PlbFrame first;
    PlbFrame second;
    EXPECT_EQ(Cm2917ReadPair(read, first, second), c.result);
    EXPECT_EQ(reads, c.reads);
  }
}

}  // namespace
}  // namespace ostrel::models::group3

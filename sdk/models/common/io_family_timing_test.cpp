// The I/O family's timing arithmetic against worked examples: exposure lines, frame
// length and shutter of every scheme (also before the first frame-rate set), the
// strobe delays, gain codes, line lengths, frame-rate bounds and the frame ring.
#include <gtest/gtest.h>

#include <cmath>

#include "models/common/io_family_rows.h"
#include "models/common/io_family_timing.h"

namespace ostrel {
namespace {

uint16_t ValueOf(const HwList& list, uint16_t reg, size_t nth = 0) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg && nth-- == 0) return t.value;
  }
  ADD_FAILURE() << "no register 0x" << std::hex << reg;
  return 0;
}

ExposureInputs D1Inputs(uint32_t time, uint32_t precise) {
  ExposureInputs in;
  in.time_us = time;
  in.line_length = 236;
  in.min_frame = 2250;
  in.precise = precise;
  in.tick_factor = 74.25;
  return in;
}

TEST(IoFamilyExposure, DirectSchemeLinesFrameAndShutter) {
  struct Case {
    uint32_t time, precise;
    uint32_t lines, frame, shutter;
  };
  // Frame length 240,079,000 / (236 x 300) = 3390; at 200 ms the exposure is longer
  // than the frame and the frame grows to n + 8.
  for (const Case& c : {Case{10000, 300, 1017, 3390, 2373}, Case{200000, 300, 20346, 20354, 8},
                        Case{0, 300, 1, 3390, 3389}}) {
    SCOPED_TRACE(c.time);
    const ExposureResult r = ComputeExposure(IoRow(1).exposure, D1Inputs(c.time, c.precise));
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
    EXPECT_EQ(r.list.triples().size(), 14u);  // 84 bytes
    EXPECT_EQ(ValueOf(r.list, 0x0600), c.frame & 0xFFFF);
    EXPECT_EQ(ValueOf(r.list, 0x3050), c.shutter & 0xFF);
  }
}

// Before the first frame-rate set the precise value is 0: no division by it, the
// minimum frame length decides and the loop period is 0. Before the start-up the line
// length may be 0 as well: the timing scheme then takes its shortest exposure.
TEST(IoFamilyExposure, EveryMemberWithoutAFrameRate) {
  for (uint32_t line : {1000u, 0u}) {
    for (int d = 1; d <= 21; ++d) {
      SCOPED_TRACE(::testing::Message() << "D" << d << ", line length " << line);
      ExposureInputs in;
      in.time_us = 1000;
      in.line_length = line;
      in.min_frame = 1200;
      in.window_frame = 1024;
      in.window_height = 1100;
      in.window_width = 1280;
      in.precise = 0;
      in.tick_factor = IoRow(d).tick_factor;
      const ExposureResult r = ComputeExposure(IoRow(d).exposure, in);
      EXPECT_EQ(r.loop_period, 0u);
      if (IoRow(d).exposure.scheme != ExposureScheme::kTiming) {
        EXPECT_EQ(r.rate_frame, 1200u);
        if (line != 0) {
          EXPECT_EQ(r.frame_length, 1200u);
        }
      } else if (line == 0) {
        EXPECT_EQ(r.lines, 2u);
      }
    }
  }
}

TEST(IoFamilyExposure, ShortestExposures) {
  struct Case {
    int member;
    uint32_t time, lines;
  };
  // 0 us is one line (two on the timing scheme); an offset member with a time not above
  // its offset exposes t - (t - 1) = 1 us.
  for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{20, 0, 2}, Case{3, 5, 1}, Case{12, 14, 1}, Case{4, 1, 1}}) {
    SCOPED_TRACE(c.member);
    ExposureInputs in = D1Inputs(c.time, 300);
    in.window_frame = 1024;
    in.tick_factor = IoRow(c.member).tick_factor;
    const ExposureResult r = ComputeExposure(IoRow(c.member).exposure, in);
    EXPECT_EQ(r.lines, c.lines);
    if (c.member == 3 || c.member == 12 || c.member == 4) {
      EXPECT_EQ(r.offset, c.time - 1);
    }
  }
}

TEST(IoFamilyExposure, TriggerModeOffsetOfD5) {
  ExposureInputs in = D1Inputs(10000, 100);
  in.line_length = 1000;
  in.trigger = true;
  for (const auto& [index, offset] : {std::pair{0, 29u}, {1, 56u}, {2, 56u}}) {
    in.resolution = uint8_t(index);
    EXPECT_EQ(ComputeExposure(IoRow(5).exposure, in).offset, offset) << index;
  }
}

// The timer registers carry 32 bits of the tick count: long exposures saturate rather
// than wrap to a short one (D1 passes 2^32 ticks above 57.8 s, D21 above 178.9 s).
TEST(IoFamilyExposure, TimerTicksSaturateAt32Bits) {
  for (const auto& [member, time] : {std::pair{1, 60000000u}, {21, 200000000u}}) {
    ExposureInputs in = D1Inputs(time, 10);
    in.tick_factor = IoRow(member).tick_factor;
    const ExposureResult r = ComputeExposure(IoRow(member).exposure, in);
    ASSERT_GT(r.ticks, 0xFFFFFFFFull);
    EXPECT_EQ(ValueOf(r.list, 0xEC06), 0xFFFF);
    EXPECT_EQ(ValueOf(r.list, 0xEC10), 0xFFFF);
  }
}

TEST(IoFamilyExposure, ListLengthsOfTheSchemes) {
  struct Case {
    int member;
    size_t entries;
  };
  for (const Case& c : {Case{1, 14}, Case{6, 14}, Case{2, 19}, Case{3, 17}, Case{5, 21}, Case{19, 21}, Case{12, 20}}) {
    ExposureInputs in = D1Inputs(5000, 300);
    in.window_frame = 1024;
    EXPECT_EQ(ComputeExposure(IoRow(c.member).exposure, in).list.triples().size(), c.entries) << c.member;
  }
}

TEST(IoFamilyStrobe, DelaysOfTheOverridingWriters) {
  struct Case {
    bool trigger;
    uint32_t time, value;
  };
  // D3: line 640, shutter 12, factor 50: d = 138.
  for (const Case& c : {Case{false, 100, 1900}, Case{false, 200, 1}, Case{true, 100, 5000}}) {
    EXPECT_EQ(StrobeDelay0Ticks(74.0371, 50.0, c.trigger, 12, 640, c.time), c.value) << c.time;
  }
  // Frame length 1304: c = 11272; 20,000 us is cut to 11,271.
  const uint32_t v = StrobeDelay1Ticks(74.0371, 50.0, false, 1304, 640, 20000);
  EXPECT_EQ(v, 563550u);
  EXPECT_EQ(v >> 16, 8u);
  EXPECT_EQ(v & 0xFFFF, 39262u);
}

TEST(IoFamilyGain, D2StepCounts) {
  struct Case {
    uint16_t gain;
    uint8_t cg;
    bool low_noise;
    uint16_t a, b;
  };
  for (const Case& c : {Case{50, 0, false, 4, 2}, Case{1000, 0, false, 38, 15}, Case{400, 2, false, 62, 4},
                        Case{400, 2, true, 14, 14}}) {
    const auto ab = D2GainSteps(c.gain, c.cg, c.low_noise);
    EXPECT_EQ(ab[0], c.a) << c.gain;
    EXPECT_EQ(ab[1], c.b) << c.gain;
  }
}

// A black level of 0 makes the product 0, whose logarithm does not exist: code 0.
TEST(IoFamilyGain, ProductPairsWithoutBlackLevel) {
  const HwList d13 = GainList(GainForm::kD13, {400, 0, false, 0});
  EXPECT_EQ(ValueOf(d13, 0x1004, 0), 0x0800);
  EXPECT_EQ(ValueOf(d13, 0x1004, 1), 0x0900);
  const HwList d17 = GainList(GainForm::kD17, {400, 0, false, 0});
  EXPECT_EQ(ValueOf(d17, 0x3072), 0);
  EXPECT_EQ(ValueOf(d17, 0x3073), 0);
  // Above 5000 the pair carries the code of 50 (113) in both registers' bits.
  const HwList big = GainList(GainForm::kD17, {100, 0, false, 100});
  EXPECT_EQ(ValueOf(big, 0x3072), 113);
  EXPECT_EQ(ValueOf(big, 0x3073), 0);
}

TEST(IoFamilyBandwidth, LineLengthAndTimingPairs) {
  EXPECT_EQ(LineLengthFor(235, 100), 236u);     // raised to even
  EXPECT_EQ(LineLengthFor(4500, 1), 0xFFFEu);   // saturated
  EXPECT_EQ(LineLengthFor(0, 100), 2u);
  struct Case {
    uint32_t line;
    uint8_t index;
    uint16_t g, h;
  };
  for (const Case& c : {Case{2509, 0, 15, 255}, Case{2508, 0, 13, 124}, Case{521, 0, 0, 0}, Case{522, 0, 0, 203},
                        Case{3026, 1, 15, 255}, Case{528, 2, 0, 0}, Case{529, 2, 2, 64}}) {
    const auto gh = LineTimingPair(c.line, c.index);
    EXPECT_EQ(gh[0], c.g) << c.line;
    EXPECT_EQ(gh[1], c.h) << c.line;
  }
}

TEST(IoFamilyFrameRate, LowerBoundIsOneForEveryBaseLine) {
  for (int d = 1; d <= 21; ++d) {
    const IoFamilyRow& row = IoRow(d);
    if (row.bandwidth.write == LineWrite::kNone) continue;
    for (uint32_t base : {row.bandwidth.usb3_index0[0], row.bandwidth.usb3_index0[1], row.bandwidth.usb3_other[0],
                          row.bandwidth.usb3_other[1], row.bandwidth.usb2[0], row.bandwidth.usb2[1]}) {
      if (base == 0) continue;
      EXPECT_EQ(MinPreciseOf(row.precise_numerator, base, row.largest_frame), 1u) << d << " " << base;
    }
  }
  EXPECT_EQ(MaxPreciseOf(240079000, 2250, 236), 452u);
  EXPECT_EQ(MaxPreciseOf(240079000, 0, 236), 0u);
}

TEST(IoFamilyRing, CountsSizesAndPacking) {
  struct Case {
    uint32_t w, h;
    bool deep;
    uint32_t bytes;
    uint16_t count;
  };
  for (const Case& c : {Case{3840, 2160, true, 16592896, 29}, Case{1280, 960, false, 1232896, 414},
                        Case{32, 32, false, 5120, 34463}}) {
    const Ring r = ComputeRing(RingForm::kA, {c.w, c.h, c.deep, 0, false});
    EXPECT_EQ(r.frame_bytes, c.bytes);
    EXPECT_EQ(r.count, c.count);
  }
  const Ring big = ComputeRing(RingForm::kA, {3840, 2160, true, 0, false});
  EXPECT_EQ(ValueOf(big.bulk, 0xB600), 29);
  EXPECT_EQ(ValueOf(big.bulk, 0xB800), 0x3000);
  EXPECT_EQ(ValueOf(big.bulk, 0xBA00), 253);
  EXPECT_EQ(ValueOf(big.bulk, 0xBC00), 28672);
  EXPECT_EQ(ValueOf(big.bulk, 0xBE00), 7342);
  const Ring live = ComputeRing(RingForm::kA, {3840, 2160, true, 0, true});
  EXPECT_EQ(ValueOf(live.bulk, 0xB600), 0);
  EXPECT_EQ(ValueOf(live.bulk, 0xBE00), 7342);
  const Ring d = ComputeRing(RingForm::kD, {1920, 100, false, 0, false});
  ASSERT_TRUE(d.packing[0] && d.packing[1]);
  EXPECT_EQ((*d.packing[0])[1], 0x3801);
  EXPECT_EQ((*d.packing[1])[1], 200);
  const Ring e = ComputeRing(RingForm::kE, {1920, 1080, false, 0, false});
  EXPECT_EQ(e.bulk.triples().size(), 8u);  // ring and packing in one request
  // The FPGAs with 4104 bytes a slot beyond the image: 1920 x 1200 8-bit slots of 2,308,104.
  const Ring wide = ComputeRing(RingForm::kB, {.width = 1920, .height = 1200, .margin = kRingMarginWide});
  EXPECT_EQ(wide.frame_bytes, 2308104u);
  EXPECT_EQ(wide.count, 220);
  EXPECT_EQ(ValueOf(wide.bulk, 0xB800), 2308104 & 0xFFF8);
  EXPECT_EQ(ValueOf(wide.bulk, 0xBC00), 220u * 2308104 & 0xFFFF);
}

}  // namespace
}  // namespace ostrel

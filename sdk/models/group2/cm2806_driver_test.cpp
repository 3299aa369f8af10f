// The 2832 x 2832 precise-rate camera's driver: its register arithmetic by tables of
// cases, and the driver on the simulated camera of both records (USB 3 and USB 2).
#include "models/group2/cm2806_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "models/common/trace_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::WriteList;

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

Rows RowsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) rows.emplace_back(t.reg, t.value);
  return rows;
}

// The 17 exposure rows of a shutter line, frame length, ticks, offset ticks, readout
// time and loop period.
Rows ExposureRows(uint32_t shs, uint32_t vmax, uint32_t ticks, uint32_t offset_ticks, uint32_t readout,
                  uint32_t loop) {
  const auto b = [](uint32_t v, int shift) { return uint16_t((v >> shift) & 0xFF); };
  return {{0x1002, 0x3401},
          {0x1004, uint16_t(0x4000 | b(shs, 0))},
          {0x1004, uint16_t(0x4100 | b(shs, 8))},
          {0x1004, uint16_t(0x4200 | b(shs, 16))},
          {0x1002, uint16_t(0xD400 | b(vmax, 0))},
          {0x1002, uint16_t(0xD500 | b(vmax, 8))},
          {0x1002, uint16_t(0xD600 | b(vmax, 16))},
          {0x1002, 0x3400},
          {0xEC06, uint16_t(ticks >> 16)},
          {0xEC10, uint16_t(ticks)},
          {0xEC26, uint16_t(offset_ticks)},
          {0xEC0C, uint16_t(readout >> 16)},
          {0xEC25, uint16_t(readout)},
          {0xEC35, uint16_t(loop >> 16)},
          {0xEC36, uint16_t(loop)},
          {0xEC30, uint16_t(shs >> 16)},
          {0xEC31, uint16_t(shs)}};
}

// Exposure: offset, ticks, lines, frame length, shutter line, readout time and loop
// period; the minimum frame length is the full window's 2832 + 170.
TEST(Cm2806Arithmetic, Exposure) {
  struct Case {
    const char* name;
    uint32_t precise, line_length, time_us;
    uint8_t mode;
    bool trigger;
    uint32_t offset, ticks, lines, vmax, shs, loop, readout;
  };
  const Case cases[] = {
      {"precise 100, 10 ms", 100, 600, 10000, 0, false, 3, 499850, 1237, 12375, 11138, 5000000, 1212929},
      {"precise 250", 250, 600, 10000, 0, false, 3, 499850, 1237, 4950, 3713, 2000000, 1212929},
      {"1 s passes the frame", 100, 600, 1000000, 0, false, 3, 49999850, 123750, 123778, 28, 5000000, 1212929},
      // 4 x 600 / 74.25 + 2.53 = 34.85.
      {"trigger mode offset", 100, 600, 10000, 0, true, 34, 498300, 1233, 12375, 11142, 5000000, 1212929},
      // Mode 1: offset 6 x 600 / 74.25 + 2.53 = 51, frame lines 1631, shutter floor 40.
      {"mode 1, trigger", 100, 600, 10000, 1, true, 51, 497450, 1231, 12375, 11144, 5000000, 658989},
      {"below the offset keeps 1 us", 100, 600, 2, 0, false, 1, 50, 1, 12375, 12374, 5000000, 1212929},
      // No frame rate set yet: the minimum frame length, no loop period.
      {"precise 0", 0, 600, 10000, 0, false, 3, 499850, 1237, 3002, 1765, 0, 1212929},
      // No line length yet: counted as one clock (742,500,000 / 100 lines per frame).
      {"line length 0", 100, 0, 10000, 0, false, 3, 499850, 742277, 7425000, 6682723, 5000000, 2021},
      // 538,720 us at two clocks a line: 19,999,980 lines, the frame held at 24 bits.
      {"frame held at 24 bits", 100, 2, 538723, 0, false, 3, 26936000, 19999980, 0xFFFFFF, 28, 5000000, 4043},
      // Lines beyond 32 bits count as 0, then as the shortest exposure.
      {"lines beyond 32 bits", 100, 2, 4000000000u, 0, false, 3, 0xFFFFFFFF, 1, 3712500, 3712499, 5000000, 4043},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2806Timing in{.line_length = c.line_length,
                          .min_frame = 3002,
                          .precise = c.precise,
                          .window_height = 2832,
                          .mode = c.mode,
                          .trigger = c.trigger};
    const ExposureResult r = Cm2806Exposure(in, c.time_us);
    EXPECT_EQ(r.offset, c.offset);
    // The ticks as written: 32 bits, saturated.
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.vmax);
    EXPECT_EQ(r.shutter, c.shs);
    EXPECT_EQ(r.loop_period, c.loop);
    EXPECT_EQ(RowsOf(r.list), ExposureRows(c.shs, c.vmax, c.ticks, c.offset * 50, c.readout, c.loop));
  }
}

// The strobe delays the exposure rewrites: mode 0 counted back from the shutter line,
// mode 1 limited to the frame.
TEST(Cm2806Arithmetic, StrobeDelays) {
  // K = (11138 + 4) x 600 / 74.25 = 90036; 90036 - 1000 us at 50 ticks.
  EXPECT_EQ(StrobeDelay0Ticks(74.25, 50.0, false, 11138, 600, 1000), 89036u * 50);
  EXPECT_EQ(StrobeDelay0Ticks(74.25, 50.0, false, 11138, 600, 90036), 1u);
  EXPECT_EQ(StrobeDelay0Ticks(74.25, 50.0, true, 11138, 600, 1000), 50000u);
  // The frame is 12375 x 600 / 74.25 = 100000 us: a longer delay ends 1 us before it.
  EXPECT_EQ(StrobeDelay1Ticks(74.25, 50.0, false, 12375, 600, 200000), 99999u * 50);
  EXPECT_EQ(StrobeDelay1Ticks(74.25, 50.0, false, 12375, 600, 500), 25000u);
  EXPECT_EQ(StrobeDelay1Ticks(74.25, 50.0, true, 12375, 600, 200000), 200000u * 50);
}

TEST(Cm2806Arithmetic, Gain) {
  struct Case {
    uint16_t gain, code, sequencer;
  };
  for (const Case& c : {Case{100, 0, 1}, Case{200, 60, 61}, Case{1000, 200, 201}, Case{5000, 339, 340}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOf(Cm2806GainList(c.gain)),
              (Rows{{0x1002, 0x3401},
                    {0x1007, uint16_t(0x1400 | (c.code & 0xFF))},
                    {0x1007, uint16_t(0x1500 | ((c.code >> 8) & 1))},
                    {0x1002, 0x3400}}));
    EXPECT_EQ(RowsOf(Cm2806SequencerGain(2, c.gain)), (Rows{{0xEC52, 2}, {0xEC43, c.sequencer}}));
  }
}

TEST(Cm2806Arithmetic, SequencerExposure) {
  struct Case {
    const char* name;
    uint32_t time_us;
    bool trigger;
    uint32_t value;
  };
  const Case cases[] = {
      {"video, 3 us off", 10000, false, 9997 * 50},
      {"trigger, 34 us off", 10000, true, 9966 * 50},
      {"at the offset keeps 1 us", 3, false, 50},
      {"below it too", 2, false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2806Timing in{.line_length = 600, .min_frame = 3002, .precise = 100, .trigger = c.trigger};
    EXPECT_EQ(RowsOf(Cm2806SequencerExposure(in, 4, c.time_us)),
              (Rows{{0xEC52, 4}, {0xEC44, uint16_t(c.value >> 16)}, {0xEC46, uint16_t(c.value)}}));
  }
}

// Base line lengths by link, mode and depth, and the share's line length: even,
// 2 .. 0xFFFE.
TEST(Cm2806Arithmetic, Bandwidth) {
  struct Base {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t line;
  };
  for (const Base& b : {Base{true, 0, false, 600}, Base{true, 0, true, 1092}, Base{true, 1, false, 416},
                        Base{true, 1, true, 510}, Base{false, 0, false, 6142}, Base{false, 0, true, 12284},
                        Base{false, 1, false, 2888}, Base{false, 1, true, 5776}}) {
    SCOPED_TRACE(::testing::Message() << b.usb3 << int(b.mode) << b.deep);
    EXPECT_EQ(Cm2806BaseLine(b.usb3, b.mode, b.deep), b.line);
  }
  struct Share {
    uint32_t base;
    uint8_t percent;
    uint32_t line;
  };
  for (const Share& s : {Share{600, 100, 600}, Share{600, 50, 1200}, Share{600, 7, 8572}, Share{6142, 1, 0xFFFE},
                         Share{0, 100, 2}, Share{600, 0, 60000}}) {
    SCOPED_TRACE(::testing::Message() << s.base << " " << int(s.percent));
    EXPECT_EQ(Cm2806LineLength(s.base, s.percent), s.line);
  }
  EXPECT_EQ(RowsOf(Cm2806LineLengthList(8572)), (Rows{{0x1002, 0x3401}, {0x1002, 0xD800 | 0x7C}, {0x1002, 0xD900 | 0x21},
                                                      {0x1002, 0x3400}}));
}

TEST(Cm2806Arithmetic, FrameRateBounds) {
  struct Case {
    const char* name;
    Cm2806Timing in;
    uint32_t max;
  };
  const Case cases[] = {
      {"video", {.line_length = 600, .min_frame = 3002}, 412},
      {"video at 50 %", {.line_length = 1200, .min_frame = 3002}, 206},
      // One readout (3002 lines) and a microsecond per frame.
      {"trigger", {.line_length = 600, .min_frame = 3002, .window_height = 2832, .trigger = true}, 412},
      {"trigger, mode 1", {.line_length = 416, .min_frame = 1578, .mode = 1, .trigger = true}, 1094},
      {"no minimum frame length", {.line_length = 600, .min_frame = 0}, 0},
      {"line length 0", {.line_length = 0, .min_frame = 3002}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2806MaxPrecise(c.in), c.max);
  }
  EXPECT_EQ(Cm2806MinPrecise(false, 600, 600), 1u);
  EXPECT_EQ(Cm2806MinPrecise(false, 600, 12284), 1u);
  EXPECT_EQ(Cm2806MinPrecise(false, 600, 0), 1u);
  EXPECT_EQ(Cm2806MinPrecise(true, 600, 600), 0u);
}

TEST(Cm2806Arithmetic, Region) {
  struct Case {
    const char* name;
    uint8_t mode;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"small: 112 wide, widened to 256; 32 high", 0, {0, 0, 100, 20}, {0, 0, 256, 32}},
      {"at the far corner grows back", 0, {2800, 2810, 2832, 2832}, {2576, 2800, 2832, 2832}},
      {"aligned to 16 x 4", 0, {17, 5, 1000, 1001}, {16, 4, 1008, 1004}},
      {"empty: the whole mode 0", 0, {0, 0, 0, 0}, {0, 0, 2832, 2832}},
      {"empty: the whole mode 1", 1, {0, 0, 0, 0}, {0, 0, 1408, 1408}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2806AlignRoi(c.in, c.mode), c.out);
  }
}

// The window writer: the board window at mode 0 (fixed start column and width word,
// height rounded up to 8 plus 120), the crop at mode 1, then the FPGA window.
TEST(Cm2806Arithmetic, Window) {
  EXPECT_EQ(RowsOf(Cm2806WindowList(0, 2832, 2832, 0, 0)),
            (Rows{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300},
                  {0x1003, 0x2430}, {0x1003, 0x250B}, {0x1003, 0x2688}, {0x1003, 0x270B},
                  {0x0800, 708}, {0x0900, 2832}, {0x0A00, 2}, {0x0B00, 67}}));
  // 100 lines from 0x10C: 96 + 128 = 224; the start column goes to the FPGA only.
  EXPECT_EQ(RowsOf(Cm2806WindowList(0, 256, 100, 256, 0x10C)),
            (Rows{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x220C}, {0x1003, 0x2301},
                  {0x1003, 0x2430}, {0x1003, 0x250B}, {0x1003, 0x26E0}, {0x1003, 0x2700},
                  {0x0800, 64}, {0x0900, 100}, {0x0A00, 66}, {0x0B00, 67}}));
  EXPECT_EQ(RowsOf(Cm2806WindowList(1, 1408, 1408, 16, 8)),
            (Rows{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 352}, {0x0900, 1408}, {0x0A00, 7}, {0x0B00, 50}}));
}

TEST(Cm2806Arithmetic, Ring) {
  struct Case {
    bool deep, realtime;
    uint16_t count;
    Rows bulk, packing;
  };
  // 8,024,320-byte slots (62 of them), 16,044,544 deep (30); packing q = pixels / 16 + 4
  // (/ 8 deep).
  const Case cases[] = {
      {false, false, 62,
       {{0xB600, 62}, {0xB800, 0x7100}, {0xBA00, 122}, {0xBC00, 24064}, {0xBE00, 7591}},
       {{0x5A00, 5120}, {0x5C00, 7832}, {0x5E00, 0}}},
      {false, true, 62,
       {{0xB600, 0}, {0xB800, 0x7100}, {0xBA00, 122}, {0xBC00, 24064}, {0xBE00, 7591}},
       {{0x5A00, 5120}, {0x5C00, 7832}, {0x5E00, 0}}},
      {true, false, 30,
       {{0xB600, 30}, {0xB800, 0xD200}, {0xBA00, 244}, {0xBC00, 39936}, {0xBE00, 7344}},
       {{0x5A00, 9216}, {0x5C00, 15664}, {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.deep << c.realtime);
    const Ring r = Cm2806Ring(2832, 2832, c.deep, c.realtime);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(RowsOf(r.bulk), c.bulk);
    Rows packing;
    for (const auto& p : r.packing) {
      if (p) packing.emplace_back((*p)[0], (*p)[1]);
    }
    EXPECT_EQ(packing, c.packing);
  }
}

// Readout mode by index: the 13 sensor rows and the FPGA readout mode.
TEST(Cm2806Arithmetic, ModeTable) {
  EXPECT_EQ(RowsOf(Cm2806ModeTable(0)),
            (Rows{{0x1002, 0x3C02}, {0x1002, 0xD028}, {0x1002, 0xD10B}, {0x1002, 0xD228}, {0x1002, 0xD30B},
                  {0x1002, 0xE204}, {0x1002, 0xE318}, {0x1002, 0xE502}, {0x1002, 0xE60A}, {0x1004, 0x3E33},
                  {0x1007, 0x217D}, {0x1007, 0x461F}, {0x1004, 0x3C19}, {0x0400, 0}}));
  EXPECT_EQ(RowsOf(Cm2806ModeTable(1)),
            (Rows{{0x1002, 0x3C0A}, {0x1002, 0xD094}, {0x1002, 0xD105}, {0x1002, 0xD294}, {0x1002, 0xD305},
                  {0x1002, 0xE206}, {0x1002, 0xE324}, {0x1002, 0xE502}, {0x1002, 0xE610}, {0x1004, 0x3E20},
                  {0x1007, 0x2141}, {0x1007, 0x4610}, {0x1004, 0x3C11}, {0x0400, 1}}));
}

TEST(Cm2806Arithmetic, StartTablesAndTriggerSwitch) {
  const auto table1 = Cm2806SensorTable(1);
  ASSERT_EQ(table1.size(), 19u);
  EXPECT_EQ(table1[0], (HwTriple{kTargetFpga, 0x1002, 0x14F0}));
  EXPECT_EQ(table1[17], (HwTriple{kTargetFpga, 0x1004, 0x2790}));
  EXPECT_EQ(table1[18], (HwTriple{kTargetWait, kTargetWait, 10}));
  const auto table2 = Cm2806SensorTable(2);
  ASSERT_EQ(table2.size(), 139u);
  EXPECT_EQ(table2[0], (HwTriple{kTargetFpga, 0x1002, 0x04A8}));
  EXPECT_EQ(table2[2], (HwTriple{kTargetFpga, 0x1002, 0x3C02}));
  EXPECT_EQ(table2[138], (HwTriple{kTargetFpga, 0x101C, 0x340A}));
  const auto table3 = Cm2806SensorTable(3);
  ASSERT_EQ(table3.size(), 11u);
  EXPECT_EQ(table3[10], (HwTriple{kTargetFpga, 0x100B, 0x0400}));
  EXPECT_EQ(Cm2806ReleaseTable().size(), 4u);
  HwList on;
  on.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x1001).Fpga(0x1006, 0x0A).Fpga(0x1002, 0x0000).Wait(5).Fpga(0x1002, 0x1000)
      .Fpga(0xEC00, 1);
  EXPECT_EQ(Cm2806TriggerSwitch(true).triples(), on.triples());
  EXPECT_EQ(RowsOf(Cm2806TriggerSwitch(false)),
            (Rows{{0x1002, 0x0001}, {0x1002, 0x1001}, {0x1006, 0}, {0x1002, 0x0000}, {0xFFFF, 5}, {0x1002, 0x1000},
                  {0xEC00, 0}}));
}

// (raw - 51.784) x 7.619 leaves 16 bits above raw 4352: such a word saturates instead of
// wrapping to a deep frost.
TEST(Cm2806Arithmetic, TemperatureSaturates) {
  struct Case {
    uint16_t raw;
    int16_t tenths;
  };
  for (const Case& c : {Case{0, -394}, Case{84, 245}, Case{4352, 32763}, Case{4353, 32767}, Case{0xFFFF, 32767}}) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(Cm2806Temperature(c.raw), c.tenths);
  }
}

// ---- The driver on the simulated camera ---------------------------------------------------

struct Record {
  size_t index;
  const char* profile;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.profile; }

class Cm2806SimTest : public testing::Group2SimTest<Cm2806Driver, Cm2806Row>,
                      public ::testing::WithParamInterface<Record> {
 protected:
  Cm2806Driver& OpenRecord() { return Open(GetParam().index, GetParam().profile, kCM2806); }
};

TEST_P(Cm2806SimTest, OpensWithChipIdRevisionAndVersion) {
  EXPECT_EQ((Models().at(GetParam().index)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2806Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0x30000043u, 0x30000043u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Each mode in 8 bits and deep: the programmed window arrives, the counter runs on and
// the stamps count 100 ticks per microsecond; the stop puts the sensor in standby.
TEST_P(Cm2806SimTest, StartsAtEveryModeAndDepth) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, bytes;
  };
  for (const Case& c : {Case{0, 0, 2832, 2832, 1}, Case{1, 0, 1408, 1408, 1}, Case{1, 2, 1408, 1408, 2}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    Cm2806Driver& d = OpenRecord();
    const auto stream = Stream();
    d.m_pixel_format = c.format;
    ASSERT_EQ(d.StartCamera(c.mode), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x0800) * 4, c.width);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0xEC32), 1u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    std::vector<uint8_t> buffer;
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes, buffer);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
  }
}

// The share sets the line length through the sensor bank and, applied, the precise
// value's frame again.
TEST_P(Cm2806SimTest, BandwidthWritesTheLineLength) {
  Cm2806Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const uint32_t base = GetParam().usb3 ? 600 : 6142;
  for (const uint8_t percent : {100, 50, 1}) {
    SCOPED_TRACE(int(percent));
    d.m_bandwidth = percent;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(percent, true), S_OK);
    const uint32_t line = Cm2806LineLength(base, percent);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.min_frame(), 3002u);
    EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (3002u * line));
    const WriteList writes = Writes(mark);
    const WriteList expected = {{0x1002, 0x3401}, {0x1002, 0xD800 | (line & 0xFF)}, {0x1002, 0xD900 | (line >> 8)},
                                {0x1002, 0x3400}};
    EXPECT_NE(std::search(writes.begin(), writes.end(), expected.begin(), expected.end()), writes.end());
  }
}

// Deep samples while running: the sample size and the base line length switch, the
// frame memory is released again.
TEST_P(Cm2806SimTest, PixelFormatSwitchWhileRunning) {
  Cm2806Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_bandwidth = 100;
  int switched = 0;
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    d.PutPixelFormat(format, true);
    ++switched;
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? (deep ? 1092u : 600u) : (deep ? 12284u : 6142u));
    EXPECT_EQ(Reg(0xB200), 0u);
  }
  EXPECT_GE(switched, 1);
  d.PutPixelFormat(0, true);
  EXPECT_EQ(Reg(0x0200), 0u);
}

// A region shrinks the frame; a still at mode 1 and back re-programs the sensor; a
// software trigger of 3 gives exactly three frames.
TEST_P(Cm2806SimTest, RegionStillAndTrigger) {
  Cm2806Driver& d = OpenRecord();
  const auto stream = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const RoiRect roi = d.AlignRoi({100, 200, 500, 300});
  EXPECT_EQ(roi, (RoiRect{96, 200, 512, 300}));
  d.WriteRoiRegisters(roi);
  EXPECT_EQ(d.window_width(), 416u);
  EXPECT_EQ(d.window_height(), 100u);
  EXPECT_EQ(Reg(0x0A00), 96u / 4 + 2);
  EXPECT_EQ(d.min_frame(), 270u);
  std::vector<uint8_t> buffer;
  (void)ReadFrames(d, 1, 416, 100, 1, buffer);
  const std::vector<camsim::Op> frames = cam->trace().Since(0, OpKind::kFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().length, buffer.size());

  d.WriteRoiRegisters({});
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800) * 4, 1408u);
  WriteList writes = Writes(mark);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0001}));
  const WriteList restart = {{0x1002, 0x0000}, {0x1002, 0x1000}};
  const auto wake = std::find(writes.begin(), writes.end(), restart[0]);
  ASSERT_NE(wake, writes.end());
  EXPECT_NE(std::find(wake, writes.end(), restart[1]), writes.end());
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0x0800) * 4, 2832u);

  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  const size_t before = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  (void)ReadFrames(d, 3, 2832, 2832, 1, buffer);
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().Since(before, OpKind::kFrame).size(), 3u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 0x0001}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// The thermometer: latch on, latch off, then the word; the simulated sensor reads 25 C.
TEST_P(Cm2806SimTest, Temperature) {
  Cm2806Driver& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  int16_t t = 0;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1007, 0x9601}, {0x1007, 0x9600}}));
  EXPECT_GE(Reads(mark, 0x1294), 1u);
  EXPECT_NEAR(t, 250, 10);
}

// A strobe delay writes only the pair of the strobe mode in force: the other delay
// stands (D14 on the same board writes it 0 first), and the next exposure writes both
// again from the kept times.
TEST_P(Cm2806SimTest, StrobeDelayLeavesTheOtherStanding) {
  Cm2806Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const auto pair = [&](uint32_t high) { return Reg(high) << 16 | Reg(high + 1); };
  d.m_strobe_mode = false;
  ASSERT_EQ(d.SetStrobeDelayTime(1000), S_OK);
  const uint32_t delay0 = pair(0xEC1C);
  d.m_strobe_mode = true;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetStrobeDelayTime(500), S_OK);
  const uint32_t delay1 = pair(0xEC20);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC20, delay1 >> 16}, {0xEC21, delay1 & 0xFFFF}}));
  EXPECT_NE(delay0, 0u);
  EXPECT_NE(delay1, 0u);
  EXPECT_EQ(pair(0xEC1C), delay0);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(pair(0xEC1C), delay0);
  EXPECT_EQ(pair(0xEC20), delay1);
}

// I/O lines 2 and 3 have a fixed direction on this model: the direction query answers
// input for line 2 and output for line 3, and the level query reads no register (D14's
// bidirectional lines read 0xEA04).
TEST_P(Cm2806SimTest, LinesTwoAndThreeAreOneWay) {
  Cm2806Driver& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  struct Case {
    uint32_t line, type;
    int32_t answer;
  };
  for (const Case& c : {Case{2, 1, 1}, Case{3, 1, 2}, Case{2, 3, 0}, Case{3, 3, 1}}) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << " query " << c.type);
    int32_t out = -1;
    ASSERT_EQ(d.IoControl(c.line, c.type, 0, &out), S_OK);
    EXPECT_EQ(out, c.answer);
  }
  EXPECT_EQ(Reads(mark, 0xEA04), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2806SimTest,
                         ::testing::Values(Record{72, "SIM-M15C6", true}, Record{73, "SIM-M15C6-USB2", false}));

class Cm2806FaultTest : public testing::Group2SimTest<Cm2806Driver, Cm2806Row> {};

TEST_F(Cm2806FaultTest, ChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(72, "SIM-M15C6", kCM2806, 0x546A), E_GEN_FAILURE);
  EXPECT_EQ(Writes(0), WriteList{});
}

// A thermometer word beyond the 16-bit range of tenths answers the saturated value.
TEST_F(Cm2806FaultTest, ThermometerWordOutOfRangeSaturates) {
  constexpr camsim::Responder kHot[] = {{Space::kRegister, 0x1294, camsim::ResponderKind::kConstant, 0xFFFF}};
  camsim::Profile profile = *camsim::FindProfile("SIM-M15C6");
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : responders) {
    if (r.address == 0x1294) r = kHot[0];
  }
  profile.responders = responders;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2806Driver>(kCM2806, Models().at(72), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  int16_t t = 0;
  ASSERT_EQ(driver->GetTemperature(&t), S_OK);
  EXPECT_EQ(t, 32767);
}

}  // namespace
}  // namespace ostrel::models::group2

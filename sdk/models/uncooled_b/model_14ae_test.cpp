// The 3840 x 2160 frame-memory cameras 14AE and 14BC on the family's bodies: the
// arithmetic against the cameras' numbers (exposure with a zero line length and lines
// past 32 bits, line lengths, gain codes with the floor, black level, the frame ring,
// windows, tables, regions), then the driver on all four records' simulated cameras:
// open, start at both indexes and depths with stamped frames, exposure, gain, speed,
// depth, conversion gain and HDR, trigger, realtime, region, stop. The family has no
// frame-rate control: no precise value reaches its arithmetic, so the zero-divisor
// rows are the line length's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/sensor/capability.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_memory_sim_test.h"
#include "models/uncooled_b/model_14ae.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using group2::testing::WriteList;
using testing::CountReg;
using testing::RowsOf;
using testing::ValueIn;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// L = 504 makes the lines a tenth of the time in microseconds.
TEST(Model14AEArithmetic, ExposureCountsBackFromTheFrameOfTheReadout) {
  const struct {
    const char* name;
    FmExposureInputs in;
    ShutterTiming want;
  } cases[] = {
      {"index 0 video: c = H + 28", {.time_us = 10000, .line_length = 504, .window_height = 2160}, {1000, 2188, 1188}},
      {"the last counted-back line (c - 9)", {.time_us = 21790, .line_length = 504, .window_height = 2160},
       {2179, 2188, 9}},
      {"c - 8 lines: V = n + 8, S 6", {.time_us = 21800, .line_length = 504, .window_height = 2160}, {2180, 2188, 6}},
      {"long: V = n + 8", {.time_us = 30000, .line_length = 504, .window_height = 2160}, {3000, 3008, 6}},
      {"index 0 trigger: H + 100",
       {.time_us = 10000, .line_length = 504, .window_height = 2160, .trigger = true},
       {1000, 2260, 1260}},
      {"index 1 video: 2H + 180", {.time_us = 10000, .line_length = 504, .window_height = 1080, .index = 1},
       {1000, 2340, 1340}},
      {"index 1 trigger: 2H + 200",
       {.time_us = 10000, .line_length = 504, .window_height = 1080, .index = 1, .trigger = true},
       {1000, 2360, 1360}},
      {"HDR at index 0: 2H + 180", {.time_us = 10000, .line_length = 504, .window_height = 2160, .hdr = true},
       {1000, 4500, 3500}},
      {"a region's height", {.time_us = 10000, .line_length = 504, .window_height = 100}, {1000, 1008, 6}},
      {"0 us: one line, S = c - 1", {.time_us = 0, .line_length = 1000, .window_height = 2160}, {1, 2188, 2187}},
      {"rounded: 1.512 lines -> 2", {.time_us = 30, .line_length = 1000, .window_height = 2160}, {2, 2188, 2186}},
      {"rounded: 1.46 lines -> 1", {.time_us = 29, .line_length = 1000, .window_height = 2160}, {1, 2188, 2187}},
      {"line length 0: one line, no division", {.time_us = 100000, .line_length = 0, .window_height = 2160},
       {1, 2188, 2187}},
      {"line length 0 at index 1", {.time_us = 100000, .line_length = 0, .window_height = 1080, .index = 1},
       {1, 2340, 2339}},
      {"lines past 32 bits count as 0", {.time_us = 0xFFFFFFFFu, .line_length = 1, .window_height = 2160},
       {1, 2188, 2187}},
      {"from 0xFFFFFFF7 lines halved", {.time_us = 4260880246u, .line_length = 50, .window_height = 2160},
       {0x7FFFFFFC, 0x80000004, 6}},
      {"1000 s at the shortest line", {.time_us = 1000000000u, .line_length = 486, .window_height = 2160},
       {103703704, 103703712, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure14AE(c.in), c.want);
  }
  // The frame length's halves, then the shutter start between the sensor's hold.
  EXPECT_EQ(RowsOf(ExposureListFrameMemory({.lines = 1, .frame = 0x00023456, .shutter = 0x1234})),
            (Values{0x05000002, 0x06003456, 0x30010001, 0x30500034, 0x30510012, 0x30520000, 0x30010000}));
  const HwList l = ExposureListFrameMemory({});
  EXPECT_EQ(l.triples()[0].target, kTargetFpga);
  EXPECT_EQ(l.triples()[2].target, kTargetSensor34);
}

TEST(Model14AEArithmetic, LineLengthsBySpeedReadoutDepthHdrAndLink) {
  const struct {
    FmLineInputs in;
    uint32_t want;
  } cases[] = {
      {{.level = 0, .usb3 = true, .index = 0, .deep = true}, 2000},
      {{.level = 0, .usb3 = true, .index = 0, .deep = false}, 1000},
      {{.level = 0, .usb3 = true, .index = 1, .hdr = true}, 1320},
      {{.level = 0, .usb3 = true, .index = 1}, 640},
      {{.level = 1, .usb3 = true, .index = 0, .deep = true}, 1500},
      {{.level = 1, .usb3 = true, .index = 0}, 750},
      {{.level = 1, .usb3 = true, .index = 1, .hdr = true}, 960},
      {{.level = 1, .usb3 = true, .index = 1, .deep = true}, 480},  // depth plays no part at index 1
      {{.level = 2, .usb3 = true, .index = 0, .deep = true}, 1000},
      {{.level = 2, .usb3 = true, .index = 0}, 486},
      {{.level = 2, .usb3 = true, .index = 1, .hdr = true}, 660},
      {{.level = 2, .usb3 = true, .index = 1}, 320},
      {{.level = 2, .usb3 = true, .index = 0, .hdr = true}, 486},  // HDR plays no part at index 0
      {{.level = 3, .usb3 = true, .index = 0}, 2000},
      {{.level = 9, .usb3 = true, .index = 1}, 2000},
      // USB 2: ten times as long.
      {{.level = 0, .usb3 = false, .index = 0, .deep = true}, 20000},
      {{.level = 2, .usb3 = false, .index = 1}, 3200},
      {{.level = 3, .usb3 = false, .index = 0}, 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.in.level << (c.in.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.in.index) << (c.in.deep ? " deep" : "") << (c.in.hdr ? " HDR" : ""));
    EXPECT_EQ(LineLength14AE(c.in), c.want);
  }
}

// trunc(log10(g x f / 100) x 200 / 3), the gain floored at 100 % before the factor.
TEST(Model14AEArithmetic, GainCodesAndBlackLevel) {
  const struct {
    uint32_t gain;
    bool high;
    uint16_t code;
  } gains[] = {{100, false, 0},  {100, true, 14},    {200, false, 20},   {1000, false, 66}, {15000, false, 145},
               {15000, true, 159}, {99, false, 0},   {0, false, 0},      {50, true, 14},    {0, true, 14},
               {65535, false, 187}};
  for (const auto& c : gains) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.high ? " high" : ""));
    EXPECT_EQ(GainCodeFrameMemory(c.gain, c.high), c.code);
  }
  EXPECT_EQ(RowsOf(GainListFrameMemory(15000, false)), (Values{0x30010001, 0x30700091, 0x30710000, 0x30010000}));

  const struct {
    int32_t level;
    bool deep, hdr;
    uint16_t low, high;
  } levels[] = {{10, false, false, 40, 0},   {0x3F, false, false, 0xFC, 0}, {0x40, false, false, 0, 1},
                {0xFF, false, false, 0xFC, 3}, {0x1000, true, false, 0x40, 0}, {0xC000, true, false, 0, 3},
                {0x1234, true, true, 8, 0}};
  for (const auto& c : levels) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : "") << (c.hdr ? " HDR" : ""));
    const auto b = BlackLevelFrameMemory(c.level, c.deep, c.hdr, kCModel14AE.hdr_black);
    EXPECT_EQ(b[0], c.low);
    EXPECT_EQ(b[1], c.high);
  }
}

// 512,000,000 bytes in slots of frame + 4096 bytes, one slot kept back; the transfer
// words in 64-word bursts of 8 (deep) or 16 pixels with 4 words more.
TEST(Model14AEArithmetic, FrameRingFollowsTheWindowAndTheDepth) {
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    uint16_t count;
    Values rows;
  } cases[] = {
      {"full frame, 8 bits", 3840, 2160, false, false, 60,
       {0xB600003C, 0xB800A000, 0xBA00007E, 0xBC008000, 0xBE001DAD, 0x5A000400, 0x5C001FA4, 0x5E000000}},
      {"full frame, deep", 3840, 2160, true, false, 29,
       {0xB600001D, 0xB8003000, 0xBA0000FD, 0xBC007000, 0xBE001CAE, 0x5A000400, 0x5C003F48, 0x5E000000}},
      {"realtime: the ring bypassed", 3840, 2160, false, true, 60,
       {0xB6000000, 0xB800A000, 0xBA00007E, 0xBC008000, 0xBE001DAD, 0x5A000400, 0x5C001FA4, 0x5E000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameRingPlan p = FrameRingOf(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(RowsOf(p.list), c.rows);
  }
  // A tiny window: the count kept to 16 bits as the camera's register keeps it, the
  // ring's bytes within the memory.
  const FrameRingPlan tiny = FrameRingOf(16, 4, false, false);
  EXPECT_EQ(tiny.count, uint16_t(512000000 / 4160 - 1));
  EXPECT_EQ(ValueIn(tiny.list, 0x5A00), 8u << 8);  // 64 / 16 + 4 words, no whole burst
  EXPECT_EQ(ValueIn(tiny.list, 0x5C00), 0u);
}

TEST(Model14AEArithmetic, WindowsReadoutAndConversionGainTables) {
  // Index 0: x, w + 4, y, h + 4; index 1 doubled with 32 more; 13-bit pairs.
  EXPECT_EQ(RowsOf(WindowList14AE(0, 1024, 512, 16, 8)),
            (Values{0x303C0010, 0x303D0000, 0x303E0004, 0x303F0004, 0x30440008, 0x30450000, 0x30460004,
                    0x30470002, 0x08000100, 0x09000200, 0x0A000000, 0x0B000012}));
  EXPECT_EQ(RowsOf(WindowList14AE(1, 1920, 1080, 0, 0)),
            (Values{0x303C0000, 0x303D0000, 0x303E0020, 0x303F000F, 0x30440000, 0x30450000, 0x30460090,
                    0x30470008, 0x080001E0, 0x09000438, 0x0A000000, 0x0B000012}));

  // 50 rows; the two readouts differ in 0x0400, 0x301B and 0x3022 only.
  const HwList r0 = ReadoutList14AE(0, false), r1 = ReadoutList14AE(1, false);
  ASSERT_EQ(r0.triples().size(), 50u);
  ASSERT_EQ(r1.triples().size(), 50u);
  EXPECT_EQ(r0.triples()[0], (HwTriple{kTargetFpga, 0x0400, 0}));
  EXPECT_EQ(r1.triples()[0], (HwTriple{kTargetFpga, 0x0400, 1}));
  EXPECT_EQ(r0.triples()[3], (HwTriple{kTargetSensor34, 0x301B, 0}));
  EXPECT_EQ(r1.triples()[4], (HwTriple{kTargetSensor34, 0x3022, 0}));
  size_t differ = 0;
  for (size_t i = 0; i < 50; ++i) differ += !(r0.triples()[i] == r1.triples()[i]);
  EXPECT_EQ(differ, 3u);
  EXPECT_EQ(ValueIn(r0, 0x3022), 1u);
  EXPECT_EQ(CountReg(r0, 0x454C), 0u);

  // HDR 48 rows, normal 46, each register once; the index moves 0x3022, 0x3CF4, 0x3EB6 in HDR.
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    const HwList hdr = ConversionGainList14AE(2, index, false);
    const HwList normal = ConversionGainList14AE(1, index, false);
    ASSERT_EQ(hdr.triples().size(), 48u);
    ASSERT_EQ(normal.triples().size(), 46u);
    const Values h = RowsOf(hdr), n = RowsOf(normal);
    EXPECT_EQ(Values(h.begin(), h.begin() + 3), (Values{0x301A0008, 0x306B0004, 0x30810003}));
    EXPECT_EQ(Values(n.begin(), n.begin() + 4), (Values{0x301A0000, 0x306B0000, 0x30810000, 0x355A0064}));
    EXPECT_EQ(ValueIn(hdr, 0x3022), index == 1 ? 0u : 1u);
    EXPECT_EQ(ValueIn(hdr, 0x3CF4), index == 1 ? 0xA5u : 0xAAu);
    EXPECT_EQ(ValueIn(hdr, 0x3EB6), index == 1 ? 0xA5u : 0xAAu);
    EXPECT_EQ(ValueIn(normal, 0x3CF4), 0u);
    EXPECT_EQ(ValueIn(normal, 0x3EB6), 0x4Du);
    EXPECT_EQ(ValueIn(normal, 0x454C), 6u);
    for (const HwTriple& t : normal.triples()) EXPECT_EQ(CountReg(normal, t.reg), 1u) << std::hex << t.reg;
    for (const HwTriple& t : hdr.triples()) EXPECT_EQ(CountReg(hdr, t.reg), 1u) << std::hex << t.reg;
  }

  // The start table: 322 rows, its given first and last rows; the placeholders between
  // in the 0x31xx-0x33xx banks, which nothing else writes.
  const std::span<const HwTriple> start = kCModel14AE.start_table;
  ASSERT_EQ(start.size(), 322u);
  EXPECT_EQ(start[0], (HwTriple{kTargetSensor34, 0x3460, 0x22}));
  EXPECT_EQ(start[3], (HwTriple{kTargetSensor34, 0x3A12, 0x71}));
  EXPECT_EQ(start[321], (HwTriple{kTargetSensor34, 0x47C3, 0x01}));
  EXPECT_EQ(start[319], (HwTriple{kTargetSensor34, 0x47C1, 0x01}));
  for (size_t i = 4; i < 319; ++i) {
    EXPECT_EQ(start[i].target, kTargetSensor34);
    EXPECT_TRUE(start[i].reg >= 0x3100 && start[i].reg < 0x3400) << i;
  }
  EXPECT_EQ(kCModel14BC.start_table.data(), start.data());
}

TEST(Model14AEArithmetic, RegionsKeepTheMinimumOnlyAtTheFullReadout) {
  const struct {
    const char* name;
    RoiRect in;
    bool binned;
    RoiRect want;
  } cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, false, {16, 12, 1024, 516}},
      {"all zero: the whole frame", {0, 0, 0, 0}, false, {0, 0, 3840, 2160}},
      {"grown to 304 x 32 on the side with room", {100, 100, 120, 110}, false, {96, 100, 400, 132}},
      {"grown toward the top left at the far corner", {3800, 2150, 3820, 2156}, false, {3520, 2124, 3824, 2156}},
      {"left and right both 0", {0, 100, 0, 300}, false, {0, 100, 304, 300}},
      {"index 1 only rounds", {17, 13, 40, 20}, true, {16, 12, 48, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RoiGrid& grid = c.binned ? kCModel14AE.binned_grid : kCModel14AE.full_grid;
    const FrameMemorySize s = kCModel14AE.sizes[c.binned ? 1 : 0];
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, grid, s.width, s.height), c.want);
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

using testing::Record;
const Record kRecords[] = {{"M14AE", 454, "SIM-M14AE", &kCModel14AE, true},
                           {"M14AE_USB2", 455, "SIM-M14AE-USB2", &kCModel14AE, false},
                           {"M14BC", 456, "SIM-M14BC", &kCModel14BC, true},
                           {"M14BC_USB2", 457, "SIM-M14BC-USB2", &kCModel14BC, false}};

constexpr FrameMemorySize kSizes[] = {{3840, 2160}, {1920, 1080}};

class Model14AEDriverTest : public testing::FrameMemorySimTest {
 protected:
  void ExpectStampedFrames(CFrameMemory& d, uint32_t w, uint32_t h, bool deep) {
    FrameMemorySimTest::ExpectStampedFrames(d, w, h, deep, kLineClock14AE);
  }
};

TEST_P(Model14AEDriverTest, OpensOnTheChipIdAndReadsTheVersionWordOnDemand) {
  CFrameMemory& d = OpenRecord();
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(&d.frame_row(), &R().frame);
  EXPECT_EQ(d.frame_row().chip_id, 0x678C);
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_height(), 2160u);
  EXPECT_EQ(d.ring_count(), 0u);
  EXPECT_EQ(d.GetCaps() & kCapReload, kCapReload);
  for (int i = 1; i <= 2; ++i) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0102);
    EXPECT_EQ(Reads(0, 0xFEFF), size_t(2 * i));  // a read is two requests
  }
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  // An unreadable version word is answered and leaves the caller's value.
  camsim::Faults faults;
  faults.stall_request = 0x0A;
  cam->SetFaults(faults);
  uint16_t kept = 0x1234;
  EXPECT_TRUE(FAILED(d.ReadFpgaVersion(&kept)));
  cam->SetFaults({});
  EXPECT_EQ(kept, 0x1234);
  // No thermometer in the Parts of this family: the base's answer, the value kept.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  Unplug();
  // The neighbouring chip id (1487's).
  ExpectAWrongChipIdTimesOut(0x662C);
}

TEST_P(Model14AEDriverTest, StartsAtEveryIndexAndDepthWithStampedFrames) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const FrameMemorySize s = kSizes[index];
      CFrameMemory& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      ExpectTheStartsFrame(d, index, deep);
      EXPECT_EQ(Reg(0x1F0E), 0x400u);
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.Hdr() ? 2u : 0u});
      // The readout's whole window, the ring of it and the line length it forces.
      EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0B00)}), (Values{s.width / 4u, s.height, 18}));
      EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, index == 0 ? s.width + 4u : 2u * s.width + 32);
      EXPECT_EQ(d.window_width(), s.width);
      EXPECT_EQ(d.window_height(), s.height);
      const FrameRingPlan ring = FrameRingOf(s.width, s.height, deep, false);
      EXPECT_EQ(d.ring_count(), ring.count);
      EXPECT_EQ(Reg(0xB600), ring.count);
      EXPECT_EQ(Reg(0x5C00), ValueIn(ring.list, 0x5C00));
      const uint32_t l =
          LineLength14AE({.level = d.m_speed, .usb3 = P().usb3, .index = index, .deep = deep, .hdr = d.Hdr()});
      EXPECT_EQ(d.line_length(), l);
      EXPECT_EQ(Reg(0x0700), l);
      ExpectTheTiming(d, d.PlbGetExpoTime());
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheTiming(d, 1000);
      ExpectStampedFrames(d, s.width, s.height, deep);
      ExpectTheStop(d);
      Unplug();
    }
  }
}

TEST_P(Model14AEDriverTest, ExposureGainSpeedDepthAndBlackLevel) {
  CFrameMemory& d = Started(0, 0);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  const uint32_t l = d.line_length();
  EXPECT_EQ(l, P().usb3 ? 486u : 4860u);
  // One bulk request; c - 8 lines and more stretch the frame with the shutter at 6.
  const uint32_t c = 2160 + 28;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t((c - 8) * double(l) / kLineClock14AE + 0.5)), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_EQ(Frame(), c);
  EXPECT_EQ(Shutter(), 6u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t((c - 9) * double(l) / kLineClock14AE + 0.5)), S_OK);
  EXPECT_EQ(Frame(), c);
  EXPECT_EQ(Shutter(), 9u);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Shutter(), c - 1);
  // 1000 s: the frame length in its two halves, never wrapped.
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000u), S_OK);
  ExpectTheTiming(d, 1000000000u);
  EXPECT_GT(Frame(), 0x10000u);
  // Gain: the code at 0x3070 / 0x3071 in one bulk request, 100 % and below code 0.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(15000), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_EQ(I2c(0x3070), GainCodeFrameMemory(15000, d.PlbGetCG() == 1));
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ(I2c(0x3070), GainCodeFrameMemory(100, d.PlbGetCG() == 1));
  // Every speed: the ring again, then the line length, the exposure following.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xB600), Values{60});
    EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength14AE({.level = level, .usb3 = P().usb3})});
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  // A refused line length is answered; L is kept for the exposure.
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetSpeed(1, true)));
  cam->SetFaults({});
  EXPECT_EQ(d.line_length(), LineLength14AE({.level = 1, .usb3 = P().usb3}));
  // Depth from the format (not the argument), then the ring and line length of it.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{29});
  EXPECT_EQ(Reg(0x0700), LineLength14AE({.level = 1, .usb3 = P().usb3, .deep = true}));
  ExpectStampedFrames(d, 3840, 2160, true);
  // Black level: v >> 6 deep, v << 2 at 8 bits, low register first, the second answers.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(0x1000), S_OK);
  EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (WriteList{{0x30DC, 0x40}, {0x30DD, 0}}));
  d.m_pixel_format = 0;
  ASSERT_EQ(d.SetBlackLevel(0xFF), S_OK);
  EXPECT_EQ((Values{I2c(0x30DC), I2c(0x30DD)}), (Values{0xFC, 3}));
  EXPECT_EQ(Unknown(), 0u);
}

// HDR: the exposure pushed, the memory flushed, the 48-row list in one request, 0x0C00 =
// 2, the forced speed at HDR's line length, the gain again; back to high gain 0x3030 = 1.
TEST_P(Model14AEDriverTest, ConversionGainAndHdr) {
  CFrameMemory& d = Started(1, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(2), S_OK);
  ASSERT_EQ(d.PlbGetCG(), 2);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(SensorWrites(mark, 0x301A), Values{8});
  EXPECT_EQ(SensorWrites(mark, 0x3CF4), Values{0xA5});
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{2});
  EXPECT_TRUE(SensorWrites(mark, 0x3030).empty());
  EXPECT_EQ(Reg(0x0700), LineLength14AE({.level = d.m_speed, .usb3 = P().usb3, .index = 1, .hdr = true}));
  ExpectTheTiming(d, d.PlbGetExpoTime());
  // HDR's black level is the fixed pair.
  ASSERT_EQ(d.SetBlackLevel(0x20), S_OK);
  EXPECT_EQ((Values{I2c(0x30DC), I2c(0x30DD)}), (Values{8, 0}));
  ASSERT_EQ(d.SetExpoGain(200), S_OK);
  for (const uint8_t cg : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(cg));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetCG(cg), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x301A), Values{0});
    EXPECT_EQ(SensorWrites(mark, 0x454C), Values{6});
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
    EXPECT_EQ(SensorWrites(mark, 0x3030), Values{cg});
    EXPECT_EQ(Reg(0x0700), LineLength14AE({.level = d.m_speed, .usb3 = P().usb3, .index = 1}));
    EXPECT_EQ(I2c(0x3070), GainCodeFrameMemory(200, cg == 1));
  }
  ExpectStampedFrames(d, 1920, 1080, false);
  EXPECT_EQ(Unknown(), 0u);
}

// A refused conversion-gain list is answered, and the FPGA is not switched to a mode the
// sensor never took.
TEST_P(Model14AEDriverTest, ARefusedConversionGainListIsAnswered) {
  CFrameMemory& d = Started(0, 0);
  ExpectARefusedConversionGainListIsAnswered(d, 1, 0x301A);
  ExpectARefusedConversionGainListIsAnswered(d, 2, 0x301A);
}

// A trigger mode stops the frames (0x0100 = 0 after the pulse), flushes, resets the
// stream and pushes the exposure; a software trigger releases n frames; video runs free.
TEST_P(Model14AEDriverTest, TriggerFramesAndTheModeSwitch) {
  CFrameMemory& d = Started(0, 0);
  ExpectTheTriggerSwitch(d, 3, true);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  // A start in trigger mode leaves the frames stopped.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  // A refused pulse ends the trigger before the count.
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14AEDriverTest, RealtimeBypassesTheRingAndRestoresIt) {
  CFrameMemory& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  ASSERT_EQ(d.SetSpeed(d.m_speed, true), S_OK);  // the ring keeps out of the way
  EXPECT_EQ(Reg(0xB600), 0u);
  EXPECT_EQ(d.ring_count(), 60u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{60});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  // A refused stream reset is answered and the stream still released.
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
}

TEST_P(Model14AEDriverTest, RegionsAndTheWholeArea) {
  CFrameMemory& d = Started(0, 0);
  const RoiRect aligned = d.AlignRoi({17, 13, 1017, 513});
  uncooled_a::testing::ExpectRect(aligned, {16, 12, 1024, 516});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900)}), (Values{1008 / 4, 504}));
  EXPECT_EQ((Values{I2c(0x303C), I2c(0x3044)}), (Values{16, 12}));
  EXPECT_EQ(I2c(0x3046) | I2c(0x3047) << 8, 508u);
  EXPECT_EQ(d.window_width(), 1008u);
  EXPECT_EQ(d.window_height(), 504u);
  // The ring and the frame follow the region.
  EXPECT_EQ(Reg(0xB600), FrameRingOf(1008, 504, false, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ExpectStampedFrames(d, 1008, 504, false);
  // All zero, or a region off the readout: the whole area.
  for (const RoiRect r : {RoiRect{0, 0, 0, 0}, RoiRect{3800, 0, 4000, 64}}) {
    d.WriteRoiRegisters(r);
    EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900)}), (Values{3840 / 4, 2160}));
  }
  // At index 1 the region is only rounded.
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({17, 13, 40, 20}), {16, 12, 48, 20});
  d.WriteRoiRegisters({16, 12, 48, 20});
  EXPECT_EQ(I2c(0x303C), 32u);
  EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, 2u * 32 + 32);
  EXPECT_EQ(Unknown(), 0u);
}

// A camera whose sensor never took its start table is not reported as streaming.
TEST_P(Model14AEDriverTest, ARefusedStartTableFailsTheStart) {
  ExpectARefusedStartTableFailsTheStart(OpenRecord());
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14AEDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b

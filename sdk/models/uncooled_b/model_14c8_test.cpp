// The 3840 x 2160 frame-memory camera 14C8 on the family's bodies: its arithmetic
// against the camera's numbers (exposure with a zero line length, lines past 32 bits
// and the saturated frame, the binned readout's fixed frame, line lengths by link,
// gain codes with the floor, black level, windows, readout and start tables, regions),
// then the driver on both records' simulated cameras: open, its own start at both
// indexes and depths with stamped frames, exposure, gain, speed, depth, no conversion
// gain, trigger, region, stop. No precise value reaches this family's arithmetic: the
// zero-divisor rows are the line length's.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_memory_sim_test.h"
#include "models/uncooled_b/model_14c8.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Record;
using testing::RowsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// L = 240079 makes the lines t / 10000; L = 24 about the time in microseconds.
TEST(Model14C8Arithmetic, ExposureCountsBackFromTheFrameOfTheReadout) {
  const struct {
    const char* name;
    FmExposureInputs in;
    ShutterTiming want;
  } cases[] = {
      {"index 0: c = H + 90", {.time_us = 1000, .line_length = 900, .window_height = 2160}, {27, 2250, 2223}},
      {"index 1: 2250 whatever the window",
       {.time_us = 1000, .line_length = 600, .window_height = 1080, .index = 1},
       {40, 2250, 2210}},
      {"index 1 with a region", {.time_us = 1000, .line_length = 600, .window_height = 32, .index = 1},
       {40, 2250, 2210}},
      {"a region at index 0", {.time_us = 1000, .line_length = 900, .window_height = 32}, {27, 122, 95}},
      {"0 us: one line", {.time_us = 0, .line_length = 900, .window_height = 2160}, {1, 2250, 2249}},
      {"the last counted-back line", {.time_us = 22450000, .line_length = 240079, .window_height = 2160},
       {2245, 2250, 5}},
      {"c - 4 lines: V = n + 4, S 8", {.time_us = 22460000, .line_length = 240079, .window_height = 2160},
       {2246, 2250, 8}},
      {"long", {.time_us = 50000000, .line_length = 240079, .window_height = 2160}, {5000, 5004, 8}},
      {"HDR and a trigger mode change nothing",
       {.time_us = 1000, .line_length = 900, .window_height = 2160, .hdr = true, .trigger = true},
       {27, 2250, 2223}},
      {"line length 0: one line, no division", {.time_us = 100000, .line_length = 0, .window_height = 2160},
       {1, 2250, 2249}},
      {"line length 0 binned", {.time_us = 100000, .line_length = 0, .window_height = 1080, .index = 1},
       {1, 2250, 2249}},
      {"lines past 32 bits count as 0", {.time_us = 0xFFFFFFFFu, .line_length = 1, .window_height = 2160},
       {1, 2250, 2249}},
      {"0xFFFFFFF6 lines: V = n + 4", {.time_us = 4293553991u, .line_length = 24, .window_height = 2160},
       {0xFFFFFFF6u, 0xFFFFFFFAu, 8}},
      {"from 0xFFFFFFF7 lines the frame saturates",
       {.time_us = 4293553992u, .line_length = 24, .window_height = 2160},
       {0xFFFFFFF7u, 0xFFFFFFFFu, 8}},
      {"1000 s at the shortest line", {.time_us = 1000000000u, .line_length = 150, .window_height = 1080, .index = 1},
       {160052667, 160052671, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure14C8(c.in), c.want);
  }
  // The shutter goes out first, between the sensor's hold; the frame's halves last, a
  // saturated frame as 0xFFFF / 0xFFFF.
  EXPECT_EQ(RowsOf(ExposureList14C8({.lines = 5000, .frame = 0x12345, .shutter = 0x0108})),
            (Values{0x30010001, 0x30500008, 0x30510001, 0x30520000, 0x30010000, 0x05000001, 0x06002345}));
  const HwList saturated = ExposureList14C8(Exposure14C8({.time_us = 4293553992u, .line_length = 24}));
  EXPECT_EQ(RowsOf(saturated).back(), 0x0600FFFFu);
  EXPECT_EQ(saturated.triples()[5], (HwTriple{kTargetFpga, 0x0500, 0xFFFF}));
}

TEST(Model14C8Arithmetic, LineLengthsBySpeedReadoutDepthAndLink) {
  const struct {
    FmLineInputs in;
    uint32_t want;
  } cases[] = {
      {{.level = 0, .usb3 = true, .index = 0, .deep = true}, 1800},
      {{.level = 0, .usb3 = true, .index = 0}, 900},
      {{.level = 0, .usb3 = true, .index = 1, .deep = true}, 600},
      {{.level = 0, .usb3 = true, .index = 1}, 600},
      {{.level = 1, .usb3 = true, .index = 0, .deep = true}, 900},
      {{.level = 1, .usb3 = true, .index = 0}, 450},
      {{.level = 1, .usb3 = true, .index = 1}, 300},
      {{.level = 2, .usb3 = true, .index = 0, .deep = true}, 450},
      {{.level = 2, .usb3 = true, .index = 0}, 235},
      {{.level = 2, .usb3 = true, .index = 1}, 150},
      {{.level = 3, .usb3 = true, .index = 0, .deep = true}, 2000},
      {{.level = 9, .usb3 = true, .index = 1}, 2000},
      {{.level = 2, .usb3 = true, .index = 0, .hdr = true}, 235},  // HDR plays no part
      // USB 2: nine times each.
      {{.level = 0, .usb3 = false, .index = 1}, 5400},
      {{.level = 0, .usb3 = false, .index = 0, .deep = true}, 16200},
      {{.level = 2, .usb3 = false, .index = 0}, 2115},
      {{.level = 3, .usb3 = false, .index = 0}, 18000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.in.level << (c.in.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.in.index) << (c.in.deep ? " deep" : ""));
    EXPECT_EQ(LineLength14C8(c.in), c.want);
  }
}

TEST(Model14C8Arithmetic, GainCodesWithTheFloorAndBlackLevel) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } gains[] = {{100, 0}, {0, 0}, {50, 0}, {137, 9}, {1000, 66}, {10000, 133}, {15000, 145}, {65535, 187}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOf(GainList14C8(c.gain)),
              (Values{0x30010001, 0x30900000u | (c.code & 0xFF), 0x30910000u | (c.code >> 8), 0x30010000}));
  }
  const struct {
    int32_t level;
    bool deep;
    Values want;
  } blacks[] = {
      {0x50, false, {0x30E20040, 0x30E30001}},  // 8 bits: x 4
      {0x3F, false, {0x30E200FC, 0x30E30000}},
      {0x1FF, true, {0x30E200FF, 0x30E30001}},  // deep: as it is, one high bit
      {0x3FF, true, {0x30E200FF, 0x30E30001}},
      {0, true, {0x30E20000, 0x30E30000}},
  };
  for (const auto& c : blacks) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : ""));
    EXPECT_EQ(RowsOf(BlackLevelList14C8(c.level, c.deep)), c.want);
  }
}

TEST(Model14C8Arithmetic, WindowsReadoutAndStartTables) {
  // The full readout: the sensor takes x, w + 24, 2y and 2h + 64, the FPGA its fixed
  // offsets 4 and 42; binned only the FPGA, with (x + 4) / 4 and y + 20.
  EXPECT_EQ(RowsOf(WindowList14C8(0, 1024, 512, 16, 8)),
            (Values{0x30400010, 0x30410000, 0x30420018, 0x30430004, 0x30440010, 0x30450000, 0x30460040,
                    0x30470004, 0x08000100, 0x09000200, 0x0A000004, 0x0B00002A}));
  EXPECT_EQ(RowsOf(WindowList14C8(0, 3840, 2160, 0, 0)),
            (Values{0x30400000, 0x30410000, 0x30420018, 0x3043000F, 0x30440000, 0x30450000, 0x30460020,
                    0x30470011, 0x080003C0, 0x09000870, 0x0A000004, 0x0B00002A}));
  EXPECT_EQ(RowsOf(WindowList14C8(1, 320, 100, 32, 12)), (Values{0x08000050, 0x09000064, 0x0A000009, 0x0B000020}));
  EXPECT_EQ(RowsOf(WindowList14C8(1, 1920, 1080, 0, 0)), (Values{0x080001E0, 0x09000438, 0x0A000001, 0x0B000014}));

  // The readout tables as the camera takes them, whatever the depth.
  const Values full{0x04000000, 0x301C0004, 0x30200000, 0x30210000, 0x30220000, 0x30D90006,
                    0x30DA0002, 0x30310001, 0x30320001, 0x37010003, 0x40010003};
  const Values binned{0x04000001, 0x301C0000, 0x30200000, 0x30210000, 0x30220001, 0x30310000,
                      0x30320001, 0x37010003, 0x40010003, 0x30D90006, 0x30DA0002};
  for (const bool deep : {false, true}) {
    EXPECT_EQ(RowsOf(ReadoutList14C8(0, deep)), full);
    EXPECT_EQ(RowsOf(ReadoutList14C8(1, deep)), binned);
  }
  EXPECT_EQ(ReadoutList14C8(0, false).triples()[0].target, kTargetFpga);

  // The start table: 117 rows, the given first five and last three, placeholders in the
  // 0x33xx bank between, which no other list of this camera writes.
  const std::span<const HwTriple> start = kCModel14C8.start_table;
  ASSERT_EQ(start.size(), 117u);
  EXPECT_EQ(start[0], (HwTriple{kTargetSensor34, 0x32D4, 0x21}));
  EXPECT_EQ(start[4], (HwTriple{kTargetSensor34, 0x344E, 0xED}));
  EXPECT_EQ(start[114], (HwTriple{kTargetSensor34, 0x4027, 0x00}));
  EXPECT_EQ(start[115], (HwTriple{kTargetSensor34, 0x4028, 0x4F}));
  EXPECT_EQ(start[116], (HwTriple{kTargetSensor34, 0x4029, 0x00}));
  std::set<uint16_t> written;
  for (const HwList& l : {ReadoutList14C8(0, false), ReadoutList14C8(1, true), WindowList14C8(0, 3840, 2160, 0, 0),
                          ExposureList14C8({}), GainList14C8(100), BlackLevelList14C8(0, false)}) {
    for (const HwTriple& t : l.triples()) written.insert(t.reg);
  }
  for (const Step& s : kCModel14C8.start_steps) {
    for (const ListTriple& t : s.table) written.insert(t.reg);
  }
  for (size_t i = 5; i < 114; ++i) {
    EXPECT_TRUE(start[i].reg >= 0x3300 && start[i].reg < 0x3400) << i;
    EXPECT_FALSE(written.contains(start[i].reg)) << std::hex << start[i].reg;
  }
}

TEST(Model14C8Arithmetic, RegionsKeepTheMinimumOnlyAtTheFullReadout) {
  const testing::RegionCase cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, 0, {16, 12, 1024, 516}},
      {"all zero: the whole frame", {0, 0, 0, 0}, 0, {0, 0, 3840, 2160}},
      {"grown to 304 x 32", {10, 10, 50, 50}, 0, {0, 8, 304, 52}},
      {"toward the top left at the corner", {3830, 2150, 3840, 2160}, 0, {3536, 2128, 3840, 2160}},
      {"binned: only rounded", {17, 13, 40, 20}, 1, {16, 12, 48, 20}},
  };
  testing::ExpectRegions(kCModel14C8, cases);
}

// ---- Driver on the simulated camera -------------------------------------------------------

const Record kRecords[] = {{"M14C8", 458, "SIM-M14C8", &kCModel14C8, true},
                           {"M14C8_USB2", 459, "SIM-M14C8-USB2", &kCModel14C8, false}};

constexpr FrameMemorySize kSizes[] = {{3840, 2160}, {1920, 1080}};

class Model14C8DriverTest : public testing::FrameMemorySimTest {
 protected:
  // The start's frame: frames stopped, the sensor in standby, the depth, the standby
  // rows with the FPGA's conversion-gain mode at 0, the timing rows and the start table,
  // the readout, the sensor operating; frames running outside a trigger mode, 0xEE00 last.
  void ExpectTheStart(uint8_t index, bool deep, bool trigger) {
    using Write = std::pair<uint32_t, uint32_t>;
    const auto fpga = Writes(0);
    ASSERT_GE(fpga.size(), 4u);
    EXPECT_EQ(fpga[0], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[1], (Write{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(fpga[2], (Write{0x0C00, 0}));
    EXPECT_EQ(fpga[3], (Write{0x0400, index}));
    EXPECT_EQ(fpga.back(), (Write{0xEE00, 1}));
    EXPECT_EQ(ValuesOf(0, 0x0100), trigger ? Values{0} : (Values{0, 0xFFFF}));
    const auto sensor = Writes(0, camsim::Space::kSonyI2c);
    ASSERT_GE(sensor.size(), 6u);
    EXPECT_EQ((std::vector<Write>(sensor.begin(), sensor.begin() + 6)),
              (std::vector<Write>{{0x3000, 1}, {0x3002, 1}, {0x3003, 1}, {0x3030, 0}, {0x3008, 0x54}, {0x3009, 0}}));
    EXPECT_EQ(sensor[4 + 16], (Write{0x32D4, 0x21}));  // the start table after the 16 timing rows
    EXPECT_EQ(SensorWrites(0, 0x3000), (Values{1, 0}));
    EXPECT_EQ(SensorWrites(0, 0x3116), Values{0x23});  // no placeholder row overwrites a timing row
    EXPECT_EQ(SensorWrites(0, 0x301C), Values{index == 1 ? 0u : 4u});
    EXPECT_EQ(SensorWrites(0, 0x4029), Values{0});
  }
};

TEST_P(Model14C8DriverTest, OpensOnItsChipId) {
  CFrameMemory& d = OpenRecord();
  EXPECT_EQ(d.frame_row().chip_id, 0x715C);
  ExpectAQuietOpen(d);
  EXPECT_EQ((std::vector<uint32_t>{d.line_length(), d.window_height()}), (Values{1000, 2250}));
  Unplug();
  // The other 3840 x 2160 member's id is not this camera's.
  ExpectAWrongChipIdTimesOut(0x678C);
}

TEST_P(Model14C8DriverTest, StartsAtEveryIndexAndDepthWithStampedFrames) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const FrameMemorySize s = kSizes[index];
      CFrameMemory& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      ExpectTheStart(index, deep, false);
      EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}),
                (Values{s.width / 4u, s.height, index == 1 ? 1u : 4u, index == 1 ? 20u : 42u}));
      if (index == 0) {
        EXPECT_EQ(I2c(0x3046) | I2c(0x3047) << 8, 2u * s.height + 64);
      }
      EXPECT_EQ(d.window_height(), s.height);
      EXPECT_EQ(Reg(0xB600), FrameRingOf(s.width, s.height, deep, false).count);
      const uint32_t l = LineLength14C8({.level = d.m_speed, .usb3 = P().usb3, .index = index, .deep = deep});
      EXPECT_EQ(Reg(0x0700), l);
      ExpectTheTiming(d, d.PlbGetExpoTime());
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheTiming(d, 1000);
      ExpectStampedFrames(d, s.width, s.height, deep, kLineClock14C8);
      ExpectTheStop(d);
      Unplug();
    }
  }
}

// In a trigger mode the start leaves the frames stopped for the trigger.
TEST_P(Model14C8DriverTest, StartsInATriggerModeWithFramesStopped) {
  CFrameMemory& d = OpenRecord();
  d.m_trigger_mode = 1;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ExpectTheStart(1, false, true);
  // The sensor's 50 ms before the start's first write.
  const std::vector<camsim::Op> ops = cam->trace().Since(mark - 1);
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ((ops[1].time_ns - ops[0].time_ns) / 1000000, 50u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14C8DriverTest, ExposureGainSpeedBlackLevelAndDepth) {
  CFrameMemory& d = Started(1, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), P().usb3 ? 600u : 5400u);
  // Binned, the frame counts back from 2250 lines, and from 2246 lines it stretches
  // with the shutter at 8.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 2250u);
  EXPECT_EQ(Shutter(), 2249u);
  const double line_us = double(d.line_length()) / kLineClock14C8;
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(2246 * line_us)), S_OK);
  EXPECT_EQ(Frame(), 2250u);
  EXPECT_EQ(Shutter(), 8u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(5000 * line_us)), S_OK);
  EXPECT_EQ(Frame(), 5004u);
  EXPECT_EQ(Shutter(), 8u);
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength14C8({.level = level, .usb3 = P().usb3, .index = 1})});
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  // The gain at 0x3090 without a conversion-gain factor; the black level in one list.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3090), Values{66});
  EXPECT_TRUE(SensorWrites(mark, 0x3070).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(0x50), S_OK);
  EXPECT_EQ((Values{I2c(0x30E2), I2c(0x30E3)}), (Values{0x40, 1}));
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_TRUE(SensorWrites(mark, 0x30DC).empty());
  // The depth: 0x0200, the exposure pushed, then the forced speed with the deep line.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorWrites(mark, 0x3050).size(), 2u);  // pushed, and again after the speed
  EXPECT_EQ(Reg(0xB600), FrameRingOf(1920, 1080, true, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ExpectStampedFrames(d, 1920, 1080, true, kLineClock14C8);
  EXPECT_EQ(Unknown(), 0u);
}

// The camera has no conversion gain: the switch is refused and writes nothing.
TEST_P(Model14C8DriverTest, HasNoConversionGain) {
  CFrameMemory& d = Started(0, 0);
  for (const int32_t cg : {2, 1, 0}) {
    SCOPED_TRACE(cg);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetConversionGain(cg), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  }
}

// The trigger switch of the family without the exposure push at its end.
TEST_P(Model14C8DriverTest, TriggerFramesAndTheModeSwitch) {
  ExpectTheTriggerSwitch(Started(0, 0), 3, false);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14C8DriverTest, RegionsAtBothIndexes) {
  CFrameMemory& d = Started(0, 0);
  RoiRect aligned = d.AlignRoi({10, 10, 50, 50});
  uncooled_a::testing::ExpectRect(aligned, {0, 8, 304, 52});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{76, 44, 4, 42}));
  EXPECT_EQ((Values{I2c(0x3040), I2c(0x3044), I2c(0x3046)}), (Values{0, 16, 2 * 44 + 64}));
  EXPECT_EQ(Reg(0xB600), FrameRingOf(304, 44, false, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 44u + 90);  // the region's height counts at the full readout
  ExpectStampedFrames(d, 304, 44, false, kLineClock14C8);
  Unplug();

  CFrameMemory& b = Started(1, 0);
  aligned = b.AlignRoi({17, 13, 40, 20});
  uncooled_a::testing::ExpectRect(aligned, {16, 12, 48, 20});
  size_t mark = cam->trace().Mark();
  b.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{8, 8, 5, 32}));
  EXPECT_TRUE(SensorWrites(mark, 0x3040).empty());
  ASSERT_EQ(b.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), kBinnedFrame14C8);  // whatever the region's height
  ExpectStampedFrames(b, 32, 8, false, kLineClock14C8);
  b.WriteRoiRegisters({});
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{1920 / 4, 1080, 1, 20}));
  EXPECT_EQ(Unknown(), 0u);
}

// A camera whose sensor never took its start table is not reported as streaming.
TEST_P(Model14C8DriverTest, ARefusedStartTableFailsTheStart) {
  ExpectARefusedStartTableFailsTheStart(OpenRecord());
  EXPECT_EQ(Unknown(), 0u);
}

// So is one whose depth write or standby rows were refused: the start ends there.
TEST_P(Model14C8DriverTest, ARefusedDepthOrStandbyListEndsTheStart) {
  for (const uint32_t reg : {0x0200u, 0x3002u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << reg);
    ExpectARefusedWriteEndsTheStart(OpenRecord(), reg);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model14C8DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b

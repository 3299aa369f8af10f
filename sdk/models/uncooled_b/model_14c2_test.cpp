// The 1920 x 1080 frame-memory camera 14C2 on the family's bodies: its arithmetic
// against the camera's numbers (exposure with a zero line length, lines past 32 bits
// and the saturated frame, the shutter's 20 bits, line lengths by link and depth, gain
// codes with the floor and the cap, black level, window, readout, depth and start
// tables, regions of at least 320 x 120), then the driver on both records' simulated
// cameras: open, its own start at both depths with stamped frames, exposure, gain,
// speed, black level, the depth switch, conversion gain and HDR, trigger, region, stop.
// No precise value reaches this family's arithmetic: the zero-divisor rows are the
// line length's.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_memory_sim_test.h"
#include "models/uncooled_b/model_14c2.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Record;
using testing::RowsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// L = 371250 makes the lines t / 10000; L = 37 about the time in microseconds.
TEST(Model14C2Arithmetic, ExposureCountsBackFromTheFrameWithTheShutterOneLineShort) {
  const struct {
    const char* name;
    FmExposureInputs in;
    ShutterTiming want;
  } cases[] = {
      {"c = H + 90", {.time_us = 1000, .line_length = 500, .window_height = 1080}, {74, 1170, 1095}},
      {"0 us: one line", {.time_us = 0, .line_length = 500, .window_height = 1080}, {1, 1170, 1168}},
      {"the last counted-back line", {.time_us = 11620000, .line_length = 371250, .window_height = 1080},
       {1162, 1170, 7}},
      {"c - 7 lines: V = n + 8, S 7", {.time_us = 11630000, .line_length = 371250, .window_height = 1080},
       {1163, 1171, 7}},
      {"long", {.time_us = 50000000, .line_length = 371250, .window_height = 1080}, {5000, 5008, 7}},
      {"the smallest region", {.time_us = 1000, .line_length = 500, .window_height = 120}, {74, 210, 135}},
      {"HDR and a trigger mode change nothing",
       {.time_us = 1000, .line_length = 500, .window_height = 1080, .hdr = true, .trigger = true},
       {74, 1170, 1095}},
      {"line length 0: one line, no division", {.time_us = 100000, .line_length = 0, .window_height = 1080},
       {1, 1170, 1168}},
      {"lines past 32 bits count as 0", {.time_us = 0xFFFFFFFFu, .line_length = 1, .window_height = 1080},
       {1, 1170, 1168}},
      {"0xFFFFFFF6 lines: V = n + 8", {.time_us = 4280506117u, .line_length = 37, .window_height = 1080},
       {0xFFFFFFF6u, 0xFFFFFFFEu, 7}},
      {"from 0xFFFFFFF7 lines the frame saturates",
       {.time_us = 4280506118u, .line_length = 37, .window_height = 1080},
       {0xFFFFFFF7u, 0xFFFFFFFFu, 7}},
      {"1000 s at the shortest line", {.time_us = 1000000000u, .line_length = 233, .window_height = 1080},
       {159334764, 159334772, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure14C2(c.in), c.want);
  }
  // The shutter's 20 bits first, between the sensor's hold; the frame's halves last.
  EXPECT_EQ(RowsOf(ExposureList14C2({.lines = 1, .frame = 0x123456, .shutter = 0xF12345})),
            (Values{0x30010001, 0x30200045, 0x30210023, 0x30220001, 0x30010000, 0x05000012, 0x06003456}));
  const Values saturated = RowsOf(ExposureList14C2(Exposure14C2({.time_us = 4280506118u, .line_length = 37})));
  EXPECT_EQ((Values(saturated.end() - 2, saturated.end())), (Values{0x0500FFFF, 0x0600FFFF}));
}

TEST(Model14C2Arithmetic, LineLengthsBySpeedDepthAndLink) {
  const struct {
    FmLineInputs in;
    uint32_t want;
  } cases[] = {
      {{.level = 0, .usb3 = true}, 1120},
      {{.level = 0, .usb3 = true, .deep = true}, 2000},
      {{.level = 1, .usb3 = true}, 560},
      {{.level = 1, .usb3 = true, .deep = true}, 1000},
      {{.level = 2, .usb3 = true}, 233},
      {{.level = 2, .usb3 = true, .deep = true}, 500},
      {{.level = 9, .usb3 = true}, 233},
      {{.level = 3, .usb3 = true, .deep = true}, 500},
      {{.level = 0, .usb3 = true, .hdr = true}, 1120},  // HDR plays no part
      // USB 2: nine times each.
      {{.level = 0, .usb3 = false}, 10080},
      {{.level = 0, .usb3 = false, .deep = true}, 18000},
      {{.level = 2, .usb3 = false}, 2097},
      {{.level = 5, .usb3 = false, .deep = true}, 4500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.in.level << (c.in.usb3 ? " USB 3" : " USB 2")
                                      << (c.in.deep ? " deep" : ""));
    EXPECT_EQ(LineLength14C2(c.in), c.want);
  }
}

TEST(Model14C2Arithmetic, GainCodesWithTheFloorAndTheCapAndBlackLevel) {
  const struct {
    uint32_t gain;
    uint32_t code;
  } gains[] = {{100, 0},     {0, 0},        {50, 0},       {137, 9},      {10000, 133},
               {15000, 145}, {65535, 187},  {380000, 238}, {400000, 238}, {10000000, 238}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOf(GainList14C2(c.gain)), (Values{0x30140000u | c.code}));
  }
  const struct {
    int32_t level;
    bool deep;
    Values want;
  } blacks[] = {
      {0x50, false, {0x30010001, 0x300A0040, 0x300B0001, 0x30010000}},  // 8 bits: x 4
      {0x3F, false, {0x30010001, 0x300A00FC, 0x300B0000, 0x30010000}},
      {0x1FF, true, {0x30010001, 0x300A00FF, 0x300B0001, 0x30010000}},  // deep: as it is, one high bit
      {0x3FF, true, {0x30010001, 0x300A00FF, 0x300B0001, 0x30010000}},
  };
  for (const auto& c : blacks) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : ""));
    EXPECT_EQ(RowsOf(BlackLevelList14C2(c.level, c.deep)), c.want);
  }
  // Any conversion gain but low sets 0x3009.
  EXPECT_EQ(RowsOf(ConversionGainList14C2(0, 0, false)), Values{0x30090000});
  EXPECT_EQ(RowsOf(ConversionGainList14C2(1, 0, true)), Values{0x30090010});
  EXPECT_EQ(RowsOf(ConversionGainList14C2(2, 0, false)), Values{0x30090010});
}

TEST(Model14C2Arithmetic, WindowReadoutDepthAndStartTables) {
  // The sensor takes x, w + 20, y and h + 16 (three high bits each), the FPGA its fixed
  // offsets 1 and 11.
  EXPECT_EQ(RowsOf(WindowList14C2(0, 1920, 1080, 0, 0)),
            (Values{0x30400000, 0x30410000, 0x30420094, 0x30430007, 0x303C0000, 0x303D0000, 0x303E0048,
                    0x303F0004, 0x080001E0, 0x09000438, 0x0A000001, 0x0B00000B}));
  EXPECT_EQ(RowsOf(WindowList14C2(0, 320, 120, 1600, 960)),
            (Values{0x30400040, 0x30410006, 0x30420054, 0x30430001, 0x303C00C0, 0x303D0003, 0x303E0088,
                    0x303F0000, 0x08000050, 0x09000078, 0x0A000001, 0x0B00000B}));

  // The readout table as the camera takes it, by depth; the depth switch's rows are
  // those of them that follow the depth.
  EXPECT_EQ(RowsOf(ReadoutList14C2(0, false)),
            (Values{0x04000000, 0x303A000A, 0x30050000, 0x30070040, 0x30130000, 0x30460000, 0x3129001D,
                    0x317C0012, 0x31EC0037, 0x34050000, 0x34070003, 0x34430003, 0x3441000A, 0x3442000A,
                    0x3472009C, 0x34730007, 0x3414000A, 0x34180049, 0x34190004}));
  EXPECT_EQ(RowsOf(ReadoutList14C2(0, true)),
            (Values{0x04000000, 0x303A000A, 0x30050001, 0x30070040, 0x30130000, 0x30460001, 0x31290000,
                    0x317C0000, 0x31EC000E, 0x34050000, 0x34070003, 0x34430003, 0x3441000C, 0x3442000C,
                    0x3472009C, 0x34730007, 0x3414000A, 0x34180049, 0x34190004}));
  EXPECT_EQ(ReadoutList14C2(0, false).triples()[0].target, kTargetFpga);
  EXPECT_EQ(RowsOf(DepthList14C2(false)),
            (Values{0x30050000, 0x30460000, 0x3129001D, 0x317C0012, 0x31EC0037, 0x3441000A, 0x3442000A}));
  EXPECT_EQ(RowsOf(DepthList14C2(true)),
            (Values{0x30050001, 0x30460001, 0x31290000, 0x317C0000, 0x31EC000E, 0x3441000C, 0x3442000C}));

  // The start table: 67 rows, the given first eight and last two, placeholders in the
  // 0x32xx bank between, which no other list of this camera writes.
  const std::span<const HwTriple> start = kCModel14C2.start_table;
  ASSERT_EQ(start.size(), 67u);
  EXPECT_EQ(start[0], (HwTriple{kTargetSensor34, 0x3004, 0x10}));
  EXPECT_EQ(start[7], (HwTriple{kTargetSensor34, 0x3071, 0x11}));
  EXPECT_EQ(start[65], (HwTriple{kTargetSensor34, 0x3454, 0x37}));
  EXPECT_EQ(start[66], (HwTriple{kTargetSensor34, 0x3455, 0x00}));
  std::set<uint16_t> written;
  for (const HwList& l : {ReadoutList14C2(0, false), WindowList14C2(0, 1920, 1080, 0, 0), ExposureList14C2({}),
                          GainList14C2(100), BlackLevelList14C2(0, false), ConversionGainList14C2(1, 0, false)}) {
    for (const HwTriple& t : l.triples()) written.insert(t.reg);
  }
  for (const Step& s : kCModel14C2.start_steps) {
    written.insert(s.reg);
    for (const ListTriple& t : s.table) written.insert(t.reg);
  }
  for (size_t i = 8; i < 65; ++i) {
    EXPECT_TRUE(start[i].reg >= 0x3200 && start[i].reg < 0x3300) << i;
    EXPECT_FALSE(written.contains(start[i].reg)) << std::hex << start[i].reg;
  }
}

TEST(Model14C2Arithmetic, RegionsAreAtLeast320By120) {
  const testing::RegionCase cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, 0, {16, 12, 1024, 516}},
      {"all zero: the whole frame", {0, 0, 0, 0}, 0, {0, 0, 1920, 1080}},
      {"grown to 320 x 120", {10, 10, 50, 50}, 0, {0, 8, 320, 128}},
      {"toward the top left at the corner", {1900, 1070, 1920, 1080}, 0, {1600, 960, 1920, 1080}},
      {"wide but low", {0, 500, 1920, 540}, 0, {0, 500, 1920, 620}},
  };
  testing::ExpectRegions(kCModel14C2, cases);
}

// ---- Driver on the simulated camera -------------------------------------------------------

const Record kRecords[] = {{"M14C2", 450, "SIM-M14C2", &kCModel14C2, true},
                           {"M14C2_USB2", 451, "SIM-M14C2-USB2", &kCModel14C2, false}};

class Model14C2DriverTest : public testing::FrameMemorySimTest {
 protected:
  uint32_t Shutter14C2() const { return I2c(0x3020) | I2c(0x3021) << 8 | I2c(0x3022) << 16; }
  // The start's frame: frames stopped, the sensor's master stop and standby 10 ms apart,
  // the depth, the timing rows and the start table, the readout with its window, the
  // release with the camera's 10 ms; frames running outside a trigger mode, 0xEE00 last.
  void ExpectTheStart(bool deep, bool trigger) {
    using Write = std::pair<uint32_t, uint32_t>;
    const auto fpga = Writes(0);
    ASSERT_GE(fpga.size(), 3u);
    EXPECT_EQ(fpga[0], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[1], (Write{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(fpga[2], (Write{0x0400, 0}));
    EXPECT_EQ(fpga.back(), (Write{0xEE00, 1}));
    EXPECT_EQ(ValuesOf(0, 0x0100), trigger ? Values{0} : (Values{0, 0xFFFF}));
    const auto sensor = Writes(0, camsim::Space::kSonyI2c);
    ASSERT_GE(sensor.size(), 13u);
    EXPECT_EQ((std::vector<Write>(sensor.begin(), sensor.begin() + 4)),
              (std::vector<Write>{{0x3003, 1}, {0x3000, 1}, {0x305C, 0x18}, {0x305C, 0x18}}));
    EXPECT_EQ(sensor[2 + 10], (Write{0x3004, 0x10}));  // the start table after the 10 timing rows
    EXPECT_EQ(SensorWrites(0, 0x3003), (Values{1, 0}));
    EXPECT_EQ(SensorWrites(0, 0x3000), (Values{1, 0}));
    EXPECT_EQ(SensorWrites(0, 0x3129), Values{deep ? 0u : 0x1Du});
    EXPECT_EQ(SensorWrites(0, 0x300E), Values{0xF0});
    // 10 ms between the master stop and standby; the camera's own 10 ms in the release.
    const std::vector<camsim::Op> ops = cam->trace().Since(0);
    uint64_t stop_at = 0, standby_at = 0;
    for (const camsim::Op& op : ops) {
      if (op.kind != camsim::OpKind::kRegisterWrite || op.space != camsim::Space::kSonyI2c) continue;
      if (op.address == 0x3003 && op.value == 1) stop_at = op.time_ns;
      if (op.address == 0x3000 && op.value == 1 && standby_at == 0) standby_at = op.time_ns;
    }
    EXPECT_EQ((standby_at - stop_at) / 1000000, 10u);
    size_t camera_waits = 0;
    for (const camsim::Op& op : ops) camera_waits += op.kind == camsim::OpKind::kCameraWait && op.value == 10;
    EXPECT_EQ(camera_waits, 1u);
  }
};

TEST_P(Model14C2DriverTest, OpensOnItsChipId) {
  CFrameMemory& d = OpenRecord();
  EXPECT_EQ(d.frame_row().chip_id, 0x462C);
  ExpectAQuietOpen(d);
  EXPECT_EQ((std::vector<uint32_t>{d.line_length(), d.window_height()}), (Values{500, 1080}));
  Unplug();
  // The 1920 x 1080 family member's id is not this camera's.
  ExpectAWrongChipIdTimesOut(0x662C);
}

TEST_P(Model14C2DriverTest, StartsAtBothDepthsWithStampedFrames) {
  EXPECT_EQ(Models().at(P().record)->info.preview, 1u);
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    CFrameMemory& d = Started(0, format);
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(deep, format != 0);
    ExpectTheStart(deep, false);
    EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{480, 1080, 1, 11}));
    EXPECT_EQ(I2c(0x3042) | I2c(0x3043) << 8, 1940u);
    EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, 1096u);
    EXPECT_EQ(d.window_height(), 1080u);
    EXPECT_EQ(Reg(0xB600), FrameRingOf(1920, 1080, deep, false).count);
    EXPECT_EQ(Reg(0x0700), LineLength14C2({.level = d.m_speed, .usb3 = P().usb3, .deep = deep}));
    ExpectTheTiming(d, d.PlbGetExpoTime());
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    ExpectTheTiming(d, 1000);
    ExpectStampedFrames(d, 1920, 1080, deep, kLineClock14C2);
    ExpectTheStop(d);
    Unplug();
  }
}

TEST_P(Model14C2DriverTest, StartsInATriggerModeWithFramesStopped) {
  CFrameMemory& d = OpenRecord();
  d.m_trigger_mode = 2;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ExpectTheStart(false, true);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14C2DriverTest, ExposureGainSpeedBlackLevelAndDepth) {
  CFrameMemory& d = Started(0, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), P().usb3 ? 1120u : 10080u);
  // The shutter one line short of the frame; from 1163 lines the frame stretches with
  // the shutter at 7.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 1170u);
  EXPECT_EQ(Shutter14C2(), 1168u);
  const double line_us = double(d.line_length()) / kLineClock14C2;
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(1162 * line_us)), S_OK);
  EXPECT_EQ(Frame(), 1170u);
  EXPECT_EQ(Shutter14C2(), 7u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(1163 * line_us + 1)), S_OK);
  EXPECT_EQ(Frame(), 1171u);
  EXPECT_EQ(Shutter14C2(), 7u);
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength14C2({.level = level, .usb3 = P().usb3})});
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  // The gain: one register write, no list.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(10000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3014), Values{133});
  EXPECT_EQ(Requests(mark, 0x22), 0u);
  // The black level in one list, between the hold.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(0x50), S_OK);
  EXPECT_EQ((Values{I2c(0x300A), I2c(0x300B)}), (Values{0x40, 1}));
  EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  // The depth: 0x0200, the sensor's depth rows, the gain and the exposure pushed, then
  // the forced speed with the deep line.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorWrites(mark, 0x3005), Values{1});
  EXPECT_EQ(SensorWrites(mark, 0x31EC), Values{0x0E});
  EXPECT_EQ(SensorWrites(mark, 0x3441), Values{0x0C});
  EXPECT_EQ(SensorWrites(mark, 0x3014).size(), 1u);   // the gain pushed
  EXPECT_EQ(SensorWrites(mark, 0x3020).size(), 2u);   // the exposure pushed, and again after the speed
  EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength14C2({.level = d.m_speed, .usb3 = P().usb3, .deep = true})});
  EXPECT_EQ(Reg(0xB600), FrameRingOf(1920, 1080, true, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ExpectStampedFrames(d, 1920, 1080, true, kLineClock14C2);
  EXPECT_EQ(Unknown(), 0u);
}

// The switch is one register, answered: no exposure or gain push, no FPGA mode.
TEST_P(Model14C2DriverTest, ConversionGainAndHdr) {
  CFrameMemory& d = Started(0, 0);
  for (const uint8_t cg : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(cg));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetCG(cg), S_OK);
    EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3009, cg != 0 ? 0x10u : 0u}}));
    EXPECT_TRUE(Writes(mark).empty());
  }
  // A refused write is answered.
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetCG(1)));
  cam->SetFaults({});
  EXPECT_EQ(Unknown(), 0u);
}

// The trigger switch of the family without the exposure push at its end.
TEST_P(Model14C2DriverTest, TriggerFramesAndTheModeSwitch) {
  ExpectTheTriggerSwitch(Started(0, 0), 3, false);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model14C2DriverTest, RegionsOfAtLeast320By120) {
  CFrameMemory& d = Started(0, 0);
  const RoiRect aligned = d.AlignRoi({1900, 1070, 1920, 1080});
  uncooled_a::testing::ExpectRect(aligned, {1600, 960, 1920, 1080});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{80, 120, 1, 11}));
  EXPECT_EQ((Values{I2c(0x3040) | I2c(0x3041) << 8, I2c(0x303C) | I2c(0x303D) << 8}), (Values{1600, 960}));
  EXPECT_EQ(Reg(0xB600), FrameRingOf(320, 120, false, false).count);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 120u + 90);
  ExpectStampedFrames(d, 320, 120, false, kLineClock14C2);
  d.WriteRoiRegisters({});
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900)}), (Values{1920 / 4, 1080}));
  EXPECT_EQ(Unknown(), 0u);
}

// A camera whose sensor never took its start table is not reported as streaming.
TEST_P(Model14C2DriverTest, ARefusedStartTableFailsTheStart) {
  ExpectARefusedStartTableFailsTheStart(OpenRecord());
  EXPECT_EQ(Unknown(), 0u);
}

// So is one whose depth write or timing rows were refused: the start ends there.
TEST_P(Model14C2DriverTest, ARefusedDepthOrTimingListEndsTheStart) {
  for (const uint32_t reg : {0x0200u, 0x305Cu}) {
    SCOPED_TRACE(::testing::Message() << std::hex << reg);
    ExpectARefusedWriteEndsTheStart(OpenRecord(), reg);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model14C2DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b

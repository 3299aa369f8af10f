// The 8256 x 5616 cameras on their simulated cameras, both records of each: open, start
// in every readout mode with frames of a small region, the start-up tables, exposure
// and gain, global reset with its shutter and trigger count, conversion gain and black
// level by mode and depth, the still switch, the trigger engine with counted,
// continuous, stopped and re-armed frames, a refused count, cooler, fan, heater and
// thermometer, stop. The fourth generation (CCooledC27) first, then the earlier one
// (CCooledC26) with its gate 0x0A00, legacy steps and USB 2 line lengths x 12.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_c/sensor_8256.h"
#include "models/common/cm2805_driver.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// `name` becomes the test's suffix, `record` indexes Models(), and `usb3` is what the test expects
// of that entry's flag.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
// gtest finds this overload by argument-dependent lookup and prints the name in failures instead
// of the bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The names must be unique and hold letters, digits and underscores alone, because gtest builds
// test names from them.
const Record kRecords[] = {
    {"M140C", 793, "SIM-M140C", true},
    {"M140C_USB2", 794, "SIM-M140C-USB2", false},
};

// Shared by both generations: the tests reach the camera row through TheRow(), so a derived
// fixture changes the generation by overriding that one method.
class Sensor8256DriverTest : public cooled_a::testing::SensorWindowSimTest<CCooled8256, Sensor8256Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  virtual const Sensor8256Row& TheRow() const { return kCCooledC27; }
  CCooled8256& OpenRecord() { return Open(GetParam().record, GetParam().model, TheRow()); }
  // Format and trigger mode are set before StartCamera so that the start-up itself programs them.
  // The checks are EXPECT_EQ because an ASSERT macro needs a function that returns void.
  CCooled8256& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooled8256& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), 1);  // the base's: the start-up already runs the frames
    return d;
  }
  // The stream goes before the driver, and the driver before the simulated camera it talks to. The
  // loops over the modes call this so that each pass opens a newly plugged camera, which is why
  // they can count writes from mark 0.
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  // The data last written to sensor `reg` since `mark` (0xFFFF: none).
  uint32_t Own(uint32_t reg, size_t mark = 0) const {
    // The last write wins. For a shutter joined from two bytes, two missing writes give 0xFFFF |
    // 0xFFFF << 8 = 0xFFFFFF, which no real 16-bit shutter can equal.
    uint32_t data = 0xFFFF;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) data = value;
    return data;
  }
  // The exposure is a 48-bit count spread over three 16-bit registers, high word first. It runs at
  // 50 ticks per microsecond, so 10000 us reads 500000.
  uint64_t Ticks() const { return uint64_t(Reg(0xEC05)) << 32 | uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC10); }
  // 20.0 degrees read as 200; the target -10.0 (0xFF9C) on `target_reg`; the cooler on
  // takes the sensor below `below` tenths within two minutes, never past the target.
  void ExpectItCoolsBelow(CCooled8256& d, uint16_t target_reg, int16_t below) {
    sim.Personality(*cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    // The target is in tenths, stored as a 16-bit two's complement word: 65536 - 100 = 65436 =
    // 0xFF9C.
    EXPECT_EQ(Reg(target_reg), 0xFF9Cu);
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_TRUE(d.cooler_on());
    win::SleepMs(120000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_LT(tenths, below);
    EXPECT_GE(tenths, -100);
  }
};

TEST_P(Sensor8256DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CCooled8256& d = OpenRecord();
  // At least one read is asked for, so an open that reads the register again still passes.
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  // 0x0104 is 260, the version from which the earlier generation also offers the continuous
  // trigger by count.
  EXPECT_EQ(d.version(), 0x0104);
  // The continuous trigger by count, global reset and the mixed trigger.
  EXPECT_EQ(d.GetCaps() & 0x30040443u, 0x30040443u);
  EXPECT_EQ(d.line_length(), 430u);
  // Counted from mark 0, so the whole session since the plug-in must be free of operations the
  // trace marks as unknown.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256DriverTest, StartsInEveryModeWithFramesOfARegion) {
  for (uint8_t mode = 0; mode < 8; ++mode) {
    // Even modes run shallow and odd modes deep, so both depths are covered without running each
    // mode twice.
    const uint8_t format = mode % 2 == 0 ? 0 : 2;
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
    const bool deep = format != 0;
    CCooled8256& d = Started(mode, format);
    const ResolutionEntry& full = Models().at(GetParam().record)->restab[mode];
    EXPECT_EQ(Reg(0x0400), mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Own(0x31E8), 0x20u);
    EXPECT_EQ(Own(0x3047), 0x01u);
    EXPECT_EQ(Own(0x3004), uint32_t(group2::EightModeTable(mode)[0].value));
    // The comparison and the || bind tighter than the ?:, so modes 0, 2 and 4 expect 1 whatever
    // the conversion gain, and the others follow PlbGetCG(). Mode 3 with a gain of 0 expects 0.
    EXPECT_EQ(Own(0x3092), mode == 0 || mode == 2 || mode == 4 || d.PlbGetCG() != 0 ? 1u : 0u);
    EXPECT_EQ(Own(0x3017), 0xABu);
    // The width register counts groups of four pixels, while the height register counts single
    // lines.
    EXPECT_EQ(Reg(0x0800), full.width / 4);
    EXPECT_EQ(Reg(0x0900), full.height);
    EXPECT_EQ(d.line_length(), LineLength8256C(Gen8256::kFourth, d.m_speed, mode, deep, GetParam().usb3));
    EXPECT_EQ(Reg(0x0700), d.line_length());
    // Just the low byte of the line length lands here: a line of 430 (0x1AE) would leave 0xAE.
    EXPECT_EQ(Own(0x3084), d.line_length() & 0xFF);
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    // This register is the fourth generation's gate: 0xFFFF lets the frames run in video mode, and
    // the trigger test finds 0 here.
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
    // A frame takes its bytes plus 4096 out of 512000000, less one frame. Shallow: 512000000 /
    // 36864 = 13888, so 13887. Deep: 512000000 / 69632 = 7352, so 7351.
    EXPECT_EQ(d.ring_frames(), 512000000u / (256 * 128 * (deep ? 2 : 1) + 4096) - 1);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Ticks(), 500000u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 256, 128, deep ? 2 : 1, buffer_);
    ASSERT_EQ(frames.size(), 2u);
    // Consecutive numbers show that no frame was lost between the two.
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    // Marked here so that the writes checked below belong to the stop and not to the start-up.
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(Own(0x3000, mark), 0x13u);
    EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));  // stopped and re-armed
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Sensor8256DriverTest, ExposureGainGlobalResetConversionGainAndBlackLevel) {
  CCooled8256& d = Started();
  const uint32_t line = d.line_length();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The expected shutter comes from the same helper family as the driver's timing, so this checks
  // that the value reaches the registers, not the formula itself.
  const Exposure8256C e = ExposureOf8256C(Gen8256::kFourth, 1000, line, 5616, 0, false);
  EXPECT_EQ(Own(0x302C) | Own(0x302D) << 8, e.shs);
  // The frame length is split into a high and a low word. 5716 is the 5616 lines of the full frame
  // plus 100.
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 5716u);
  EXPECT_EQ(Reg(0xEC66), 5616u);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Own(0x300A), 0u);
  EXPECT_EQ(Own(0x300B), 4u);
  // Global reset: the shutter at the margin, the count re-encoded as 2n - 1.
  ASSERT_EQ(d.SetBurstCount(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(Own(0x3008, mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(Own(0x302C, mark) | Own(0x302D, mark) << 8, 12u);
  // The count of 3 set before global reset is now 2 * 3 - 1 = 5, without a second SetBurstCount.
  EXPECT_EQ(Reg(0xEC03), 5u);
  EXPECT_EQ(Reg(0xEC0E), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{1});
  // The same encoding cut to 16 bits: 2 * 65535 - 1 = 131069 = 0x1FFFD, which leaves 0xFFFD.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFD});
  EXPECT_EQ(d.m_burst_count, 3);  // continuous is not remembered
  // Back to video: global reset off in the hardware, the stored flag kept.
  mark = cam->trace().Mark();
  // The argument is the mode being left. The mode to apply is read from m_trigger_mode, still 0
  // since Started().
  d.SetTriggerMode(0);
  EXPECT_EQ(Own(0x3008, mark), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(d.m_global_reset, 1);
  // Conversion gain only in the binned and cropped modes; black level by depth.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(0), S_OK);
  // 0xFFFF is Own's answer for no write: in mode 0 the call succeeds without touching the
  // register.
  EXPECT_EQ(Own(0x3092, mark), 0xFFFFu);
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  // The level is scaled by depth: shallow multiplies by 4 (16 gives 64), deep divides by 4 (64
  // gives 16).
  EXPECT_EQ(Own(0x3042, mark), 64u);
  // Setting the field directly changes the scaling alone; the sensor is not started again at the
  // new depth.
  d.m_pixel_format = 2;
  ASSERT_EQ(d.SetBlackLevel(64), S_OK);
  EXPECT_EQ(Own(0x3042, mark), 16u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256DriverTest, StillSwitchKeepsTheBrightness) {
  CCooled8256& d = Started();
  ASSERT_EQ(d.SetExpoTime(100000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x0800), Models().at(GetParam().record)->restab[1].width / 4);
  const double factor = d.PlbGetCG() != 0 ? 4.56 : 1.0;
  // The still exposure is truncated to whole microseconds before it becomes ticks. For 100000 us
  // and factor 1 that is 112500 * 50 = 5625000; with 4.56 it is 24671 * 50 = 1233550.
  EXPECT_EQ(Ticks(), uint64_t(uint32_t(d.PlbGetExpoTime() * 1.125 / factor)) * 50);
  // The first gate write after the switch must be 0, so the frames are held before the mode
  // changes.
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256DriverTest, TriggerEngineCountsStopsAndRearms) {
  CCooled8256& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // 5 is the software source, the same value that m_trigger_source gets back after the external
  // case below.
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x0100), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The strobe is a full pulse: low first, so that the rise to 1 is an edge whatever the register
  // held before.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  // The long single frame.
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  // An external source without the mixed trigger: counted, no strobe.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_trigger_source = 5;
  // Stopped and re-armed with the remembered count.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // The gate opens and closes again around the stop, so the sensor runs free for a moment before
  // it waits for triggers.
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  // 2 comes from the external trigger above: a count is remembered even when no strobe was sent
  // for it.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  // A count of 0 is refused before any write; a refused write ends the trigger.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  // The faults are cleared at once, because the re-arm checks below need working transfers.
  cam->SetFaults({});
  // Re-arm: 0xB400 = 0 then 1 in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB400), (Values{0, 1}));
  d.m_trigger_mode = 0;
  // Leaving trigger mode 1 for video: the engine goes off and the gate opens.
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  // In video mode the reload writes the 0 and leaves out the 1 that re-arms the trigger.
  EXPECT_EQ(ValuesOf(mark, 0xB400), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256DriverTest, CoolerFanHeaterAndThermometer) {
  CCooled8256& d = OpenRecord();
  ExpectItCoolsBelow(d, 0x4300, 0);
  // A higher level programs a smaller value, down to 0 at level 4, while the switch at 0x4D00
  // stays 1. Level 0 is the one that clears the switch.
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x4E00), value);
    EXPECT_EQ(Reg(0x4D00), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x4D00), 0u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Stopping the fan also turns the cooler off, both in the driver's flag and in the simulated
  // camera.
  EXPECT_FALSE(d.cooler_on());
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x4000);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor8256DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The earlier generation ------------------------------------------------------------

const Record kEarlierRecords[] = {
    {"M1306", 791, "SIM-M1306", true},
    {"M1306_USB2", 792, "SIM-M1306-USB2", false},
};

// TEST_P cases belong to the fixture they name, so the cases of the base are not run again here.
// What is inherited is the helpers, which now open the kCCooledC26 row.
class Sensor8256EarlierDriverTest : public Sensor8256DriverTest {
 protected:
  const Sensor8256Row& TheRow() const override { return kCCooledC26; }
  size_t HardwareResets(size_t mark) const {
    size_t n = 0;
    // The comparison adds 1 for each vendor request with code 0x25 and 0 for the rest.
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == 0x25;
    return n;
  }
};

TEST_P(Sensor8256EarlierDriverTest, OpensAtTheLaterChipRegister) {
  CCooled8256& d = OpenRecord();
  EXPECT_EQ(d.gen(), Gen8256::kEarlier);
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0104);
  // Version word 260 and above: the continuous trigger by count.
  EXPECT_EQ(d.GetCaps() & 0x30040443u, 0x30040443u);
  // Heater and conversion gain are refused on this generation, so its tests leave both out.
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256EarlierDriverTest, StartsInEveryModeAfterAHardwareResetWithFrames) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    // The reverse of the fourth generation's loop: here the even modes run deep and the odd ones
    // shallow.
    const uint8_t format = mode % 2 == 0 ? 2 : 0;
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
    const bool deep = format != 0;
    CCooled8256& d = Started(mode, format);
    const ResolutionEntry& full = Models().at(GetParam().record)->restab[mode];
    // Exactly one reset since the plug-in; Unplug() at the end of each pass keeps earlier modes
    // out of the count.
    EXPECT_EQ(HardwareResets(0), 1u);
    EXPECT_EQ(Reg(0x2000), mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xA200), full.width / 4);
    EXPECT_EQ(Reg(0xA400), full.height);
    EXPECT_EQ(d.line_length(), LineLength8256C(Gen8256::kEarlier, d.m_speed, mode, deep, GetParam().usb3));
    if (!GetParam().usb3) {
      EXPECT_EQ(d.line_length() % 12, 0u);
    }
    EXPECT_EQ(Reg(0x8000), d.line_length());
    // Odd modes are shallow here, so they expect 1320 = 0x0528, sent as 0x28 and then 0x05. Even
    // modes expect 0 in both bytes.
    EXPECT_EQ(Own(0x3084) | Own(0x3085) << 8, mode % 2 == 1 ? (deep ? 2500u : 1320u) : 0u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
    EXPECT_EQ(Reg(0xA200), 64u);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    // This generation counts 20 ticks per microsecond in two words: 10000 us is 200000 = 0x30D40,
    // so 0x0003 and 0x0D40.
    EXPECT_EQ(uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC09), 200000u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 256, 128, deep ? 2 : 1, buffer_);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(Own(0x3000, mark), 0x13u);
    EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Sensor8256EarlierDriverTest, GainGlobalResetAndTriggerOnTheEarlierRegisters) {
  CCooled8256& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x0A00), 0u);
  // 100 % in the full readout programs x = 4.
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Own(0x300A), 0u);
  EXPECT_EQ(Own(0x300B), 6u);
  EXPECT_EQ(Own(0x3012), 0u);
  ASSERT_EQ(d.SetBurstCount(3), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(Own(0x3008, mark), 1u);
  EXPECT_EQ(Own(0x302C, mark) | Own(0x302D, mark) << 8, 12u);
  // 0xEC0C has the part that 0xEC0E has on the fourth generation: 0 for a counted trigger, 1 for
  // the continuous one.
  EXPECT_EQ(ValuesOf(mark, 0xEC0C), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0C), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFD});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // The sequencer step keeps the shutter from the frame end even with global reset.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 1000), S_OK);
  const Exposure8256C step = ExposureOf8256C(Gen8256::kEarlier, 1000, d.line_length(), 5616, 0, true, true);
  // The step register takes the low 16 bits of the shutter.
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{step.shs & 0xFFFF});
  EXPECT_GT(step.shs, 12u);
  // External with the mixed trigger: 0xEC30.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{1});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // Going back to video from the external mode must undo three things: the closed gate, the mixed
  // trigger and the sensor's global reset.
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{0});
  EXPECT_EQ(Own(0x3008, mark), 0u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256EarlierDriverTest, BelowVersion260TheContinuousTriggerRunsFree) {
  // 259 is the last version below the limit of 260, so this pins the boundary.
  CCooled8256& d = OpenWithVersion(GetParam().record, GetParam().model, kCCooledC26, 259);
  EXPECT_EQ(d.GetCaps() & 0x40u, 0u);
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetBurstCount(2), S_OK);
  // Marked after SetBurstCount, so the empty 0xEC03 list below proves that the continuous run
  // writes no count.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // Without the count feature, continuous means the engine off and the gate open, as in video,
  // after one stream reset.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor8256EarlierDriverTest, CoolerAndThermometer) {
  CCooled8256& d = OpenRecord();
  // No fan of its own to drive: the simulated cooler reaches its fanless depth.
  ExpectItCoolsBelow(d, 0x2600, 150);
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor8256EarlierDriverTest, ::testing::ValuesIn(kEarlierRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

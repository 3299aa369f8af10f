// Sensor variant 1 of the 2048 x 2048 family (CCooledD01): its arithmetic against the
// numbers the camera documents (exposure lines, rest and frame timing words on both sides
// of the 2048-line frame and of version 0x0408, speed extensions), and the driver on its
// simulated cameras, both records: open on the chip id, start at both resolutions and
// depths with the link trained and frames paced and stamped, a link that never trains,
// exposure and gain, region and still switch, the trigger block with counted, stopped and
// continuous triggers, cooler, fan, heater, thermometer and TEC voltage, denoise and
// unsharp mask, real time, stop.
#include "models/common/family_2048_variant_1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/cm2804_driver.h"
#include "models/common/family_2048_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/step_list_test_support.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using Values = std::vector<uint32_t>;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(Variant1, ExposureOnBothSidesOfTheFrame) {
  struct Case {
    uint32_t t, e;
    uint16_t version;
    uint32_t lines, x, r, p, q;
  };
  const Case cases[] = {
      {10, 5000, 0x0408, 1, 5000, 2047, 1093632, 1093632},
      {10, 5000, 0x0407, 1, 5000, 2047, 1093632, 3763632},  // Q over the whole frame below 0x0408
      {3, 5000, 0x0500, 1, 5000, 2048, 2049 * 534, 2049 * 534},  // never zero lines
      {21862, 5000, 0x0500, 2047, 5000, 1, 1068, 1068},
      {21872, 5000, 0x0500, 2048, 5000, 5000, 2670534, 2670534},
      {75300, 5000, 0x0500, 7051, 0, 0, 534, 534},  // past E + 2048 lines
      {10, 0, 0x0300, 1, 0, 2047, 1093632, 2048 * 534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us, E " << c.e << ", version " << c.version);
    const Exposure1 x = ExposureOf1(c.t, 50.0, c.e, c.version);
    EXPECT_EQ(x.ticks, uint64_t(c.t) * 50);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame_extension, c.x);
    EXPECT_EQ(x.rest, c.r);
    EXPECT_EQ(x.p, c.p);
    EXPECT_EQ(x.q, c.q);
  }
  // The earlier model: P from the extension, Q over the whole frame at any version.
  const Exposure1 early = ExposureOf1(10, 50.0, 5000, 0x0500, true);
  EXPECT_EQ(early.p, 5001u * 534);
  EXPECT_EQ(early.q, 7048u * 534);
  const Exposure1 early_long = ExposureOf1(21872, 50.0, 5000, 0x0500, true);
  EXPECT_EQ(early_long.p, 5001u * 534);
  EXPECT_EQ(RowsOf(TimesList1(ExposureOf1(100000000, 50.0, 0, 0x0300, true), true)),
            (Rows{{0xEC05, (5000000000ull >> 16) & 0xFFFF}, {0xEC06, 5000000000ull & 0xFFFF}}));
  EXPECT_EQ(OldFrameTiming1(2048, 50.0), 2049u * 560);
  EXPECT_EQ(OldFrameTiming1(2048, 0.0), 0u);  // no clock: no division
  const Exposure1 x = ExposureOf1(10, 50.0, 5000, 0x0408);
  EXPECT_EQ(RowsOf(ExposureList1(x)), (Rows{{0x7800, 5000}, {0x7C00, 0}, {0x7600, 1}, {0xEC05, 0}, {0xEC06, 0},
                                            {0xEC10, 500}, {0xEC24, 0}, {0xEC0C, 0x0010}, {0xEC25, 0xB000},
                                            {0xEC30, 0x0010}, {0xEC31, 0xB000}}));
  // An hour: the ticks pass 32 bits; the lines stay within theirs.
  const Exposure1 hour = ExposureOf1(3600000000u, 50.0, 0, 0x0500);
  EXPECT_EQ(hour.ticks, 180000000000ull);
  EXPECT_EQ(hour.lines, uint32_t((3600000000ull * 50 + 267) / 534));
  const Rows step = RowsOf(StepExposureList1(3, x));
  EXPECT_EQ(step, (Rows{{0xEC52, 3}, {0xEC38, 5001 * 534 >> 16}, {0xEC39, (5001 * 534) & 0xFFFF}, {0xEC41, 0},
                        {0xEC42, 1}, {0xEC45, 0}, {0xEC46, 500}}));
}

TEST(Variant1, SpeedExtensionsByBusResolutionAndDepth) {
  struct Case {
    uint16_t speed;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t e;
  };
  const Case cases[] = {
      {1, false, 1, true, 5000}, {1, false, 1, false, 2500}, {1, true, 1, true, 2000}, {0, true, 0, false, 5000},
      {0, false, 0, false, 30000}, {2, false, 0, true, 27100}, {3, true, 0, true, 0}, {9, false, 1, false, 877},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionOf1(c.speed, c.usb3, c.resolution, c.deep), c.e)
        << c.speed << " " << c.usb3 << " " << int(c.resolution) << " " << c.deep;
  }
  EXPECT_EQ(RowsOf(WindowList1(264, 32, 1776, 8, true)),
            (Rows{{0xA800, 8}, {0xA400, 64}, {0xA600, 1776}, {0xA200, 264}, {0x8000, 16}, {0x6200, 76}}));
}

// The thermometer's raw words: signed tenths, -2730.0 degrees or lower unreadable.
class Thermometer1 : public CUsbSimTest {};

TEST_F(Thermometer1, RawWordsAsTenthsOfADegree) {
  struct Case {
    uint16_t raw;
    HRESULT hr;
    int16_t tenths;
  };
  const Case cases[] = {{0xFF38, S_OK, -200}, {0x0000, S_OK, 0}, {0x00C8, S_OK, 200},
                        {0x9574, S_OK, -27276}, {0x955A, E_FAIL, 1234}, {0x8000, E_FAIL, 1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    const camsim::Responder word[] = {{camsim::Space::kRegister, 0x9800, camsim::ResponderKind::kConstant, c.raw}};
    camsim::Profile profile = ostrel::testing::kStepListProfile;
    profile.responders = word;
    camsim::SimCamera& cam = sim.Plug(profile);
    HRESULT open = E_FAIL;
    auto usb = Open(cam, open);
    ASSERT_EQ(open, S_OK);
    int16_t tenths = 1234;
    EXPECT_EQ(ReadCoolerTemperature(usb->Port(), kD01.cooler, 1, &tenths), c.hr);
    EXPECT_EQ(tenths, c.tenths);
    usb.reset();
    sim.Unplug(cam);
  }
}

using Record = testing::Record<Variant1Row>;

const Record kRecords[] = {
    {"M13C4", 634, "SIM-M13C4", true, &kD01, "M13C4"},
    {"M13C4_USB2", 635, "SIM-M13C4-USB2", false, &kD01, "M13C4"},
    {"M12EE", 825, "SIM-M12EE", true, &kD08, "M12EE"},
    {"M12EE_USB2", 826, "SIM-M12EE-USB2", false, &kD08, "M12EE"},
};

using testing::kFramePeriodUs;

class Variant1DriverTest : public testing::Family2048SimTest<CCooledD01, Variant1Row> {
 protected:
  const Variant1Row& Row() const { return TheRow(); }
};

TEST_P(Variant1DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().family);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledD01& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.version(), 0x0500);
  EXPECT_EQ(d.GetCaps(), 0x3000002Bu);  // 0x8 from version 0x0500
  EXPECT_EQ(d.extension(), 16u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1291), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Variant1DriverTest, StartsAtBothResolutionsAndDepthsWithTheLinkTrained) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(4)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t side = index == 0 ? 2048 : 1024;
      CCooledD01& d = Started(index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x104F), 0x7CC7u);
      EXPECT_EQ(Reg(0x104A), Earlier() ? 0xA0F3u : 0xA0F5u);
      EXPECT_EQ(Reg(0x1049), Earlier() ? 0x5A7Cu : 0x807Cu);
      EXPECT_GE(Reads(0, 0x7E00), 2u);
      EXPECT_EQ(Reg(0xA200), side);
      EXPECT_EQ(Reg(0xA400), 2048u);  // the binned readout programs twice its rows
      EXPECT_EQ(Reg(0x6200), 2060u);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x8400), 0u);
      EXPECT_EQ(Reg(0xF800), 8u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      const DdrRing ring = DdrRingOf(kMap1, side, side, deep, false);
      EXPECT_EQ(d.ddr_frames(), ring.frames);
      EXPECT_EQ(Reg(0x5000), ring.frames);
      EXPECT_EQ(Reg(0x5C00), ring.packing.triples()[1].value);
      EXPECT_EQ(d.extension(), ExtensionOf1(d.m_speed, Usb3(), index, deep));
      EXPECT_EQ(Reg(0x7800), d.extension());  // the exposure pushed after the window
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, side, side, deep ? 2 : 1, buffer_);
      cooled_a::testing::ExpectFramesInSequence(frames, kFramePeriodUs);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      // The stop form: stream off, the cooler switched off on 0x4600 from version 0x0400.
      EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x1000, 1}, {0x4600, 0}, {0xE000, 0}, {0x8E00, 0}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Variant1DriverTest, ALinkThatNeverTrainsFailsTheStartWithTheTimeoutLine) {
  for (const uint16_t state : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(state);
    const ostrel::testing::CollectedTrace trace;
    EXPECT_EQ(StartUntrained(state), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, " + std::to_string(state)), 1u);
    EXPECT_EQ(ValuesOf(0, 0x6400).size(), 8u);
    EXPECT_TRUE(ValuesOf(0, 0x7200).empty());
    EXPECT_TRUE(ValuesOf(0, 0xA200).empty());  // no window after a failed training
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
    Unplug();
  }
}

TEST_P(Variant1DriverTest, ExposureGainAndSequencer) {
  CCooledD01& d = Started();
  const uint32_t e = d.extension();
  ASSERT_EQ(d.SetExpoTimeInternal(10), S_OK);
  EXPECT_EQ(Reg(0x7600), 1u);
  EXPECT_EQ(Reg(0xEC10), 500u);
  EXPECT_EQ(Reg(0x7800), e);
  // The later model counts the rest of the frame, the earlier one the extension.
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), Earlier() ? (e + 1) * 534 : 2048u * 534);
  EXPECT_EQ(Reg(0xEC0C) << 16 | Reg(0xEC25), Earlier() ? (e + 2048) * 534 : 2048u * 534);
  // Ten seconds: the ticks' top word reaches the engine.
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | Reg(0xEC06) << 16 | Reg(0xEC10), 500000000u);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  const uint32_t code = group2::GainToCode64(100);
  EXPECT_EQ(Reg(0x1008), ((code + 0x40) << 4) + (code >> 2));
  EXPECT_EQ(Reg(0x1007), ((code << 14) + 0x263A) & 0xFFFF);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 100), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC40, code + 1}}));
  ASSERT_EQ(d.SetSequencerExpoTime(3, 10), S_OK);
  EXPECT_EQ(Reg(0xEC46), 500u);
  EXPECT_EQ(Reg(0xEC42), 1u);
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  // The conversion gain register, then exposure and gain again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0x1008).empty());
  // The depth with the frame memory held; the ring follows the sample size.
  mark = cam->trace().Mark();
  d.m_pixel_format = 4;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xE800).front(), 1u);
  EXPECT_EQ(Reg(0xE800), 0u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x5000), DdrRingOf(kMap1, 2048, 2048, true, false).frames);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant1DriverTest, RegionAndStillSwitch) {
  CCooledD01& d = Started();
  EXPECT_EQ(d.AlignRoi({2000, 0, 2040, 64}), (RoiRect{1776, 0, 2040, 64}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({10, 3, 100, 20}));  // {8, 0, 272, 32}
  EXPECT_EQ(Reg(0xA200), 264u);
  EXPECT_EQ(Reg(0xA600), 8u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Reg(0x6200), 44u);
  EXPECT_EQ(Reg(0x5000), DdrRingOf(kMap1, 264, 32, false, false).frames);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));  // the ring is flushed
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 264, 32, 1, buffer_), kFramePeriodUs);
  // All zero: the whole resolution again.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 2048u);
  // The still switch to the binned readout: the frames held to one, the window, free run;
  // the earlier model has none.
  const size_t still = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (Earlier()) {
    EXPECT_TRUE(Writes(still).empty());
    return;
  }
  EXPECT_EQ(ValuesOf(still, 0x7400), (Values{1, 0xFFFF}));
  EXPECT_EQ(Reg(0x8200), 1u);
  EXPECT_EQ(Reg(0xA200), 1024u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 1024, 1024, 1, buffer_), kFramePeriodUs);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant1DriverTest, TriggerCountedStoppedAndContinuous) {
  CCooledD01& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x7400), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0x7400), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  // Another source without the mixed flag: the count, no pulse; the mixed flag lets it through.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // A count of 0 is refused with nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SetBurstCount(4), S_OK);
  EXPECT_EQ(Reg(0x7400), 4u);
  // Stop: frames stopped and the engine armed on an empty memory.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x7400), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0, 1, 0}));
  // Continuous: the engine off, the frames free.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0x7200), 1u);
  // External mode with the mixed flag, then video mode: mixed and sequencer off.
  d.m_trigger_mode = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x7400), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x7400), 0xFFFFu);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  // Reload re-arms in a trigger mode.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xE400), (Values{0, 1}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant1DriverTest, CoolerFanHeaterThermometerAndVoltage) {
  CCooledD01& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(-20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  EXPECT_EQ(ValuesOf(mark, 0x9800), (Values{0, 0}));  // primed while the cooler is off
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  EXPECT_EQ(Reg(0x9200), 0xFF6Au);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4600, 0}, {0xB100, 0}, {0x8C00, 0}, {0x9600, 0x30}, {0x4600, 1}}));
  EXPECT_TRUE(d.cooler_on());
  mark = cam->trace().Mark();
  EXPECT_GE(d.GetTecVoltage(), 0);
  EXPECT_TRUE(ValuesOf(mark, 0x8300).empty());  // no priming while the cooler runs
  EXPECT_EQ(Reads(mark, 0x8300), 2u);
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 450}, {2, 300}, {3, 150}, {7, 150}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(level), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0xB100, 0}, {0x2B00, value}})) << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(4), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB100, 0}, {0x2B00, 0}}));  // no cooler shut-down
  EXPECT_TRUE(d.cooler_on());
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {9, 350}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x9A00), value) << level;
    EXPECT_EQ(Reg(0x2400), 1u);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x2400, 0}}));
  // Level 0 shuts the cooler down and writes no speed.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4600, 0}, {0xE000, 0}, {0x8E00, 0}}));
  EXPECT_FALSE(d.cooler_on());
  mark = cam->trace().Mark();
  EXPECT_GE(d.GetTecVoltage(), 0);
  EXPECT_EQ(ValuesOf(mark, 0x8300), (Values{0, 0}));
  // A refused start-table write is answered, and the cooler is neither switched on nor
  // marked on.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  cam->SetFaults({});
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(ValuesOf(mark, 0x4600), Values{0});
  // A refused switch-on is answered and leaves the cooler marked off.
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x9800);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  cam->SetFaults({.stall_next = 64});
  EXPECT_EQ(d.GetTecVoltage(), -1);
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant1DriverTest, DenoiseUnsharpMaskRealTimeAndRefusals) {
  CCooledD01& d = Started();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Reg(0xA000), 15u);
  EXPECT_EQ(Reg(0xDC00), 15u);
  EXPECT_EQ(Reg(0xF800), 8u);
  ASSERT_EQ(d.SetDenoise(5), S_OK);
  EXPECT_EQ(Reg(0xF800), 0u);
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Reg(0x4000), 10u);
  EXPECT_EQ(Reg(0x4200), 10u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0x5000), d.ddr_frames());
  camsim::Faults bulk;
  bulk.stall_request = 0xDA;
  camsim::Faults single;
  single.stall_next = 1;
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledD01&);
  };
  const Case cases[] = {
      {"exposure", bulk, [](CCooledD01& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", bulk, [](CCooledD01& c) { return c.SetExpoGainInternal(200); }},
      {"denoise", bulk, [](CCooledD01& c) { return c.SetDenoise(3); }},
      {"flush", single, [](CCooledD01& c) { return c.DdrFlush(); }},
      {"sequencer switch", single, [](CCooledD01& c) { return c.SetSequencerMode(0); }},
      {"count", single, [](CCooledD01& c) { return c.SetBurstCount(2); }},
      {"real time", single, [](CCooledD01& c) { return c.SetRealtime(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  // A refused stream reset still releases the frame memory.
  cam->SetFaults({.stall_request = 0x2A});
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_EQ(Reg(0xE800), 0u);
}

// The earlier model on an FPGA build below 0x0400: no ring of the camera's own, the frame
// timing from the window, the exposure's low 32 bits of ticks only, counts that push the
// exposure again, the real-time switch 0xB000, the cooler switch 0x4700 and the heater
// 0x2500; frames still stream. The later model has no such build.
class EarlierModelTest : public Variant1DriverTest {};

TEST_P(EarlierModelTest, OnAnFpgaBelow0400) {
  ASSERT_TRUE(Earlier());
  CCooledD01& d = OpenWith(0x0300, {3});
  stream_ = Stream();
  ASSERT_TRUE(d.OldFpga());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_TRUE(ValuesOf(0, 0x5000).empty());
  EXPECT_TRUE(ValuesOf(0, 0xE800).empty());  // no flush on these builds
  EXPECT_EQ(Reg(0x5C00), DdrRingOf(kMap1, 2048, 2048, false, false).packing.triples()[1].value);
  EXPECT_EQ(Reg(0xEC24), (2049u * 560) >> 16);
  EXPECT_EQ(Reg(0xEC25), (2049u * 560) & 0xFFFF);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  const Exposure1 e = ExposureOf1(10000000, 50.0, d.extension(), 0x0300, true);
  EXPECT_EQ(Writes(mark), (WriteList{{0x7800, e.frame_extension}, {0x7C00, e.lines >> 16}, {0x7600, e.lines & 0xFFFF},
                                     {0xEC05, (e.ticks >> 16) & 0xFFFF}, {0xEC06, e.ticks & 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 1}, {0xEC41, 0}, {0xEC42, 1}}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB000), 1u);
  mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetBurstCount(3), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x7400).empty());
  EXPECT_FALSE(ValuesOf(mark, 0x7600).empty());  // the exposure again
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xB100, 0}, {0x8C00, 0}, {0x9600, 0x30}, {0x4700, 1}}));
  ASSERT_EQ(d.SetHeat(2), S_OK);
  EXPECT_EQ(Reg(0x2500), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xE000, 0}, {0x8E00, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x1000, 1}, {0x4700, 0}, {0xE000, 0}, {0x8E00, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A stop whose write after the halted stream fails still resumes the stream and answers the
// failure (it used to leave the stream halted).
TEST_P(Variant1DriverTest, AFailedStopStillResumesTheStream) {
  testing::ExpectAFailedStopResumes(Started(0), *cam, 0x01, kTriggerEngine);
}

INSTANTIATE_TEST_SUITE_P(Records, Variant1DriverTest, ::testing::ValuesIn(kRecords),
                         testing::RecordName<Variant1Row>);
INSTANTIATE_TEST_SUITE_P(Records, EarlierModelTest, ::testing::Values(kRecords[2], kRecords[3]),
                         testing::RecordName<Variant1Row>);

}  // namespace
}  // namespace ostrel::models::cooled_d

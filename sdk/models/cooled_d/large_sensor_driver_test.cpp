// The large-sensor cameras on their simulated cameras, all six records: open on the chip
// id with the capability word, start in every readout and depth with the readout table,
// window, line period and ring, frames paced and stamped (regions on the full readouts),
// exposure and gain, low noise and depth, the still switch, the trigger engine with a
// counted and a long single frame, gamma, sharpening and denoise, cooler, fan, heater and
// thermometer; refused writes answered.
#include "models/cooled_d/large_sensor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/cooled_d/large_sensor_sim_test.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using cooled_c::testing::Record;
using cooled_c::testing::Values;
using cooled_c::testing::WriteList;

const Record kRecords[] = {
    {"M1507", 640, "SIM-M1507", true}, {"M1507_USB2", 641, "SIM-M1507-USB2", false},
    {"M1594", 642, "SIM-M1594", true}, {"M1594_USB2", 643, "SIM-M1594-USB2", false},
    {"M1515", 644, "SIM-M1515", true}, {"M1515_USB2", 645, "SIM-M1515-USB2", false},
};

std::pair<uint32_t, uint32_t> SensorRow(uint16_t reg, uint8_t data) {
  return {0x1000u + (reg >> 8), uint32_t(reg & 0xFF) << 8 | data};
}

class LargeSensorDriverTest : public testing::LargeSensorSimTest<CCooledD04, LargeSensorRow> {
 protected:
  bool Colour() const { return GetParam().record == 642 || GetParam().record == 643; }
  bool Big() const { return GetParam().record >= 644; }
  const LargeSensorRow& TheRow() const override { return Big() ? kD06 : (Colour() ? kD05 : kD04); }
  double Clock() const override { return 72.0; }
  // Started as the camera object starts it: pipeline step 1 and the start-up, then the
  // stream.
  CCooledD04& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledD04& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint32_t Width(uint8_t i) const { return TheRow().width[i]; }
  uint32_t Height(uint8_t i) const { return TheRow().height[i]; }
};

TEST_P(LargeSensorDriverTest, OpensOnItsChipIdWithItsCapabilities) {
  CCooledD04& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0102);
  // The base word, with 0x20000 from firmware feature level 56 on (the simulated
  // M1507 and M1594 have it, M1515 not); bit 56 of the records' flags is clear.
  const uint32_t base = Colour() ? 0x30000007u : 0x3000002Bu;
  EXPECT_EQ(d.GetCaps(), base | (Big() ? 0u : 0x20000u));
  EXPECT_EQ(d.line_length(), 1820u);
  EXPECT_EQ(d.window_width(), 11648u);
  EXPECT_EQ(d.window_height(), 8742u);
  ExpectNoUnknownRequest();
}

TEST_P(LargeSensorDriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1200), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(LargeSensorDriverTest, StartsInEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Case {
    uint8_t index, format;
    uint16_t readout;
    uint8_t mode_byte_8, mode_byte_deep;
  };
  const Case cases[] = {{0, 0, 1, 0x80, 0x00}, {0, 2, 0, 0x80, 0x00}, {1, 0, 2, 0x84, 0x04},
                        {1, 2, 0, 0x84, 0x04}, {2, 0, 3, 0x85, 0x85}, {3, 2, 4, 0x8C, 0x8C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledD04& d = Started(c.index, c.format);
    const bool low_noise = d.PlbIsLowNoise();
    EXPECT_EQ(ValuesOf(0, 0x1F08), Values{Big() ? 1u : 2u});
    EXPECT_EQ(Reg(0x1F04), 0x009Eu);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x0400), c.readout);
    // The readout table: standby, the mode byte (low noise 0x01 more in the full readout).
    const uint8_t mode = uint8_t((deep ? c.mode_byte_deep : c.mode_byte_8) | (c.index == 0 && low_noise ? 1 : 0));
    const Values modes = ValuesOf(0, 0x1000);
    EXPECT_NE(std::find(modes.begin(), modes.end(), 0x0100u | mode), modes.end());
    // The whole readout's window and its mode constant.
    EXPECT_EQ(Reg(0x0800), Width(c.index) / 4);
    EXPECT_EQ(Reg(0x0900), Height(c.index));
    const uint16_t k = c.index == 0 ? FullModeConstant(TheRow(), deep, low_noise)
                                    : (deep ? TheRow().window[c.index].mode_deep : TheRow().window[c.index].mode_8);
    EXPECT_EQ(Reg(0x0B00), k);
    const uint32_t line = LineLengthOfLarge(*TheRow().lines, d.m_speed, Usb3(), c.index, deep, low_noise);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x1A00), 3000u);
    // The ring's count is kept; video mode runs the memory in real time (0xB600 = 0).
    EXPECT_EQ(d.ring_frames(), RingOfLarge(Width(c.index), Height(c.index), deep, false).frames);
    EXPECT_EQ(Reg(0xB600), 0u);
    EXPECT_EQ(Reg(0x8000), 14u);
    if (!Colour()) {
      EXPECT_EQ(ValuesOf(0, 0xFA00), Values{1});
    }
    EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // The full readouts stream a region, the 9 x 9 readout its whole frame.
    uint32_t w = Width(c.index), h = Height(c.index);
    if (c.index != 3) {
      d.WriteRoiRegisters(d.AlignRoi({64, 40, 576, 296}));
      w = 512, h = 256;
      EXPECT_EQ(Reg(0x0800), 128u);
      EXPECT_EQ(d.window_height(), 256u);
    }
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_), FramePeriodUs());
    // Stop form 6: the gate, the sensor to standby, the cooler and fan off.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
    EXPECT_EQ(Sensor(0x0000, mark), 1u);
    EXPECT_FALSE(d.cooler_on());
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(LargeSensorDriverTest, ExposureAndGainFollowTheCamerasNumbers) {
  CCooledD04& d = Started(3);  // 1280-wide 9 x 9 readout, 8 bits
  const uint32_t line = d.line_length();
  // The fastest speed on USB 3: 876 (D06 962) ticks a line; USB 2 ten times as long.
  ASSERT_EQ(d.m_speed, 2);
  EXPECT_EQ(line, Big() ? (Usb3() ? 962u : 9620u) : (Usb3() ? 876u : 8760u));
  const uint32_t frame = Height(3) + 60;
  struct Case {
    const char* what;
    uint32_t time_us;
  };
  for (const Case& c : {Case{"1 ms", 1000}, Case{"0 us: three lines", 0}, Case{"10 s stretches the frame", 10000000},
                        Case{"an hour", 3600000000u}}) {
    SCOPED_TRACE(c.what);
    const uint64_t lines = std::max<uint64_t>((uint64_t(c.time_us) * 72 + line / 2) / line, 3);
    const bool stretched = lines >= frame - 3;
    const uint32_t f = stretched ? uint32_t(lines) + 3 : frame;
    const uint32_t s = stretched ? 3 : (frame - uint32_t(lines)) / 2;  // halved in this readout
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(c.time_us), S_OK);
    const WriteList w = Writes(mark);
    ASSERT_EQ(w.size(), 15u);
    EXPECT_EQ(w[0], SensorRow(0x0016, uint8_t(s)));
    EXPECT_EQ(w[1], SensorRow(0x0017, uint8_t((s >> 8) & 0x7F)));
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), f);
    const uint64_t ticks = uint64_t(c.time_us) * 72;
    EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC10), ticks);
    EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), line * s);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC0C)) << 16 | Reg(0xEC25), 1036ull * line);
    const uint64_t less = (uint64_t(line) * f - 21600000ull) & 0xFFFFFFFFFFFFull;
    EXPECT_EQ(uint64_t(Reg(0x1F05)) << 32 | uint64_t(Reg(0x1F06)) << 16 | Reg(0x1F07), less);
  }
  // Frames follow the programmed period.
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(3), Height(3), 1, buffer_), FramePeriodUs());
  EXPECT_NEAR(FramePeriodUs(), double(frame) * line / 72.0, 1.0);
  // Gain 0x0FFF - 409500 / g into both pairs; 0 counts as 100 %.
  for (const auto& [gain, code] : {std::pair<uint16_t, uint32_t>{100, 0}, {0, 0}, {400, 3072}, {10000, 4055}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x002E, uint8_t(code)), SensorRow(0x002F, uint8_t(code >> 8)),
                                       SensorRow(0x0030, uint8_t(code)), SensorRow(0x0031, uint8_t(code >> 8))}));
  }
  // The sequencer's step at 60 rows past the window, gain 0x1000 - 409500 / g.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 400), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC42, 3073}, {0xEC43, 3073}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC48), Values{(frame - 3) / 2});
  EXPECT_EQ(ValuesOf(mark, 0xEC4A), Values{frame});
  // Black level at 8 bits: the level over a low byte 0x80.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x0040, 0x80), SensorRow(0x0041, 5), SensorRow(0x0042, 0x80),
                                     SensorRow(0x0043, 5)}));
  ExpectNoUnknownRequest();
}

TEST_P(LargeSensorDriverTest, TheFullReadoutHalvesTheShutterOnlyWithoutLowNoise) {
  CCooledD04& d = Started(0);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 400}));  // 400 rows + 120
  const uint32_t line = d.line_length();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t lines = std::max<uint32_t>((72000 + line / 2) / line, 3);
  const uint32_t shutter = Sensor(0x0016) | Sensor(0x0017) << 8;
  EXPECT_EQ(shutter, d.PlbIsLowNoise() ? 520 - lines : (520 - lines) / 2);
  // The 2 x 2 readout never halves, with its own margin (D06 60, the others 80).
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 400}));
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t line1 = d.line_length();
  const uint32_t lines1 = std::max<uint32_t>((72000 + line1 / 2) / line1, 3);
  EXPECT_EQ(Sensor(0x0016) | Sensor(0x0017) << 8, 400 + (Big() ? 60 : 80) - lines1);
}

TEST_P(LargeSensorDriverTest, LowNoiseAndDepthRewriteTheReadoutWhereTheyCount) {
  CCooledD04& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0F00), Values{d.PlbIsLowNoise() ? 1u : 0u});
  EXPECT_FALSE(ValuesOf(mark, 0x0400).empty());
  // A camera that refuses the writes is answered, not reported a success.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  // Depth: the table again in the full readout.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{0});
  EXPECT_EQ(Reg(0x0700), LineLengthOfLarge(*TheRow().lines, d.m_speed, Usb3(), 0, true, d.PlbIsLowNoise()));
  // In the 3 x 3 readout low noise does nothing and depth keeps the table.
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0x0400).empty());
  EXPECT_EQ(Reg(0x0200), 0u);
  ExpectNoUnknownRequest();
}

TEST_P(LargeSensorDriverTest, StillSwitchRunsTheReadoutOfTheNewIndex) {
  CCooledD04& d = Started(0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  const Values standby = SensorValues(mark, 0x0000);
  ASSERT_GE(standby.size(), 3u);
  EXPECT_EQ(standby.front(), 1u);  // standby before the table
  EXPECT_EQ(standby.back(), 0u);   // running after it
  EXPECT_EQ(Reg(0x0400), 2u);
  EXPECT_EQ(Reg(0x0800), Width(1) / 4);
  EXPECT_EQ(Reg(0x0900), Height(1));
  EXPECT_GE(StreamResets(mark), 1u);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 640, 200}));
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 640, 200, 1, buffer_), FramePeriodUs());
  // The zero region is the whole 2 x 2 readout; so is a region that is inverted or leaves
  // the readout, which never programs a window past the sensor.
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, int32_t(Width(1)), int32_t(Height(1))}));
  for (const RoiRect& bad : {RoiRect{600, 300, 100, 50}, RoiRect{0, 0, int32_t(Width(1)) + 64, 256}}) {
    d.WriteRoiRegisters(bad);
    EXPECT_EQ(Reg(0x0800), Width(1) / 4);
    EXPECT_EQ(Reg(0x0900), Height(1));
    EXPECT_EQ(Reg(0x0A00), TheRow().window[1].column_bias / 4u);
  }
  ExpectNoUnknownRequest();
}

TEST_P(LargeSensorDriverTest, TriggerEngineCountedAndLongSingleFrames) {
  CCooledD04& d = Started(3, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0x1F03, 0}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(SensorValues(mark, 0x0002), Values{0x10});  // the sensor out of its long-exposure state
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x01});
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(3), Height(3), 1, buffer_), FramePeriodUs());
  // Exactly 5 s takes the ordinary path, a microsecond more the long one.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x1F03) == Values{0});
  ReadFrames(d, 1, Width(3), Height(3), 1, buffer_);
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0002), (Values{0x10, 0x11}));  // into the long-exposure state
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x1F03, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x05});
  EXPECT_EQ(ValuesOf(mark, 0x1F03), (Values{1, 1}));
  EXPECT_EQ(StreamResets(mark), 1u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 1, Width(3), Height(3), 1, buffer_), FramePeriodUs());
  EXPECT_GE(win::SteadyMs() - before, 5000u);
  // Stop: the free run, then armed again on an empty memory with the sensor side paused.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // Pause 1 and 0
  // An external source without the mixed flag: no software pulse.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  ExpectModeSwitchesReloadAndContinuousRun(d, {.gate = 0x0100, .mixed = 0xEC29, .frame_low = 0x0600});
}

TEST_P(LargeSensorDriverTest, GammaSharpeningAndDenoiseOnTheMonochromeCameras) {
  CCooledD04& d = Started(3);
  std::vector<uint16_t> curve(65536, 7);
  size_t mark = cam->trace().Mark();
  if (Colour()) {
    EXPECT_EQ(d.SetSharpen(30), E_NOTIMPL);
    EXPECT_EQ(d.SetDenoise(3), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  ASSERT_EQ(d.IspSetGamma(curve.data(), 10), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 16), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 64u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x2A00, 10}, {0x2B00, 10}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(5), S_OK);
  const WriteList w = Writes(mark);
  ASSERT_EQ(w.size(), 29u);
  EXPECT_EQ(w.front().first, 0x8100u);
  EXPECT_EQ(w[22].first, 0x9700u);
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x9F00, 5}));
  ExpectNoUnknownRequest();
}

TEST_P(LargeSensorDriverTest, CoolerFanHeaterThermometerAndRealTime) {
  CCooledD04& d = Started(3);
  // The fan kept running by 0x4900 at 350, 250, 150, 0 and 150 above.
  ExpectTheCooling(d,
                   {.thermometer = 0x4000, .target = 0x4300,
                    .switch_on = {{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}},
                    .fan_control = 0x4900, .fan_level = 0x4C00, .fan_levels = {350, 250, 150, 0, 150},
                    .fan_stop = {{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}},
                    .heater_level = 0x4E00, .heater_enable = 0x4D00, .ring = 0xB600},
                   RingOfLarge(Width(3), Height(3), false, false).frames);
}

TEST_P(LargeSensorDriverTest, RefusedWritesAreAnswered) {
  CCooledD04& d = Started(3);
  ExpectRefusalsAnswered(
      d, {{"exposure", RefusedBulk(), [](CCooledD04& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedBulk(), [](CCooledD04& c) { return c.SetExpoGainInternal(200); }},
          {"black level", RefusedBulk(), [](CCooledD04& c) { return c.SetBlackLevel(3); }},
          {"sequencer step", RefusedBulk(), [](CCooledD04& c) { return c.SetSequencerExpoTime(1, 1000); }},
          {"sequencer gain", RefusedBulk(), [](CCooledD04& c) { return c.SetSequencerGain(1, 200); }},
          {"sequencer switch", RefusedNext(), [](CCooledD04& c) { return c.SetSequencerMode(1); }},
          {"speed: the line period", RefusedNext(2), [](CCooledD04& c) { return c.SetSpeedInternal(1, true); }},
          {"stream start", RefusedNext(), [](CCooledD04& c) { return c.StartSensor(); }},
          {"trigger stop", RefusedNext(), [](CCooledD04& c) { return c.SoftwareTrigger(0); }},
          {"trigger count", RefusedNext(), [](CCooledD04& c) { return c.SoftwareTrigger(3); }},
          {"free run", RefusedNext(), [](CCooledD04& c) { return c.SoftwareTrigger(0xFFFF); }},
          {"reload", RefusedNext(), [](CCooledD04& c) { return c.ReloadSensor(); }},
          {"cooler target", RefusedNext(), [](CCooledD04& c) { return c.SetTECTarget(-50); }},
          {"fan level", RefusedNext(1), [](CCooledD04& c) { return c.SetFanSpeed(2); }}});
  // A refused depth write (after 0x1F08 and the wake-up burst) ends the start-up before
  // the readout and 0x8000.
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 2;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0400).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, LargeSensorDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_d

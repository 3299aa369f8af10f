// The 9568 x 6380 cameras on their simulated cameras, all four records: open on the chip
// id with the capability word, start in every readout and depth with the readout table,
// window, line period and frame memory, frames paced and stamped (regions on the larger
// readouts), exposure and gain, the full readout's width rule and low noise, depth, the
// still switch, the trigger engine with a counted and a long single frame (the
// monochrome camera's low-power path and cancelling triggers), gamma, black level, the
// chamber sensor and the uptime counter, cooler, fan, heater and thermometer; refused
// writes answered.
#include "models/cooled_d/large_9568.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "usb/protocol_constants.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using cooled_c::testing::Record;
using cooled_c::testing::Values;
using cooled_c::testing::WriteList;

const Record kRecords[] = {
    {"M12E8", 833, "SIM-M12E8", true},
    {"M12E8_USB2", 834, "SIM-M12E8-USB2", false},
    {"M12EA", 835, "SIM-M12EA", true},
    {"M12EA_USB2", 836, "SIM-M12EA-USB2", false},
};

std::pair<uint32_t, uint32_t> SensorRow(uint16_t reg, uint8_t data) {
  return {0x1000u + (reg >> 8), uint32_t(reg & 0xFF) << 8 | data};
}

class Large9568DriverTest : public cooled_c::testing::GroupCSimTest<CCooledD12, Sensor9568Row> {
 protected:
  bool Mono() const { return GetParam().record >= 835; }
  const Sensor9568Row& TheRow() const override { return Mono() ? kD13 : kD12; }
  double Clock() const override { return 72.0; }
  // Frame length (0x4000 / 0x5000) x line period (0x8000) in the camera's clock.
  double FramePeriod9568Us() const { return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0; }
  void ExpectNoUnknownRequest() const { EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u); }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  CCooledD12& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledD12& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint32_t Width(uint8_t i) const { return kWidths9568[i]; }
  uint32_t Height(uint8_t i) const { return kHeights9568[i]; }
  uint32_t Shutter() const { return Sensor(0x0016) | Sensor(0x0017) << 8; }
  // Whether the sensor went into its long-exposure state (page 0 0x02 = 0x11) since `mark`.
  bool EnteredLongState(size_t mark) const {
    const Values v = SensorValues(mark, 0x0002);
    return std::find(v.begin(), v.end(), 0x11u) != v.end();
  }
  static camsim::Faults RefusedBulkPairs() {
    camsim::Faults f;
    f.stall_request = 0xDA;
    return f;
  }
};

TEST_P(Large9568DriverTest, OpensOnItsChipIdWithItsCapabilities) {
  CCooledD12& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), Mono() ? 0x0106 : 0x0201);
  // The colour camera: its word with the line-period bit of FPGA 0x0200 on (record flag
  // 0x40000) and 0x20000 from firmware feature level 56; the monochrome one with the
  // uptime bit of FPGA 0x0106.
  EXPECT_EQ(d.GetCaps(), Mono() ? 0x3400102Bu : 0x30020007u);
  EXPECT_EQ(d.line_length(), 1820u);
  EXPECT_EQ(d.window_width(), 9568u);
  EXPECT_EQ(d.window_height(), 6380u);
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1200, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Large9568DriverTest, StartsInEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Case {
    uint8_t index, format;
    uint16_t readout_8, readout_deep;
    uint8_t mode_byte;
    uint16_t k;
  };
  const Case cases[] = {{0, 0, 1, 0, 0x80, 0}, {0, 2, 1, 0, 0x00, 0},  {1, 0, 2, 2, 0x85, 1},
                        {1, 2, 2, 2, 0x85, 1}, {2, 0, 3, 3, 0x89, 2},  {3, 2, 4, 4, 0xB7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledD12& d = Started(c.index, c.format);
    const bool low_noise = d.PlbIsLowNoise();
    // The wake-up list first, then the depth and the readout.
    const WriteList all = Writes(0);
    const auto wake = std::find(all.begin(), all.end(), std::pair<uint32_t, uint32_t>{0x0300, 1});
    const auto depth = std::find_if(all.begin(), all.end(), [](const auto& w) { return w.first == 0x0200; });
    EXPECT_LT(wake, depth);
    EXPECT_EQ(ValuesOf(0, 0xBF00), Values{0x009E});
    EXPECT_EQ(SensorValues(0, 0x0040).front(), 0u);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x2000), deep ? c.readout_deep : c.readout_8);
    const uint8_t mode = uint8_t(c.mode_byte | (c.index == 0 && low_noise ? 1 : 0));
    const Values modes = ValuesOf(0, 0x1000);
    EXPECT_NE(std::find(modes.begin(), modes.end(), 0x0100u | mode), modes.end());
    // The whole readout's window and its mode constant.
    EXPECT_EQ(Reg(0xA200), Width(c.index) / 4);
    EXPECT_EQ(Reg(0xA400), Height(c.index));
    EXPECT_EQ(Reg(0xA800), c.index == 0 ? (low_noise ? TheRow().full_mode_low_noise : TheRow().full_mode)
                                        : TheRow().window[c.k].mode);
    const uint32_t line = LineLengthOf9568(d.m_speed, Usb3(), c.index, deep, low_noise, Width(c.index));
    EXPECT_EQ(Reg(0x8000), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0xEC28), 3000u);
    // The colour camera keeps a ring (real time in video mode), the monochrome one none.
    EXPECT_FALSE(ValuesOf(0, 0x5C00).empty());
    if (Mono()) {
      EXPECT_TRUE(ValuesOf(0, 0xE300).empty());
      EXPECT_EQ(ValuesOf(0, 0xFA00), Values{1});
    } else {
      EXPECT_EQ(d.ring_frames(), RingOfSecondMap(Width(c.index), Height(c.index), deep, false, 0x0201).frames);
    }
    EXPECT_EQ(Reg(0xBE00), 14u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // The larger readouts stream a region, the 9 x 9 readout its whole frame.
    uint32_t w = Width(c.index), h = Height(c.index);
    if (c.index != 3) {
      d.WriteRoiRegisters(d.AlignRoi({64, 40, 576, 296}));
      w = 512, h = 256;
      EXPECT_EQ(Reg(0xA200), 128u);
      EXPECT_EQ(d.window_height(), 256u);
    }
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_), FramePeriod9568Us());
    // Stop form 7: the gate, the sensor to standby, the cooler and fan off.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_EQ(SensorValues(mark, 0x0000), Values{1});
    EXPECT_FALSE(d.cooler_on());
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Large9568DriverTest, ExposureAndGainFollowTheCamerasNumbers) {
  CCooledD12& d = Started(3);  // 1040-wide 9 x 9 readout, 8 bits
  const uint32_t line = d.line_length();
  EXPECT_EQ(line, LineLengthOf9568(d.m_speed, Usb3(), 3, false, false, 1040));
  const uint32_t frame = Height(3) + 60;
  struct Case {
    const char* what;
    uint32_t time_us;
  };
  for (const Case& c : {Case{"1 ms", 1000}, Case{"0 us: two lines", 0}, Case{"10 s stretches the frame", 10000000},
                        Case{"an hour", 3600000000u}}) {
    SCOPED_TRACE(c.what);
    const uint64_t ticks = uint64_t(c.time_us) * 72;
    const uint32_t lines = uint32_t(std::max<uint64_t>((ticks + line / 2) / line, 2));
    const bool stretched = lines >= frame - 2;
    const uint32_t f = stretched ? lines + 2 : frame;
    const uint32_t s = stretched ? 3 : (frame - lines) / 2;  // pairs of lines in this readout
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(c.time_us), S_OK);
    const WriteList w = Writes(mark);
    // One bulk pair request; the monochrome camera's ticks in two words.
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    ASSERT_EQ(w.size(), Mono() ? 14u : 15u);
    EXPECT_EQ(w[0], SensorRow(0x0016, uint8_t(s)));
    EXPECT_EQ(w[1], SensorRow(0x0017, uint8_t((s >> 8) & 0x7F)));
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), f);
    if (Mono()) {
      EXPECT_EQ(uint64_t(Reg(0xEC05)) << 16 | Reg(0xEC06), ticks & 0xFFFFFFFFu);
      EXPECT_TRUE(ValuesOf(mark, 0xEC10).empty());
    } else {
      EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC10), ticks);
    }
    EXPECT_EQ(Reg(0xEC2A) << 16 | Reg(0xEC2B), line * s);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC29)) << 16 | Reg(0xEC25), 766ull * line);
    const uint64_t less = (uint64_t(line) * f - 21600000ull) & 0xFFFFFFFFFFFFull;
    EXPECT_EQ(uint64_t(Reg(0x4400)) << 32 | uint64_t(Reg(0x4500)) << 16 | Reg(0x4600), less);
  }
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(3), Height(3), 1, buffer_), FramePeriod9568Us());
  EXPECT_NEAR(FramePeriod9568Us(), double(frame) * line / 72.0, 1.0);
  // Gain 0x0FFF - 409500 / g into both pairs; 0 counts as 100 %.
  for (const auto& [gain, code] : {std::pair<uint16_t, uint32_t>{100, 0}, {0, 0}, {400, 3072}, {10000, 4055}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x002E, uint8_t(code)), SensorRow(0x002F, uint8_t(code >> 8)),
                                       SensorRow(0x0030, uint8_t(code)), SensorRow(0x0031, uint8_t(code >> 8))}));
  }
  // The sequencer's step with the exposure's frame, gain 0x1000 - 409500 / g.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 400), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC53, 3073}, {0xEC54, 3073}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{(frame - 2) / 2});
  EXPECT_EQ(ValuesOf(mark, 0xEC44), Values{frame});
  // The three speeds: the table's line period of this readout, 0xEC28 = 3000 after it.
  for (const uint16_t speed : {0, 1, 2}) {
    SCOPED_TRACE(speed);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(speed, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOf9568(speed, Usb3(), 3, false, false, 1040)});
    EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{3000});
  }
  // Sharpening (both registers a third of the strength) and denoise (29 values, the
  // strength last).
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xBC00, 10}, {0xBD00, 10}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(5), S_OK);
  const WriteList denoise = Writes(mark);
  ASSERT_EQ(denoise.size(), 29u);
  EXPECT_EQ(denoise.front().first, 0x3000u);
  EXPECT_EQ(denoise.back(), (std::pair<uint32_t, uint32_t>{0xC500, 5}));
  // Conversion gain on page 6 0x7F: 0x00 high, 0x22 low.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x067F), (Values{0x00, 0x22}));
  // Black level at 8 bits on the monochrome camera: the level over a low byte 0x80.
  mark = cam->trace().Mark();
  if (Mono()) {
    ASSERT_EQ(d.SetBlackLevel(5), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x0040, 0x80), SensorRow(0x0041, 5), SensorRow(0x0042, 0x80),
                                       SensorRow(0x0043, 5)}));
  } else {
    EXPECT_EQ(d.SetBlackLevel(5), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
  }
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, TheFullReadoutsLineFollowsTheWidthAndLowNoiseKeepsWholeLines) {
  CCooledD12& d = Started(0);
  const bool low_noise = d.PlbIsLowNoise();
  for (const uint32_t width : {4784u, 320u, 9568u}) {
    SCOPED_TRACE(width);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(width), 400}));
    EXPECT_EQ(Reg(0xA200), width / 4);
    EXPECT_EQ(Reg(0x8000), LineLengthOf9568(d.m_speed, Usb3(), 0, false, low_noise, width));
    // The sensor reads 40 columns past the window.
    EXPECT_EQ(Sensor(0x018C) | (Sensor(0x018D) << 8), width + 40);
  }
  // 400 rows + 60: whole lines with low noise, pairs without.
  const uint32_t line = d.line_length();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t lines = (72000 + line / 2) / line;
  EXPECT_EQ(Shutter(), low_noise ? 460 - lines : (460 - lines) / 2);
  // The 2 x 2 readout keeps whole lines whatever low noise.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 400}));
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t line1 = d.line_length();
  EXPECT_EQ(Shutter(), 460 - std::max<uint32_t>((72000 + line1 / 2) / line1, 1));
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, LowNoiseAndDepthRewriteTheReadoutWhereTheyCount) {
  CCooledD12& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  // Only the full readout's table (no readout word) and the line period again.
  const uint8_t mode = d.PlbIsLowNoise() ? 0x81 : 0x80;
  const Values rows = ValuesOf(mark, 0x1000);
  EXPECT_NE(std::find(rows.begin(), rows.end(), 0x0100u | mode), rows.end());
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());
  // A camera that refuses the table is answered, not reported a success.
  cam->SetFaults(RefusedBulkPairs());
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  // Depth: the table and the readout word again in the full readout.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Reg(0x8000), LineLengthOf9568(d.m_speed, Usb3(), 0, true, d.PlbIsLowNoise(), 9568));
  // In the 3 x 3 readout low noise does nothing and depth keeps the table.
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_EQ(Reg(0x0200), 0u);
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, StillSwitchRunsTheReadoutOfTheNewIndex) {
  CCooledD12& d = Started(0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  const Values standby = SensorValues(mark, 0x0000);
  ASSERT_GE(standby.size(), 3u);
  EXPECT_EQ(standby.front(), 1u);  // standby before the table
  EXPECT_EQ(standby.back(), 0u);   // running after it
  EXPECT_EQ(Reg(0x2000), 2u);
  EXPECT_EQ(Reg(0xA200), Width(1) / 4);
  EXPECT_EQ(Reg(0xA400), Height(1));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 640, 200}));
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 640, 200, 1, buffer_), FramePeriod9568Us());
  // The zero region is the whole 2 x 2 readout; so is a region that is inverted or leaves
  // the readout, which never programs a window past the sensor.
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, int32_t(Width(1)), int32_t(Height(1))}));
  for (const RoiRect& bad : {RoiRect{600, 300, 100, 50}, RoiRect{0, 0, int32_t(Width(1)) + 64, 256}}) {
    d.WriteRoiRegisters(bad);
    EXPECT_EQ(Reg(0xA200), Width(1) / 4);
    EXPECT_EQ(Reg(0xA400), Height(1));
    EXPECT_EQ(Reg(0xA600), TheRow().window[1].column_bias / 4u);
  }
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, TriggerEngineCountedAndLongSingleFrames) {
  CCooledD12& d = Started(3, 0, 1);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  if (Mono()) {
    // The monochrome camera starts from the ordinary exposure on an empty memory: the
    // exposure again, the engine off and armed again, then one write a request (the
    // sensor's through its window).
    const WriteList counted{{0xEC03, 3}, {0xB600, 0}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}};
    const WriteList w = Writes(mark);
    ASSERT_GE(w.size(), counted.size());
    EXPECT_EQ(WriteList(w.end() - counted.size(), w.end()), counted);
    EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
    EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(SensorValues(mark, 0x019E).back(), 0x01u);
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xB600, 0}, {0x1000, 0x0210}, {0x1001, 0x9E01}, {0xEC0A, 0},
                                       {0xEC0A, 1}, {0xEC0A, 0}}));
    EXPECT_EQ(Requests(mark, 0xDA), 2u);  // the armed sensor and the strobe
  }
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(3), Height(3), 1, buffer_), FramePeriod9568Us());
  // Exactly 5 s takes the ordinary path, a microsecond more the long one (the monochrome
  // camera's low-power time is 5 s as well).
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_FALSE(EnteredLongState(mark));
  ReadFrames(d, 1, Width(3), Height(3), 1, buffer_);
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0002), (Values{0x10, 0x11}));  // into the long-exposure state
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x05});
  EXPECT_EQ(StreamResets(mark), 1u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 1, Width(3), Height(3), 1, buffer_), FramePeriod9568Us());
  EXPECT_GE(win::SteadyMs() - before, 5000u);
  if (Mono()) {
    // Out of the low-power mode the long exposure takes the ordinary path.
    d.m_low_power = 0;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(EnteredLongState(mark));
    ReadFrames(d, 1, Width(3), Height(3), 1, buffer_);
    d.m_low_power = 1;
  }
  // Stop: the free run, then armed again on an empty memory with the sensor side held.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // bLegacyInit 0 and 3
  if (Mono()) {
    // Triggers that cancel: only the frame length again.
    d.m_trigger_cancel_mode = 1;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x5000, Height(3) + 60}}));
    // ... and keep a long exposure from the low-power path.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(EnteredLongState(mark));
    ReadFrames(d, 1, Width(3), Height(3), 1, buffer_);
    d.m_trigger_cancel_mode = 0;
  }
  // An external source without the mixed flag: no software pulse.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // External mode with the mixed flag, then video with the sequencer off and the
  // exposure given back.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  // Reload: 0 in video mode; 0 then 1 in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB400), (Values{0, 0, 1}));
  // Continuous frames without changing the stored mode.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(d.m_trigger_mode, 1);
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, GammaChamberSensorAndUptimeOnTheMonochromeCamera) {
  CCooledD12& d = Started(3);
  int32_t ht = 77;
  uint32_t seconds = 78;
  size_t mark = cam->trace().Mark();
  if (!Mono()) {
    EXPECT_EQ(d.GetChamberHT(&ht), E_NOTIMPL);
    EXPECT_EQ(d.GetUptime(&seconds), E_NOTIMPL);
    EXPECT_TRUE(cam->trace().Since(mark, OpKind::kVendorRequest).empty());
    return;
  }
  std::vector<uint16_t> curve(65536, 7);
  ASSERT_EQ(d.IspSetGamma(curve.data(), 10), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 16), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 64u);
  // The chamber at -10.0 degC and 50.0 %: one read scrambled as a register read of the
  // sensor's selector.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetChamberHT(&ht), S_OK);
  EXPECT_EQ(ht, 0x01F4FF9C);
  const auto requests = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request, usb::protocol::kChamberRequest);
  EXPECT_EQ(requests[0].wire_value ^ requests[0].wire_index, usb::protocol::kChamberSelector);
  EXPECT_NE(requests[0].wire_index, usb::protocol::kChamberSelector);  // never sent plain
  // The counter: 10,000,000,000 counts of 50 kHz, each word read as a register.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetUptime(&seconds), S_OK);
  EXPECT_EQ(seconds, 200000u);
  for (uint32_t reg = 0x1F05; reg <= 0x1F08; ++reg) EXPECT_EQ(Reads(mark, reg), 2u) << reg;  // read twice, as all
  // Reads that fail answer their failure and leave the caller's values.
  for (const uint32_t after : {0u, 2u}) {
    camsim::Faults faults;
    faults.stall_after = after;
    faults.stall_next = 8;  // past the request's own retry
    cam->SetFaults(faults);
    ht = 77;
    seconds = 78;
    EXPECT_TRUE(FAILED(after == 0 ? d.GetChamberHT(&ht) : d.GetUptime(&seconds)));
    EXPECT_EQ(ht, 77);
    EXPECT_EQ(seconds, 78u);
    cam->SetFaults({});
  }
  EXPECT_EQ(d.GetChamberHT(nullptr), E_POINTER);
  EXPECT_EQ(d.GetUptime(nullptr), E_POINTER);
  ExpectNoUnknownRequest();
  // The sensor answers no other form of its request: unscrambled it is unknown.
  AllowUnknownRequests();
  uint8_t raw[6] = {};
  EXPECT_TRUE(FAILED(d.VenReq({1, usb::protocol::kChamberRequest, 0, usb::protocol::kChamberSelector}, raw, 6,
                              nullptr, true)));
  EXPECT_GE(cam->trace().CountSince(0, OpKind::kUnknown), 1u);
}

TEST_P(Large9568DriverTest, CoolerFanHeaterThermometerAndRealTime) {
  CCooledD12& d = Started(3);
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(Writes(mark), (WriteList{{0x8800, 0}, {0x8800, 0}}));  // primed while the cooler is off
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4800), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 450}, {2, 300}, {3, 150}, {4, 0}, {5, 150}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(level), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0xB100, 0}, {0x2B00, value}})) << level;
  }
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {6, 350}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x2A00), value) << level;
    EXPECT_EQ(Reg(0x2500), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x2500), 0u);
  // Fan 0 switches the cooler off with it.
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  // Real time: the colour camera's ring count at 0xE200; the monochrome camera's early
  // flag 0xB000.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  if (Mono()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0xB000, 1}, {0xB000, 0}}));
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{0xE200, 0}, {0xE200, d.ring_frames()}}));
    EXPECT_EQ(d.ring_frames(), RingOfSecondMap(Width(3), Height(3), false, false, 0x0201).frames);
  }
  ExpectNoUnknownRequest();
}

TEST_P(Large9568DriverTest, RefusedWritesAreAnswered) {
  CCooledD12& d = Started(3);
  ExpectRefusalsAnswered(
      d, {{"exposure", RefusedBulkPairs(), [](CCooledD12& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedBulkPairs(), [](CCooledD12& c) { return c.SetExpoGainInternal(200); }},
          {"sequencer step", RefusedBulkPairs(), [](CCooledD12& c) { return c.SetSequencerExpoTime(1, 1000); }},
          {"sequencer gain", RefusedBulkPairs(), [](CCooledD12& c) { return c.SetSequencerGain(1, 200); }},
          {"sequencer switch", RefusedNext(), [](CCooledD12& c) { return c.SetSequencerMode(1); }},
          // The colour camera's ring goes first, unchecked.
          {"speed: the line period", RefusedNext(Mono() ? 0 : 1), [](CCooledD12& c) { return c.SetSpeedInternal(1, true); }},
          {"stream start", RefusedNext(), [](CCooledD12& c) { return c.StartSensor(); }},
          {"trigger stop", RefusedNext(), [](CCooledD12& c) { return c.SoftwareTrigger(0); }},
          {"trigger count", RefusedNext(), [](CCooledD12& c) { return c.SoftwareTrigger(3); }},
          {"free run", RefusedNext(), [](CCooledD12& c) { return c.SoftwareTrigger(0xFFFF); }},
          {"reload", RefusedNext(), [](CCooledD12& c) { return c.ReloadSensor(); }},
          {"cooler target", RefusedNext(), [](CCooledD12& c) { return c.SetTECTarget(-50); }},
          {"conversion gain", RefusedNext(), [](CCooledD12& c) { return c.SetConversionGain(1); }},
          {"fan level", RefusedNext(1), [](CCooledD12& c) { return c.SetFanSpeed(2); }}});
  if (Mono()) {
    ExpectRefusalsAnswered(d, {{"black level", RefusedBulkPairs(), [](CCooledD12& c) { return c.SetBlackLevel(3); }},
                               {"the full readout's table", RefusedBulkPairs(),
                                [](CCooledD12& c) { return c.WriteFullModeTableHighDepth(); }}});
  }
  // A refused first write of the start-up ends it before the depth and the readout.
  const size_t mark = cam->trace().Mark();
  Refuse(0);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xBE00).empty());
}

TEST_P(Large9568DriverTest, TheFullReadoutTableWritersAnswerOneAndWriteOnlyTheirTable) {
  CCooledD12& d = OpenRecord();
  struct Writer {
    HRESULT (CCooledD12::*write)();
    std::span<const uint16_t> table;
  };
  // Each camera's writers send its own row's tables (the monochrome ones five pairs shorter).
  const Modes9568& m = *TheRow().modes;
  const std::vector<Writer> writers = {{&CCooledD12::WriteFullModeTableHighDepth, m.full_deep},
                                       {&CCooledD12::WriteFullModeTableLowDepth, m.full_8},
                                       {&CCooledD12::WriteFullModeTableHighDepthLowNoise, m.full_deep_low_noise},
                                       {&CCooledD12::WriteFullModeTableLowDepthLowNoise, m.full_8_low_noise}};
  for (const Writer& w : writers) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ((d.*w.write)(), HRESULT(1));
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    WriteList expected;
    for (size_t i = 0; i < w.table.size(); i += 2) expected.emplace_back(w.table[i], w.table[i + 1]);
    EXPECT_EQ(Writes(mark), expected);
    EXPECT_EQ(expected.size(), Mono() ? 154u : 159u);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Large9568DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_d

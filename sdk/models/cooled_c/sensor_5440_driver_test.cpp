// The 5440 x 3648 pair on its simulated cameras, all four records: open on the chip id,
// start in every readout with frames paced and stamped, the readout table and window
// offsets of each camera, the colour camera's image processor, bandwidth with the
// frame-rate bounds, exposure and gain against the cameras' numbers, the sequencer
// steps, depth under a held stream, region, the still switch, the trigger engine with a
// counted and a long single frame, cooler, fan, heater and thermometer; refused writes
// answered.
#include "models/cooled_c/sensor_5440.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M141A", 514, "SIM-M141A", true},
    {"M141A_USB2", 515, "SIM-M141A-USB2", false},
    {"M1418", 516, "SIM-M1418", true},
    {"M1418_USB2", 517, "SIM-M1418-USB2", false},
};

// Sensor b:aa through its window register, as a bulk row carries it.
std::pair<uint32_t, uint32_t> SensorRow(uint16_t reg, uint8_t data) {
  return {0x1000u + (reg >> 8), uint32_t(reg & 0xFF) << 8 | data};
}

class Sensor5440DriverTest : public testing::GroupCSimTest<CCooledC12, Cooled5440Row> {
 protected:
  bool Colour() const { return GetParam().record >= 516; }
  const Cooled5440Row& TheRow() const override { return Colour() ? kC13 : kC12; }
  double Clock() const override { return 49.005; }
  void ExpectNoUnknownRequest() const { EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u); }
  // Started as the camera object starts it; these cameras keep the base's StartSensor,
  // which has nothing to do (S_FALSE).
  CCooledC12& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledC12& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    // The camera object's second pipeline step sets the frame rate and the bandwidth.
    d.m_precise = 100;
    EXPECT_EQ(d.SetBandwidth(100, true), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
};

TEST_P(Sensor5440DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC12& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  EXPECT_EQ(d.colour(), Colour());
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000803u);
  EXPECT_EQ(d.line_length(), 690u);
  EXPECT_EQ(d.min_frame(), 3728u);
  EXPECT_EQ(d.window_width(), 5440u);
  EXPECT_EQ(d.window_height(), 3648u);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5440DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1291), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Sensor5440DriverTest, StartsInEveryReadoutWithFramesPacedAndStamped) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, column, top_mono, top_colour;
    uint8_t readout[5];  // sensor 0:03-0:07
    uint16_t ring, packing;
  };
  const Case cases[] = {{0, 0, 5440, 3648, 23, 41, 40, {0x00, 0x00, 0x03, 0x10, 0x00}, 24, 0x1405},
                        {0, 2, 5440, 3648, 23, 41, 40, {0x00, 0x00, 0x03, 0x10, 0x00}, 11, 0x280A},
                        {1, 0, 2736, 1824, 12, 15, 14, {0x22, 0x19, 0x11, 0x50, 0x00}, 101, 0x2B02},
                        {2, 0, 1824, 1216, 8, 15, 14, {0x33, 0x2E, 0x18, 0x10, 0x00}, 229, 0x3201}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledC12& d = Started(c.mode, c.format);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    for (uint16_t k = 0; k < 5; ++k) EXPECT_EQ(Sensor(uint16_t(0x0003 + k)), c.readout[k]) << k;
    // The release ran to its end: the operating state 0 and 0:01 = 0x11.
    EXPECT_EQ(Sensor(0x0000), 0u);
    EXPECT_EQ(Sensor(0x0001), 0x11u);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0A00), c.column);
    EXPECT_EQ(Reg(0x0B00), Colour() ? c.top_colour : c.top_mono);
    EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF600), Colour() ? Values{2} : Values{});
    EXPECT_EQ(d.min_frame(), cooled_b::ModeOf5440(c.mode).frame_min);
    const uint32_t line = LineLengthFor(cooled_b::LineLengthBase5440(c.mode, Usb3(), deep), 100);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.ring_frames(), c.ring);
    EXPECT_EQ(Reg(0xB600), c.ring);
    EXPECT_EQ(Reg(0x5A00), c.packing);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, c.width, c.height, deep ? 2 : 1, buffer_),
                                              FramePeriodUs());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Sensor5440DriverTest, ExposureAndGainFollowTheCamerasNumbers) {
  CCooledC12& d = Started();
  // USB 3 runs 690-cycle lines at 100 %, USB 2 8194.
  const uint32_t line = d.line_length();
  ASSERT_EQ(line, Usb3() ? 690u : 8194u);
  struct Case {
    const char* what;
    uint32_t time_us, precise;
    uint32_t frame, shutter;  // at 690-cycle lines
  };
  const Case cases[] = {{"1000 us at 19.0 fps", 1000, 190, 3737, 3667},
                        {"10 s stretches the frame", 10000000, 190, 710232, 15},
                        {"0 us: one line", 0, 190, 3737, 3736},
                        {"precise 0: the minimum frame", 1000, 0, 3728, 3658},
                        {"an hour: the ticks saturate", 3600000000u, 190, 255678275, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.m_precise = c.precise;
    const cooled_b::Exposure5440 x =
        cooled_b::ExposureOf5440(c.time_us, {.line_length = line, .frame_min = 3728, .precise = c.precise});
    if (Usb3()) {
      EXPECT_EQ(x.frame, c.frame);
      EXPECT_EQ(x.shutter, c.shutter);
    }
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(c.time_us), S_OK);
    const uint32_t offset = line * x.shutter;
    const uint64_t readout = 3728ull * line;
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x000B, uint8_t(x.shutter)), SensorRow(0x000C, uint8_t(x.shutter >> 8)),
                                       {0x0500, x.frame >> 16}, {0x0600, x.frame & 0xFFFF},
                                       {0xEC06, x.ticks >> 16}, {0xEC10, x.ticks & 0xFFFF},
                                       {0xEC30, offset >> 16}, {0xEC31, offset & 0xFFFF},
                                       {0xEC24, uint32_t(readout >> 32)}, {0xEC0C, uint32_t(readout >> 16) & 0xFFFF},
                                       {0xEC25, uint32_t(readout) & 0xFFFF}}));
    EXPECT_GE(x.lines, 1u);
    if (c.time_us == 3600000000u) {
      EXPECT_EQ(x.ticks, 0xFFFFFFFFu);
    }
  }
  if (Usb3()) {
    // 1000 us, mode 0, line 690, precise 190: V 3737, L 70, S 3667.
    d.m_precise = 190;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x000B, 0x53), SensorRow(0x000C, 0x0E), {0x0500, 0}, {0x0600, 3737},
                                       {0xEC06, 0}, {0xEC10, 49005}, {0xEC30, 0x0026}, {0xEC31, 0x9BB6},
                                       {0xEC24, 0}, {0xEC0C, 0x0027}, {0xEC25, 0x4020}}));
    ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 710232u);
    EXPECT_EQ(Sensor(0x000B) | Sensor(0x000C) << 8, 15u);
    // The sequencer step of the same 1000 us.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 49005}, {0xEC47, 0}, {0xEC48, 3667},
                                       {0xEC49, 0}, {0xEC4A, 3737}, {0xEC40, 0x0026}, {0xEC41, 0x9BB6}}));
  }
  // Gain: 2048 - 204800 / g in 0:09 / 0:0A; the sequencer step writes one more.
  for (const auto& [gain, code] : {std::pair<uint16_t, uint32_t>{100, 0}, {200, 1024}, {300, 1366}, {1600, 1920}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x0009, uint8_t(code)), SensorRow(0x000A, uint8_t(code >> 8))}));
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(1, 300), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 1}, {0xEC42, 0}, {0xEC43, 1367}}));
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5440DriverTest, BandwidthSetsTheLineLengthAndTheFrameRateBounds) {
  struct Case {
    uint8_t mode, format, percent;
    uint32_t usb3_line, usb2_line;
  };
  const Case cases[] = {{0, 0, 100, 690, 8193 + 1}, {0, 0, 50, 1380, 16386}, {0, 2, 100, 1380, 16386},
                        {1, 0, 100, 270, 2066},     {1, 0, 30, 900, 6886},   {1, 0, 70, 386, 2952},
                        {2, 2, 100, 220, 1818},     {2, 0, 0, 22000, 0xFFFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format) << " at "
                                      << int(c.percent) << " %");
    CCooledC12& d = Started(c.mode, c.format);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(c.percent, true), S_OK);
    const uint32_t line = Usb3() ? c.usb3_line : c.usb2_line;
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_FALSE(ValuesOf(mark, 0x0600).empty());  // the exposure again
    EXPECT_EQ(d.GetMaxFrameRate(), cooled_b::PreciseMax5440(cooled_b::ModeOf5440(c.mode).frame_min, line));
    EXPECT_EQ(d.GetMinFrameRate(), cooled_b::PreciseMin5440(d.min_line()));
    Unplug();
  }
  // Mode 0 at USB 3, 8 bits, 100 %: 19.0 frames a second at most, 1.1 at least.
  if (Usb3()) {
    CCooledC12& d = Started();
    EXPECT_EQ(d.GetMaxFrameRate(), 190u);
    EXPECT_EQ(d.GetMinFrameRate(), 11u);
  }
}

TEST_P(Sensor5440DriverTest, DepthSwitchesUnderAHeldStreamAndTheRingFollows) {
  CCooledC12& d = Started();
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_GE(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x0700), Usb3() ? 1380u : 16386u);
  EXPECT_EQ(d.ring_frames(), 11u);
  EXPECT_EQ(Reg(0x5A00), 0x280Au);
  // Real time writes 0 while the count is kept for its end.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  EXPECT_EQ(d.ring_frames(), 11u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 11u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 5440, 3648, 2, buffer_), FramePeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5440DriverTest, RegionAndTheStillSwitch) {
  CCooledC12& d = Started();
  struct Case {
    RoiRect in, out;
  };
  for (const Case& c : {Case{{10, 5, 200, 30}, {0, 4, 256, 36}}, Case{{0, 0, 0, 0}, {0, 0, 5440, 3648}},
                        Case{{5300, 0, 5440, 3648}, {5184, 0, 5440, 3648}}}) {
    EXPECT_EQ(d.AlignRoi(c.in), c.out) << c.in.left << "," << c.in.top;
  }
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1600, 800, 2100, 1100}));
  EXPECT_EQ(Reg(0x0800), 512u / 4);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(Reg(0x0A00), (1600u + 92) / 4);
  EXPECT_EQ(Reg(0x0B00), 800u + (Colour() ? 40 : 41));
  EXPECT_GE(StreamResets(mark), 1u);                 // the window flushes the memory
  EXPECT_FALSE(ValuesOf(mark, 0x0700).empty());      // and sets the line length again
  EXPECT_EQ(d.ring_frames(), 512000000u / (512 * 300 + 4096) - 1);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 512, 300, 1, buffer_), FramePeriodUs());
  // The 2 x 2 readout: the gate held, the sensor held at 0:00 = 3 around the table and
  // released 2, 0 with 0:01 = 0x11; the whole binned frame.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0000), (Values{3, 2, 0}));
  EXPECT_EQ(Sensor(0x0001, mark), 0x11u);
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Sensor(0x0003, mark), 0x22u);
  // The zero region in mode 1.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 684u);
  EXPECT_EQ(Reg(0x0900), 1824u);
  EXPECT_EQ(Reg(0x0A00), 12u);
  EXPECT_EQ(Reg(0x0B00), Colour() ? 14u : 15u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 2736, 1824, 1, buffer_), FramePeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5440DriverTest, TriggerEngineCountedAndLongSingleFrames) {
  CCooledC12& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 512, 256, 1, buffer_), FramePeriodUs());
  // The long single frame: 3 s of exposure, one trigger, one frame.
  ASSERT_EQ(d.SetExpoTimeInternal(3000000), S_OK);
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 1, 512, 256, 1, buffer_), FramePeriodUs());
  EXPECT_GE(win::SteadyMs() - before, 3000u);
  // A count of 0 is refused before anything is written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // Stop: the engine off and armed again with the sensor side paused.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // An external source without the mixed flag: only the count.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}}));
  // External mode with the mixed flag, then video again with the sequencer off.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x0600).empty());  // the exposure given back
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // Continuous frames without changing the stored mode.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(d.m_trigger_mode, 1);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5440DriverTest, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

TEST_P(Sensor5440DriverTest, RefusedWritesAreAnswered) {
  CCooledC12& d = Started();
  // The line length refused after the ring's bulk request and its two packing writes.
  ExpectRefusalsAnswered(
      d, {{"bandwidth: the ring", RefusedBulk(), [](CCooledC12& c) { return c.SetBandwidth(100, true); }},
          {"bandwidth: the packing", RefusedNext(1), [](CCooledC12& c) { return c.SetBandwidth(100, false); }},
          {"bandwidth: the line length", RefusedNext(3), [](CCooledC12& c) { return c.SetBandwidth(100, false); }},
          {"start-up", RefusedBulk(), [](CCooledC12& c) { return c.InitSensor(); }},
          {"exposure", RefusedBulk(), [](CCooledC12& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedBulk(), [](CCooledC12& c) { return c.SetExpoGainInternal(200); }},
          {"sequencer step", RefusedBulk(), [](CCooledC12& c) { return c.SetSequencerExpoTime(1, 1000); }},
          {"sequencer gain", RefusedBulk(), [](CCooledC12& c) { return c.SetSequencerGain(1, 200); }},
          {"sequencer switch", RefusedNext(), [](CCooledC12& c) { return c.SetSequencerMode(1); }},
          {"trigger stop", RefusedNext(), [](CCooledC12& c) { return c.SoftwareTrigger(0); }},
          {"trigger count", RefusedNext(), [](CCooledC12& c) { return c.SoftwareTrigger(3); }},
          {"cooler target", RefusedNext(), [](CCooledC12& c) { return c.SetTECTarget(-50); }}});
  // A refused start-up burst ends the start-up before the stream and 0xEE00.
  const size_t mark = cam->trace().Mark();
  cam->SetFaults(RefusedBulk());
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0100).empty());
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor5440DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

// The cooled 4128 x 2808 pair on its simulated cameras, all four records: open on the
// chip id, a wrong chip id failing the open with nothing written; start at every
// readout and depth with frames of a region paced by the camera and stamped; exposure
// and gain into the sensor and the I/O block; global reset (refused before any write
// while no count was set, the shutter at the margin and counts of 2n - 1 once on); the
// depth change, a region from the right edge and the still switch; the trigger engine
// (software and external mixed modes, counts, the stop and re-arm, the continuous run,
// video again) and the reload strobe; sequencer steps; the colour camera's gamma; the
// cooler, fan, heater and thermometer; refused writes answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/cooled_c/sensor_4128.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;

const Record kRecords[] = {
    {"M1437", 510, "SIM-M1437", true},
    {"M1437_USB2", 511, "SIM-M1437-USB2", false},
    {"M140E", 512, "SIM-M140E", true},
    {"M140E_USB2", 513, "SIM-M140E-USB2", false},
};

class Sensor4128DriverTest : public testing::GroupCSimTest<CCooledC10, Cooled4128Row> {
 protected:
  bool Colour() const { return GetParam().record >= 512; }
  const Cooled4128Row& TheRow() const override { return Colour() ? kC11 : kC10; }
  double Clock() const override { return 48.0; }
  // Started as the camera object starts it: these cameras run on speed levels and keep
  // the base's stream start.
  CCooledC10& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledC10& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  uint32_t Top() const { return TheRow().output_top_base; }
  size_t WritesSince(size_t mark) const {
    return cam->trace().CountSince(mark, OpKind::kRegisterWrite);
  }
};

TEST_P(Sensor4128DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC10& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0105);
  EXPECT_EQ(d.colour(), Colour());
  EXPECT_EQ(d.FrameRead().trailer->length, 68u);
  EXPECT_EQ(d.FrameRead().trailer->divisor, 100.0);
  EXPECT_EQ(d.GetCaps() & 0x30000843u, 0u);  // the base's bits only
  EXPECT_EQ(d.line_length(), 430u);
  EXPECT_EQ(d.window_width(), 4128u);
  EXPECT_EQ(d.window_height(), 2808u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor4128DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  const uint64_t before = win::SteadyMs();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x294B),
            HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - before, 2000u);
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_EQ(WritesSince(0), 0u);
}

TEST_P(Sensor4128DriverTest, StartsAtEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, top_add;
  };
  for (const Mode& m : {Mode{0, 4128, 2808, 4}, Mode{1, 4096, 2160, 0}, Mode{2, 2048, 1080, 0},
                        Mode{3, 1360, 720, 0}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "readout " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CCooledC10& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x0400),
                (Values{m.index, m.index}));  // the head and the readout's table
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x31E8), 0x20u);  // the first table
      EXPECT_EQ(I2c(0x3047), 0x01u);  // the set-up table's first row
      EXPECT_EQ(I2c(0x3092), d.PlbGetCG() != 0 ? 1u : 0u);
      EXPECT_EQ(I2c(0x3068), m.index == 3 ? 0x00u : m.index == 0 && deep ? 0x44u : 0x1Au);
      EXPECT_EQ(I2c(0x3000), 0x00u);  // in operation
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0B00), Top() + m.top_add);
      EXPECT_EQ(d.line_length(), cooled_b::LineLength4128(d.m_speed, m.index, deep, Usb3()));
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(I2c(0x3084), cooled_b::SensorLine4128(m.index, deep, d.line_length()) & 0xFF);
      EXPECT_EQ(Reg(0xB800), (m.width * m.height * (deep ? 2 : 1) + 4096) & 0xFFF8);
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(ValuesOf(0, 0xF600), Colour() ? Values{1} : Values{});  // demosaic 1
      EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});  // Bayer 4
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      // A small region keeps the frames small; the camera paces them by its frame length.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      EXPECT_EQ(d.ring_frames(), 512000000u / (256 * 128 * (deep ? 2 : 1) + 4096) - 1);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 480000u);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      cooled_a::testing::ExpectFramesInSequence(frames, FramePeriodUs());
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(I2c(0x3000), 0x13u);
      EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));  // stopped and armed again
      EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{});        // no count was ever set
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Sensor4128DriverTest, ExposureAndGainReachTheSensorAndTheIoBlock) {
  CCooledC10& d = Started();
  // Speed 0 at 8 bits: 3600 ticks a line over USB 3, 39600 over USB 2.
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  const uint32_t line = Usb3() ? 3600 : 39600;
  ASSERT_EQ(d.line_length(), line);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t lines = Usb3() ? 13 : 4, shutter = 1479 - lines;
  EXPECT_EQ(I2c(0x302C), shutter & 0xFF);
  EXPECT_EQ(I2c(0x302D), shutter >> 8);
  EXPECT_EQ(I2c(0x302B), 0u);  // the hold released
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 1479u);
  EXPECT_EQ(Reg(0xEC10), 48000u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), line * shutter);
  EXPECT_EQ(Reg(0xEC63), lines);
  EXPECT_EQ(Reg(0xEC65), shutter);
  EXPECT_EQ(Reg(0xEC66), 1404u);
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(I2c(0x300A), 0x00u);
  EXPECT_EQ(I2c(0x300B), 0x06u);
  // The conversion gain, then the gain again.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2c(0x3092), 0u);
  size_t gains = 0;
  for (const auto& [reg, value] : Writes(mark, camsim::Space::kSonyI2c)) gains += reg == 0x300A;
  EXPECT_EQ(gains, 2u);
}

TEST_P(Sensor4128DriverTest, GlobalResetNeedsACountAndKeepsTheShutterAtTheMargin) {
  CCooledC10& d = Started(0, 0, 1);
  // No count set yet: refused before anything is written.
  d.PlBase::m_global_reset = 1;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetGlobalReset(1), E_INVALIDARG);
  EXPECT_EQ(WritesSince(mark), 0u);
  EXPECT_FALSE(d.global_reset());  // the counts and the shutter stay ordinary
  ASSERT_EQ(d.SetBurstCount(3), S_OK);
  // Once a count is set: the sensor and the I/O block switched, the count as 2n - 1.
  EXPECT_EQ(Reg(0xEC03), 3u);
  d.PlBase::m_global_reset = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(I2c(0x3008), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_EQ(Reg(0xEC0E), 0u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(I2c(0x302C), 5u);
  EXPECT_EQ(Reg(0xEC65), 5u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Video mode takes it off the sensor and the I/O block; the flag stays for the next run.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(I2c(0x3008), 0u);
  EXPECT_EQ(Reg(0xEC69), 0u);
  EXPECT_TRUE(d.global_reset());
  // Off again: the count back to n.
  d.PlBase::m_global_reset = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor4128DriverTest, DepthChangeARegionFromTheRightEdgeAndTheStillSwitch) {
  CCooledC10& d = Started();
  EXPECT_EQ(I2c(0x3005), 0x06u);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2c(0x3005), 0x0Bu);  // the readout's high-depth table
  EXPECT_EQ(I2c(0x3600), 0x90u);
  EXPECT_EQ(I2c(0x3000), 0x00u);
  EXPECT_EQ(d.line_length(), cooled_b::LineLength4128(d.m_speed, 0, true, Usb3()));
  EXPECT_EQ(Reg(0xB800), (4128u * 2808 * 2 + 4096) & 0xFFF8);  // the ring follows the depth
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // 1000 x 500 at the left edge: the sensor window starts 3128 columns from the right.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 1000, 500});
  EXPECT_EQ(Reg(0x0800), 250u);
  EXPECT_EQ(Reg(0x0900), 500u);
  EXPECT_EQ(I2c(0x3036), (3128u + 48) & 0xFF);
  EXPECT_EQ(I2c(0x3037), (3128u + 48) >> 8);
  EXPECT_EQ(d.window_width(), 1000u);
  EXPECT_EQ(ValuesOf(mark, 0x0700).size(), 2u);  // the speed again
  // A region past the readout: the whole readout.
  d.WriteRoiRegisters({4000, 0, 5000, 500});
  EXPECT_EQ(Reg(0x0800), 4128u / 4);
  EXPECT_EQ(Reg(0x0900), 2808u);
  // The still switch runs the whole start-up in the still's readout.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0400), (Values{3, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  EXPECT_EQ(d.m_resolution, 3);
  EXPECT_EQ(Reg(0x0800), 1360u / 4);
  EXPECT_EQ(Reg(0x0B00), Top());
  EXPECT_EQ(I2c(0x3068), 0x00u);
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 1360, 720}));
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0800), 4128u / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor4128DriverTest, TriggerEngineCountsStopAndRearmContinuousAndVideo) {
  CCooledC10& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);  // the start-up left the engine armed
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  // A count of 0 is refused before any write.
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_EQ(WritesSince(mark), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Triggered frames of a region, then the long single frame (no time-out while armed).
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  // An external source without the mixed trigger: counted, no strobe.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_trigger_source = 5;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});  // the count survives the re-arm
  // Without the continuous count these cameras run free for 0xFFFF.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{});
  // Reload: the strobe's edge in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB400), (Values{0, 1}));
  // External with software triggers let through, then without.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 1u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x0100), 0u);
  d.m_mixed_trigger = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC29), 0u);
  // Video: the engine off, frames out, the sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB400), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A camera that answers the continuous-count capability counts 0xFFFF (2 x 0xFFFF - 1
// under global reset) and strobes it on the software source.
class ContinuousCountC10 : public CCooledC10 {
 public:
  using CCooledC10::CCooledC10;
  uint32_t GetCaps() override { return CCooledC10::GetCaps() | 0x40; }
};

class Sensor4128ContinuousCountTest : public testing::GroupCSimTest<ContinuousCountC10, Cooled4128Row> {
 protected:
  const Cooled4128Row& TheRow() const override { return GetParam().record >= 512 ? kC11 : kC10; }
  double Clock() const override { return 48.0; }
};

TEST_P(Sensor4128ContinuousCountTest, ContinuousTriggerIsCountedAndStrobed) {
  ContinuousCountC10& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBurstCount(2), S_OK);
  struct Case {
    bool global_reset;
    uint32_t high, low;
  };
  for (const Case& c : {Case{false, 0, 0xFFFF}, Case{true, 1, 0xFFFD}}) {
    SCOPED_TRACE(c.global_reset);
    d.PlBase::m_global_reset = c.global_reset ? 1 : 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{c.high});
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{c.low});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{});  // the engine stays on
  }
  EXPECT_EQ(d.m_burst_count, 2);  // continuous is not remembered
  // On an external source without the mixed trigger: counted only.
  d.m_trigger_source = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // A refused high word is answered before the low one.
  mark = cam->trace().Mark();
  cam->SetFaults(RefusedNext());
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0xFFFF)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{});
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor4128ContinuousCountTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Sensor4128DriverTest, SequencerStepsAndTheColourCamerasGamma) {
  CCooledC10& d = Started();
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC46), Values{48000});
  EXPECT_EQ(ValuesOf(mark, 0xEC4A), Values{1479});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 400), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{1536});
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  std::vector<uint16_t> curve(4096, 7);
  mark = cam->trace().Mark();
  const HRESULT hr = d.IspSetGamma(curve.data(), 12);
  Values blocks;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0xD9) blocks.push_back(op.wire_index);
  if (Colour()) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(blocks, (Values{0x2200, 0x2201, 0x2202, 0x2203}));
    EXPECT_EQ(d.IspSetGamma(nullptr, 12), E_POINTER);
    EXPECT_EQ(d.IspSetGamma(curve.data(), 17), E_INVALIDARG);
  } else {
    // The monochrome camera keeps the base's upload, a block every 0x200.
    EXPECT_EQ(blocks, (Values{0x2200, 0x2400, 0x2600, 0x2800}));
  }
}

TEST_P(Sensor4128DriverTest, CoolerFanHeaterThermometerAndRealTime) {
  ExpectTheFixedCooler(OpenRecord());
}

TEST_P(Sensor4128DriverTest, RefusedWritesAreAnswered) {
  CCooledC10& d = Started(0, 0, 1);
  ASSERT_EQ(d.SetBurstCount(2), S_OK);
  ExpectRefusalsAnswered(
      d,
      {
          {"start-up: the first table", RefusedBulk(),
           [](CCooledC10& c) { return c.InitSensor(); }},
          {"speed: the line table", RefusedBulk(),
           [](CCooledC10& c) { return c.SetSpeedInternal(1, true); }},
          {"exposure", RefusedBulk(), [](CCooledC10& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedBulk(), [](CCooledC10& c) { return c.SetExpoGainInternal(200); }},
          {"count: the low word", RefusedNext(1), [](CCooledC10& c) { return c.SetBurstCount(4); }},
          {"trigger: the strobe", RefusedBulk(),
           [](CCooledC10& c) { return c.SoftwareTrigger(7); }},
          {"stop: the hold", RefusedNext(), [](CCooledC10& c) { return c.SoftwareTrigger(0); }},
          {"stop: the re-arm", RefusedNext(5), [](CCooledC10& c) { return c.SoftwareTrigger(0); }},
          {"sequencer step", RefusedNext(),
           [](CCooledC10& c) { return c.SetSequencerGain(1, 200); }},
          {"sequencer exposure", RefusedNext(),
           [](CCooledC10& c) { return c.SetSequencerExpoTime(1, 200); }},
          {"reload", RefusedNext(1), [](CCooledC10& c) { return c.ReloadSensor(); }},
      });
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor4128DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

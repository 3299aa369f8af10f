// The cooled 2992 x 3000 pair on its simulated cameras, all four records: open with the
// slow chip-id poll, start at every readout and depth with frames paced and stamped at
// the divisor of the camera's FPGA version, the colour camera's image processor and
// window bias, exposure and its long-exposure state, gains, depth and low noise, the
// still switch, a region, the trigger engine with the start's dummy frame (at least one
// frame, the earlier source back), the software and external modes, counts and the
// cancel of each camera, the cooler switch refused and the rest of the cooling, gamma,
// sequencer, real time and stop; refused writes answered.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_c/cooled_2992.h"
#include "models/common/group_c_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M1416", 506, "SIM-M1416", true},
    {"M1416_USB2", 507, "SIM-M1416-USB2", false},
    {"M1414", 508, "SIM-M1414", true},
    {"M1414_USB2", 509, "SIM-M1414-USB2", false},
};

class Cooled2992DriverTest : public testing::GroupCSimTest<CCooledC08, Cooled2992Row> {
 protected:
  bool Colour() const { return GetParam().record >= 508; }
  const Cooled2992Row& TheRow() const override { return Colour() ? kC09 : kC08; }
  double Clock() const override { return 72.0; }  // the line clock
  // Started as the camera object starts it: these cameras keep the base's bandwidth
  // and stream start.
  CCooledC08& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledC08& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  // The simulated monochrome camera carries FPGA 0x0421, the colour one 0x0420.
  uint16_t Version() const { return Colour() ? 0x0420 : 0x0421; }

  // Where the write of `reg` = `value` falls in `writes` (the first from `from`), or -1.
  static int IndexOf(const WriteList& writes, uint32_t reg, uint32_t value, int from = 0) {
    for (int i = from; i < int(writes.size()); ++i)
      if (writes[size_t(i)] == std::pair<uint32_t, uint32_t>{reg, value}) return i;
    return -1;
  }
  // The virtual time from the last vendor request `request` since `mark` to now, in ms.
  uint64_t MsSinceLast(size_t mark, uint8_t request) const {
    uint64_t at = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == request) at = op.time_ns;
    return (win::SteadyNs() - at) / 1000000;
  }
};

TEST_P(Cooled2992DriverTest, OpensOnItsChipIdWithTheStampDivisorOfItsVersion) {
  EXPECT_EQ(std::string(Models().at(GetParam().record)->family),
            std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC08& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), Version());
  EXPECT_EQ(d.colour(), Colour());
  // 180 ticks a microsecond up to version 0x0420, 150 from 0x0421, 68 bytes either way.
  const std::span<const VersionedTrailer> trailers = d.frame_row().trailer;
  EXPECT_EQ(TrailerPlan(trailers, 0x0420).trailer->divisor, 180.0);
  EXPECT_EQ(TrailerPlan(trailers, 0x0421).trailer->divisor, 150.0);
  EXPECT_EQ(d.FrameRead().trailer->length, 68u);
  EXPECT_EQ(d.FrameRead().trailer->divisor, Colour() ? 180.0 : 150.0);
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0u);  // the base's bits only
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  const uint64_t before = win::SteadyMs();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1290),
            HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - before, 2000u);
  // 100 ms, then 30 + 100 ms a retry (and the read's own 1 ms): 16 polls by 2000 ms.
  std::vector<uint64_t> polls;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kRegisterRead))
    if (op.address == 0xFF00 && (polls.empty() || op.time_ns - polls.back() >= 10000000))
      polls.push_back(op.time_ns);
  ASSERT_EQ(polls.size(), 16u);
  for (size_t i = 1; i < polls.size(); ++i)
    EXPECT_NEAR(double(polls[i] - polls[i - 1]) / 1e6, 131.0, 1.0) << i;
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Cooled2992DriverTest, StartsAtEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode_8, sensor_mode_deep;
  };
  for (const Mode& m : {Mode{0, 2992, 3000, 0x80, 0x40}, Mode{1, 1488, 1500, 0x84, 0x84},
                        Mode{2, 992, 998, 0x88, 0x88}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CCooledC08& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      ASSERT_EQ(d.StartCamera(m.index), S_OK);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x1F02), m.index == 0 ? Values{deep ? 2u : 1u} : Values{});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0001), deep ? m.sensor_mode_deep : m.sensor_mode_8);
      EXPECT_EQ(Sensor(0x0000), 0x04u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      // The whole readout's first column: (0 + 4) / 4 monochrome, (0 + 12) / 4 colour.
      EXPECT_EQ(Reg(0x0A00), m.index == 0 && Colour() ? 3u : 1u);
      const Window2992Io& w = TheRow().variant.window;
      EXPECT_EQ(Reg(0x0B00), m.index == 0 ? w.full : m.index == 1 ? w.bin2 : w.bin3);
      EXPECT_EQ(Reg(0x0B00), m.index == 0   ? (Colour() ? 18u : 19u)
                             : m.index == 1 ? (Colour() ? 10u : 11u)
                                            : (Colour() ? 12u : 13u));
      EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, m.index, deep, false, Usb3(), true));
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(Reg(0x1A00), deep ? 2048u : 1024u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(ValuesOf(0, 0xEC03), Values{});  // no dummy frame in video mode
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xF600), Colour() ? Values{2} : Values{});
      // A long frame (100 ms) makes a wrong stamp divisor show: the stamps are 20 % off.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 120}));
      ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 120, deep ? 2 : 1, buffer_),
                                                FramePeriodUs());
      EXPECT_GT(FramePeriodUs(), 90000.0);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Cooled2992DriverTest, ExposureAndGainReachTheSensorAndTheTriggerBlock) {
  CCooledC08& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  ASSERT_EQ(d.line_length(), Usb3() ? 1180u : 14160u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  if (Usb3()) {
    // n = (72000 + 590) / 1180 = 61, frame 3048, shutter (3048 - 61) >> 1 = 1493.
    EXPECT_EQ(Reg(0x1F0A) << 16 | Reg(0x1F0B), 3048u);
    EXPECT_EQ(Sensor(0x0016), 0xD5u);
    EXPECT_EQ(Sensor(0x0017), 0x05u);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 3048u);
    EXPECT_EQ(Reg(0x1F06) << 16 | Reg(0x1F07), 1218u);
    EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), 62u);
  } else {
    // n = (72000 + 7080) / 14160 = 5; 30 ms are 152 lines of 14160.
    EXPECT_EQ(Reg(0x1F06) << 16 | Reg(0x1F07), 3048u - 152);
    EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), 6u);
  }
  EXPECT_EQ(Reg(0xEC05), 0u);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 50000u);
  EXPECT_EQ(Reg(0xEC66), 3048u);
  // A count of lines reaching the frame less 3 stretches the frame to n + 3, shutter 3.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  const uint32_t n = uint32_t((2000000ull * 72 + d.line_length() / 2) / d.line_length());
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), n + 3);
  EXPECT_EQ(Sensor(0x0016), 3u);
  EXPECT_EQ(Sensor(0x0017), 0u);
  // Gain 100 % is code 0, 200 % code 2048; the sequencer's code counts from 4096.
  for (const auto& [gain, low, high] :
       {std::array<uint32_t, 3>{100, 0x00, 0x00}, {200, 0x00, 0x08}, {10000, 0xD7, 0x0F}}) {
    ASSERT_EQ(d.SetExpoGainInternal(uint16_t(gain)), S_OK);
    EXPECT_EQ(Sensor(0x0030), low) << gain;
    EXPECT_EQ(Sensor(0x0031), high) << gain;
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(3, 100), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {0xEC43, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  const WriteList step = Writes(mark);
  ASSERT_EQ(step.size(), 9u);
  EXPECT_EQ(step[0], (std::pair<uint32_t, uint32_t>{0xEC52, 2}));
  EXPECT_EQ(step[3], (std::pair<uint32_t, uint32_t>{0xEC46, 50000}));
  // Sequencer off hands the exposure and gain back.
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());
  // The black level on the monochrome camera only: 20 at 8 bits is 20 x 64 + 32.
  mark = cam->trace().Mark();
  const HRESULT black = d.SetBlackLevel(20);
  if (Colour()) {
    EXPECT_EQ(Sensor(0x0040, mark), 0xFFFFu);
  } else {
    ASSERT_EQ(black, S_OK);
    EXPECT_EQ(Sensor(0x0040, mark), 0x20u);
    EXPECT_EQ(Sensor(0x0041, mark), 0x05u);
    EXPECT_EQ(Sensor(0x0042, mark), 0x20u);
    EXPECT_EQ(Sensor(0x0043, mark), 0x05u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, TheStartsDummyFrameCountsOneAndGivesTheEarlierSourceBack) {
  CCooledC08& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 2;
  ASSERT_EQ(d.SetTriggerSource(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // No count was set: the dummy frame counts 1 both times.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(d.m_trigger_source, 1);
  const WriteList writes = Writes(mark);
  EXPECT_LT(IndexOf(writes, 0xEC01, 1), IndexOf(writes, 0xEE00, 1));
  // A count set before the next depth switch is the dummy frame's last row.
  ASSERT_EQ(d.SetBurstCount(4), S_OK);
  size_t m = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(m, 0xEC03), (Values{1, 4}));
  EXPECT_EQ(ValuesOf(m, 0xEC01), (Values{5, 1}));
  EXPECT_GE(StreamResets(m), 1u);
  // A long exposure set: the depth switch clears nothing.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 5000000u);
  m = cam->trace().Mark();
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(m, 0xEC0A), Values{});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, TriggerModesCountsAndTheLongExposureState) {
  CCooledC08& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 120}));
  // Software trigger mode: the engine armed, a dummy frame at line length 750, the
  // software source kept.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0700), (Values{750, d.line_length()}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 1}));
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(MsSinceLast(mark, 0x89), 10u);
  // Three frames by one software trigger.
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 120, 1, buffer_),
                                            FramePeriodUs());
  // A count of 0 is refused with nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(d.m_burst_count, 3);
  // 5 s enters the long-exposure state and rewrites 3 as 5; 4,999,999 us leaves it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(5000000), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(Sensor(0x0002, mark), 0x11u);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(Sensor(0x019E, mark), 0x01u);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // One frame a trigger: the sensor side counts the exposure lines, not the frame.
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(Reg(0x1F0A) << 16 | Reg(0x1F0B),
            uint32_t((1000000ull * 72 + d.line_length() / 2) / d.line_length()));
  EXPECT_EQ(Sensor(0x0016), 3u);
  // Another source: the count is written, no strobe.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Values{});
  // External mode: armed as the software mode, the mixed flag, the earlier source back.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 2}));
  EXPECT_EQ(Reg(0xEC00), 1u);
  // Mixed: a software trigger strobes on the external source too.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Video again from the long-exposure state: left with a short exposure and a strobe.
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  ASSERT_TRUE(d.long_exposure());
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, TheCancelKeepsEachCamerasOrderAndLastSleep) {
  for (const uint32_t exposure : {10000u, 5000000u}) {
    SCOPED_TRACE(exposure);
    CCooledC08& d = Started(0, 0, 1);
    ASSERT_EQ(d.SetExpoTime(exposure), S_OK);
    ASSERT_EQ(d.PlbGetExpoTime(), exposure);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    const WriteList w = Writes(mark);
    const int engine_off = IndexOf(w, 0xEC00, 0);
    const int gate_closed = IndexOf(w, 0x0100, 0, engine_off);
    const int engine_on = IndexOf(w, 0xEC00, 1, engine_off);
    const int dummy = IndexOf(w, 0x0700, 750);
    const int back = IndexOf(w, 0x0700, d.line_length(), dummy);
    ASSERT_TRUE(engine_off >= 0 && gate_closed > engine_off && engine_on > gate_closed &&
                dummy >= 0 && back > dummy);
    EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
    // The long exposure: 50 us between the stop and the re-arm, pushed again after it.
    const int short_exposure = IndexOf(w, 0xEC10, 50 * 50);
    EXPECT_EQ(short_exposure >= 0, exposure >= 5000000);
    if (short_exposure >= 0) {
      EXPECT_LT(short_exposure, gate_closed);
    }
    const int reapplied = IndexOf(w, 0xEC10, uint32_t(uint64_t(exposure) * 50 & 0xFFFF), engine_on);
    EXPECT_EQ(reapplied >= 0, exposure >= 5000000);
    if (Colour()) {
      // 750 before the re-arm, the line length right after it, then the exposure.
      EXPECT_LT(dummy, gate_closed);
      EXPECT_EQ(back, engine_on + 1);
      if (reapplied >= 0) {
        EXPECT_GT(reapplied, back);
      }
      EXPECT_EQ(MsSinceLast(mark, 0x89), 10u);
    } else {
      // 750 once the engine is on, the line length after the exposure.
      EXPECT_EQ(dummy, engine_on + 1);
      if (reapplied >= 0) {
        EXPECT_LT(reapplied, back);
      }
      EXPECT_EQ(MsSinceLast(mark, 0x89), 50u);
    }
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Cooled2992DriverTest, DepthLowNoiseStillSwitchAndARegion) {
  CCooledC08& d = Started();
  const Window2992Io& w = TheRow().variant.window;
  // Low noise at 8 bits: the depth path 1 is not written again, the 0x81 table, the
  // mode constant and the line length follow.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  ASSERT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(Sensor(0x0001, mark), 0x81u);
  EXPECT_EQ(ValuesOf(mark, 0x1F02), Values{});
  EXPECT_EQ(ValuesOf(mark, 0x0B00), Values{w.full_low_noise});
  EXPECT_EQ(w.full_low_noise, Colour() ? 16u : 17u);
  EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, 0, false, true, Usb3(), true));
  // The depth with low noise on rewrites the full readout: 0x1F02 = 2 before the 0x41 table.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const WriteList deep = Writes(mark);
  EXPECT_LT(IndexOf(deep, 0x1F02, 2), IndexOf(deep, 0x1000, 0x0141));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0x1A00), 2048u);
  // The still switch (3 x 3): frames held, the sensor in standby for the mode table.
  ASSERT_EQ(d.SetExpoGain(300), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{2});
  EXPECT_EQ(Sensor(0x0001, mark), 0x88u);
  EXPECT_EQ(Reg(0x0800), 248u);
  EXPECT_EQ(Reg(0x0900), 998u);
  EXPECT_EQ(Reg(0x0B00), w.bin3);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  // The pipeline's gain again after the mode table, under standby.
  const WriteList still = Writes(mark);
  EXPECT_GT(IndexOf(still, 0x1000, 0x3000 | (GainCodeOf(kInverse12BitGain, 300) & 0xFF)),
            IndexOf(still, 0x1000, 0x0188));
  EXPECT_GE(IndexOf(still, 0x1000, 0x0188), 0);
  // Away from the full readout, low noise writes nothing.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(0), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  // Regions in the 3 x 3 readout: all zero the whole readout, top 10 starts at 45.
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 992, 998}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 150, 30}));  // {96, 0, 192, 36}
  EXPECT_EQ(Reg(0x0800), 24u);
  EXPECT_EQ(Reg(0x0900), 36u);
  EXPECT_EQ(Reg(0x0A00), (96u + 4) / 4);
  EXPECT_EQ(Sensor(0x0006, mark), 15u);
  EXPECT_EQ(Sensor(0x0008, mark), 36u + 25);
  d.WriteRoiRegisters({96, 12, 192, 36});
  EXPECT_EQ(Sensor(0x0006), 3u * 12 + 15);
  EXPECT_EQ(d.window_height(), 24u);
  // Back at the full readout: a small region grows to 96 x 24, no mirrored window.
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(d.AlignRoi({5, 7, 50, 20}), (RoiRect{0, 0, 96, 24}));
  EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, 2992, 3000}));
  d.WriteRoiRegisters({96, 0, 192, 24});
  EXPECT_EQ(Reg(0x0A00), Colour() ? (96u + 12) / 4 : (96u + 4) / 4);
  // A region outside the readout is the full frame.
  d.WriteRoiRegisters({2900, 0, 4000, 100});
  EXPECT_EQ(Reg(0x0800), 2992u / 4);
  EXPECT_EQ(Reg(0x0900), 3000u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, CoolingWithoutTheCoolerSwitchGammaRealTimeAndStop) {
  CCooledC08& d = Started();
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetTecEnable(1), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_FALSE(d.cooler_on());
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_GE(win::SteadyMs() - before, 20u);
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  for (const auto& [level, value] :
       {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {9, 350}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x4E00), value) << level;
    EXPECT_EQ(Reg(0x4D00), 1u);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4D00, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4900, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  // Gamma: 12 bits are four blocks of 1024 at 0x2200-0x2203; a null or too deep table
  // sends nothing.
  std::vector<uint16_t> curve(4096, 7);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 12), S_OK);
  Values blocks;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0xD9) blocks.push_back(op.wire_index);
  EXPECT_EQ(blocks, (Values{0x2200, 0x2201, 0x2202, 0x2203}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.IspSetGamma(nullptr, 12), E_POINTER);
  EXPECT_EQ(d.IspSetGamma(curve.data(), 17), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
  // Real time on the base's switch 0xB000.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB000), 1u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB000), 0u);
  // The stop: long exposure off, frames held, standby, the cooler's registers off.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(Sensor(0x019E, mark), 0x01u);
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled2992DriverTest, RefusedWritesAreAnswered) {
  CCooledC08& d = Started(0, 0, 1);
  ExpectRefusalsAnswered(
      d,
      {
          {"start-up: the first table", RefusedBulk(),
           [](CCooledC08& c) { return c.InitSensor(); }},
          {"speed: the depth's register", RefusedNext(3),
           [](CCooledC08& c) { return c.SetSpeedInternal(1, true); }},
          {"exposure", RefusedBulk(), [](CCooledC08& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedBulk(), [](CCooledC08& c) { return c.SetExpoGainInternal(200); }},
          {"trigger: the count's low word", RefusedNext(1),
           [](CCooledC08& c) { return c.SoftwareTrigger(7); }},
          {"trigger: the strobe", RefusedBulk(),
           [](CCooledC08& c) { return c.SoftwareTrigger(7); }},
          {"cancel: the hold", RefusedNext(), [](CCooledC08& c) { return c.SoftwareTrigger(0); }},
          {"continuous: the flush", RefusedNext(),
           [](CCooledC08& c) { return c.SoftwareTrigger(0xFFFF); }},
          {"sequencer switch", RefusedNext(), [](CCooledC08& c) { return c.SetSequencerMode(1); }},
          {"sequencer step", RefusedBulk(),
           [](CCooledC08& c) { return c.SetSequencerGain(1, 200); }},
      });
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled2992DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

// The 800 x 600 camera on its simulated cameras, both records: open on the chip id,
// start at both readouts and depths with frames paced and stamped by the camera, the
// bandwidth and frame-rate bounds, exposure and gain registers, region, still switch,
// low-noise reload, trigger engine with counted, stopped and continuous triggers,
// cooler, fan, heater and thermometer, stop; refused writes answered.
#include "models/common/sensor_800.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M13EA", 492, "SIM-M13EA", true},
    {"M13EA_USB2", 493, "SIM-M13EA-USB2", false},
};

class Sensor800DriverTest : public testing::GroupCSimTest<CCooledC01, Sensor800Row> {
 protected:
  const Sensor800Row& TheRow() const override { return kC01; }
  double Clock() const override { return kClock800; }
};

TEST_P(Sensor800DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M13EA");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC01& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0102);
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000803u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor800DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kC01, 0x1606), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Sensor800DriverTest, StartsAtBothReadoutsAndDepthsWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height;
  };
  for (const Mode& m : {Mode{0, 800, 600}, Mode{1, 400, 300}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CCooledC01& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0400), m.index);
      EXPECT_EQ(Reg(0x0D00), m.index);
      EXPECT_EQ(Reg(0x1002), 0x0Cu);  // the ordinary readout's table
      EXPECT_EQ(Reg(0x11D5), 0x9Fu);  // the start-up pulses ran to their end
      EXPECT_EQ(Reg(0x1F04), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0B00), m.index == 0 ? 13u : 7u);
      EXPECT_EQ(d.min_frame(), 630u);
      const uint32_t line = (!Usb3() && m.index == 0 && deep) ? 2536 : 1268;
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(Reg(0x0700), line);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, m.width, m.height, deep ? 2 : 1, buffer_);
      cooled_a::testing::ExpectFramesInSequence(frames, FramePeriodUs());
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Sensor800DriverTest, BandwidthFrameRateExposureAndGain) {
  CCooledC01& d = Started();
  EXPECT_EQ(d.GetMaxFrameRate(), 600u);  // 480,000,000 / (630 x 1268)
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 2536u);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure800 e = ExposureOf800(10000, 1268, d.m_precise, 630);
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), e.frame);
  EXPECT_EQ(Reg(0x100B) | Reg(0x100C) << 8 | Reg(0x100D) << 16 | Reg(0x100E) << 24, e.shutter);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 480000u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), 1268u * e.shutter);
  EXPECT_EQ(Reg(0xEC0C) << 16 | Reg(0xEC25), 1268u * 630);
  EXPECT_EQ(Reg(0x1000), 0x10u);
  EXPECT_EQ(Reg(0x0700), 1268u);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Reg(0x111F), 6u);
  EXPECT_EQ(Reg(0x1120), 6u);
  // The conversion gain register, then the gain again.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0x111F).empty());
  // Sequencer steps and its switch.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 450), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC42, 15 * 256 + 16}}));
  ASSERT_EQ(d.SetSequencerExpoTime(3, 10000), S_OK);
  EXPECT_EQ(Reg(0xEC52), 3u);
  EXPECT_EQ(Reg(0xEC45) << 16 | Reg(0xEC46), 480000u);
  EXPECT_EQ(Reg(0xEC40) << 16 | Reg(0xEC41), e.shutter);
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor800DriverTest, RegionStillSwitchAndLowNoise) {
  CCooledC01& d = Started();
  const RoiRect r = d.AlignRoi({0, 0, 100, 100});
  EXPECT_EQ(r, (RoiRect{0, 0, 128, 256}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({320, 100, 400, 200}));  // {320, 100, 448, 356}
  EXPECT_EQ(Reg(0x0800), 32u);
  EXPECT_EQ(Reg(0x0900), 256u);
  EXPECT_EQ(Reg(0x0A00), 320u / 4 + 5);
  EXPECT_EQ(Reg(0x1016), 124u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));  // the ring is flushed
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 128, 256, 1, buffer_), FramePeriodUs());
  // The still switch to the binned readout and back.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x1000).front(), 0x12u);
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 100u);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(Reg(0x0B00), 7u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 400, 300, 1, buffer_), FramePeriodUs());
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0800), 200u);
  // The low-noise readout reloads its own table and lengthens the line.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  ASSERT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), 0u);
  EXPECT_EQ(Reg(0x1002), 0x08u);
  EXPECT_EQ(Reg(0x11FF), 0u);
  EXPECT_EQ(Reg(0x0F00), 1u);
  EXPECT_EQ(d.line_length(), 1500u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor800DriverTest, TriggerEngineCountedStoppedAndContinuous) {
  CCooledC01& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 1u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 800, 600, 1, buffer_), FramePeriodUs());
  // An external source without the mixed flag: the count and no strobe.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // The mixed flag lets the strobe through.
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Stop: the engine off, then armed again, the stream paused around it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // Continuous: free run, the engine off.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  // External mode with the mixed flag, then video mode: mixed and sequencer off.
  d.m_trigger_mode = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // A long single frame: 10 s of ticks past 32 bits' halves reach the engine.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetExpoTimeInternal(10000000), S_OK);
  EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | Reg(0xEC06) << 16 | Reg(0xEC10), 480000000u);
  // Reload re-arms in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB400), (Values{0, 1}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Sensor800DriverTest, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

// Writes these bodies used to answer 0 for whatever happened are answered now; the
// pipeline keeps its setting for the next start.
TEST_P(Sensor800DriverTest, RefusedWritesAreAnswered) {
  CCooledC01& d = Started();
  // Bulk register lists go by request 0x22, single writes by their own request.
  camsim::Faults bulk;
  bulk.stall_request = 0x22;
  camsim::Faults single;
  single.stall_next = 1;
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledC01&);
  };
  const Case cases[] = {
      {"bandwidth: the ring", bulk, [](CCooledC01& c) { return c.SetBandwidth(100, true); }},
      {"low noise: the stream stop", single, [](CCooledC01& c) { return c.SetLowNoiseInternal(1); }},
      {"low noise: the table", bulk, [](CCooledC01& c) { return c.SetLowNoiseInternal(1); }},
      {"conversion gain", single, [](CCooledC01& c) { return c.SetConversionGain(1); }},
      {"sequencer switch", single, [](CCooledC01& c) { return c.SetSequencerMode(0); }},
      {"the resolution routine's window", bulk, [](CCooledC01& c) { return c.ResolutionRoutine(); }},
      {"exposure", bulk, [](CCooledC01& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", bulk, [](CCooledC01& c) { return c.SetExpoGainInternal(200); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  // The line length alone refused: every other write of the bandwidth went through.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const size_t writes = Writes(mark).size();  // ring (5), packing (3), line length
  ASSERT_EQ(writes, 9u);
  Refuse(4);  // the ring's request and three packing writes answered, then 0x0700
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  cam->SetFaults({});
  EXPECT_EQ(d.m_bandwidth, 100);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor800DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

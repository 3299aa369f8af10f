// The cooled 3200 x 2200 pair on its simulated cameras, all four records (the monochrome
// camera on a trigger-rate FPGA, the colour one on the FPGA before): open with the
// firmware byte and the capability word by FPGA, start in both readouts and depths with
// frames, the line length through the sensor with the fewest lines and the frame-rate
// bounds, exposure through the ports with the long-exposure set in a trigger mode, a
// region counted from the bottom edge, the still switch, the start's dummy exposure in a
// trigger mode, the continuous trigger by FPGA, counts, stop, the cooler; refused writes
// answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_c/cooled_3200.h"
#include "models/common/group_c_sim_test.h"
#include "models/cooled_c/sensor_3200.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M1308", 502, "SIM-M1308", true},
    {"M1308_USB2", 503, "SIM-M1308-USB2", false},
    {"M130C", 504, "SIM-M130C", true},
    {"M130C_USB2", 505, "SIM-M130C-USB2", false},
};

class Cooled3200DriverTest : public testing::GroupCSimTest<CCooledC06, Cooled3200Row> {
 protected:
  bool Colour() const { return GetParam().record >= 504; }
  const Cooled3200Row& TheRow() const override { return Colour() ? kC07 : kC06; }
  double Clock() const override { return kClock3200; }
  // The sensor data port `port` last carried for sensor register `reg` since `mark`.
  uint32_t Port(uint16_t port, uint8_t reg, size_t mark = 0) const {
    return Sensor(uint32_t(port - 0x1000) << 8 | reg, mark);
  }
};

TEST_P(Cooled3200DriverTest, OpensWithTheFirmwareByteAndTheCapabilitiesOfItsFpga) {
  EXPECT_EQ(std::string(Models().at(GetParam().record)->family),
            std::string(GetParam().name).substr(0, 5));
  CCooledC06& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.version(), Colour() ? 1034 : 1035);
  EXPECT_EQ(d.trigger_rate(), !Colour());
  EXPECT_EQ(d.GetCaps() & 0x300008FFu, Colour() ? 0x30000003u : 0x30000043u);
  EXPECT_EQ(d.colour(), Colour());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled3200DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x432A),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Cooled3200DriverTest, StartsInBothReadoutsAtBothDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CCooledC06& d = Started(index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0400), index);
      EXPECT_EQ(Reg(0x0800), (index == 0 ? 3200u : 1600u) / 4);
      EXPECT_EQ(Reg(0x0900), index == 0 ? 2200u : 1100u);
      EXPECT_EQ(Reg(0x0B00), index == 0 ? (Colour() ? 0x13u : 0x14u) : (Colour() ? 17u : 16u));
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
      // The line length reaches the sensor (0xD8 / 0xD9 behind port 0x1002).
      const uint32_t line = LineLengthBase3200(index, Usb3(), deep);
      EXPECT_EQ(d.line_length(), (line + 1) & ~1u);
      EXPECT_EQ(Port(0x1002, 0xD8) | Port(0x1002, 0xD9) << 8, d.line_length());
      EXPECT_EQ(d.min_frame(), index == 0 ? 2256u : 1156u);
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 32}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 32, deep ? 2 : 1, buffer_),
                                                33000.0);
      // The stop: port 0x1002 = 1.
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Port(0x1002, 0x00, mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Cooled3200DriverTest, ExposureThroughThePortsAndTheFrameRateBounds) {
  CCooledC06& d = Started();
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure3200 e = ExposureOf3200(
      1000,
      {.line_length = d.line_length(), .precise = 100, .min_frame = 2256, .window_height = 2200});
  EXPECT_EQ(d.frame_length(), e.frame);
  EXPECT_EQ(d.shutter_lines(), e.shutter);
  EXPECT_EQ(Port(0x1002, 0xD4) | Port(0x1002, 0xD5) << 8 | Port(0x1002, 0xD6) << 16, e.frame);
  EXPECT_EQ(Port(0x1004, 0x40) | Port(0x1004, 0x41) << 8 | Port(0x1004, 0x42) << 16, e.shutter);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 49750u);
  EXPECT_EQ(Reg(0xEC26), 250u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), e.shutter);
  EXPECT_EQ(Reg(0x1002), 0x3400u);       // the bracket closed
  EXPECT_EQ(Port(0x1007, 0x9C), 0xFFu);  // the ordinary set in video mode
  EXPECT_EQ(d.GetMaxFrameRate(),
            MaxPrecise3200({.line_length = d.line_length(), .min_frame = 2256}));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  // A trigger mode: above 5 s the long set, 5 s the ordinary one; no shutter ticks.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetExpoTimeInternal(5000001), S_OK);
  EXPECT_EQ(Port(0x1007, 0x9C), 0xCCu);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 0u);
  ASSERT_EQ(d.SetExpoTimeInternal(5000000), S_OK);
  EXPECT_EQ(Port(0x1007, 0x9C), 0xFFu);
  // The trigger-rate FPGA bounds the rate by its own rule in a trigger mode.
  EXPECT_EQ(d.GetMinFrameRate(), Colour() ? 1u : 0u);
  d.m_trigger_mode = 0;
  // The gain through port 0x1007 and the sequencer steps by FPGA.
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Port(0x1007, 0x14), 60u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC45).size(), Colour() ? 0u : 1u);
  EXPECT_EQ(Reg(0xEC46), 49750u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC42, 0}, {0xEC43, 61}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled3200DriverTest, RegionFromTheBottomEdgeAndTheStillSwitch) {
  CCooledC06& d = Started();
  ASSERT_EQ(d.SetPrecise(100), S_OK);  // the exposure reaches the sensor once a rate is set
  EXPECT_EQ(d.AlignRoi({0, 0, 100, 10}), (RoiRect{0, 0, 256, 32}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({272, 100, 528, 1100});
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 1000u);
  EXPECT_EQ(Port(0x1003, 0x22, mark), 1100u & 0xFF);  // 2200 - 1100
  EXPECT_EQ(Port(0x1003, 0x23, mark), 1100u >> 8);
  EXPECT_EQ(Port(0x1003, 0x20, mark), 272u & 0xFF);
  d.WriteRoiRegisters({0, 0, 3200, 2200});
  EXPECT_EQ(Port(0x1003, 0x22), 0u);
  // The still switch to the binned readout: the readout's mode, the window of 1600 x
  // 1100, the exposure and gain again, the flush.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0400), (Values{1, 1}));
  EXPECT_EQ(Port(0x1002, 0x3C, mark), 0x11u);
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(Reg(0x0900), 1100u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());
  EXPECT_GE(StreamResets(mark), 1u);
  EXPECT_EQ(d.min_frame(), 1156u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled3200DriverTest, TriggerEngineByFpga) {
  CCooledC06& d = Started(0, 0, 1);
  // The start in a trigger mode: the engine on, one dummy exposure of 100 us strobed,
  // the exposure back.
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  const Values ticks = ValuesOf(0, 0xEC10);
  EXPECT_NE(std::find(ticks.begin(), ticks.end(), 95u * 50), ticks.end());
  EXPECT_EQ(Port(0x1006, 0x00), 1u);  // the sensor's trigger input on
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 32}));
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 256, 32, 1, buffer_).size(), 3u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // Continuous: the trigger-rate FPGA counts 0xFFFF, the one before runs free.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  if (Colour()) {
    EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{});
  } else {
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{});
  }
  // Stop and re-arm.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // External mixed, then video again.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 1u);
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Port(0x1006, 0x00, mark), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled3200DriverTest, CoolerFanHeaterThermometerAndRealTime) {
  CCooledC06& d = OpenRecord();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-50), S_OK);
  EXPECT_GE(win::SteadyMs() - before, 40u);
  ExpectTheFixedCooler(d);
}

TEST_P(Cooled3200DriverTest, RefusedWritesAreAnswered) {
  CCooledC06& d = Started();
  ExpectRefusalsAnswered(
      d, {
             {"start-up: the table", RefusedBulk(), [](CCooledC06& c) { return c.InitSensor(); }},
             {"bandwidth", RefusedBulk(), [](CCooledC06& c) { return c.SetBandwidth(100, false); }},
             {"exposure", RefusedBulk(), [](CCooledC06& c) { return c.SetExpoTimeInternal(1000); }},
             {"gain", RefusedBulk(), [](CCooledC06& c) { return c.SetExpoGainInternal(200); }},
             {"trigger switch", RefusedBulk(),
              [](CCooledC06& c) { return c.ApplyTriggerEnable(true); }},
             {"trigger stop", RefusedNext(), [](CCooledC06& c) { return c.SoftwareTrigger(0); }},
             {"trigger: the strobe", RefusedBulk(),
              [](CCooledC06& c) { return c.SoftwareTrigger(4); }},
         });
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled3200DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c

// The 4128 x 2808 class of the later board without the I/O block on its simulated
// cameras, the three rows on both records each: open, start in every readout mode at
// both depths with frames, exposure and gain into the sensor, speed, the region, the
// trigger's restart (one frame whatever the count, a failed start-up answered with the
// legacy start still sent), the triggered stop after a frame, cooler and thermometer.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_4128.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor4128Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12D1", "M12D1", 843, "SIM-M12D1", &kTB23, true},
    {"M12D1_USB2", "M12D1", 844, "SIM-M12D1-USB2", &kTB23, false},
    {"M11FF", "M11FF", 981, "SIM-M11FF", &kTB34, true},
    {"M11FF_USB2", "M11FF", 982, "SIM-M11FF-USB2", &kTB34, false},
    {"M121C", "M121C", 983, "SIM-M121C", &kTB35, true},
    {"M121C_USB2", "M121C", 984, "SIM-M121C-USB2", &kTB35, false},
};

class Family4128DriverTest : public cooled_a::testing::SensorWindowSimTest<CTb4128, Sensor4128Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  const Sensor4128Row& Row() const { return *GetParam().row; }
  CTb4128& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  CTb4128& Started(uint8_t resolution = 0, uint8_t format = 0) {
    CTb4128& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  uint32_t Trailer() const { return Row().trailer[0].form.length; }
  // What the camera object sends after the start-up: the start command, which lets the
  // frames out on this board.
  void StartCommand(CTb4128& d) { ASSERT_EQ(d.VenReq(VenSetup{0, 0x8A, 0, 0}, nullptr, 0, nullptr, false), S_OK); }
  // Legacy-initialisation requests (0x01) since `mark`, by step.
  Values LegacySteps(size_t mark) const {
    Values steps;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x01) steps.push_back(op.wire_value);
    return steps;
  }
};

TEST_P(Family4128DriverTest, OpensOnItsChipIdWithoutAVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128DriverTest, StartsInEveryModeAtBothDepths) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      const bool deep = format != 0;
      const Size4128 full = Row().sizes[mode];
      const uint64_t start = win::SteadyMs();
      CTb4128& d = Started(mode, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{Row().camera_mode[mode]});
      EXPECT_EQ(ValuesOf(0, 0xB400), Row().camera_list ? Values{7} : Values{});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), full.width / 8);
      EXPECT_EQ(Reg(0xA400), full.height);
      EXPECT_EQ(d.window_height(), full.height);
      EXPECT_EQ(d.line_length(), Row().line_length(d.m_speed, mode, deep, GetParam().usb3));
      EXPECT_EQ(I2c(0x3084), d.line_length() & 0xFF);
      EXPECT_EQ(I2c(0x3085), (d.line_length() >> 8) & 0xFF);
      EXPECT_EQ(I2c(0x3017), 0xA8u);  // out of standby
      EXPECT_EQ(Reg(0x0C00), d.m_fan_speed);
      // The settle time after the start-up.
      EXPECT_GE(win::SteadyMs() - start,
                uint64_t(cooled_a::A6FirstStartWaitMs(Row().form, mode, d.m_speed, deep, GetParam().usb3)));
      // The fixed table as one bulk of pairs: 227 for the all-pixel board, else 145.
      EXPECT_EQ(Reg(0x31E8), 0x20u);
      // Packing of the full frame.
      const cooled_a::A6Packing p = mode < 2 ? cooled_a::A6PackingOf(full.width, full.height, deep, false)
                                             : cooled_a::A6PackingOf(2 * full.width, full.height / 2, deep, false);
      EXPECT_EQ(Reg(Row().packing_three ? 0x5A00 : 0x5C00), p.word);
      d.StopCamera();
      EXPECT_EQ(Reg(0x0C00), 0u);
      EXPECT_EQ(I2c(0x3033), 0x30u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
      cam = nullptr;
    }
  }
}

TEST_P(Family4128DriverTest, FramesOfARegion) {
  CTb4128& d = Started(2);
  StartCommand(d);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  EXPECT_EQ(Reg(0xA200), 32u);
  EXPECT_EQ(Reg(0xA400), 128u);
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, 1, buffer_, Trailer());
  for (size_t i = 1; i < frames.size(); ++i) {
    if (Row().trailer[0].form.decodes) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    } else {
      EXPECT_EQ(frames[i].info.flag & 3u, 0u);  // no counter, no time stamp
    }
  }
}

TEST_P(Family4128DriverTest, ExposureGainAndSpeedReachTheSensor) {
  CTb4128& d = Started(1);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l = Row().line_length(0, 1, false, GetParam().usb3);
  EXPECT_EQ(d.line_length(), l);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const cooled_a::A6FirstExposure x =
      cooled_a::A6FirstExposureOf(Row().form, Row().readouts[1], 10000, l, Row().sizes[1].height);
  EXPECT_EQ(I2c(0x302C), x.shutter & 0xFF);
  EXPECT_EQ(I2c(0x30A9), x.frame_length & 0xFF);
  EXPECT_EQ(I2c(0x300E), 0u);
  // Above 65535 lines the frame length counts thousands of lines.
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(70000ull * l / 60)), S_OK);
  EXPECT_EQ(I2c(0x300E), 0xE7u);
  EXPECT_EQ(I2c(0x300F), 3u);
  EXPECT_EQ(I2c(0x302C), 8u);
  ASSERT_EQ(d.SetExpoGainInternal(2500), S_OK);
  const cooled_a::A6FirstGain g = GainOf4128(Row(), 1, 2500, d.PlbGetCG());
  EXPECT_EQ(I2c(0x300A), g.code & 0xFFu);
  EXPECT_EQ(I2c(0x3012), g.step);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
}

TEST_P(Family4128DriverTest, TheTriggerRestartsTheSensorForOneFrame) {
  CTb4128& d = OpenRecord();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());  // only a trigger starts the sensor
  d.SetTriggerMode(0);
  EXPECT_TRUE(d.AlignRoi({100, 10, 500, 500}) == RoiRect{});  // no region in a trigger mode
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000).size(), 1u);  // one restart whatever the count
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_FALSE(d.trigger_init());
  // A failed start-up is answered; the legacy start still runs and the flag is cleared.
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the bulk pair tables
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_FALSE(d.trigger_init());
  // A depth change in a trigger mode writes nothing; the next trigger takes it.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  // Back to video: the sensor starts again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x2000).size(), 1u);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128DriverTest, ATriggeredFrameStopsTheSensor) {
  CTb4128& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  StartCommand(d);
  const size_t mark = cam->trace().Mark();
  (void)ReadFrames(d, 1, 2048, 1080, 1, buffer_, Trailer());
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});  // the inverse of the 8-bit depth
  EXPECT_EQ(LegacySteps(mark), Values{0});
  EXPECT_EQ(StreamResets(mark), 1u);
}

TEST_P(Family4128DriverTest, CoolerFanAndThermometer) {
  CTb4128& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x2600), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(d.cooler_flag(), 1);
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);  // no heater on this board
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family4128DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b

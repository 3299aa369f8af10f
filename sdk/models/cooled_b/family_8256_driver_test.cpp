// The 8256 x 5616 class of the later board without the I/O block on its simulated
// camera, both records and both firmware generations: open, start in every readout
// mode at both depths with frames paced by the camera, exposure and gain, conversion
// gain only where the second generation has it, a region, depth, the frame-count
// trigger, cooler and heater, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_8256.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// name ends up in the test name through the generator at the bottom, and gtest accepts just
// letters, digits and underscores there, hence M12AB_USB2 beside the model's dashes. usb3 selects
// the line length the tests expect from LineLength8256.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
// gtest finds PrintTo by argument lookup and prints a failing parameter by its name instead of as
// raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12AB", 1007, "SIM-M12AB", true},
    {"M12AB_USB2", 1008, "SIM-M12AB-USB2", false},
};

class Family8256DriverTest : public testing::LaterBoardSimTest<CTb8256, Sensor8256Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb8256& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB47); }
  // The stream, the sample format and the trigger mode are all in place before StartCamera, so the
  // start-up itself runs with them.
  CTb8256& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb8256& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  // The last value written to a sensor register since the mark. 0xFFFF stands for no write at all,
  // which a one-byte register value cannot be mistaken for.
  uint32_t Own(uint32_t reg, size_t mark = 0) const {
    uint32_t data = 0xFFFF;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) data = value;
    return data;
  }
};

TEST_P(Family8256DriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  // Eight rounds, four modes at two depths, each on a freshly opened camera, so no register value
  // carries over from one round to the next.
  for (uint8_t mode = 0; mode < 4; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      const bool deep = format != 0;
      CTb8256& d = Started(mode, format);
      const ResolutionEntry& full = Models().at(GetParam().record)->restab[mode];
      EXPECT_TRUE(d.SecondGeneration());
      EXPECT_EQ(Reg(0x2000), mode);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Own(0x3000), 0x00u);
      // Mode 0 has its conversion gain fixed at 1; the other modes take it from PlbGetCG().
      EXPECT_EQ(Own(0x3092), mode == 0 || d.PlbGetCG() != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), full.width / 4);
      EXPECT_EQ(Reg(0xA400), full.height);
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(d.line_length(), LineLength8256(d.m_speed, mode, deep, GetParam().usb3, true));
      EXPECT_EQ(Own(0x3084), SensorLine8256(mode, deep) & 0xFFu);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      // The small region keeps the frames short. ReadFrames expects exactly 256 x 128, so the
      // alignment has to leave this rectangle as it is.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      // Lines per frame (high word in 0x4000, low word in 0x5000) times ticks per line, at 48
      // ticks a microsecond. Read after the exposure is set, because that can change the frame
      // length.
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 48.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      // Marked here so that the checks below see the writes of StopCamera and not those of the
      // start.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Own(0x3000, mark), 0x13u);
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The stream and the driver go before the camera they work on is unplugged; the next round
      // then opens a new one.
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
      cam = nullptr;
    }
  }
}

TEST_P(Family8256DriverTest, ExposureGainConversionGainRegionAndDepth) {
  CTb8256& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000), S_OK);  // 1000 s stretches the frame only
  // The expected frame length comes from the line length the driver really holds, all 5616 rows
  // and mode 0.
  const Exposure8256 e = ExposureOf8256(1000000000, d.line_length(), 5616, 0, true);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), e.vmax);
  EXPECT_EQ(Own(0x302C), 12u);
  ASSERT_EQ(d.SetExpoGainInternal(4000), S_OK);
  // 4000 % is a factor of 40: 2048 - 2048 / 40 = 1996.8, cut to 1996 or 0x07CC, so 0xCC goes to
  // the low register and 0x07 to the high one.
  EXPECT_EQ(Own(0x300A), 1996u & 0xFF);
  EXPECT_EQ(Own(0x300B), 1996u >> 8);
  // Mode 0 has no conversion gain switch, and nothing is written.
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));  // {96, 8, 256, 72}
  // The aligned region is 256 - 96 = 160 columns by 72 - 8 = 64 rows. The width register counts
  // groups of four columns, so it holds 40, while the height register holds plain rows.
  EXPECT_EQ(Reg(0xA200), 40u);
  EXPECT_EQ(Reg(0xA400), 64u);
  EXPECT_EQ(Own(0x3036, mark), 96u + 96);
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // The packing word is expected for 160 x 64: a change of depth keeps the region set above and
  // does not return to the full frame.
  EXPECT_EQ(Reg(0x5A00), PackingOf8256(160, 64, true, true).word);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family8256DriverTest, FirstGenerationClockGainAndNoConversionGain) {
  // Version 0x03FF selects the first generation. The ASSERT on SecondGeneration() guards the rest,
  // as the expectations below hold for that generation alone.
  CTb8256& d = OpenWithVersion(GetParam().record, GetParam().model, kTB47, 0x03FF);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  ASSERT_FALSE(d.SecondGeneration());
  // Mode 1 is the telling case: on the second generation its start writes 0x3092, here neither the
  // start nor SetConversionGain may touch it.
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.line_length(), LineLength8256(d.m_speed, 1, false, GetParam().usb3, false));
  EXPECT_EQ(Own(0x3092), 0xFFFFu);  // never written on this generation
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  // 2048 - 2048 / 4 = 1536, or 0x0600: low byte 0, high byte 6.
  EXPECT_EQ(Own(0x300A), 1536u & 0xFF);  // 100 % as 400 %
  EXPECT_EQ(Own(0x300B), 1536u >> 8);
}

TEST_P(Family8256DriverTest, FrameCountTriggerCoolerAndHeater) {
  CTb8256& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0A00), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The count is preceded by a 0, so both writes must appear, in this order.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  // One stalled transfer has to fail the whole trigger before 0x0A00 is touched. The fault is
  // cleared at once so that it cannot reach the steps below.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{});
  // The field already holds the new mode when SetTriggerMode runs; the argument is the mode being
  // left.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // Targets are signed tenths of a degree: -100 is -10.0 degrees, 0xFF9C in 16-bit two's
  // complement.
  EXPECT_EQ(Reg(0x2600), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  // Cooling takes time, so two minutes pass on the driver's clock. The check asks for a reading
  // below zero, not for the target itself.
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  // A higher level gives a smaller value, and level 4 writes 0 with the heater still enabled in
  // 0x4500. Level 0 is what clears the enable.
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x4700), value);
    EXPECT_EQ(Reg(0x4500), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x4500), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family8256DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b

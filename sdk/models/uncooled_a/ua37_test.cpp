// Ua37: its arithmetic against the camera's numbers (exposure by index, port and depth,
// the long line length past 0x1FFFF lines, a zero exposure and a zero line length; the
// gain table and its continuation; line lengths), then the driver on both records'
// simulated cameras: an open and a start that read nothing of the sensor, frames (a
// still the second of two reads), exposure that writes the line length only when it
// changes, gain, speed, the still switch keeping the video exposure's light, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sensor_i2c_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/uncooled_a/ua37.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Values;

TEST(Ua37Arithmetic, ExposureByIndexPortAndDepth) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    bool usb3, deep;
    ExposureUa37Result want;
  } cases[] = {
      {"USB 3, 8 bits, 10 ms", 10000, 3732, 0, true, false, {3732, 303, 1608, 1305}},
      {"USB 3, deep", 10000, 3732, 0, true, true, {3732, 143, 1608, 1465}},
      {"USB 2", 10000, 3732, 0, false, false, {3732, 76, 1608, 1532}},
      {"binned: 28.236 and n x 4", 10000, 3732, 1, true, false, {3732, 304, 1608, 1304}},
      {"longer than the frame", 2000000, 3732, 0, true, false, {3732, 60527, 60527, 0}},
      {"past 0x1FFFF lines: line length 4095", 10000000, 3732, 0, true, false, {4095, 275809, 0x1FFFF, 0}},
      {"exposure 0", 0, 3732, 0, true, false, {3732, 0, 1608, 1608}},
      {"line length 0", 10000, 0, 0, true, false, {4095, 276, 1608, 1332}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureUa37(c.t, c.l, c.index, c.usb3, c.deep), c.want);
  }
}

TEST(Ua37Arithmetic, GainTableAndItsContinuation) {
  const struct {
    uint32_t gain;
    uint16_t want;
  } cases[] = {{100, 299}, {162, 729}, {163, 739}, {264, 1983}, {400, 62399}, {50, 299}, {0, 299}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeUa37(c.gain), c.want);
  }
  EXPECT_EQ(LineLengthUa37(0), 3732u);
  EXPECT_EQ(LineLengthUa37(1), 2986u);
  EXPECT_EQ(LineLengthUa37(2), 2488u);
  EXPECT_EQ(LineLengthUa37(7), 2488u);
}

struct Record {
  const char* name;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua37_M3731", 1060, "SIM-M3731"}, {"Ua37_M3731_USB2", 1061, "SIM-M3731-USB2"}};

class Ua37DriverTest : public testing::SensorI2cSimTest<CUa37, RowUa37>, public ::testing::WithParamInterface<Record> {
 protected:
  CUa37& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa37); }
  // Sensor register `reg` as camera register 0x1000 + reg holds it.
  uint32_t S(uint32_t reg) const { return Reg(0x1000 + reg); }
  Values SensorWrites(size_t mark, uint32_t reg) const { return ValuesOf(mark, 0x1000 + reg); }
};

TEST_P(Ua37DriverTest, StartsAtBothIndexesWithoutReadingTheSensor) {
  const bool usb3 = (Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0;
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      CUa37& d = Started(OpenRecord(), resolution, format);
      const bool hd = d.PlbIsHighDepth();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterRead) - Reads(0, 0xFEFF), 0u);
      EXPECT_EQ(Requests(0, 0x25), 2u);  // the start's reset and the set-up's
      EXPECT_EQ(SensorWrites(0, 0x00), (Values{0x44, 0x44}));
      EXPECT_EQ(S(0x29), 0xC1u);
      EXPECT_EQ(S(0x25), resolution == 0 && hd ? 0x43u : 0x42u);
      EXPECT_EQ(S(0x02), resolution == 1 ? 0x12u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{hd ? 1u : 0u});
      EXPECT_EQ(Reg(0x2000), resolution == 1 ? 1u : usb3 && hd ? 0x10u : 0u);
      EXPECT_EQ(S(0x07) | S(0x08) << 8, LineLengthUa37(d.m_speed));
      const uint32_t w = resolution == 0 ? 2048 : 1024, h = resolution == 0 ? 1536 : 768;
      SendFrames(w, h, hd);
      EXPECT_EQ(ReadFrames(d, 2, w, h, hd ? 2 : 1, buffer_, 0).size(), 2u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x1000, 0x45}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Ua37DriverTest, ExposureGainSpeedAndStillSwitch) {
  CUa37& d = Started(OpenRecord(), 0, 0);
  const bool usb3 = (Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ExposureUa37Result x = ExposureUa37(10000, 3732, 0, usb3, false);
  EXPECT_EQ(S(0x09) | S(0x0A) << 8 | S(0x0B) << 16, x.frame);
  EXPECT_EQ(S(0x0C) | S(0x0D) << 8, x.shutter);
  EXPECT_TRUE(SensorWrites(mark, 0x07).empty());  // the line length unchanged
  // Past 0x1FFFF lines the line length 4095 is written once and stays.
  ASSERT_EQ(d.SetExpoTimeInternal(20000000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x07), Values{0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x08), Values{0x0F});
  EXPECT_EQ(d.written_line_length(), 4095u);
  EXPECT_EQ(S(0x0C) | S(0x0D) << 8, 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x05), Values{0xBF});
  EXPECT_EQ(SensorWrites(mark, 0x06), Values{3});
  EXPECT_EQ(SensorWrites(mark, 0x61), Values{60});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x07).front(), 0xAAu);
  EXPECT_EQ(d.written_line_length(), 2986u);
  // A still at index 1 from video at index 0: a quarter of the video exposure at line
  // length 3732.
  const uint32_t video = d.PlbGetExpoTime();
  ASSERT_GE(video, 4u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(d.line_length(), 3732u);
  const ExposureUa37Result still = ExposureUa37(video / 4, 3732, 1, usb3, false);
  EXPECT_EQ(S(0x09) | S(0x0A) << 8 | S(0x0B) << 16, still.frame);
  EXPECT_EQ(S(0x0C) | S(0x0D) << 8, still.shutter);
  EXPECT_EQ(SensorWrites(mark, 0x00), Values{0x44});
  EXPECT_EQ(Requests(mark, 0x25), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(S(0x07) | S(0x08) << 8, LineLengthUa37(d.m_speed));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Ua37DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a

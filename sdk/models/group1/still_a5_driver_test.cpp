// Row A5 on a simulated camera of its record: sensor-side timing as pair lists, the
// mirrored window, and the still switch; the line lengths of both still rows.
#include "models/group1/still_driver.h"

#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

// The line-length laws of both rows, through their rows: A5's USB2 values saturate at
// the 16-bit register, A6's follow the readout index.
TEST(StillRows, LineLengthsOfEachRow) {
  const struct {
    const StillRow* row;
    uint16_t level;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t line_length;
  } kCases[] = {
      {&kStillA5, 0, true, 0, true, 6560},
      {&kStillA5, 4, true, 1, false, 546},
      {&kStillA5, 1, false, 0, true, 32800},
      {&kStillA5, 0, false, 0, true, 0xFFFF},  // 32800 doubled would be 65600
      {&kStillA5, 0, false, 1, true, 29648},
      {&kStillA5, 9, true, 0, false, 500},
      {&kStillA6, 0, true, 0, true, 4800},
      {&kStillA6, 1, true, 1, false, 482},
      {&kStillA6, 2, true, 2, true, 284},
      {&kStillA6, 0, false, 0, true, 40000},
      {&kStillA6, 5, true, 0, false, 740},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.row->line_length(c.level, c.usb3, c.resolution, c.deep), c.line_length)
        << c.row->sensor.name << " level " << c.level << " usb3 " << c.usb3 << " index " << int(c.resolution)
        << " deep " << c.deep;
  }
}

using StillA5Test = testing::DriverSimTest<StillDriver, StillRow>;

TEST_F(StillA5Test, TimingWindowAndStillSwitch) {
  StillDriver& d = Open(8, "SIM-M15BA", kStillA5);
  EXPECT_EQ(d.feature_level(), 56);
  EXPECT_EQ(d.GetCaps() & 0x20000u, 0x20000u);  // firmware byte 56 or more
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0x2000), 0u);
  EXPECT_EQ(Reg(0xA600), 11u);
  EXPECT_EQ(Reg(0xA800), 34u);
  ASSERT_EQ(d.SetSpeedInternal(4, true), S_OK);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, 730u);
  // 60 s at line length 730: 762,842 lines of a line stretched to 5840.
  ASSERT_EQ(d.SetExpoTimeInternal(60000000), S_OK);
  EXPECT_EQ(I2c(0x3028) | I2c(0x3029) << 8 | I2c(0x302A) << 16, 762850u);
  EXPECT_EQ(I2c(0x3050), 8u);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, 5840u);
  EXPECT_EQ(I2c(0x3001), 0u);
  // Full resolution runs mirrored: a region ending 32 columns from the right edge
  // starts at sensor column 32.
  const RoiRect aligned = d.AlignRoi({3000, 100, 3800, 600});
  EXPECT_EQ(aligned, (RoiRect{2992, 100, 3808, 600}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(I2c(0x303C) | I2c(0x303D) << 8, 32u);
  EXPECT_EQ(Reg(0xA200), 816u / 4);
  // The still switch changes the readout while the sensor is stopped.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x2000), 1u);
  EXPECT_EQ(Reg(0xA600), 1u);  // (0 + 4) / 4
  EXPECT_EQ(Reg(0xA800), 18u);
  EXPECT_EQ(I2c(0x3002), 0u);  // master start again
  // Binned, the columns run as they come: the FPGA cuts from the region's left edge.
  d.WriteRoiRegisters({100, 100, 900, 500});
  EXPECT_EQ(Reg(0xA600), 26u);  // (100 + 4) / 4
  EXPECT_EQ(Reg(0xA800), 118u);
  d.StopCamera();
  EXPECT_EQ(I2c(0x3002), 1u);
  EXPECT_EQ(I2c(0x3000), 1u);
}

// The controls A6 lacks: the conversion gain at 0x3030, the black level in the 10-bit
// 0x30DC/0x30DD, and the board's temperature.
TEST_F(StillA5Test, ConversionGainBlackLevelAndTemperature) {
  StillDriver& d = Open(8, "SIM-M15BA", kStillA5);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const int32_t mode : {1, 0}) {
    ASSERT_EQ(d.SetConversionGain(mode), S_OK);
    EXPECT_EQ(I2c(0x3030), uint32_t(mode));
  }
  // 8-bit samples count four each; the register keeps two bits above its low byte.
  const struct {
    int32_t level;
    uint32_t reg;
  } kLevels[] = {{100, 400}, {300, 0x0B0}};  // 1200 is 0x4B0
  for (const auto& c : kLevels) {
    ASSERT_EQ(d.SetBlackLevel(c.level), S_OK);
    EXPECT_EQ(I2c(0x30DC) | I2c(0x30DD) << 8, c.reg) << c.level;
  }
  cam->SetTemperatureEighths(-36);  // -4.5 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -45);
}

}  // namespace
}  // namespace ostrel

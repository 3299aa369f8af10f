// Row A6 on a simulated camera of its record: inverse gain, the mirrored window in
// three readouts, the image-processor set-up at start, and the still switch.
#include "models/group1/still_driver.h"

#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

using StillA6Test = testing::DriverSimTest<StillDriver, StillRow>;

TEST_F(StillA6Test, GainWindowAndStillSwitch) {
  StillDriver& d = Open(10, "SIM-M1556", kStillA6);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);  // register 0xFE00 on this row
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0xF400), 4u);  // Bayer code and demosaic of the camera-side processor
  EXPECT_EQ(Reg(0xF600), 1u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(I2c(0x3042), 0x00u);
  EXPECT_EQ(I2c(0x3043), 6u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // kept from the division: unity
  EXPECT_EQ(I2c(0x3043), 0u);
  const RoiRect aligned = d.AlignRoi({100, 0, 905, 400});
  EXPECT_EQ(aligned, (RoiRect{96, 0, 912, 400}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(I2c(0x3058) | I2c(0x3059) << 8, 5440u - 912 + 120);  // mirrored columns
  EXPECT_EQ(I2c(0x3011) | I2c(0x3012) << 8, (3694u - 400) / 8);
  EXPECT_EQ(Reg(0x0800), 816u / 4);
  EXPECT_EQ(Reg(0x0900), 400u);
  // A region to the right edge stays on the sensor (5440 is no multiple of 12).
  const RoiRect edge = d.AlignRoi({4000, 0, 5440, 400});
  EXPECT_EQ(edge, (RoiRect{3996, 0, 5440, 400}));
  d.WriteRoiRegisters(edge);
  EXPECT_EQ(I2c(0x3058) | I2c(0x3059) << 8, 120u);  // the mirrored start lies on the sensor
  EXPECT_EQ(Reg(0x0800), (5440u - 3996) / 4);
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(Reg(0x0400), 2u);
  EXPECT_EQ(Reg(0x0A00), 1u);
  EXPECT_EQ(Reg(0x0900), 1216u);
  // The binned readouts run mirrored too: readout 2 (1824 wide) starts at three columns
  // a step from the right edge.
  d.WriteRoiRegisters({96, 0, 912, 400});
  EXPECT_EQ(I2c(0x3058) | I2c(0x3059) << 8, (1824u - 912) * 3 + 120);
  EXPECT_EQ(I2c(0x3000), 0u);
  d.StopCamera();
  EXPECT_EQ(I2c(0x3000), 1u);
}

// A6 has no conversion gain, black level or temperature of its own: the base's answers,
// and nothing goes to the camera.
TEST_F(StillA6Test, NoConversionGainBlackLevelOrTemperature) {
  StillDriver& d = Open(10, "SIM-M1556", kStillA6);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(d.SetBlackLevel(100), E_NOTIMPL);
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_TRUE(cam->trace().Since(mark).empty());
}

}  // namespace
}  // namespace ostrel

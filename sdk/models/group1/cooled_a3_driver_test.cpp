// Row A3 on a simulated camera of its record: writes through the FPGA's sensor window,
// 0.1 dB gain, the frame-length base, cooling in its list forms, and the tail light
// from FPGA version 1056.
#include "models/common/cooled_a3_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "camsim/sensor_personality.h"
#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

struct CooledA3Test : testing::DriverSimTest<CooledA3Driver, SonyCmosRow> {
  // Values written to sensor-window bank `bank` since `mark`.
  std::vector<uint32_t> BankWrites(size_t mark, uint16_t bank) {
    std::vector<uint32_t> values;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kRegister && op.address == 0x1000u + bank) values.push_back(op.value);
    }
    return values;
  }
};

TEST_F(CooledA3Test, ExposureAndGainThroughTheSensorWindow) {
  CooledA3Driver& d = Open(4, "SIM-M15CE", kRowA3);
  EXPECT_EQ(d.GetCaps() & 0x10u, 0x10u);  // version 1056
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.frame_length_base(), 2200u);
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 3200, 2200}));
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 880u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x0600), 2256u);
  // Shutter 2199 = 0x897: its three bytes to bank 4, addresses 0x40..0x42.
  EXPECT_EQ(BankWrites(mark, 4), (std::vector<uint32_t>{0x4097, 0x4108, 0x4200}));
  EXPECT_EQ(BankWrites(mark, 2), (std::vector<uint32_t>{0x3401, 0x3400}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(BankWrites(mark, 7), (std::vector<uint32_t>{0x1478, 0x1500}));
  // A region changes the frame-length base with the window height.
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 1000, 900}));
  EXPECT_EQ(d.frame_length_base(), 816u);  // rows 96..912 on the 16-row grid
  EXPECT_EQ(Reg(0x0900), 816u);
}

TEST_F(CooledA3Test, CoolingInListFormsAndLights) {
  CooledA3Driver& d = Open(4, "SIM-M15CE", kRowA3);
  camsim::SensorPersonality* device = sim.Personality(*cam);
  ASSERT_NE(device, nullptr);
  device->SetSensorTemperature(-20.0);
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kCameraWait), 2u);  // the waits run in the camera
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_TRUE(device->Thermal().cooler_on);
  EXPECT_EQ(Reg(0x4800), 48u);
  ASSERT_EQ(d.SetHeat(0), S_OK);
  ASSERT_EQ(d.SetTaillight(1), S_OK);
  EXPECT_EQ(Reg(0x2000), 1u);
}

}  // namespace
}  // namespace ostrel

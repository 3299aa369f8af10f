// Row A2 on a simulated camera of its record: the sensor at I2C address 0x20 behind its
// hold register, inverse-gain codes, the readout windows and the hardware reset.
#include "models/group1/cooled_a2_driver.h"

#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

TEST(CooledA2, LinePeriodsAndWindows) {
  EXPECT_EQ(LinePeriodA2(0, true, 1, true), 7800u);
  EXPECT_EQ(LinePeriodA2(1, true, 3, false), 1200u);
  EXPECT_EQ(LinePeriodA2(0, false, 1, false), 39600u);
  EXPECT_EQ(LinePeriodA2(7, false, 0, true), 736u);
  // Index 1 (4128 x 2808) at (0, 0): column end 4128 + 136, row cut 0, 21 triples.
  const HwList list = WindowListA2(1, 4128, 2808, 0, 0);
  ASSERT_EQ(list.triples().size(), 21u);
  EXPECT_EQ(list.triples()[4], (HwTriple{kTargetSensor20, 0x3038, (4128 + 136) & 0xFF}));
  EXPECT_EQ(list.triples()[5], (HwTriple{kTargetSensor20, 0x3039, ((4128 + 136) >> 8) & 0x3F}));
  EXPECT_EQ(list.triples()[7], (HwTriple{kTargetSensor20, 0x30E0, 1}));
  EXPECT_EQ(list.triples().back(), (HwTriple{kTargetFpga, 0x0B00, 0x10}));
  // Indexes 3 and 4 program the FPGA's window only.
  EXPECT_EQ(WindowListA2(3, 2048, 1080, 64, 8).triples().size(), 4u);
  EXPECT_EQ(WindowListA2(3, 2048, 1080, 64, 8).triples()[2].value, 64 / 4 + 4);
}

using CooledA2Test = testing::DriverSimTest<CooledA2Driver, SonyCmosRow>;

TEST_F(CooledA2Test, ExposureGainAndReset) {
  CooledA2Driver& d = Open(2, "SIM-M12A9", kRowA2);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(3), S_OK);
  bool reset = false;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) reset |= op.request == 0x25;
  EXPECT_TRUE(reset);
  EXPECT_EQ(Reg(0x0400), 3u);
  EXPECT_EQ(Reg(0x0A00), 4u);  // x / 4 + 4 at index 3
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 1200u);
  EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, 1200u);  // index 3 takes the line period itself
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0x0600), 1252u);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, 852u);
  EXPECT_EQ(I2c(0x302B), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x300A), 0u);
  EXPECT_EQ(I2c(0x300B), 4u);
  EXPECT_EQ(d.SetTaillight(1), E_NOTIMPL);
  d.StopCamera();
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(I2c(0x3033), 0x30u);
}

}  // namespace
}  // namespace ostrel

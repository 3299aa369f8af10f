// Row A4 on simulated cameras of its record: version-dependent timing, the sensor's
// line period, cooling and lights through the shared bodies, the binned window, and
// the position receiver's longer trailer.
#include "models/group1/cooled_a4_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

using camsim::Space;

using CooledA4Test = testing::DriverSimTest<CooledA4Driver, SonyCmosRow>;

TEST_F(CooledA4Test, TimingFollowsTheFpgaVersion) {
  CooledA4Driver& d = Open(6, "SIM-M157C", kRowA4);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 1064);
  EXPECT_EQ(d.GetCaps() & 0x4011u, 0x4011u);  // HDR gain and offset, reload, tail light from 1056
  EXPECT_EQ(d.GetLineTime(), 20000u);          // initial line period 1000 at 50 MHz
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.receiver(), 0);  // 0x9999: none
  EXPECT_EQ(Reg(0x1F0E), 4080u);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 900u);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, 900u);
  EXPECT_EQ(I2c(0x3001), 0u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0x0600), 2280u);                       // H + 120
  EXPECT_EQ(I2c(0x3050) | I2c(0x3051) << 8, 2280u - 556);  // n = 10000 x 50 / 900, rounded
  ASSERT_EQ(d.SetExpoGainInternal(142), S_OK);         // high conversion gain: 237 % after truncation
  EXPECT_EQ(I2c(0x306C), 24u);
}

TEST_F(CooledA4Test, CoolingAndLights) {
  CooledA4Driver& d = Open(6, "SIM-M157C", kRowA4);
  camsim::SensorPersonality* device = sim.Personality(*cam);
  ASSERT_NE(device, nullptr);
  device->SetSensorTemperature(-20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_TRUE(device->Thermal().cooler_on);
  EXPECT_GE(d.GetTecVoltage(), 0);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  ASSERT_EQ(d.SetHeat(3), S_OK);
  EXPECT_EQ(Reg(0x4E00), 150u);
  EXPECT_EQ(Reg(0x4D00), 1u);
  ASSERT_EQ(d.SetTaillight(1), S_OK);
  EXPECT_EQ(Reg(0x2000), 1u);
  EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
}

TEST_F(CooledA4Test, BinnedWindowAndPositionReceiver) {
  CooledA4Driver& d = Open(6, "SIM-M157C-GPS", kRowA4);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(d.receiver(), 1);
  EXPECT_EQ(d.FrameRead().trailer->length, 132u);
  // Binned: x, w, y and h doubled before the additions; FPGA start 11, 0x10.
  EXPECT_EQ(Reg(0x0A00), 11u);
  EXPECT_EQ(Reg(0x0B00), 0x10u);
  EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, 2u * 1920 + 48);
  EXPECT_EQ(I2c(0x3046) | I2c(0x3047) << 8, 2u * 1080 + 48);
  // The ring packs 8 more with the receiver: c = 1920 x 1080 / 16.
  EXPECT_EQ(Reg(0x5A00), ((1920u * 1080 / 16 + 8) % 64) << 8);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using camsim::Op;
using camsim::OpKind;

using CooledA4ConversionGainTest = testing::DriverSimTest<CooledA4Driver, SonyCmosRow>;

// Operations of `ops` in the order they reached the camera, as short names.
std::vector<std::string> Steps(const std::vector<Op>& ops) {
  std::vector<std::string> steps;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind == OpKind::kBulkListBegin && i + 1 < ops.size()) {
      char step[40];
      std::snprintf(step, sizeof step, "list %u from 0x%04X", op.value, ops[i + 1].address);
      steps.push_back(step);
    }
  }
  return steps;
}

TEST_F(CooledA4ConversionGainTest, BlockExposureModeRegistersAndGain) {
  CooledA4Driver& d = Open(6, "SIM-M157C", kRowA4);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    int32_t mode;
    std::vector<std::string> steps;
  };
  // Lists by size and first register: the block (0x301A leads both), the exposure
  // (0x0500), the mode registers (0x0C00), in HDR the black level (0x1F10), the gain.
  const Case cases[] = {
      {2, {"list 29 from 0x301A", "list 7 from 0x0500", "list 2 from 0x0C00", "list 3 from 0x1F10", "list 4 from 0x3001"}},
      {1, {"list 14 from 0x301A", "list 7 from 0x0500", "list 2 from 0x0C00", "list 4 from 0x3001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(c.mode), S_OK);
    EXPECT_EQ(Steps(cam->trace().Since(mark)), c.steps);
    EXPECT_EQ(Reg(0x0C00), c.mode == 2 ? 2u : 0u);
    if (c.mode == 2) {
      EXPECT_EQ(I2c(0x3081), 2u);
    } else {
      EXPECT_EQ(I2c(0x3030), 1u);
    }
  }
}

}  // namespace
}  // namespace ostrel

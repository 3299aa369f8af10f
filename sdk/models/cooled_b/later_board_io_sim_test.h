// Fixture of the driver tests of the sensor families on the later cooled board with the
// I/O block: the sensor-window fixture, a camera unplugged between opens of one test,
// and the board's cooling checks every such class passes the same way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b::testing {

template <class Driver, class Row>
class LaterBoardIoSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;

  // The frame source, the driver and the camera gone, for the next open.
  void Unplug() {
    Base::stream_.reset();
    Base::driver.reset();
    Base::sim.Unplug(*Base::cam);
    Base::cam = nullptr;
  }

  // 20.0 °C reads 200; the target -10.0 °C (0x4300 = 0xFF9C) is reached on the virtual
  // clock with the cooler on; heater levels 1-4 set 0x4E00 and switch 0x4D00 on, level 0
  // off; fan 0 switches the cooler off and clears its flag; a thermometer that cannot be
  // read leaves the caller's value.
  void ExpectTheBoardsCooling(Driver& d) {
    auto& cam = *Base::cam;
    Base::sim.Personality(cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(Base::Reg(0x4300), 0xFF9Cu);
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(d.cooler_flag(), 1);
    win::SleepMs(120000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_LT(tenths, 0);
    EXPECT_GE(tenths, -100);
    for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}}) {
      ASSERT_EQ(d.SetHeat(level), S_OK);
      EXPECT_EQ(Base::Reg(0x4E00), value);
      EXPECT_EQ(Base::Reg(0x4D00), 1u);
    }
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Base::Reg(0x4D00), 0u);
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_EQ(d.cooler_flag(), 0);
    EXPECT_FALSE(Base::sim.Personality(cam)->Thermal().cooler_on);
    Base::ExpectAnUnreadableTemperatureLeavesTheValue(d);
    EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::cooled_b::testing

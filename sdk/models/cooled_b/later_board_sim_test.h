// Fixture of the driver tests of the group-B classes on the later board without the I/O
// block: the sensor-window fixture plus the cooling check these classes share through
// LaterBoardModel and their board-control row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "camsim/sensor_personality.h"
#include "models/cooled_a/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b::testing {

template <class Driver, class Row>
class LaterBoardSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;

  // 20.0 °C reads 200; the target -10.0 °C goes to 0x2600; the cooler switched on (third
  // start entry 48) brings the sensor below 0 °C within two minutes and not below the
  // target; the stop switches the fan off and the cooler with it; a thermometer that
  // cannot be read leaves the caller's value.
  void ExpectTheCoolerSettlesAndTheStopSwitchesItOff(Driver& d) {
    camsim::SensorPersonality& p = *Base::sim.Personality(*Base::cam);
    p.SetSensorTemperature(20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(Base::Reg(0x2600), 0xFF9Cu);
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(d.cooler_flag(), 1);
    EXPECT_EQ(Base::ValuesOf(0, 0xA000).back(), 48u);
    EXPECT_TRUE(p.Thermal().cooler_on);
    win::SleepMs(120000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_LT(tenths, 0);
    EXPECT_GE(tenths, -100);
    d.StopCamera();
    EXPECT_EQ(d.cooler_flag(), 0);
    EXPECT_FALSE(p.Thermal().cooler_on);
    EXPECT_FALSE(p.Thermal().fan_running);
    Base::ExpectAnUnreadableTemperatureLeavesTheValue(d);
    EXPECT_EQ(Base::cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::cooled_b::testing

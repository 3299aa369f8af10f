// Fixture of the driver tests of the group-B classes on the later board without the I/O
// block: the sensor-window fixture plus the cooling check these classes share through
// LaterBoardModel and their board-control row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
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
    ExpectTheCoolerReachesItsTarget(d, 0x2600);
    EXPECT_EQ(Base::ValuesOf(0, 0xA000).back(), 48u);
    EXPECT_TRUE(p.Thermal().cooler_on);
    d.StopCamera();
    EXPECT_EQ(d.cooler_flag(), 0);
    EXPECT_FALSE(p.Thermal().cooler_on);
    EXPECT_FALSE(p.Thermal().fan_running);
    Base::ExpectAnUnreadableTemperatureLeavesTheValue(d);
    EXPECT_EQ(Base::cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  // 20.0 °C reads 200; the target -10.0 °C goes to `target_reg`; the cooler switched on
  // sets its flag and brings the sensor below 0 °C within two minutes, not below the
  // target.
  void ExpectTheCoolerReachesItsTarget(Driver& d, uint16_t target_reg) {
    Base::sim.Personality(*Base::cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(Base::Reg(target_reg), 0xFF9Cu);
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(d.cooler_flag(), 1);
    win::SleepMs(120000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_LT(tenths, 0);
    EXPECT_GE(tenths, -100);
  }

  // The board with the heater (the 0x1291 sensors'): 20.0 °C reads 200; the target
  // -10.0 °C goes to 0x4800 and is reached on the virtual clock with the cooler on;
  // heater levels 1-4 set 0x2700 and switch 0x2500 on, level 0 off; the fan on is
  // 0xB100 = 0, fan 0 switches the cooler (0x4700) off and clears its flag; a thermometer
  // that cannot be read leaves the caller's value.
  void ExpectTheHeatedBoardsCooling(Driver& d) {
    camsim::SensorPersonality& p = *Base::sim.Personality(*Base::cam);
    ExpectTheCoolerReachesItsTarget(d, 0x4800);
    for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}}) {
      ASSERT_EQ(d.SetHeat(level), S_OK);
      EXPECT_EQ(Base::Reg(0x2700), value);
      EXPECT_EQ(Base::Reg(0x2500), 1u);
    }
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Base::Reg(0x2500), 0u);
    ASSERT_EQ(d.SetFanSpeed(1), S_OK);
    EXPECT_EQ(Base::Reg(0xB100), 0u);
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_EQ(d.cooler_flag(), 0);
    EXPECT_EQ(Base::Reg(0x4700), 0u);
    EXPECT_FALSE(p.Thermal().cooler_on);
    Base::ExpectAnUnreadableTemperatureLeavesTheValue(d);
    EXPECT_EQ(Base::cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::cooled_b::testing

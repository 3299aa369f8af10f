// Fixture of the driver tests of the large-sensor cameras on both FPGA register maps:
// the group-C fixture with the request counts, and what every class passes the same way
// on its map's registers: the trigger-mode switches, and the cooler, fan, heater,
// thermometer and real-time switch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "models/common/group_c_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d::testing {

// A map's registers the trigger switches show.
struct TriggerRegisters {
  uint16_t gate;       // the stream gate
  uint16_t mixed;      // software triggers let through in external mode
  uint16_t frame_low;  // the frame length's low word, written with the exposure
};

// A map's cooling registers and values.
struct CoolerRegisters {
  uint16_t thermometer, target;
  cooled_c::testing::WriteList switch_on;  // the cooler off, its start stage, the cooler on
  uint16_t fan_control, fan_level;
  std::array<uint32_t, 5> fan_levels;     // the fan level's value at levels 1 to 5
  cooled_c::testing::WriteList fan_stop;  // level 0: the cooler off and the fan stopped
  uint16_t heater_level, heater_enable;
  uint16_t ring;  // the real-time switch: 0 on, the ring's count off
};

template <class Driver, class Row>
class LargeSensorSimTest : public cooled_c::testing::GroupCSimTest<Driver, Row> {
 protected:
  using Base = cooled_c::testing::GroupCSimTest<Driver, Row>;
  using Values = cooled_c::testing::Values;

  void ExpectNoUnknownRequest() const {
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      n += op.request == request;
    }
    return n;
  }

  // In a trigger mode: external mode with the mixed flag arms the engine; video mode
  // runs free with the mixed trigger and the sequencer off and the exposure given back;
  // reload writes 0 in video mode, 0 then 1 in a trigger mode; the continuous run frees
  // the stream without changing the stored mode.
  void ExpectModeSwitchesReloadAndContinuousRun(Driver& d, const TriggerRegisters& r) {
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    size_t mark = this->cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, r.mixed), Values{1});
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    d.m_trigger_mode = 0;
    mark = this->cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, r.mixed), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xB600), Values{0});
    EXPECT_FALSE(this->ValuesOf(mark, r.frame_low).empty());
    EXPECT_EQ(this->Reg(r.gate), 0xFFFFu);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xB400), (Values{0, 0, 1}));
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->Reg(r.gate), 0xFFFFu);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    EXPECT_EQ(d.m_trigger_mode, 1);
    ExpectNoUnknownRequest();
  }

  // 20.0 degrees read 200, primed while the cooler is off and not while it runs; the
  // cooler switched on settles at its target of -15.0 degrees; fan levels 1 to 5 and 9
  // keep the fan running at their values (9 as 5); heater levels 1-4 and 6 set their
  // values (350, 250, 150, 0, 350) and switch the heater on, 0 off; fan 0 stops the
  // cooler with the fan, a refused stop answered; a refused cooler switch-on leaves the
  // flag clear; an unreadable thermometer leaves the caller's value; real time writes 0,
  // then the ring's count `frames`.
  void ExpectTheCooling(Driver& d, const CoolerRegisters& r, uint16_t frames) {
    using WriteList = cooled_c::testing::WriteList;
    this->sim.Personality(*this->cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    EXPECT_EQ(this->Writes(mark), (WriteList{{r.thermometer, 0}, {r.thermometer, 0}}));
    ASSERT_EQ(d.SetTECTarget(-150), S_OK);
    EXPECT_EQ(this->Reg(r.target), 0xFF6Au);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(this->Writes(mark), r.switch_on);
    EXPECT_TRUE(d.cooler_on());
    win::SleepMs(600000);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NEAR(tenths, -150, 5);
    EXPECT_TRUE(this->Writes(mark).empty());
    for (const int32_t level : {1, 2, 3, 4, 5, 9}) {
      mark = this->cam->trace().Mark();
      ASSERT_EQ(d.SetFanSpeed(level), S_OK);
      const uint32_t value = r.fan_levels[size_t(std::min(level, 5) - 1)];
      EXPECT_EQ(this->Writes(mark), (WriteList{{r.fan_control, 0}, {r.fan_level, value}})) << level;
    }
    EXPECT_TRUE(d.cooler_on());
    for (const auto& [level, value] :
         {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {6, 350}}) {
      ASSERT_EQ(d.SetHeat(level), S_OK);
      EXPECT_EQ(this->Reg(r.heater_level), value) << level;
      EXPECT_EQ(this->Reg(r.heater_enable), 1u);
    }
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(this->Reg(r.heater_enable), 0u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_EQ(this->Writes(mark), r.fan_stop);
    EXPECT_FALSE(d.cooler_on());
    EXPECT_FALSE(this->sim.Personality(*this->cam)->Thermal().cooler_on);
    this->Refuse(0);
    EXPECT_TRUE(FAILED(d.SetFanSpeed(0)));
    this->cam->SetFaults({});
    this->ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, r.thermometer);
    this->ExpectAnUnreadableTemperatureLeavesTheValue(d);
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(this->Reg(r.ring), 0u);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    EXPECT_EQ(this->Reg(r.ring), d.ring_frames());
    EXPECT_EQ(d.ring_frames(), frames);
    ExpectNoUnknownRequest();
  }
};

}  // namespace ostrel::models::cooled_d::testing

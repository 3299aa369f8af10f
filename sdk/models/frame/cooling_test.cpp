/*
 * Checks the cooling functions in two ways: on a FakePort, which records each operation with its
 * time and can fail a chosen one, and on a simulated camera whose thermal state reacts to the
 * registers written. Both use the kBoard row, and a test that needs another family's behaviour
 * copies it and changes one field. The cooler flag is a plain byte owned by the test and passed to
 * each call, so its value can be checked after every step.
 */
#include "models/frame/cooling.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "base/usb/usb_test_support.h"
#include "camsim/profile.h"
#include "camsim/sensor_personality.h"
#include "models/frame/cooling_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using testing::FakePort;
using testing::PrimedBeforeRead;
using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

// A first-generation board: switch 0x2700, target 0x2600, fan 0xB000, heater enable
// 0x2900 and level 0x2800, temperature 0x6000.
constexpr FirstGenerationCooler kBoard{.tec = 0x2700,
                                       .target = 0x2600,
                                       .fan = 0xB000,
                                       .heater_enable = 0x2900,
                                       .heater_level = 0x2800,
                                       .temperature = 0x6000};

// The clock scope is declared first, so it is in place before the port exists and outlasts it. The
// waits move this clock, which lets the tests compare times exactly.
struct FirstGenerationTest : ::testing::Test {
  win::VirtualClockScope clock;
  FakePort port;
  uint8_t mode = 0;
};

TEST_F(FirstGenerationTest, SwitchingOnStartsTheStageThenSetsTheFlag) {
  const uint64_t start = win::SteadyMs();
  ASSERT_EQ(SetTec(port, kBoard, mode, true), S_OK);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(port.Writes(),
            (Writes{{0x2700, 0}, {0xB000, 0}, {0xD000, 0}, {0xA000, 0x30}, {0x2700, 1}}));
  // Each switch write: 20 ms before, 100 ms after.
  EXPECT_EQ(port.ops.back().ms - start, 20u + 100u + 20u);
  // The start stage is recorded as a single operation holding the raw words. Its four waits of 20
  // ms do not move the clock here, which is why the 140 ms above has no share for them.
  const std::vector<uint16_t> stage = {0xFFFF, 20,     0xB000, 0,      0xFFFF, 20,     0xD000,
                                       0,      0xFFFF, 20,     0xA000, 0x30,   0xFFFF, 20};
  EXPECT_EQ(port.ops[1].words, stage);
  port.ops.clear();
  ASSERT_EQ(SetTec(port, kBoard, mode, false), S_OK);
  EXPECT_EQ(mode, 0);
  // Switching the cooler off does not stop the fan: 0xE000 is not among the writes.
  EXPECT_EQ(port.Writes(), (Writes{{0x2700, 0}, {0xF000, 0}}));
}

TEST_F(FirstGenerationTest, AFailedWriteIsReturnedAndLeavesTheFlagClear) {
  struct Case {
    bool on;
    int fail_at;  // on: 0 switch off, 1 start stage, 2 switch on; off: 0 switch off, 1 stop
  };
  for (const Case c :
       {Case{true, 0}, Case{true, 1}, Case{true, 2}, Case{false, 0}, Case{false, 1}}) {
    FakePort failing;
    // Operations are counted from 0 and the whole start stage is one of them, so switching on has
    // three places to fail and switching off has two.
    failing.fail_at = c.fail_at;
    // Starts as on, so that a 0 afterwards proves the flag was cleared and not merely left alone.
    uint8_t m = 1;
    EXPECT_EQ(SetTec(failing, kBoard, m, c.on), E_GEN_FAILURE) << c.on << " " << c.fail_at;
    EXPECT_EQ(m, 0) << c.on << " " << c.fail_at;
    // A refused operation is not listed among the writes, so even the case that fails at the
    // switch-on must show no 1 written to 0x2700.
    for (const auto& [reg, value] : failing.Writes()) EXPECT_FALSE(reg == 0x2700 && value == 1);
  }
}

TEST_F(FirstGenerationTest, FanStopSwitchesTheCoolerOffFirst) {
  mode = 1;
  // The speed 2 appears nowhere in the writes; the fan register gets 0.
  ASSERT_EQ(SetFan(port, kBoard, mode, 2), S_OK);
  EXPECT_EQ(mode, 1);  // a running fan leaves the cooler as it was
  EXPECT_EQ(port.Writes(), (Writes{{0xB000, 0}}));
  port.ops.clear();
  ASSERT_EQ(SetFan(port, kBoard, mode, 0), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(port.Writes(), (Writes{{0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));

  // A failed switch-off: families that check it stop there, the others stop the fan.
  struct Case {
    bool checks;
    HRESULT hr;
    Writes writes;
  };
  // Both cases fail the switch-off. In the second the result is that of the stop list, so S_OK
  // comes back although the cooler switch was refused.
  const Case cases[] = {{true, E_GEN_FAILURE, {}}, {false, S_OK, {{0xE000, 0}, {0xF000, 0}}}};
  for (const Case& c : cases) {
    FakePort failing;
    failing.fail_at = 0;
    FirstGenerationCooler row = kBoard;
    row.fan_stop_checks_switch = c.checks;
    uint8_t m = 1;
    EXPECT_EQ(SetFan(failing, row, m, 0), c.hr) << c.checks;
    EXPECT_EQ(m, 0) << c.checks;
    EXPECT_EQ(failing.Writes(), c.writes) << c.checks;
  }
}

TEST_F(FirstGenerationTest, HeaterLevelsAndTarget) {
  struct Case {
    int32_t level;
    uint16_t level4;
    Writes writes;
  };
  // Level 4 takes the row's own value even when that is 0, while 5 and -1 are outside the known
  // levels and get the 350 of level 1.
  const Case cases[] = {
      {0, 0, {{0x2900, 0}}},
      {1, 0, {{0x2800, 350}, {0x2900, 1}}},
      {2, 0, {{0x2800, 250}, {0x2900, 1}}},
      {3, 0, {{0x2800, 150}, {0x2900, 1}}},
      {4, 0, {{0x2800, 0}, {0x2900, 1}}},
      {4, 50, {{0x2800, 50}, {0x2900, 1}}},
      {5, 0, {{0x2800, 350}, {0x2900, 1}}},
      {-1, 0, {{0x2800, 350}, {0x2900, 1}}},
  };
  for (const Case& c : cases) {
    FakePort p;
    FirstGenerationCooler row = kBoard;
    row.heater_level4 = c.level4;
    EXPECT_EQ(SetHeat(p, row, c.level), S_OK);
    EXPECT_EQ(p.Writes(), c.writes) << c.level;
  }
  // Switching the heater off answers 0 unless the family reports that write.
  for (bool reported : {false, true}) {
    FakePort failing;
    // At level 0 the enable write is the only operation, so operation 0 is the one that fails.
    failing.fail_at = 0;
    FirstGenerationCooler row = kBoard;
    row.heater_off_result = reported;
    EXPECT_EQ(SetHeat(failing, row, 0), reported ? E_GEN_FAILURE : S_OK);
  }
  const uint64_t start = win::SteadyMs();
  // A negative target travels as its two's complement: -150 is written as 65386.
  ASSERT_EQ(SetTecTarget(port, kBoard, -150), S_OK);
  EXPECT_EQ(port.ops[0].ms - start, 20u);
  EXPECT_EQ(port.Writes(), (Writes{{0x2600, uint16_t(-150)}}));
}

TEST_F(FirstGenerationTest, TemperaturePrimedWhileTheCoolerIsOff) {
  // The register holds the unsigned pattern 65336, which must come back as -200.
  port.regs[0x6000] = uint16_t(-200);
  int16_t out = 0;
  // A flag of 1 must read without a single write; the same call with 0 further down writes the
  // register twice first.
  ASSERT_EQ(ReadCoolerTemperature(port, kBoard, 1, &out), S_OK);
  EXPECT_EQ(out, -200);
  EXPECT_TRUE(port.Writes().empty());
  ASSERT_EQ(ReadCoolerTemperature(port, kBoard, 0, &out), S_OK);
  EXPECT_EQ(port.Writes(), (Writes{{0x6000, 0}, {0x6000, 0}}));
  // A failed read answers E_FAIL and leaves the caller's value.
  FakePort failing;
  // The flag passed below is 1, so no priming takes place and operation 0 is the read itself.
  failing.fail_at = 0;
  out = 77;
  EXPECT_EQ(ReadCoolerTemperature(failing, kBoard, 1, &out), E_FAIL);
  EXPECT_EQ(out, 77);
}

// The same bodies on a simulated first-generation camera.
constexpr camsim::ThermalRegister kFirstGenReadings[] = {
    {camsim::Space::kRegister, 0x6000, camsim::ThermalReading::kTenths}};
// The registers the simulated thermal state reacts to. The start stage (0xD000, 0xA000) and the
// cooler stop (0xF000) are not among them, so in these tests the cooler goes on and off through
// 0x2700 alone.
constexpr camsim::ThermalControl kFirstGenControls[] = {
    {camsim::Space::kRegister, 0x2700, camsim::ThermalAction::kCoolerEnable},
    {camsim::Space::kRegister, 0x2600, camsim::ThermalAction::kTarget},
    {camsim::Space::kRegister, 0xB000, camsim::ThermalAction::kFanStart},
    {camsim::Space::kRegister, 0xE000, camsim::ThermalAction::kFanStop},
    {camsim::Space::kRegister, 0x2800, camsim::ThermalAction::kHeater},
};
// The profile below keeps this object's address, so it has static storage and outlives every
// camera plugged with it.
constexpr camsim::SensorProfile kFirstGenSensor = {kFirstGenReadings, kFirstGenControls};

struct FirstGenerationSimTest : CUsbSimTest {
  // A copy of the stock profile with only the sensor replaced, so the shared one stays unchanged
  // for other tests.
  camsim::Profile profile = [] {
    camsim::Profile p = *camsim::FindProfile("SIMCMOS");
    p.sensor = &kFirstGenSensor;
    return p;
  }();
};

TEST_F(FirstGenerationSimTest, CoolsToTheTargetAndPrimesOnceTheFanStops) {
  camsim::SimCamera& cam = sim.Plug(profile);
  camsim::SensorPersonality* device = sim.Personality(cam);
  ASSERT_NE(device, nullptr);
  device->SetSensorTemperature(20.0);
  HRESULT hr = E_FAIL;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  RegisterPort& port = usb->Port();
  uint8_t mode = 0;
  // The target is in tenths, so -100 asks for -10.0 degrees, while the starting 20.0 above is in
  // whole degrees.
  ASSERT_EQ(SetTecTarget(port, kBoard, -100), S_OK);
  ASSERT_EQ(SetTec(port, kBoard, mode, true), S_OK);
  EXPECT_TRUE(device->Thermal().cooler_on);
  EXPECT_TRUE(device->Thermal().fan_running);
  win::SleepMs(120000);
  int16_t tenths = 0;
  // Marked just before the reading, so that only this reading's operations are searched for a
  // priming write.
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(ReadCoolerTemperature(port, kBoard, mode, &tenths), S_OK);
  EXPECT_FALSE(PrimedBeforeRead(cam.trace().Since(mark), 0x6000));
  EXPECT_LT(tenths, 0);
  // The reading has to be below zero and not past the target; it need not have reached -10.0.
  EXPECT_GE(tenths, -100);
  // Level 7 is not a known level, so the default 350 is expected.
  ASSERT_EQ(SetHeat(port, kBoard, 7), S_OK);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x2800), 350u);

  ASSERT_EQ(SetFan(port, kBoard, mode, 0), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_FALSE(device->Thermal().cooler_on);
  EXPECT_FALSE(device->Thermal().fan_running);
  // A fresh mark, because the search ends at the first read it meets and would otherwise stop at
  // the unprimed one above.
  mark = cam.trace().Mark();
  ASSERT_EQ(ReadCoolerTemperature(port, kBoard, mode, &tenths), S_OK);
  EXPECT_TRUE(PrimedBeforeRead(cam.trace().Since(mark), 0x6000));
}

TEST_F(FirstGenerationSimTest, ARefusedSwitchReturnsItsFailureAndLeavesTheFlagClear) {
  camsim::SimCamera& cam = sim.Plug(profile);
  camsim::SensorPersonality* device = sim.Personality(cam);
  HRESULT hr = E_FAIL;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  uint8_t mode = 0;
  // The cooler is first brought on without faults, so that the flag has a 1 to lose.
  ASSERT_EQ(SetTec(usb->Port(), kBoard, mode, true), S_OK);
  ASSERT_EQ(mode, 1);
  // The camera stops answering register writes: the first one (the switch-off)
  // fails, and the cooler counts as off from then on.
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam.SetFaults(faults);
  const size_t mark = cam.trace().Mark();
  EXPECT_TRUE(FAILED(SetTec(usb->Port(), kBoard, mode, true)));
  EXPECT_EQ(mode, 0);
  // One request in all: the refused switch-off is not repeated, and the start stage is not sent
  // after it.
  EXPECT_EQ(cam.trace().CountSince(mark, camsim::OpKind::kVendorRequest), 1u);
  EXPECT_TRUE(device->Thermal().cooler_on);  // the camera never heard it
}

}  // namespace
}  // namespace ostrel

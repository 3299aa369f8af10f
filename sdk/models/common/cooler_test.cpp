/*
 * Tests the cooler functions in two settings. The CoolerTest cases use a FakePort that records
 * operations and can fail a chosen call, so they compare exact writes, their order and the
 * cooler-on flag. The CoolerSimTest cases open a sensor on a simulated camera and check the effect
 * there: thermal state, register contents and the request trace. In both, the test holds the flag
 * and hands it to each call, as a driver would.
 */
#include "models/common/cooler.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "base/sensor_bases/csony.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "camsim/sensor_personality.h"
#include "models/frame/cooling_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using testing::FakePort;
using testing::PrimedBeforeRead;
using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

// GoogleTest builds the fixture anew for each test, so no operations or cooler-on flag carry over
// from one test to the next.
struct CoolerTest : ::testing::Test {
  win::VirtualClockScope clock;
  FakePort port;
  bool cooler_on = false;
};

TEST_F(CoolerTest, SwitchOnWritesStartUpValuesThenEnables) {
  ASSERT_EQ(SetTec(port, cooler_on, true), S_OK);
  EXPECT_TRUE(cooler_on);
  EXPECT_EQ(port.Writes(), (Writes{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 48}, {0x4200, 1}}));
  port.ops.clear();
  ASSERT_EQ(SetTec(port, cooler_on, false), S_OK);
  EXPECT_FALSE(cooler_on);
  EXPECT_EQ(port.Writes(), (Writes{{0x4200, 0}, {0x4500, 0}}));
}

TEST_F(CoolerTest, FailedSwitchIsReportedAndLeavesTheCoolerOff) {
  // Calls: 0 disable, 1 start-up pairs, 2 enable.
  for (int fail_at : {0, 1, 2}) {
    FakePort failing;
    failing.fail_at = fail_at;
    // Starts true, so the check below proves that SetTec clears the flag and does not merely find
    // it false.
    bool on = true;
    EXPECT_EQ(SetTec(failing, on, true), E_GEN_FAILURE) << fail_at;
    EXPECT_FALSE(on) << fail_at;
    for (const auto& [reg, value] : failing.Writes()) EXPECT_FALSE(reg == 0x4200 && value == 1) << fail_at;
  }
}

TEST_F(CoolerTest, HeaterLevels) {
  struct Case {
    int32_t level;
    Writes writes;
  };
  const Case cases[] = {
      {0, {{0x4D00, 0}}},
      {1, {{0x4E00, 350}, {0x4D00, 1}}},
      {2, {{0x4E00, 250}, {0x4D00, 1}}},
      {3, {{0x4E00, 150}, {0x4D00, 1}}},
      {4, {{0x4E00, 0}, {0x4D00, 1}}},
      {9, {{0x4E00, 350}, {0x4D00, 1}}},
  };
  // A fresh port per case keeps one level's writes out of the next comparison. Level 4 expects 0
  // because the default row's heater_level4 is 0.
  for (const Case& c : cases) {
    FakePort p;
    EXPECT_EQ(SetHeat(p, c.level), S_OK);
    EXPECT_EQ(p.Writes(), c.writes) << c.level;
  }
}

TEST_F(CoolerTest, BoardRowsChooseHowStartAndPrimingTravel) {
  const CoolerRow bulk{.start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk};
  ASSERT_EQ(SetTec(port, cooler_on, true, bulk), S_OK);
  EXPECT_TRUE(cooler_on);
  // One triple request carries the three start writes, between the switch writes.
  ASSERT_EQ(port.ops.size(), 3u);
  EXPECT_EQ(port.ops[1].kind, "out");
  EXPECT_EQ(port.ops[1].request, 0x22);
  const std::vector<uint8_t> start = {0xBA, 0x02, 0x00, 0x49, 0x00, 0x00, 0xBA, 0x02, 0x00,
                                      0x44, 0x00, 0x00, 0xBA, 0x02, 0x00, 0x48, 0x30, 0x00};
  EXPECT_EQ(port.ops[1].data, start);
  // Writes() lists only the two switch writes here; the bulk request is recorded as raw bytes,
  // which is why its content is compared separately above.
  EXPECT_EQ(port.Writes(), (Writes{{0x4200, 0}, {0x4200, 1}}));

  // Priming as one request: {0x4000 = 0, wait 1 ms} twice, then the read.
  FakePort p;
  p.regs[0x4000] = 123;
  int16_t out = 0;
  ASSERT_EQ(ReadCoolerTemperature(p, false, &out, bulk), S_OK);
  EXPECT_EQ(out, 123);
  // Both waits travel inside the request, so priming and read together make two operations, not
  // five.
  ASSERT_EQ(p.ops.size(), 2u);
  EXPECT_EQ(p.ops[0].request, 0x22);
  const std::vector<uint8_t> priming = {0xBA, 0x02, 0x00, 0x40, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,
                                        0xBA, 0x02, 0x00, 0x40, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0};
  EXPECT_EQ(p.ops[0].data, priming);
  EXPECT_EQ(p.ops[1].kind, "r");

  // A family whose level 4 is its own value.
  FakePort h;
  ASSERT_EQ(SetHeat(h, 4, CoolerRow{.heater_level4 = 100}), S_OK);
  EXPECT_EQ(h.Writes(), (Writes{{0x4E00, 100}, {0x4D00, 1}}));
}

TEST_F(CoolerTest, FailedBulkStartIsReturnedAndLeavesTheCoolerOff) {
  const CoolerRow bulk{.start = CoolerWrites::kBulk};
  // Calls: 0 disable, 1 the start request, 2 enable.
  for (int fail_at : {0, 1, 2}) {
    // The start request counts as one call, so the failure points match those of the host-played
    // form. With 2 the start values have gone out and the enable write is the one refused.
    FakePort failing;
    failing.fail_at = fail_at;
    bool on = true;
    EXPECT_EQ(SetTec(failing, on, true, bulk), E_GEN_FAILURE) << fail_at;
    EXPECT_FALSE(on) << fail_at;
    for (const auto& [reg, value] : failing.Writes()) EXPECT_FALSE(reg == 0x4200 && value == 1) << fail_at;
  }
}

TEST_F(CoolerTest, FanAndTarget) {
  // Set by hand because SetFan can only clear the flag: from true, level 3 must keep it and level
  // 0 must drop it.
  cooler_on = true;
  ASSERT_EQ(SetFan(port, cooler_on, 3), S_OK);
  EXPECT_TRUE(cooler_on);  // a running fan leaves the cooler as it was
  EXPECT_EQ(port.Writes(), (Writes{{0x4900, 0}}));
  port.ops.clear();
  ASSERT_EQ(SetFan(port, cooler_on, 0), S_OK);
  EXPECT_FALSE(cooler_on);
  EXPECT_EQ(port.Writes(), (Writes{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  port.ops.clear();
  const uint64_t start = win::SteadyMs();
  ASSERT_EQ(SetTecTarget(port, -150), S_OK);
  ASSERT_EQ(port.ops.size(), 1u);
  // The start time is taken just before the call, so this shows that the wait comes ahead of the
  // write, not after it.
  EXPECT_EQ(port.ops[0].ms - start, 20u);
  // The signed target goes out as its 16-bit two's complement pattern: -150 is written as 65536 -
  // 150 = 65386.
  EXPECT_EQ(port.Writes(), (Writes{{0x4300, uint16_t(-150)}}));
}

TEST_F(CoolerTest, TemperatureReadings) {
  struct Case {
    uint16_t raw;
    HRESULT hr;
    int16_t tenths;
  };
  // 0xFF38 is 65336, which read as a signed 16-bit number is 65336 - 65536 = -200, or -20.0
  // degrees. The last two rows sit on either side of the limit: -27299 is still answered, while
  // -27300 fails and must leave the 77 in place.
  const Case cases[] = {{0xFF38, S_OK, -200}, {0, S_OK, 0}, {253, S_OK, 253}, {0xFFFD, S_OK, -3},
                        {uint16_t(-27299), S_OK, -27299}, {uint16_t(-27300), E_FAIL, 77}};
  for (const Case& c : cases) {
    FakePort p;
    p.regs[0x4000] = c.raw;
    int16_t out = 77;
    EXPECT_EQ(ReadCoolerTemperature(p, true, &out), c.hr) << c.raw;
    EXPECT_EQ(out, c.tenths) << c.raw;
    EXPECT_EQ(p.Count("list"), 0u);  // the cooler runs: no priming
  }
  // A failed read: E_FAIL, never -2732; with the cooler off the register is primed first.
  FakePort p;
  // Call 0 is the priming list and call 1 the read, so only the read fails and both priming writes
  // still show below.
  p.fail_at = 1;
  int16_t out = 77;
  EXPECT_EQ(ReadCoolerTemperature(p, false, &out), E_FAIL);
  EXPECT_EQ(out, 77);
  EXPECT_EQ(p.Writes(), (Writes{{0x4000, 0}, {0x4000, 0}}));
}

TEST_F(CoolerTest, CoolerValueLightAndLineTime) {
  port.regs[0x4600] = 1234;
  EXPECT_EQ(ReadCoolerValue(port, true, 0x4600), 1234);
  EXPECT_TRUE(port.Writes().empty());
  // The result is not looked at; what matters is that the zeros go to the register being read,
  // 0x4600, and not to 0x4000.
  ReadCoolerValue(port, false, 0x4600);
  EXPECT_EQ(port.Writes(), (Writes{{0x4600, 0}, {0x4600, 0}}));
  FakePort failing;
  // Call 0 is the priming here, so -1 is answered without a read.
  failing.fail_at = 0;
  EXPECT_EQ(ReadCoolerValue(failing, false, 0x4600), -1);
  EXPECT_EQ(SetLight(port, 2), E_NOTIMPL);
  port.ops.clear();
  EXPECT_EQ(SetLight(port, 1), S_OK);
  EXPECT_EQ(SetLight(port, 5), S_OK);
  EXPECT_EQ(port.Writes(), (Writes{{0x2000, 1}, {0x2000, 0}}));
  // 1064 and 1063 are the two sides of the clock change: 1000 ticks at 50 MHz are 20000 ns.
  EXPECT_EQ(LineTimeNs(1000, 1064), 20000u);
  EXPECT_EQ(LineTimeNs(1000, 1063), 19871u);
}

// The same bodies on a simulated cooled camera: the camera's temperature settles
// toward the target once the cooler runs.
struct CoolerSimTest : CUsbSimTest {};

TEST_F(CoolerSimTest, SimulatedCameraCoolsAndReportsItsTemperature) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M12A9"));
  camsim::SensorPersonality* device = sim.Personality(cam);
  ASSERT_NE(device, nullptr);
  device->SetSensorTemperature(-20.0);
  CSonyCmos sensor(&resolution, 1, &record, nullptr, sim.Path(cam), 4, 0);
  ASSERT_EQ(sensor.bOpenUSB(true, false), S_OK);
  bool on = false;
  int16_t tenths = 0;
  // The cooler is off, so this read primes first and must then give the -20.0 degrees set above.
  ASSERT_EQ(ReadCoolerTemperature(sensor.Port(), on, &tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  device->SetSensorTemperature(20.0);
  ASSERT_EQ(SetTecTarget(sensor.Port(), -100), S_OK);
  ASSERT_EQ(SetTec(sensor.Port(), on, true), S_OK);
  EXPECT_TRUE(device->Thermal().cooler_on);
  win::SleepMs(120000);
  ASSERT_EQ(ReadCoolerTemperature(sensor.Port(), on, &tenths), S_OK);
  // Bounds, not one value: from 20.0 degrees the reading must fall below zero without passing the
  // -10.0 degree target, whatever the exact course of the cooling.
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  ASSERT_EQ(SetFan(sensor.Port(), on, 0), S_OK);
  EXPECT_FALSE(device->Thermal().cooler_on);
}

TEST_F(CoolerSimTest, HeaterLevelsAboveFourActAsLevelOne) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M12A9"));
  CSonyCmos sensor(&resolution, 1, &record, nullptr, sim.Path(cam), 4, 0);
  ASSERT_EQ(sensor.bOpenUSB(true, false), S_OK);
  for (int32_t level : {5, 9}) {
    // Level 3 first puts 150 in 0x4E00, so the 350 checked below must come from the second call
    // and not from an earlier state.
    ASSERT_EQ(SetHeat(sensor.Port(), 3), S_OK);
    ASSERT_EQ(SetHeat(sensor.Port(), level), S_OK);
    EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x4E00), 350u) << level;
    EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x4D00), 1u) << level;
  }
}

TEST_F(CoolerSimTest, StoppingTheFanStopsTheCoolerSoTheNextReadingPrimes) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M12A9"));
  camsim::SensorPersonality* device = sim.Personality(cam);
  CSonyCmos sensor(&resolution, 1, &record, nullptr, sim.Path(cam), 4, 0);
  ASSERT_EQ(sensor.bOpenUSB(true, false), S_OK);
  for (const CoolerRow& row : {CoolerRow{}, CoolerRow{.start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk}}) {
    SCOPED_TRACE(int(row.priming));
    bool on = false;
    int16_t tenths = 0;
    ASSERT_EQ(SetTec(sensor.Port(), on, true, row), S_OK);
    EXPECT_TRUE(device->Thermal().cooler_on);
    // Marked after the switch-on, so the trace checked below holds only the read's own requests.
    size_t mark = cam.trace().Mark();
    ASSERT_EQ(ReadCoolerTemperature(sensor.Port(), on, &tenths, row), S_OK);
    EXPECT_FALSE(PrimedBeforeRead(cam.trace().Since(mark), 0x4000));  // the running cooler keeps the reading fresh
    ASSERT_EQ(SetFan(sensor.Port(), on, 0), S_OK);
    EXPECT_FALSE(on);
    EXPECT_FALSE(device->Thermal().cooler_on);
    mark = cam.trace().Mark();
    ASSERT_EQ(ReadCoolerTemperature(sensor.Port(), on, &tenths, row), S_OK);
    EXPECT_TRUE(PrimedBeforeRead(cam.trace().Since(mark), 0x4000));
  }
}

TEST_F(CoolerSimTest, AStartRequestTheCameraRefusesLeavesTheCoolerOff) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M12A9"));
  camsim::SensorPersonality* device = sim.Personality(cam);
  CSonyCmos sensor(&resolution, 1, &record, nullptr, sim.Path(cam), 4, 0);
  ASSERT_EQ(sensor.bOpenUSB(true, false), S_OK);
  camsim::Faults faults;
  // 0x22 is the request that carries the bulk start values, so SetTec gets past the disable write,
  // fails at the start-up and never reaches the enable write.
  faults.stall_request = 0x22;
  cam.SetFaults(faults);
  bool on = false;
  EXPECT_TRUE(FAILED(SetTec(sensor.Port(), on, true, CoolerRow{.start = CoolerWrites::kBulk})));
  EXPECT_FALSE(on);
  EXPECT_FALSE(device->Thermal().cooler_on);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x4200), 0u);
}

}  // namespace
}  // namespace ostrel

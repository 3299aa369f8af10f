// Conversion gain, black level, temperature, low noise and cooling of the I/O-family
// driver on simulated cameras: the writes each member sends, what it reads back, and
// what a failed read answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/sensor/sensor_temperature.h"
#include "camsim/sensor_personality.h"
#include "models/common/cooler.h"
#include "models/group1/io_family_driver_fixture.h"
#include "models/common/io_family_sensor_controls.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using camsim::Space;
using testing::IoDriverTest;
using PairList = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(IoDriverTest, ConversionGainForms) {
  struct Case {
    int d;
    int32_t setting;
    PairList fpga, sensor;
    bool regain;  // the gain list follows
  };
  const Case cases[] = {
      {1, 2, {}, {{0x3030, 1}}, false},   // HDR is "on" for the sensor bit
      {11, 0, {}, {{0x3030, 0}}, false},
      {16, 1, {}, {{0x3030, 1}}, true},
      {2, 2, {{0x0C00, 2}}, {}, true},    // only the FPGA form passes HDR on
      {3, 2, {{0x1007, 0x1001}}, {}, false},
      {9, 0, {{0x1007, 0x1000}}, {}, false},
      {6, 1, {{0x1002, 0x0911}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_device_open = 1;  // the gain is sent again only to an open device
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetConversionGain(c.setting), S_OK);
    const PairList fpga = Writes(mark), sensor = Writes(mark, Space::kSonyI2c);
    ASSERT_GE(fpga.size(), c.fpga.size());
    ASSERT_GE(sensor.size(), c.sensor.size());
    EXPECT_EQ(PairList(fpga.begin(), fpga.begin() + long(c.fpga.size())), c.fpga);
    EXPECT_EQ(PairList(sensor.begin(), sensor.begin() + long(c.sensor.size())), c.sensor);
    // The gain again means more writes after the conversion gain; the others write one.
    EXPECT_EQ(fpga.size() + sensor.size() > 1, c.regain);
    driver.reset();
  }
  for (int d : {4, 5, 10, 12, 13, 14, 19}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(OpenMember(d).SetConversionGain(1), E_NOTIMPL);
    driver.reset();
  }
}

TEST_F(IoDriverTest, BlackLevelWritesOneByOneOrInOneBlock) {
  // D6 writes the port twice (the camera sees both); D13 sends its four rows with the
  // gain last pushed.
  IoFamilyDriver& d6 = OpenMember(6);
  d6.m_pixel_format = 0;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d6.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Writes(mark), (PairList{{0x1002, 0x0A3C}, {0x1002, 0x0B00}}));
  driver.reset();

  IoFamilyDriver& d13 = OpenMember(13);
  d13.m_last_gain = 100;
  mark = cam->trace().Mark();
  EXPECT_EQ(d13.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Writes(mark), (PairList{{0x1002, 0x0801}, {0x1004, 0x08C8}, {0x1004, 0x0900}, {0x1002, 0x0800}}));
  driver.reset();

  EXPECT_EQ(OpenMember(2).SetBlackLevel(10), E_NOTIMPL);
}

// At 20.0 degC every temperature member reads 200 tenths within one raw step of its
// encoding, after the set-up writes its form makes; a dead sensor is refused.
TEST_F(IoDriverTest, TemperatureReadsAndFailures) {
  struct Case {
    int d;
    int tolerance;   // one raw step of the encoding, in tenths
    PairList setup;  // the writes the read makes first
  };
  const PairList chip1007 = {{0x1007, 0x8831}, {0x1007, 0x8830}}, chip1002 = {{0x1002, 0x1D01}, {0x1002, 0x1D00}};
  const PairList one = {{0x1007, 0x9601}}, two = {{0x1007, 0x9601}, {0x1007, 0x9600}};
  const Case cases[] = {
      {2, 3, {}},   {3, 3, chip1007},  {7, 3, chip1007}, {8, 3, chip1007}, {9, 3, chip1007}, {12, 3, chip1002},
      {13, 3, chip1002}, {4, 8, one}, {10, 8, one},   {5, 8, two},       {14, 8, two},      {19, 8, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    cam->SetTemperatureEighths(160);
    const size_t mark = cam->trace().Mark();
    int16_t t = -1;
    EXPECT_EQ(d.GetTemperature(&t), S_OK);
    EXPECT_NEAR(t, 200, c.tolerance);
    EXPECT_EQ(Writes(mark), c.setup);

    // A dead sensor: every request stalls. The reading is refused and the caller's
    // value is kept (D2 and D4 used to answer the value of raw 0).
    cam->SetFaults({.stall_next = 8});
    int16_t kept = 1234;
    EXPECT_TRUE(FAILED(d.GetTemperature(&kept)));
    EXPECT_EQ(kept, 1234);
    cam->SetFaults({});
    driver.reset();
  }
  int16_t t = 0;
  EXPECT_EQ(OpenMember(1).GetTemperature(&t), E_NOTIMPL);
}

// Every temperature member against a camera that answers random lengths and bytes:
// each reading is refused with the caller's value kept, or is a value that the
// member's decode gives for some 16-bit raw reading (nothing wraps or reads garbage
// beyond the reply), and the sanitizers see no undefined conversion.
TEST_F(IoDriverTest, TemperatureDecodesSurviveHostileReplies) {
  constexpr uint32_t kSeeds = 24;
  for (const testing::Member& m : testing::kMembers) {
    const TempForm form = SensorControlsOf(m.d).temperature;
    if (form == TempForm::kNone) continue;
    SCOPED_TRACE(m.d);
    IoFamilyDriver& d = OpenMember(m.d);
    // What the decode can answer at all.
    std::vector<bool> possible(65536, form == TempForm::kCooled);  // the cooled register is tenths as they stand
    for (uint32_t raw = 0; raw <= 0xFFFF && form != TempForm::kCooled; ++raw) {
      int16_t t = 0;
      switch (form) {
        case TempForm::kBoard: t = BoardTemperature(uint16_t(raw >> 8), uint16_t(raw), d.temperature_offset()); break;
        case TempForm::kOnChip1007: case TempForm::kOnChip1002: t = SensorTemperatureFromRaw(uint16_t(raw)); break;
        case TempForm::kPortOneStep: t = PortOneStepTemperature(uint16_t(raw)); break;
        default: t = PortTwoStepsTemperature(uint16_t(raw)); break;
      }
      possible[uint16_t(t)] = true;
    }
    uint32_t answered = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
      cam->SetFaults({.hostile = true, .hostile_seed = seed});
      int16_t t = 0x5A5A;
      const HRESULT hr = d.GetTemperature(&t);
      cam->SetFaults({});
      if (FAILED(hr)) {
        EXPECT_EQ(t, 0x5A5A) << seed;
        continue;
      }
      ++answered;
      EXPECT_TRUE(possible[uint16_t(t)]) << seed << ": " << t;
    }
    // The mode mixes refusals and answers: both roads ran.
    EXPECT_LT(answered, kSeeds);
    EXPECT_GT(answered, 0u);
    driver.reset();
  }
}

TEST_F(IoDriverTest, CoolingOfTheCooledMembers) {
  for (int member : {20, 21}) {
    SCOPED_TRACE(member);
    IoFamilyDriver& d = OpenMember(member);
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetHeat(1), S_OK);
    EXPECT_EQ(d.SetHeat(7), S_OK);
    EXPECT_EQ(Writes(mark), (PairList{{0x4E00, 350}, {0x4D00, 1}, {0x4E00, 350}, {0x4D00, 1}}));
    mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1});  // heater off answers 0 whatever its write did
    EXPECT_EQ(d.SetHeat(0), S_OK);
    cam->SetFaults({});

    EXPECT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_TRUE(d.cooler_on());
    const uint64_t before = win::SteadyNs();
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(win::SteadyNs() - before, member == 21 ? 40000000u : 20000000u);
    EXPECT_EQ(Writes(mark), (PairList{{0x4300, 0xFF9C}}));
    // The cooled members read the camera's temperature register in tenths.
    ASSERT_NE(sim.Personality(*cam), nullptr);
    sim.Personality(*cam)->SetSensorTemperature(-10.5);
    int16_t t = 0;
    EXPECT_EQ(d.GetTemperature(&t), S_OK);
    EXPECT_EQ(t, -105);
    EXPECT_EQ(d.SetFanSpeed(0), S_OK);  // stopping the fan stops the cooler
    EXPECT_FALSE(d.cooler_on());
    driver.reset();
  }
  EXPECT_EQ(OpenMember(2).SetHeat(1), E_NOTIMPL);
}

// With the cooler on and a target of -10.0 degC the cooled members' temperature falls
// towards it on the virtual clock; the heater lifts it by its step, and stopping the
// fan (which stops the cooler) lets it drift back to the ambient.
TEST_F(IoDriverTest, CooledMembersSettleTowardsTheTarget) {
  for (int member : {20, 21}) {
    SCOPED_TRACE(member);
    IoFamilyDriver& d = OpenMember(member);
    camsim::SensorPersonality* thermal = sim.Personality(*cam);
    ASSERT_NE(thermal, nullptr);
    thermal->SetSensorTemperature(20.0);
    const auto read = [&d] {
      int16_t t = 0;
      EXPECT_EQ(d.GetTemperature(&t), S_OK);
      return int(t);
    };
    EXPECT_EQ(read(), 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    int last = read();
    for (uint32_t seconds : {10, 30, 60}) {
      win::SleepMs(seconds * 1000);
      const int now = read();
      EXPECT_LT(now, last) << "cooling after " << seconds << " s more";
      last = now;
    }
    win::SleepMs(200000);  // ten time constants: settled
    EXPECT_NEAR(read(), -100, 2);
    ASSERT_EQ(d.SetHeat(1), S_OK);  // one heater step: 0.5 degC above the target
    win::SleepMs(200000);
    EXPECT_NEAR(read(), -95, 2);
    ASSERT_EQ(d.SetHeat(0), S_OK);
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    win::SleepMs(200000);
    EXPECT_NEAR(read(), 200, 2);
    driver.reset();
  }
}

TEST_F(IoDriverTest, LowNoiseRerunsTheStartupAndWritesTheFullWindow) {
  IoFamilyDriver& d = OpenMember(2);
  d.m_resolution = 1;
  const size_t mark = cam->trace().Mark();
  d.m_device_open = 1;
  EXPECT_EQ(d.SetLowNoise(true), S_OK);  // the pipeline's flag first, then the re-run
  const PairList w = Writes(mark);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));  // the gate closes first
  EXPECT_EQ(Last(mark, 0x0F00), 1u);
  // No region: the window is the full 640 x 512 of resolution index 1.
  EXPECT_EQ(Last(mark, 0x0800), 640u / 4);
  EXPECT_EQ(Last(mark, 0x0900), 512u);
}

TEST_F(IoDriverTest, LowNoiseAnswersTheStartupFailure) {
  IoFamilyDriver& d = OpenMember(2);
  cam->SetFaults({.stall_next = 100000});  // the camera refuses every request
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
}

TEST_F(IoDriverTest, SequencerOnOffAndEntries) {
  IoFamilyDriver& d = OpenMember(1);
  d.m_device_open = 1;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Writes(mark), (PairList{{0xEC50, 1}}));  // switching on writes only the enable
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerMode(0), S_OK);
  const PairList off = Writes(mark);
  ASSERT_FALSE(off.empty());
  EXPECT_EQ(off.front(), (std::pair<uint32_t, uint32_t>{0xEC50, 0}));
  EXPECT_EQ(Last(mark, 0xEC52), 0u);  // switching off sends entry 0's exposure and gain again
  EXPECT_NE(Last(mark, 0xEC43), 0xFFFFFFFFu);

  // The entry count goes to the camera as count - 1 (the members keep the base's writer).
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerNumber(5), S_OK);
  EXPECT_EQ(Writes(mark), (PairList{{0xEC51, 4}}));

  // Entry 3's gain: two writes, the code 0.3 dB steps of 1000 % (66).
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerGain(3, 1000), S_OK);
  EXPECT_EQ(Writes(mark), (PairList{{0xEC52, 3}, {0xEC43, 66}}));
  // A refused entry address stops there: no gain code goes to another entry.
  cam->SetFaults({.stall_next = 1});
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSequencerGain(4, 1000)));
  EXPECT_EQ(Last(mark, 0xEC43), 0xFFFFFFFFu);
  cam->SetFaults({});
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(d.SetSequencerMode(0)));  // a failed enable write is answered
  cam->SetFaults({});
}

}  // namespace
}  // namespace ostrel

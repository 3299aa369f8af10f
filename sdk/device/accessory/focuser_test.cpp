#include "device/accessory/focuser.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "camsim/sim_accessories.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

class Registers : public FocuserRegisters {
 public:
  std::map<uint16_t, uint16_t> values;
  std::vector<std::pair<uint16_t, uint16_t>> writes;
  int reads_of_0 = 0;
  HRESULT Read(uint16_t reg, uint16_t* value) override {
    if (reg == 0) ++reads_of_0;
    *value = values[reg];
    return S_OK;
  }
  HRESULT Write(uint16_t reg, uint16_t value) override {
    writes.push_back({reg, value});
    return S_OK;
  }
};

struct OpenFocuser {
  Registers regs;
  Focuser focuser{regs};
  explicit OpenFocuser(uint16_t position = 1000, bool reverse = false) {
    regs.values[1] = position;
    FocuserSettings s;
    s.reverse = reverse;
    const auto bytes = s.Pack();
    EXPECT_EQ(focuser.Open(bytes, 2), S_OK);
    regs.writes.clear();
  }
};

TEST(Focuser, MovesWriteDirectionAndSteps) {
  const struct {
    bool reverse;
    int32_t target;
    uint16_t direction;
  } kCases[] = {{false, 1500, 0}, {true, 1500, 1}, {false, 400, 1}, {true, 400, 0}};
  for (const auto& c : kCases) {
    OpenFocuser f(1000, c.reverse);
    EXPECT_EQ(f.focuser.Dispatch(1, c.target, nullptr), S_OK);
    const uint16_t steps = uint16_t(c.target > 1000 ? c.target - 1000 : 1000 - c.target);
    EXPECT_EQ(f.regs.writes, (std::vector<std::pair<uint16_t, uint16_t>>{
                                 {4, c.direction}, {3, steps}, {7, 100}, {6, 0}, {2, 1}}));
  }
  OpenFocuser here;
  EXPECT_EQ(here.focuser.Dispatch(1, 1000, nullptr), S_OK);
  EXPECT_EQ(here.regs.writes, (std::vector<std::pair<uint16_t, uint16_t>>{{2, 0}}));
  EXPECT_EQ(here.focuser.Dispatch(1, 60001, nullptr), E_INVALIDARG);
}

TEST(Focuser, SettingsAndRanges) {
  OpenFocuser f;
  int32_t out = 0;
  const struct {
    uint32_t code;
    int32_t value;
    HRESULT hr;
    int32_t out;
  } kCases[] = {
      {9, 1001, E_INVALIDARG, -1}, {9, 100, 1, -1},     {9, 500, S_OK, -1},       {10, 0, S_OK, 500},
      {7, 1, E_INVALIDARG, -1},    {253, 27, S_OK, 0},  {254, 27, S_OK, 65000},   {255, 27, S_OK, 60000},
      {254, 17, E_INVALIDARG, -1}, {254, 5, S_OK, 0},   {255, 12, S_OK, 1000},    {99, 0, E_INVALIDARG, -1},
      {27, 30000, S_OK, -1},       {28, 0, S_OK, 30000}, {3, 30001, E_INVALIDARG, -1},
  };
  for (const auto& c : kCases) {
    out = -1;
    EXPECT_EQ(f.focuser.Dispatch(c.code, c.value, &out), c.hr) << c.code << " " << c.value;
    EXPECT_EQ(out, c.out) << c.code << " " << c.value;
  }
  EXPECT_EQ(f.focuser.Dispatch(10, 0, nullptr), 1);
  const auto saved = f.focuser.SettingsToSave();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(FocuserSettings::Unpack(*saved).setting9, 500);
  EXPECT_EQ(FocuserSettings::Unpack(*saved).max_position, 30000);
}

TEST(Focuser, StoredSettingsAreClampedAtOpen) {
  FocuserSettings s;
  s.setting7 = 5;
  s.max_position = 70000;
  s.setting9 = -3;
  s.reserved = 40;
  Registers regs;
  Focuser focuser(regs);
  ASSERT_EQ(focuser.Open(s.Pack(), 2), S_OK);
  EXPECT_TRUE(focuser.BlockLoaded());
  EXPECT_EQ(focuser.settings().setting7, 0);
  EXPECT_EQ(focuser.settings().max_position, 65000);
  EXPECT_EQ(focuser.settings().setting9, 0);
  EXPECT_EQ(focuser.settings().reserved, 100);
  Registers fresh;
  Focuser unloaded(fresh);
  ASSERT_EQ(unloaded.Open(s.Pack(), 1), S_OK);  // version 1 is not a focuser block
  EXPECT_FALSE(unloaded.BlockLoaded());
  EXPECT_EQ(unloaded.settings().max_position, 60000);
  EXPECT_FALSE(unloaded.SettingsToSave().has_value());
}

TEST(Focuser, TemperatureFromThermistorOrBoardAndCached) {
  win::VirtualClockScope clock;
  OpenFocuser f;
  f.regs.values[0] = 1;
  f.regs.values[0x10] = 2048;
  int32_t t = 0;
  ASSERT_EQ(f.focuser.Dispatch(20, 0, &t), S_OK);
  EXPECT_EQ(t, 249);
  f.regs.values[0x10] = 4080;  // no usable thermistor: the board sensor
  f.regs.values[9] = uint16_t(200 << 5);
  ASSERT_EQ(f.focuser.Dispatch(20, 0, &t), S_OK);
  EXPECT_EQ(t, 249);  // within two seconds: the kept value
  win::SleepMs(2001);
  ASSERT_EQ(f.focuser.Dispatch(20, 0, &t), S_OK);
  EXPECT_EQ(t, 250);
  EXPECT_EQ(f.regs.reads_of_0, 2);
}

TEST(Focuser, MovesOfTheSimulatedFocuserTakeTime) {
  struct Port : FocuserRegisters {
    camsim::SimFocuser sim;
    HRESULT Read(uint16_t reg, uint16_t* value) override { return sim.Read(reg, value); }
    HRESULT Write(uint16_t reg, uint16_t value) override { return sim.Write(reg, value); }
  };
  win::VirtualClockScope clock;
  for (const bool reverse : {false, true}) {
    Port port;
    port.sim.Write(0xFF00, 1000);
    Focuser focuser(port);
    FocuserSettings s;
    s.reverse = reverse;
    s.last_position = 1000;
    ASSERT_EQ(focuser.Open(s.Pack(), 2), S_OK);
    int32_t v = 0;
    ASSERT_EQ(focuser.Dispatch(1, 1500, nullptr), S_OK);
    win::SleepMs(250);
    EXPECT_EQ((focuser.Dispatch(22, 0, &v), v), 1);
    EXPECT_EQ((focuser.Dispatch(2, 0, &v), v), 1250) << reverse;
    win::SleepMs(250);
    EXPECT_EQ((focuser.Dispatch(22, 0, &v), v), 0);
    EXPECT_EQ((focuser.Dispatch(2, 0, &v), v), 1500) << reverse;
    ASSERT_EQ(focuser.Dispatch(1, 500, nullptr), S_OK);
    win::SleepMs(100);
    ASSERT_EQ(focuser.Dispatch(23, 0, nullptr), S_OK);  // stop midway
    win::SleepMs(1000);
    EXPECT_EQ((focuser.Dispatch(2, 0, &v), v), 1400) << reverse;
  }
}

}  // namespace
}  // namespace ostrel::accessory

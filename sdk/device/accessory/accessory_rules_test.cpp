#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "camsim/sim_accessories.h"
#include "device/accessory/chip_check.h"
#include "device/accessory/filter_wheel.h"
#include "device/accessory/focuser_temperature.h"
#include "device/accessory/st4_pulse.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

TEST(St4Pulse, UsbAndHidEncodings) {
  const St4UsbPulseRequest a = St4UsbRequest(0, 1000);
  EXPECT_EQ(a.request, 0x82);
  EXPECT_EQ(a.value, 33);
  EXPECT_EQ(a.index, 10);
  const St4UsbPulseRequest b = St4UsbRequest(4, 29);
  EXPECT_EQ(b.request, 0x86);
  EXPECT_EQ(b.value, 0);
  EXPECT_EQ(b.index, 29);
  EXPECT_EQ(St4HidReport(2, 70000), (std::array<uint8_t, 4>{0x03, 0x84, 0x70, 0x11}));
}

TEST(St4Pulse, DirectionAndDurationRules) {
  const struct {
    uint32_t direction, duration;
    bool valid;
  } kCases[] = {{4, 0, true}, {2, 0, false}, {5, 100, false}, {0, 1, true}, {3, 1, true}, {0xFFFFFFFF, 1, false}};
  for (const auto& c : kCases) EXPECT_EQ(St4PulseValid(c.direction, c.duration), c.valid) << c.direction;
}

TEST(FocuserTemperature, ThermistorConverter) {
  const struct {
    uint32_t converter;
    int32_t tenths;
  } kCases[] = {
      {2048, 249},  // R = 10.005 kOhm, between 24 and 25 degrees
      {0, 800},     // no resistance: above the table's hot end
      {3900, -300}, // R = 200 kOhm: colder than the table
      {1365, 415},  // R = 5 kOhm: between 41 and 42 degrees
  };
  for (const auto& c : kCases) {
    const std::optional<int32_t> t = ThermistorTenths(c.converter);
    ASSERT_TRUE(t.has_value()) << c.converter;
    EXPECT_EQ(*t, c.tenths) << c.converter;
  }
  EXPECT_FALSE(ThermistorTenths(4075).has_value());
  EXPECT_TRUE(ThermistorTenths(4074).has_value());
}

TEST(FocuserTemperature, BoardSensorWord) {
  EXPECT_DOUBLE_EQ(BoardSensorCelsius(uint16_t(200 << 5)), 25.0);
  EXPECT_DOUBLE_EQ(BoardSensorCelsius(uint16_t(2047 << 5)), -0.125);
  EXPECT_DOUBLE_EQ(BoardSensorCelsius(uint16_t(1024 << 5)), -128.0);
  EXPECT_DOUBLE_EQ(BoardSensorCelsius(0x001F), 0.0);  // the low five bits carry nothing
}

TEST(FilterWheel, SlotCountsAndPositionReplies) {
  for (const int32_t n : {0, 1, 17, -1}) EXPECT_FALSE(WheelSlotCountValid(n)) << n;
  for (const int32_t n : {2, 6, 16}) EXPECT_TRUE(WheelSlotCountValid(n)) << n;
  EXPECT_FALSE(StoredSlotCountAccepted(6));
  EXPECT_TRUE(StoredSlotCountAccepted(8));

  const struct {
    std::array<uint8_t, 4> reply;
    uint8_t current;
    bool legacy;
    HRESULT result;
  } kCases[] = {
      {{3, 0, 8, 0}, 3, false, 3},  {{2, 0, 8, 0}, 3, false, -1}, {{0xFF, 0xFF, 8, 0}, 0xFF, false, -1},
      {{3, 0, 7, 0}, 3, false, E_FAIL}, {{3, 0, 7, 0}, 3, true, 3},
  };
  for (const auto& c : kCases) EXPECT_EQ(DecodeWheelPosition(c.reply, c.current, c.legacy), c.result);
}

}  // namespace
}  // namespace ostrel::accessory

namespace ostrel::accessory {
namespace {

class WheelPort : public WheelRegisters {
 public:
  std::vector<std::pair<uint16_t, uint16_t>> writes;
  std::array<uint8_t, 4> reply{0, 0, 8, 0};
  HRESULT Write(uint16_t reg, uint16_t value) override {
    writes.push_back({reg, value});
    return S_OK;
  }
  HRESULT ReadReply(uint16_t, std::array<uint8_t, 4>& out) override {
    out = reply;
    return S_OK;
  }
};

using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

TEST(FilterWheelDevice, OpenTakesOnlyKnownStoredCounts) {
  const struct {
    uint8_t stored;
    int32_t slots;
    bool loaded;
  } kCases[] = {{6, 7, false}, {5, 5, true}, {8, 8, true}};
  for (const auto& c : kCases) {
    WheelPort port;
    FilterWheel wheel(port, false);
    const uint8_t bytes[4] = {c.stored, 0, 0, 0};
    ASSERT_EQ(wheel.Open(bytes, 1), S_OK);
    EXPECT_EQ(wheel.SlotCount(), c.slots);
    EXPECT_EQ(wheel.BlockLoaded(), c.loaded);
    Writes expected = {{6, 0x0105}, {1, 1}, {1, 1}};
    if (c.loaded) expected.insert(expected.begin(), {4, c.stored});
    EXPECT_EQ(port.writes, expected);
  }
}

TEST(FilterWheelDevice, MovesAndPositions) {
  WheelPort port;
  FilterWheel wheel(port, false);
  ASSERT_EQ(wheel.Open({}, 0), S_OK);
  port.writes.clear();
  EXPECT_EQ(wheel.SetPosition(0), 1);  // right after a reset slot 0 is current
  EXPECT_TRUE(port.writes.empty());
  EXPECT_EQ(wheel.SetPosition(7), E_INVALIDARG);
  EXPECT_EQ(wheel.SetPosition(0x103), S_OK);
  EXPECT_EQ(port.writes, (Writes{{3, 1}, {2, 3}}));
  port.reply = {0xFF, 0xFF, 8, 0};
  EXPECT_EQ(wheel.GetPosition(), -1);
  port.reply = {3, 0, 8, 0};
  EXPECT_EQ(wheel.GetPosition(), 3);
  EXPECT_EQ(wheel.SetSlot(6), S_OK);
  EXPECT_EQ(wheel.StoredCount(), (std::array<uint8_t, 4>{6, 0, 0, 0}));
  EXPECT_EQ(wheel.SetSlot(0), E_INVALIDARG);
  EXPECT_EQ(wheel.SetSlot(200), E_INVALIDARG);
  EXPECT_EQ(wheel.SlotCount(), 6);
}

}  // namespace
}  // namespace ostrel::accessory

namespace ostrel::accessory {
namespace {

TEST(FilterWheelDevice, TurnsOfTheSimulatedWheelTakeTime) {
  struct Port : WheelRegisters {
    camsim::SimFilterWheel sim;
    HRESULT Write(uint16_t reg, uint16_t value) override { return sim.Write(reg, value); }
    HRESULT ReadReply(uint16_t reg, std::array<uint8_t, 4>& reply) override { return sim.Read(reg, reply); }
  } port;
  win::VirtualClockScope clock;
  FilterWheel wheel(port, false);
  ASSERT_EQ(wheel.Open({}, 0), S_OK);
  EXPECT_EQ(port.sim.writes_of(1), 2);  // reset written twice
  EXPECT_EQ(wheel.GetPosition(), 0);
  ASSERT_EQ(wheel.SetPosition(3), S_OK);
  EXPECT_EQ(wheel.GetPosition(), -1);  // turning
  win::SleepMs(3 * 300 - 1);
  EXPECT_EQ(wheel.GetPosition(), -1);
  win::SleepMs(1);
  EXPECT_EQ(wheel.GetPosition(), 3);
}

TEST(ChipCheck, WaitsForTheIdWithinTwoSeconds) {
  win::VirtualClockScope clock;
  int reads = 0;
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(WaitForChipId([&](uint16_t& id) { return id = ++reads < 4 ? 0x1111 : kLedLightSourceChipId, true; },
                          kLedLightSourceChipId, false),
            S_OK);
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(win::TickCount64() - start, 400u);

  reads = 0;
  EXPECT_EQ(WaitForChipId([&](uint16_t& id) { return ++reads, id = kFwUpdatorChipId, false; }, kFwUpdatorChipId, false),
            kChipIdTimeout);
  EXPECT_EQ(reads, 20);
  EXPECT_EQ(WaitForChipId([](uint16_t& id) { return id = 0, true; }, kFwUpdatorChipId, true), S_OK);
}

}  // namespace
}  // namespace ostrel::accessory

#include <gtest/gtest.h>

#include <array>

#include "device/accessory/filter_wheel.h"
#include "device/accessory/focuser_temperature.h"
#include "device/accessory/st4_pulse.h"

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

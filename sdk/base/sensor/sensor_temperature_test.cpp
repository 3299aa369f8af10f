// Temperature readers and conversions.
#include "base/sensor/sensor_temperature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/sensor/sensor_conversions.h"
#include "base/sensor/sensor_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

TEST(SensorTemperature, RawReadingsConvertToTenths) {
  struct Case {
    uint16_t raw;
    int16_t tenths;
  };
  for (const Case& c : {Case{0, 2463}, Case{810, 0}, Case{811, -2}, Case{1000, -576}, Case{0xFFFF, -32768}}) {
    EXPECT_EQ(SensorTemperatureFromRaw(c.raw), c.tenths) << c.raw;
  }
}

TEST(SensorTemperature, SetsUpThenReadsLowAndHighBytes) {
  win::VirtualClockScope clock;
  testing::FakePort port;
  port.regs[0x3B] = 0xAB22;  // only the low byte counts
  port.regs[0x3C] = 0xCD03;
  const SensorTemperatureTable table = {0x30, 1, 0x31, 2, 0x3B, 0x3C};
  int16_t out = 0;
  ASSERT_EQ(ReadSensorTemperature(port, &out, table), S_OK);
  EXPECT_EQ(out, SensorTemperatureFromRaw(0x0322));
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0x30, 1}, {0x31, 2}}));
  for (int step = 0; step < 4; ++step) {
    testing::FakePort failing;
    failing.fail_at = step;
    out = 77;
    EXPECT_EQ(ReadSensorTemperature(failing, &out, table), E_GEN_FAILURE) << step;
    EXPECT_EQ(out, 77);
  }
}

TEST(CcdTemperature, SignedTenthsFromBytesTwoAndThree) {
  const uint8_t warm[4] = {0, 0, 0x00, 0xFB};  // 251 -> 25.1
  const uint8_t cold[4] = {0, 0, 0xFF, 0x38};  // -200 -> -20.0
  EXPECT_FLOAT_EQ(CcdTemperatureFromBytes(warm), 25.1f);
  EXPECT_FLOAT_EQ(CcdTemperatureFromBytes(cold), -20.0f);
}

TEST(CcdTemperature, PrimesTwiceThenReadsAndFailsToTheSentinel) {
  testing::FakePort port;
  port.in_replies[0x0C] = {0, 0, 0x01, 0x2C};
  EXPECT_FLOAT_EQ(ReadCcdTemperature(port), 30.0f);
  ASSERT_EQ(port.ops.size(), 3u);
  EXPECT_EQ(port.ops[0].kind, "ccd32");
  EXPECT_EQ(port.ops[1].kind, "ccd32");
  EXPECT_EQ(port.ops[2].reg, 0x6000);
  testing::FakePort failing;
  failing.fail_at = 2;
  EXPECT_EQ(ReadCcdTemperature(failing), kNoTemperature);
  testing::FakePort short_reply;
  short_reply.in_replies[0x0C] = {0, 0, 1};
  EXPECT_EQ(ReadCcdTemperature(short_reply), kNoTemperature);
}

TEST(CcdTemperature, TenthsRefuseTheFailureRange) {
  int16_t out = 5;
  EXPECT_EQ(TemperatureTenths(kNoTemperature, &out), E_FAIL);
  EXPECT_EQ(TemperatureTenths(-2730.0f, &out), E_FAIL);
  EXPECT_EQ(out, 5);
  ASSERT_EQ(TemperatureTenths(-20.5f, &out), S_OK);
  EXPECT_EQ(out, -205);
  ASSERT_EQ(TemperatureTenths(25.0f, &out), S_OK);
  EXPECT_EQ(out, 250);
  ASSERT_EQ(TemperatureTenths(1e9f, &out), S_OK);
  EXPECT_EQ(out, 32767);
}

TEST(PrimedRead, WritesZeroTwiceOneMillisecondApartUnlessCoolerModeIsSet) {
  win::VirtualClockScope clock;
  testing::FakePort port;
  port.regs[0x4600] = 0;
  EXPECT_EQ(ReadRegisterPrimed(port, 0x4600, 0), 0);
  ASSERT_EQ(port.ops.size(), 3u);
  EXPECT_EQ(port.ops[1].ms - port.ops[0].ms, 1u);
  EXPECT_EQ(port.ops[2].kind, "r");
  testing::FakePort cooled;
  cooled.regs[0x4600] = 1234;
  EXPECT_EQ(ReadRegisterPrimed(cooled, 0x4600, 1), 1234);
  EXPECT_EQ(cooled.ops.size(), 1u);
  testing::FakePort failing;
  failing.fail_at = 2;
  EXPECT_EQ(ReadRegisterPrimed(failing, 0x4600, 0), -1);
}

TEST(TruncateSaturated, TruncatesTowardZeroAndSaturatesAtTheRange) {
  EXPECT_EQ(TruncateSaturated<int16_t>(-2.9), -2);
  EXPECT_EQ(TruncateSaturated<int16_t>(32767.9), 32767);
  EXPECT_EQ(TruncateSaturated<int16_t>(-1e300), -32768);
  EXPECT_EQ(TruncateSaturated<int16_t>(std::nan("")), 0);
  EXPECT_EQ(TruncateSaturated<int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(TruncateSaturated<int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(TruncateSaturated<int32_t>(2147483646.5), 2147483646);
}

}  // namespace
}  // namespace ostrel

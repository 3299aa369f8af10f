// Cooler, fan and flush sequences, timed on the virtual clock.
#include "base/sensor/sensor_cooler.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_test_support.h"
#include "win/debug_output.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

// (register, value, ms after the sequence started) of every write.
using Timed = std::vector<std::tuple<uint16_t, uint32_t, uint64_t>>;

Timed TimedWrites(const testing::FakePort& port, uint64_t start) {
  Timed out;
  for (const testing::PortOp& op : port.ops) {
    if (op.kind == "w" || op.kind == "ccd32") out.emplace_back(op.reg, op.value, op.ms - start);
    if (op.kind == "reset") out.emplace_back(0, 0x2A, op.ms - start);
  }
  return out;
}

struct CoolerTest : ::testing::Test {
  win::VirtualClockScope clock;
  testing::FakePort port;
  uint64_t start = win::SteadyMs();
};

TEST_F(CoolerTest, CmosFanOffStopsTheCoolerFirst) {
  uint8_t cooler_mode = 1;
  ASSERT_EQ(SonyCmosSetFanSpeed(port, cooler_mode, 0), S_OK);
  EXPECT_EQ(cooler_mode, 0);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0x2700, 0, 40}, {0xE000, 0, 160}, {0xF000, 0, 180}}));
  EXPECT_EQ(win::SteadyMs() - start, 180u);
}

TEST_F(CoolerTest, CmosFanOnIsOneWriteAfterTheSettlingTime) {
  uint8_t cooler_mode = 0;
  ASSERT_EQ(SonyCmosSetFanSpeed(port, cooler_mode, 2), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xB000, 0, 20}}));
}

TEST_F(CoolerTest, SetFpgaRegStoresTheCoolerModeAndWaits) {
  uint8_t cooler_mode = 0;
  ASSERT_EQ(SetFpgaReg(port, cooler_mode, 3, 0x2700), S_OK);
  EXPECT_EQ(cooler_mode, 3);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0x2700, 3, 20}}));
  EXPECT_EQ(win::SteadyMs() - start, 120u);
}

TEST_F(CoolerTest, CmosTecVoltageRegisterFollowsTheFirmware) {
  port.regs[0x4600] = 11;
  port.regs[0x7200] = 22;
  EXPECT_EQ(SonyCmosGetTecVoltage(port, 1), 11);
  port.revision = 0x00FF;
  EXPECT_EQ(SonyCmosGetTecVoltage(port, 1), 22);
}

TEST_F(CoolerTest, CcdCoolerOnAndOff) {
  ASSERT_EQ(SonyCcdSetTecEnable(port, 1), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xB000, 0, 0}, {0xD000, 0, 10}, {0xA000, 48, 20}, {0x2700, 1, 40}}));
  EXPECT_EQ(win::SteadyMs() - start, 140u);
  port.ops.clear();
  start = win::SteadyMs();
  ASSERT_EQ(SonyCcdSetTecEnable(port, 0), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0x2700, 0, 0}, {0xF000, 0, 100}}));
  EXPECT_EQ(win::SteadyMs() - start, 110u);
}

TEST_F(CoolerTest, CcdTargetIsSixteenBitsUnsigned) {
  ASSERT_EQ(SonyCcdSetTECTarget(port, -100), S_OK);
  EXPECT_EQ(port.ccd_regs[0x2600], 0x10000u - 100);
}

TEST_F(CoolerTest, CcdFanDutyBySpeed) {
  ASSERT_EQ(SonyCcdSetFanSpeed(port, 3), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xB000, 0, 0}, {0x2400, 1000, 10}, {0x2300, 35, 10}}));
  EXPECT_EQ(win::SteadyMs() - start, 30u);
  EXPECT_EQ(SonyCcdFanDuty(1), 20u);
  EXPECT_EQ(SonyCcdFanDuty(2), 30u);
  EXPECT_EQ(SonyCcdFanDuty(4), 100u);
  port.ops.clear();
  start = win::SteadyMs();
  ASSERT_EQ(SonyCcdSetFanSpeed(port, 0), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xE000, 0, 0}, {0xF000, 0, 10}}));
}

TEST_F(CoolerTest, SequencesStopAtTheFirstFailure) {
  port.fail_at = 1;
  EXPECT_EQ(SonyCcdSetTecEnable(port, 1), E_GEN_FAILURE);
  EXPECT_EQ(port.Writes().size(), 1u);
}

TEST_F(CoolerTest, CcdTecVoltageAndFpgaVersion) {
  port.in_replies[0x0C] = {0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(SonyCcdGetTecVoltage(port), 0x010203);
  EXPECT_EQ(port.Count("ccd32"), 2u);
  uint16_t version = 0;
  ASSERT_EQ(SonyCcdReadFpgaVersion(port, &version), S_OK);
  EXPECT_EQ(version, 0x0203);
  port.in_replies[0x0C] = {0x99, 0x99, 0x99, 0x99};
  EXPECT_EQ(SonyCcdReadFpgaVersion(port, &version), E_NOTIMPL);
  port.in_replies[0x0C] = {0x80, 0, 0, 0};
  EXPECT_EQ(SonyCcdGetTecVoltage(port), -1);
  testing::FakePort failing;
  failing.fail_at = 0;
  EXPECT_EQ(SonyCcdGetTecVoltage(failing), -1);
}

TEST_F(CoolerTest, DdrFlushPulsesTheFlushRegisterAroundAStreamReset) {
  ASSERT_EQ(DdrFlush(port), S_OK);
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xB200, 1, 0}, {0, 0x2A, 1}, {0xB200, 0, 31}}));
  EXPECT_EQ(win::SteadyMs() - start, 32u);
  testing::FakePort failing;
  failing.fail_at = 1;
  EXPECT_EQ(DdrFlush(failing), E_GEN_FAILURE);
  EXPECT_EQ(failing.Count("w"), 1u);
}

TEST_F(CoolerTest, TheQuietFlushSendsTheSameWithoutItsLine) {
  std::vector<std::string> lines;
  win::SetDebugSinkForTesting([&](std::string_view text) { lines.emplace_back(text); });
  g_private_flag.store(kLevelMaskNormal);
  ASSERT_EQ(DdrFlushQuiet(port), S_OK);
  const size_t quiet_lines = lines.size();
  EXPECT_EQ(TimedWrites(port, start), (Timed{{0xB200, 1, 0}, {0, 0x2A, 1}, {0xB200, 0, 31}}));
  ASSERT_EQ(DdrFlush(port), S_OK);
  g_private_flag.store(0);
  win::SetDebugSinkForTesting({});
  EXPECT_EQ(quiet_lines, 0u);
  EXPECT_EQ(lines.size(), 1u);
  for (const int fail_at : {0, 1, 2}) {
    testing::FakePort failing;
    failing.fail_at = fail_at;
    EXPECT_EQ(DdrFlushQuiet(failing), E_GEN_FAILURE) << fail_at;
    EXPECT_EQ(failing.ops.size(), size_t(fail_at));  // nothing after the refused step
  }
}

TEST_F(CoolerTest, SmallRoutinesWriteTheirRegisters) {
  ASSERT_EQ(UsbSetRealtime(port, 2), S_OK);
  ASSERT_EQ(SetRealtimeFrameSize(port, 1, 777), S_OK);
  ASSERT_EQ(SetRealtimeFrameSize(port, 0, 777), S_OK);
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0xB000, 2}, {0xB600, 0}, {0xB600, 777}}));
  ASSERT_EQ(bSendInitCmd(port, nullptr), S_OK);
  EXPECT_EQ(port.ops.back().request, 0x91);
  EXPECT_EQ(port.ops.back().reg, 0x0101);
  EXPECT_EQ(port.ops.back().value, 0x0683u);
  std::vector<uint16_t> table(2500 * 2, 0x5A5A);  // 10 000 bytes: three pieces
  port.ops.clear();
  ASSERT_EQ(bWriteSonyI2CBulk(port, 10000, table.data()), S_OK);
  ASSERT_EQ(port.ops.size(), 3u);
  EXPECT_EQ(port.ops[0].data.size(), 4096u);
  EXPECT_EQ(port.ops[2].data.size(), 1808u);
  EXPECT_EQ(port.ops[2].request, 0xDB);
}

}  // namespace
}  // namespace ostrel

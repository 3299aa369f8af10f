#include "device/cpu_policy.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "win/clock.h"
#include "win/debug_output.h"
#include "win/registry_store.h"
#include "win/virtual_clock.h"

namespace {

using win::GUID;

constexpr GUID kScheme = {0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
constexpr GUID kOtherScheme = {0x8C5E7FDA, 0xE8BF, 0x4A96, {0x9A, 0x85, 0xA6, 0xE2, 0x3A, 0x8C, 0x63, 0x5C}};

// A power-scheme store: values per (scheme, AC/DC, setting), the active scheme, and
// a count of activations. A setting may be made unreadable or given another type.
class FakePowerApi final : public win::PowerSchemeApi {
 public:
  using Key = std::tuple<GUID, int, GUID>;
  std::map<Key, uint32_t> values;
  std::map<Key, uint32_t> types;  // absent: REG_DWORD
  GUID active = kScheme;
  bool has_active = true;
  int activations = 0;
  int writes = 0;

  uint32_t Value(int source, const GUID& setting, const GUID& scheme = kScheme) {
    return values[{scheme, source, setting}];
  }
  void SetAll(uint32_t scaling, uint32_t demote, uint32_t promote) {
    for (int source : {0, 1}) {
      values[{kScheme, source, win::GUID_PROCESSOR_IDLE_THRESHOLD_SCALING}] = scaling;
      values[{kScheme, source, win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD}] = demote;
      values[{kScheme, source, win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD}] = promote;
    }
  }

  uint32_t PowerSetActiveScheme(const GUID& scheme) override {
    active = scheme;
    ++activations;
    return 0;
  }
  uint32_t PowerGetActiveScheme(GUID* scheme) override {
    if (!has_active) return 2;
    *scheme = active;
    return 0;
  }
  uint32_t PowerWriteACValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting,
                                  uint32_t value) override {
    return Write(scheme, 0, subgroup, setting, value);
  }
  uint32_t PowerWriteDCValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting,
                                  uint32_t value) override {
    return Write(scheme, 1, subgroup, setting, value);
  }
  uint32_t PowerReadACValue(const GUID& scheme, const GUID& subgroup, const GUID& setting,
                            uint32_t* type, uint8_t* buffer, uint32_t* size) override {
    return Read(scheme, 0, subgroup, setting, type, buffer, size);
  }
  uint32_t PowerReadDCValue(const GUID& scheme, const GUID& subgroup, const GUID& setting,
                            uint32_t* type, uint8_t* buffer, uint32_t* size) override {
    return Read(scheme, 1, subgroup, setting, type, buffer, size);
  }

 private:
  uint32_t Write(const GUID& scheme, int source, const GUID& subgroup, const GUID& setting, uint32_t value) {
    EXPECT_EQ(subgroup, win::GUID_PROCESSOR_SETTINGS_SUBGROUP);
    values[{scheme, source, setting}] = value;
    ++writes;
    return 0;
  }
  uint32_t Read(const GUID& scheme, int source, const GUID& subgroup, const GUID& setting,
                uint32_t* type, uint8_t* buffer, uint32_t* size) {
    EXPECT_EQ(subgroup, win::GUID_PROCESSOR_SETTINGS_SUBGROUP);
    const Key key{scheme, source, setting};
    const auto it = values.find(key);
    if (it == values.end()) return 2;
    const auto t = types.find(key);
    *type = t == types.end() ? win::REG_DWORD : t->second;
    if (*size < 4) return 234;
    for (int i = 0; i < 4; ++i) buffer[i] = uint8_t(it->second >> (8 * i));
    *size = 4;
    return 0;
  }
};

class CpuPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ostrel::ResetGlobalOptions();
    ostrel::ResetCpuPolicyForTesting();
    saved_processors_ = ostrel::g_logical_processors;
    ostrel::g_logical_processors = 4;
    saved_flag_ = ostrel::PrivateFlag();
    ostrel::g_private_flag = 0;
  }
  void TearDown() override {
    ostrel::ResetCpuPolicyForTesting();
    win::SetPowerSchemeApiForTesting(nullptr);
    win::SetDebugSinkForTesting({});
    ostrel::ResetGlobalOptions();
    ostrel::g_logical_processors = saved_processors_;
    ostrel::g_private_flag = saved_flag_;
  }
  void UsePolicy(uint32_t policy, win::PowerSchemeApi* api) {
    ostrel::g_options.cpu_policy = policy;
    win::SetPowerSchemeApiForTesting(api);
    ostrel::InitCpuPolicy();
  }

  uint32_t saved_processors_ = 1;
  uint32_t saved_flag_ = 0;
};

TEST_F(CpuPolicyTest, PowerSchemeStaysChangedUntilTheLastCameraStops) {
  FakePowerApi api;
  api.SetAll(50, 40, 60);
  UsePolicy(1, &api);
  const auto& scaling = win::GUID_PROCESSOR_IDLE_THRESHOLD_SCALING;
  const auto& demote = win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD;
  const auto& promote = win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD;

  ostrel::UpdateCpuPolicy(true, 0, 0);
  for (int source : {0, 1}) {
    EXPECT_EQ(api.Value(source, scaling), 0u);
    EXPECT_EQ(api.Value(source, demote), 100u);
    EXPECT_EQ(api.Value(source, promote), 100u);
  }
  EXPECT_EQ(api.activations, 1) << "the scheme is set again so that the change takes effect";
  ostrel::CpuPolicySnapshot state = ostrel::CpuPolicyStateForTesting();
  EXPECT_EQ(state.running, 1u);
  EXPECT_EQ(state.scheme, kScheme);
  EXPECT_EQ(state.saved[1][1], 40u);

  ostrel::UpdateCpuPolicy(true, 0, 0);  // second camera: nothing more to change
  EXPECT_EQ(api.activations, 1);
  ostrel::UpdateCpuPolicy(false, 0, 0);  // one of two stops
  EXPECT_EQ(api.Value(0, demote), 100u);
  EXPECT_EQ(ostrel::CpuPolicyStateForTesting().running, 1u);

  ostrel::UpdateCpuPolicy(false, 0, 0);  // the last one stops: restored
  for (int source : {0, 1}) {
    EXPECT_EQ(api.Value(source, scaling), 50u);
    EXPECT_EQ(api.Value(source, demote), 40u);
    EXPECT_EQ(api.Value(source, promote), 60u);
  }
  EXPECT_EQ(api.activations, 2);
  state = ostrel::CpuPolicyStateForTesting();
  EXPECT_EQ(state.running, 0u);
  for (const auto& source : state.marked)
    for (bool m : source) EXPECT_FALSE(m);

  // An unmatched stop neither wraps the count nor touches the scheme.
  const int writes = api.writes;
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_EQ(ostrel::CpuPolicyStateForTesting().running, 0u);
  EXPECT_EQ(api.writes, writes);
}

TEST_F(CpuPolicyTest, OnlyDifferingReadableDwordSettingsAreMarked) {
  FakePowerApi api;
  api.SetAll(0, 100, 100);
  api.values[{kScheme, 1, win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD}] = 30;  // DC promote differs
  api.values[{kScheme, 0, win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD}] = 20;
  api.types[{kScheme, 0, win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD}] = win::REG_SZ;  // wrong type
  api.values.erase({kScheme, 1, win::GUID_PROCESSOR_IDLE_THRESHOLD_SCALING});        // unreadable
  UsePolicy(1, &api);

  ostrel::UpdateCpuPolicy(true, 0, 0);
  const ostrel::CpuPolicySnapshot state = ostrel::CpuPolicyStateForTesting();
  const std::array<std::array<bool, 3>, 2> expected = {{{false, false, false}, {false, false, true}}};
  EXPECT_EQ(state.marked, expected);
  EXPECT_EQ(api.writes, 1);
  EXPECT_EQ(api.Value(0, win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD), 20u) << "left alone";

  // The user switched schemes meanwhile: values are restored, the other scheme stays active.
  api.active = kOtherScheme;
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_EQ(api.Value(1, win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD), 30u);
  EXPECT_EQ(api.active, kOtherScheme);
  EXPECT_EQ(api.activations, 1);
}

TEST_F(CpuPolicyTest, NothingToChangeOrNoActiveScheme) {
  FakePowerApi api;
  api.SetAll(0, 100, 100);
  UsePolicy(1, &api);
  ostrel::UpdateCpuPolicy(true, 0, 0);
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_EQ(api.writes, 0);
  EXPECT_EQ(api.activations, 0);

  api.SetAll(1, 1, 1);
  api.has_active = false;
  ostrel::UpdateCpuPolicy(true, 0, 0);
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_EQ(api.writes, 0);
}

TEST_F(CpuPolicyTest, ExemptCamerasTakeNoPart) {
  FakePowerApi api;
  api.SetAll(50, 40, 60);
  UsePolicy(1, &api);
  ostrel::UpdateCpuPolicy(true, ostrel::kModelFlagNoCpuPolicy, 0);
  ostrel::UpdateCpuPolicy(true, 0, -1);
  EXPECT_EQ(ostrel::CpuPolicyStateForTesting().running, 0u);
  EXPECT_EQ(api.writes, 0);
}

TEST_F(CpuPolicyTest, MissingPowerFunctionsFallBackToTheUsageThread) {
  std::string trace;
  win::SetDebugSinkForTesting([&](std::string_view text) { trace += text; });
  ostrel::g_private_flag = ostrel::kFlagLevelError;
  UsePolicy(1, nullptr);
  EXPECT_EQ(ostrel::g_options.cpu_policy, 2u);
  EXPECT_NE(trace.find("]InitDll: failed to init powrprof, force cpu policy to usage\n"), std::string::npos)
      << trace;
}

TEST_F(CpuPolicyTest, UsageThreadRunsWhileAnyCameraRuns) {
  win::VirtualClockScope clock;
  UsePolicy(2, nullptr);
  ostrel::UpdateCpuPolicy(true, 0, 0);
  ostrel::UpdateCpuPolicy(true, 0, 0);
  EXPECT_TRUE(ostrel::CpuPolicyStateForTesting().usage_thread);
  win::SleepMs(20);
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_TRUE(ostrel::CpuPolicyStateForTesting().usage_thread);
  ostrel::UpdateCpuPolicy(false, 0, 0);  // joins the thread
  EXPECT_FALSE(ostrel::CpuPolicyStateForTesting().usage_thread);

  // It starts again with the next camera.
  ostrel::UpdateCpuPolicy(true, 0, 0);
  EXPECT_TRUE(ostrel::CpuPolicyStateForTesting().usage_thread);
  ostrel::UpdateCpuPolicy(false, 0, 0);
  EXPECT_FALSE(ostrel::CpuPolicyStateForTesting().usage_thread);
}

TEST_F(CpuPolicyTest, NoUsageThreadOnOneProcessorOrForExemptModels) {
  UsePolicy(2, nullptr);
  ostrel::UpdateCpuPolicy(true, ostrel::kModelFlagNoUsageThread, 0);
  EXPECT_FALSE(ostrel::CpuPolicyStateForTesting().usage_thread);
  ostrel::g_logical_processors = 1;
  ostrel::UpdateCpuPolicy(true, 0, 0);
  EXPECT_FALSE(ostrel::CpuPolicyStateForTesting().usage_thread);
  EXPECT_EQ(ostrel::CpuPolicyStateForTesting().running, 0u);
}

TEST_F(CpuPolicyTest, UnloadLetsARunningUsageThreadGo) {
  UsePolicy(2, nullptr);
  ostrel::UpdateCpuPolicy(true, 0, 0);
  ASSERT_TRUE(ostrel::CpuPolicyStateForTesting().usage_thread);
  ostrel::FiniCpuPolicy();
  const ostrel::CpuPolicySnapshot state = ostrel::CpuPolicyStateForTesting();
  EXPECT_EQ(state.running, 0u);
  EXPECT_FALSE(state.usage_thread);
}

TEST(BusyPercent, FromKernelUserAndIdleDeltas) {
  struct Case {
    win::SystemTimes oldest, newest;
    uint32_t percent;
  };
  const Case cases[] = {
      {{100, 100, 50}, {200, 200, 100}, 75},   // 200 total, 50 idle
      {{0, 0, 0}, {100, 0, 100}, 0},           // all idle
      {{0, 0, 0}, {100, 100, 0}, 100},
      {{5, 5, 5}, {5, 5, 5}, 0},               // no time passed
      {{0, 0, 0}, {10, 0, 20}, 0},             // inconsistent sample: idle beyond total
  };
  for (const Case& c : cases) EXPECT_EQ(ostrel::BusyPercent(c.oldest, c.newest), c.percent);
}

}  // namespace

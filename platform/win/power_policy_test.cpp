/*
 * Exercises a replaceable power scheme interface and the conversion of /proc/stat text into
 * kernel, user and idle times in 100 ns units. An in-memory fake is installed through
 * SetPowerSchemeApiForTesting, driven through the pointer SystemPowerSchemeApi returns, and then
 * removed. That installed pointer is state shared with the test that expects null, so it has to be
 * cleared again. The parser tests feed literal text and a clock rate, while the last test asks the
 * running system.
 */
#include "win/power_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "win/hresult.h"

namespace {

// An in-memory power scheme store, standing in for powrprof in tests.
class FakePowerSchemes : public win::PowerSchemeApi {
 public:
  uint32_t PowerSetActiveScheme(const win::GUID& scheme) override {
    active = scheme;
    ++activations;
    return ERROR_SUCCESS;
  }
  uint32_t PowerGetActiveScheme(win::GUID* scheme) override {
    *scheme = active;
    return ERROR_SUCCESS;
  }
  uint32_t PowerWriteACValueIndex(const win::GUID& s, const win::GUID& g, const win::GUID& k,
                                  uint32_t v) override {
    values[{true, s, g, k}] = v;
    return ERROR_SUCCESS;
  }
  uint32_t PowerWriteDCValueIndex(const win::GUID& s, const win::GUID& g, const win::GUID& k,
                                  uint32_t v) override {
    values[{false, s, g, k}] = v;
    return ERROR_SUCCESS;
  }
  uint32_t PowerReadACValue(const win::GUID& s, const win::GUID& g, const win::GUID& k,
                            uint32_t* type, uint8_t* buffer, uint32_t* size) override {
    return Read(true, s, g, k, type, buffer, size);
  }
  uint32_t PowerReadDCValue(const win::GUID& s, const win::GUID& g, const win::GUID& k,
                            uint32_t* type, uint8_t* buffer, uint32_t* size) override {
    return Read(false, s, g, k, type, buffer, size);
  }

  win::GUID active{};
  int activations = 0;
  // The leading bool keeps the AC and DC values of one setting apart. As a std::map key, the tuple
  // needs win::GUID to have an ordering.
  std::map<std::tuple<bool, win::GUID, win::GUID, win::GUID>, uint32_t> values;

 private:
  // Shared by the AC and DC readers. size must not be null: it carries the buffer's capacity in
  // and the value's size out. type may be null.
  uint32_t Read(bool ac, const win::GUID& s, const win::GUID& g, const win::GUID& k,
                uint32_t* type, uint8_t* buffer, uint32_t* size) {
    const auto it = values.find({ac, s, g, k});
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = 4;  // REG_DWORD
    // A short buffer gets the needed size and no data, so the caller can retry with 4 bytes. type
    // has already been written by then.
    if (*size < 4) {
      *size = 4;
      return ERROR_MORE_DATA;
    }
    // Stores the lowest byte first whatever the host's byte order: 100 becomes 100, 0, 0, 0, which
    // is why the test below looks at buffer[0].
    for (int i = 0; i < 4; ++i) buffer[i] = uint8_t(it->second >> (8 * i));
    *size = 4;
    return ERROR_SUCCESS;
  }
};

TEST(PowerPolicy, NamesTheSixFunctionsInLoadOrder) {
  EXPECT_EQ(win::kPowerSchemeFunctionNames[0], "PowerSetActiveScheme");
  EXPECT_EQ(win::kPowerSchemeFunctionNames[5], "PowerReadDCValue");
}

TEST(PowerPolicy, LinuxHasNoPowerSchemeFunctions) {
  EXPECT_EQ(win::SystemPowerSchemeApi(), nullptr);
}

TEST(PowerPolicy, TestsCanInstallAnImplementation) {
  FakePowerSchemes fake;
  win::SetPowerSchemeApiForTesting(&fake);
  win::PowerSchemeApi* api = win::SystemPowerSchemeApi();
  ASSERT_EQ(api, &fake);
  const win::GUID scheme = {0x381B4222, 0xF694, 0x41F0,
                            {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
  ASSERT_EQ(api->PowerSetActiveScheme(scheme), ERROR_SUCCESS);
  ASSERT_EQ(api->PowerWriteACValueIndex(scheme, win::GUID_PROCESSOR_SETTINGS_SUBGROUP,
                                        win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD, 100),
            ERROR_SUCCESS);
  win::GUID active{};
  ASSERT_EQ(api->PowerGetActiveScheme(&active), ERROR_SUCCESS);
  EXPECT_EQ(active, scheme);
  uint32_t type = 0, size = 4;
  uint8_t buffer[4] = {};
  ASSERT_EQ(api->PowerReadACValue(active, win::GUID_PROCESSOR_SETTINGS_SUBGROUP,
                                  win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD, &type, buffer, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[0], 100);
  // Only the AC value was written, so the same scheme and setting must be absent on the DC side.
  EXPECT_EQ(api->PowerReadDCValue(active, win::GUID_PROCESSOR_SETTINGS_SUBGROUP,
                                  win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD, &type, buffer, &size),
            ERROR_FILE_NOT_FOUND);
  // The fake is a local variable, so the installed pointer must be cleared before it goes out of
  // scope.
  win::SetPowerSchemeApiForTesting(nullptr);
  EXPECT_EQ(win::SystemPowerSchemeApi(), nullptr);
}

TEST(PowerPolicy, SettingIdentifiersAreTheWindowsOnes) {
  EXPECT_EQ(win::GuidToString(win::GUID_PROCESSOR_SETTINGS_SUBGROUP),
            "{54533251-82BE-4824-96C1-47B60B740D00}");
  EXPECT_EQ(win::GuidToString(win::GUID_PROCESSOR_IDLE_THRESHOLD_SCALING),
            "{6C2993B0-8F48-481F-BCC6-00DD2742AA06}");
  EXPECT_EQ(win::GuidToString(win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD),
            "{4B92D758-5A24-4851-A470-815D78AEE119}");
  EXPECT_EQ(win::GuidToString(win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD),
            "{7B224883-B3CC-4D79-819F-8374152CBE7C}");
}

TEST(ProcStat, KernelTimeIncludesIdleTime) {
  // user nice system idle iowait irq softirq steal guest guest_nice, at 100 Hz.
  const char* stat =
      "cpu  1000 20 300 5000 40 5 6 7 50 0\n"
      "cpu0 500 10 150 2500 20 2 3 3 25 0\n"
      "intr 123456 0 0\nctxt 99\n";
  const auto t = win::ParseProcStatTimes(stat, 100);
  ASSERT_TRUE(t);
  // At 100 Hz a tick is 10^7 / 100 = 100000 units. User time is user plus nice, 1020 ticks; the 50
  // guest ticks are not added, because Linux already counts them in user.
  EXPECT_EQ(t->user, (1000u + 20u) * 100000u);
  EXPECT_EQ(t->idle, (5000u + 40u) * 100000u);
  // System, irq, softirq and steal give 318 ticks; idle and iowait add 5040, so kernel is 5358
  // ticks. Code that wants busy kernel time has to subtract idle.
  EXPECT_EQ(t->kernel, (300u + 5u + 6u + 7u + 5000u + 40u) * 100000u);
}

TEST(ProcStat, OldKernelsWithFourFieldsAndOtherClockRates) {
  const auto t = win::ParseProcStatTimes("cpu 1 2 3 4\n", 1000);
  ASSERT_TRUE(t);
  // At 1000 Hz a tick is 10000 units. The fields after idle are absent and count as zero, so
  // kernel is 3 + 4 = 7 ticks.
  EXPECT_EQ(t->user, 3u * 10000u);
  EXPECT_EQ(t->idle, 4u * 10000u);
  EXPECT_EQ(t->kernel, 7u * 10000u);
  // 300 Hz does not divide 10^7: the conversion truncates once, at the end.
  const auto odd = win::ParseProcStatTimes("cpu 1 0 0 0\n", 300);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->user, 33333u);
}

TEST(ProcStat, LongUptimesDoNotOverflow) {
  // 2^40 ticks at 100 Hz: the product with 10^7 would not fit 64 bits.
  const auto t = win::ParseProcStatTimes("cpu 1099511627776 0 0 0\n", 100);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->user, 1099511627776ull * 100000ull);
}

TEST(ProcStat, RefusesTextWithoutTheAggregateLine) {
  // The refusals in turn: only a per-CPU line, fewer than four fields, empty text, and a clock
  // rate of 0, which gives a tick no length.
  EXPECT_FALSE(win::ParseProcStatTimes("cpu0 1 2 3 4\n", 100));
  EXPECT_FALSE(win::ParseProcStatTimes("cpu 1 2 3\n", 100));
  EXPECT_FALSE(win::ParseProcStatTimes("", 100));
  EXPECT_FALSE(win::ParseProcStatTimes("cpu 1 2 3 4\n", 0));
}

TEST(ProcStat, ThisMachineAnswers) {
  uint64_t kernel = 0, user = 0, idle = 0;
  ASSERT_TRUE(win::QuerySystemTimes(&kernel, &user, &idle));
  // Live counters have no fixed values, so only relations are checked; this one holds because
  // kernel includes idle.
  EXPECT_GE(kernel, idle);
  EXPECT_GT(kernel + user, 0u);
}

}  // namespace

/*
 * Checks the start-up values against in-memory settings and fixed locales, so the results do not
 * depend on the machine running the tests.
 */
#include "startup_values.h"

#include <gtest/gtest.h>

#include <functional>

#include "profile_store.h"

namespace kestrix {
namespace {

// Each limit is tried with the last value below it and the limit itself, so a change from < to <=
// fails here. The final case, 1 << 20 MiB, is 1 TiB and shows that the budget stops growing at
// 4096 MiB.
TEST(StartupValues, MemoryBudget) {
  constexpr uint64_t kMiB = uint64_t(1) << 20;
  struct Case {
    uint64_t mib, budget_mib;
  } cases[] = {{0, 512},     {2047, 512},   {2048, 1024},  {8191, 1024},
               {8192, 2048}, {16383, 2048}, {16384, 4096}, {1 << 20, 4096}};
  for (const Case& c : cases) EXPECT_EQ(ImageMemoryBudget(c.mib), c.budget_mib * kMiB) << c.mib;
}

// The locales are named explicitly, because the default locale would vary with the user's
// settings.
TEST(StartupValues, DecimalSeparatorFollowsTheLocale) {
  EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char(','));
  EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::English, QLocale::UnitedStates)), QLatin1Char('.'));
  EXPECT_EQ(DecimalSeparatorOf(QLocale::c()), QLatin1Char('.'));
}

TEST(StartupValues, HiddenModeAndTriggerRetry) {
  struct Case {
    const char* name;
    std::function<void(MemoryProfileStore&)> setup;
    bool hidden;
    bool retry;
  } cases[] = {
      {"nothing stored", [](MemoryProfileStore&) {}, false, true},
      {"the code", [](MemoryProfileStore& p) { p.WriteProfileInt("SYSTEM", "Magic", 0x5E21C7); },
       true, false},
      {"another value", [](MemoryProfileStore& p) { p.WriteProfileInt("SYSTEM", "Magic", 0x5E21C6); },
       false, true},
      {"the code as text",
       [](MemoryProfileStore& p) { p.WriteProfileString("SYSTEM", "Magic", "6168007"); }, false, true},
      {"another code configured",
       [](MemoryProfileStore& p) {
         // A configured code replaces the default one, so 77 matches 77 although it differs from
         // kDefaultHiddenModeCode.
         p.WriteProfileInt("SYSTEM", "HiddenModeCode", 77);
         p.WriteProfileInt("SYSTEM", "Magic", 77);
       },
       true, false},
      {"retry off", [](MemoryProfileStore& p) { p.WriteProfileInt("SYSTEM", "TriggerRetry", 0); },
       false, false},
      {"retry 2", [](MemoryProfileStore& p) { p.WriteProfileInt("SYSTEM", "TriggerRetry", 2); },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store for each case: a "Magic" or "TriggerRetry" left from an earlier case would
    // change the result.
    MemoryProfileStore p;
    c.setup(p);
    const MachineSwitches s = ReadMachineSwitches(p);
    EXPECT_EQ(s.hidden_mode, c.hidden);
    EXPECT_EQ(s.trigger_retry, c.retry);
  }
}

// Both writes go to the same key, so the second replaces the first: 9 comes down to 2, then -1
// comes up to 0.
TEST(StartupValues, LogLevelIsClamped) {
  MemoryProfileStore p;
  p.WriteProfileInt("SYSTEM", "AppLogLevel", 9);
  EXPECT_EQ(ReadMachineSwitches(p).app_log_level, 2);
  p.WriteProfileInt("SYSTEM", "AppLogLevel", -1);
  EXPECT_EQ(ReadMachineSwitches(p).app_log_level, 0);
}

}  // namespace
}  // namespace kestrix

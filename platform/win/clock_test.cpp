/*
 * Exercises the clock functions on the real steady clock, on a fixed stub and on a virtual clock,
 * where a sleep moves the time on without a real wait. The installed clock and the TZ variable are
 * both process-wide, so tests change them through scope objects that put the old state back.
 * Calendar cases build their input with a UTC helper and compare the conversion field by field.
 */
#include "win/clock.h"

#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using win::LocalTime;

constexpr int64_t kTicksPerSecond = 10000000;

// 100-ns ticks of a UTC calendar time (timegm is exact and TZ-free).
int64_t TicksOfUtc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  // Struct tm counts years from 1900 and months from 0. The milliseconds are added afterwards as
  // ticks: 123 ms becomes 1230000.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return int64_t(timegm(&tm)) * kTicksPerSecond + int64_t(ms) * 10000;
}

// Sets TZ for one test and restores it afterwards.
class TzScope {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv returned. No tzset is
  // needed here, as ToLocalTime calls it each time.
  explicit TzScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
  }
  ~TzScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Brings libc's cached zone back in line with the restored variable, for code that reads it
    // without calling tzset.
    tzset();
  }

 private:
  // Unset when TZ did not exist before, in which case the destructor removes the variable.
  std::optional<std::string> old_;
};

void ExpectTime(const LocalTime& t, int year, int month, int day, int hour, int minute, int second,
                int ms, int day_of_week) {
  EXPECT_EQ(t.year, year);
  EXPECT_EQ(t.month, month);
  EXPECT_EQ(t.day, day);
  EXPECT_EQ(t.hour, hour);
  EXPECT_EQ(t.minute, minute);
  EXPECT_EQ(t.second, second);
  EXPECT_EQ(t.millisecond, ms);
  EXPECT_EQ(t.day_of_week, day_of_week);
}

TEST(Clock, SteadyClockIsInstalledByDefault) {
  EXPECT_EQ(&win::CurrentClock(), &win::SteadyClock());
  const uint64_t a = win::SteadyNs();
  const uint64_t b = win::SteadyNs();
  // Two reads may fall on the same nanosecond, so equality must pass.
  EXPECT_LE(a, b);
  EXPECT_EQ(win::PerfFrequency(), 1000000000u);
}

TEST(Clock, SteadyClockSystemTimeIsTheRealtimeClock) {
  const int64_t ticks = win::SystemTicks();
  const int64_t seconds = int64_t(std::time(nullptr));
  // Both read CLOCK_REALTIME; only the seconds between the two reads differ.
  EXPECT_LE(std::llabs(ticks / kTicksPerSecond - seconds), 5);
}

TEST(Clock, RealSleepLastsAtLeastItsTime) {
  const auto start = std::chrono::steady_clock::now();
  const uint64_t before = win::SteadyNs();
  win::SleepMs(2);
  // Only a lower bound is checked, since the scheduler may wake the thread late.
  EXPECT_GE(win::SteadyNs() - before, 2000000u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
}

TEST(Clock, ClockScopeInstallsAndRestores) {
  // Overrides just the two pure virtual functions; declared outside the inner block so that it
  // outlives its installation.
  struct FixedClock final : win::Clock {
    uint64_t SteadyNs() override { return 42000000; }
    int64_t SystemTicks() override { return 7; }
  } fixed;
  {
    win::ClockScope scope(fixed);
    EXPECT_EQ(win::SteadyMs(), 42u);
    EXPECT_EQ(win::SystemTicks(), 7);
    EXPECT_EQ(win::PerfCounter(), 42000000u);
  }
  EXPECT_EQ(&win::CurrentClock(), &win::SteadyClock());
}

TEST(Clock, TickCountWrapsAt32Bits) {
  win::VirtualClock::Options options;
  // Starts at 4294967291 ms (0xFFFFFFFB). Ten milliseconds later the 64-bit count is 4294967301,
  // which less 2^32 leaves 5 in 32 bits.
  options.start_steady_ns = (uint64_t(0xFFFFFFFFu) - 4) * 1000000u;  // 5 ms before the wrap
  win::VirtualClockScope clock(options);
  EXPECT_EQ(win::TickCount(), 0xFFFFFFFBu);
  const uint32_t start = win::TickCount();
  win::SleepMs(10);
  EXPECT_EQ(win::TickCount(), 5u);
  EXPECT_EQ(uint32_t(win::TickCount() - start), 10u);  // unsigned difference survives the wrap
  EXPECT_EQ(win::TickCount64(), uint64_t(0xFFFFFFFFu) + 6);
}

TEST(Clock, VirtualSystemTimeMovesWithSteadyTime) {
  win::VirtualClockScope clock;
  const int64_t start = win::SystemTicks();
  EXPECT_EQ(start, TicksOfUtc(2024, 1, 1, 0, 0, 0));
  win::SleepMs(1500);
  // 1500 ms at 10000 ticks each.
  EXPECT_EQ(win::SystemTicks() - start, 15000000);
  // Only the wall time is set anew; the next sleep counts on from there, hence the extra 250 ms.
  clock->SetSystemTicks(TicksOfUtc(2030, 6, 1, 12, 0, 0));
  win::SleepMs(250);
  EXPECT_EQ(win::SystemTicks(), TicksOfUtc(2030, 6, 1, 12, 0, 0, 250));
}

TEST(Clock, SleepZeroOnlyYields) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  win::SleepMs(0);
  win::SleepNs(0);
  EXPECT_EQ(win::SteadyNs(), start);
}

TEST(Clock, DeadlinesSaturate) {
  win::VirtualClockScope clock;
  const uint64_t now = win::SteadyNs();
  EXPECT_EQ(win::DeadlineAfterMs(win::CurrentClock(), INFINITE), win::kNoDeadline);
  EXPECT_EQ(win::DeadlineAfterMs(win::CurrentClock(), 5), now + 5000000u);
  // The sum would pass the 64-bit range once the clock reads 2 ns or more, so it is clamped
  // instead of wrapping to a deadline in the past.
  EXPECT_EQ(win::DeadlineAfterNs(win::CurrentClock(), win::kNoDeadline - 1), win::kNoDeadline);
  EXPECT_EQ(win::DeadlineAfterNs(win::CurrentClock(), 7), now + 7);
}

// One conversion: the zone and ticks going in, then the calendar fields expected out, with Sunday
// as day 0.
struct LocalCase {
  const char* tz;
  int64_t ticks;
  int year, month, day, hour, minute, second, ms, day_of_week;
};

TEST(Clock, ToLocalTimeHonoursTz) {
  const LocalCase cases[] = {
      // Monday 2024-01-01 00:00:00.123 UTC.
      {"UTC0", TicksOfUtc(2024, 1, 1, 0, 0, 0, 123), 2024, 1, 1, 0, 0, 0, 123, 1},
      // Central Europe: +1 h in winter, +2 h in summer (POSIX rule, no tz database needed).
      {"CET-1CEST,M3.5.0,M10.5.0/3", TicksOfUtc(2024, 1, 15, 12, 0, 0), 2024, 1, 15, 13, 0, 0, 0, 1},
      {"CET-1CEST,M3.5.0,M10.5.0/3", TicksOfUtc(2024, 7, 1, 12, 0, 0, 999), 2024, 7, 1, 14, 0, 0, 999, 1},
      // US East in summer: -4 h, across midnight to the previous day.
      {"EST5EDT,M3.2.0,M11.1.0", TicksOfUtc(2024, 7, 5, 2, 30, 15), 2024, 7, 4, 22, 30, 15, 0, 4},
      // Half-hour zone.
      {"IST-5:30", TicksOfUtc(2023, 12, 31, 20, 0, 0), 2024, 1, 1, 1, 30, 0, 0, 1},
      // Before 1970 the seconds round down: one tick before the epoch.
      {"UTC0", -1, 1969, 12, 31, 23, 59, 59, 999, 3},
  };
  for (const LocalCase& c : cases) {
    // Must be set before the conversion below and lives for one pass of the loop, so no zone leaks
    // into the next case.
    TzScope tz(c.tz);
    SCOPED_TRACE(c.tz);
    ExpectTime(win::ToLocalTime(c.ticks), c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms,
               c.day_of_week);
  }
}

TEST(Clock, ToUniversalTimeIgnoresTz) {
  TzScope tz("EST5EDT,M3.2.0,M11.1.0");
  // The zone set above would give 22:30 on Thursday the 4th; UTC keeps Friday the 5th.
  ExpectTime(win::ToUniversalTime(TicksOfUtc(2024, 7, 5, 2, 30, 15, 42)), 2024, 7, 5, 2, 30, 15, 42, 5);
}

TEST(Clock, LocalTimeOfTheVirtualClockFollowsTz) {
  win::VirtualClockScope clock;
  TzScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
  // The virtual clock starts at midnight UTC on 2024-01-01, and the winter offset of one hour
  // makes this 02:30 local.
  win::SleepMs(90 * 60 * 1000);  // 01:30 UTC
  ExpectTime(win::ToLocalTime(win::SystemTicks()), 2024, 1, 1, 2, 30, 0, 0, 1);
}

}  // namespace

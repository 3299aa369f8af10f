/*
 * Tests the trace log from the line formats up to its exports, the automatic log file, the system
 * report and concurrent writers. The log file, flag word and debugger sink are process-wide, so
 * the fixture resets them around a case and gives it a folder of its own. Lines reach a test
 * either through the captured debugger output or by reading the log file back while it is still
 * open. Where stamps matter, a virtual clock fixes the time, so whole lines can be compared.
 */
#include <errno.h>  // program_invocation_short_name
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "base/log/trace_log_internal.h"
#include "ostrel.h"
#include "win/debug_output.h"
#include "win/hresult.h"
#include "win/thread_id.h"
#include "win/virtual_clock.h"

namespace fs = std::filesystem;

namespace {

// 62 h 14 min 9.006 s on the steady clock.
constexpr uint64_t kSteady62h = 224049006000000ull;
// 2025-03-14 09:05:07.031 UTC in 100-ns ticks since 1970.
constexpr int64_t kMarch14 = 17419431070310000ll;

win::VirtualClock::Options ClockAt(uint64_t steady_ns, int64_t system_ticks) {
  win::VirtualClock::Options options;
  options.start_steady_ns = steady_ns;
  options.start_system_ticks = system_ticks;
  return options;
}

// Reads in binary so that the comparison sees the exact bytes, newlines included. A file that
// cannot be opened reads as empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Tid() { return std::to_string(win::CurrentThreadId()); }

// Each case starts with no log file, the word cleared and the debugger output captured.
class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ostrel::ResetLogForTesting();
    // The word is saved before it is zeroed, so TearDown can give later tests the value they would
    // have had.
    saved_flag_ = DllgetPrivateFlag();
    ostrel::g_private_flag = 0;
    // In UTC the local-time stamps equal the system time given to the virtual clock, so expected
    // lines do not depend on the machine. tzset makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
    // The sink captures this fixture, so TearDown must remove it before the object goes. It locks
    // because lines may come from several threads.
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      debugger_.emplace_back(text);
    });
    // The process id and case name keep test processes that run side by side out of each other's
    // folder.
    dir_ = fs::path(::testing::TempDir()) / ("trace_log_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Closes the log before its folder is removed, and leaves no open file that would make the
    // next opening fail.
    ostrel::ResetLogForTesting();
    win::SetDebugSinkForTesting({});
    ostrel::g_private_flag = saved_flag_;
    fs::remove_all(dir_);
  }
  std::vector<std::string> Debugger() {
    // Returns a copy made under the lock, so the caller can walk it while lines are still being
    // added.
    std::lock_guard lock(mutex_);
    return debugger_;
  }

  void ClearDebugger() {
    std::lock_guard lock(mutex_);
    debugger_.clear();
  }

  fs::path dir_;
  uint32_t saved_flag_ = 0;
  // Guards debugger_.
  std::mutex mutex_;
  std::vector<std::string> debugger_;
};

TEST(TraceLineFormat, StampsEachForm) {
  const win::LocalTime march14{2025, 3, 14, 9, 5, 7, 31};
  EXPECT_EQ(ostrel::FormatLocalTimeLine(march14, 5120, "VenReq: x"), "[0314 09:05:07.031][5120]VenReq: x\n");
  const win::LocalTime dec31{2025, 12, 31, 23, 59, 59, 999};
  EXPECT_EQ(ostrel::FormatLocalTimeLine(dec31, 1, ""), "[1231 23:59:59.999][1]\n");

  struct Case {
    uint64_t ms;
    const char* elapsed;   // log-file form
    const char* debugger;  // debugger form
  };
  // The two forms differ in the hours: the file form pads to two digits, the debugger form does
  // not. 360000000 ms is exactly 100 hours and shows that hours grow past two digits, and 3599999
  // ms is the last value before the first full hour.
  const Case cases[] = {
      {0, "[00:00:00.000][5120]t\n", "#:[0:00:00.000][5120]t\n"},
      {5, "[00:00:00.005][5120]t\n", "#:[0:00:00.005][5120]t\n"},
      {224049006, "[62:14:09.006][5120]t\n", "#:[62:14:09.006][5120]t\n"},
      {360000000, "[100:00:00.000][5120]t\n", "#:[100:00:00.000][5120]t\n"},
      {3599999, "[00:59:59.999][5120]t\n", "#:[0:59:59.999][5120]t\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ostrel::FormatElapsedLine(c.ms, 5120, "t"), c.elapsed) << c.ms;
    EXPECT_EQ(ostrel::FormatDebuggerLine(c.ms, 5120, "t"), c.debugger) << c.ms;
  }
}

TEST(TraceLineFormat, DebuggerLineIsCutToItsBuffer) {
  const std::string line = ostrel::FormatDebuggerLine(0, 7, std::string(3000, 'y'));
  // The stamp "#:[0:00:00.000][7]" takes 18 characters, so 2029 of the 3000 remain and the newline
  // is cut off as well.
  EXPECT_EQ(line.size(), 2047u);
  EXPECT_TRUE(line.starts_with("#:[0:00:00.000][7]yyy"));
}

TEST_F(TraceLogTest, WithoutFileGoesToTheDebuggerWithSteadyTime) {
  // The steady clock shows 62:14:09.006 while the system clock shows 09:05:07.031, so the stamp
  // proves which of the two was used.
  win::VirtualClockScope clock(ClockAt(kSteady62h, kMarch14));
  ostrel::TraceLog("%s: errno = %u", "VenReq", 5u);
  ASSERT_EQ(Debugger().size(), 1u);
  EXPECT_EQ(Debugger()[0], "#:[62:14:09.006][" + Tid() + "]VenReq: errno = 5\n");
}

TEST_F(TraceLogTest, LogFileTakesLocalTimeStampsAndIsWrittenLineByLine) {
  win::VirtualClockScope clock(ClockAt(kSteady62h, kMarch14));
  const fs::path file = dir_ / "trace.txt";
  ASSERT_EQ(Ostrel_log_File(file.c_str()), S_OK);
  EXPECT_EQ(DllgetPrivateFlag() & ostrel::kLevelMaskError, 0u) << "the level is not changed";
  EXPECT_NE(DllgetPrivateFlag() & ostrel::kFlagLocalTime, 0u);
  // No level bit is set here, yet the line is written, because TraceLog itself tests no level.
  ostrel::TraceLog("%s: errno = %u", "VenReq", 31u);
  // Flushed at once: the file is complete without closing it.
  EXPECT_EQ(ReadFile(file), "[0314 09:05:07.031][" + Tid() + "]VenReq: errno = 31\n");
  EXPECT_TRUE(Debugger().empty());
}

TEST_F(TraceLogTest, LongTextIsCutAt2047Characters) {
  const fs::path file = dir_ / "long.txt";
  ASSERT_EQ(Ostrel_log_File(file.c_str()), S_OK);
  ostrel::TraceLog("%s", std::string(4000, 'x').c_str());
  const std::string text = ReadFile(file);
  // The first ']' closes the time and the second the thread id; the text starts right after it.
  const size_t start = text.find(']', text.find(']') + 1) + 1;
  // The newline survives here because the file form adds it after the text has been cut.
  EXPECT_EQ(text.substr(start), std::string(2047, 'x') + "\n");
}

TEST_F(TraceLogTest, LogFileErrors) {
  EXPECT_EQ(Ostrel_log_File(nullptr), E_INVALIDARG);
  // The parent folder does not exist, so fopen fails with ENOENT.
  EXPECT_EQ(Ostrel_log_File((dir_ / "missing" / "log.txt").c_str()), E_INVALIDARG);
  EXPECT_EQ(Ostrel_log_File(dir_.c_str()), E_FAIL);  // a folder
  EXPECT_EQ(DllgetPrivateFlag(), 0u) << "a failed open changes nothing";

  ASSERT_EQ(Ostrel_log_File((dir_ / "first.txt").c_str()), S_OK);
  EXPECT_EQ(Ostrel_log_File((dir_ / "second.txt").c_str()), E_UNEXPECTED);
  // The refusal comes before fopen, so the second file is never created.
  EXPECT_FALSE(fs::exists(dir_ / "second.txt"));
  ostrel::TraceLog("still first");
  EXPECT_NE(ReadFile(dir_ / "first.txt").find("still first"), std::string::npos);
}

TEST_F(TraceLogTest, LevelAnswersAndBits) {
  struct Step {
    uint32_t level;
    HRESULT result;
    uint32_t word_after;
  };
  // Bits outside the level field, which must come through each step unchanged.
  const uint32_t other = ostrel::kFlagUseSimd | ostrel::kFlagRegisterTrace;  // untouched bits
  // The steps build on each other, as the word is not reset between them. Levels 3 and 4 share the
  // bit 0x8000, so 4 right after 3 finds nothing to change and answers S_FALSE. The two invalid
  // levels leave the word as it was.
  const Step steps[] = {
      {0, S_FALSE, other},  // no level bit set
      {2, S_OK, other | 0x200},
      {2, S_FALSE, other | 0x200},
      {1, S_OK, other | 0x100},
      {1, S_FALSE, other | 0x100},
      {3, S_OK, other | 0x8000},
      {4, S_FALSE, other | 0x8000},
      {5, E_INVALIDARG, other | 0x8000},
      {0xFFFFFFFF, E_INVALIDARG, other | 0x8000},
      {0, S_OK, other},
      {0, S_FALSE, other},
  };
  ostrel::g_private_flag = other;
  for (const Step& s : steps) {
    EXPECT_EQ(Ostrel_log_Level(s.level), s.result) << "level " << s.level;
    EXPECT_EQ(DllgetPrivateFlag(), s.word_after) << "level " << s.level;
  }
  // Two level bits at once (set by hand) are replaced by the one asked for.
  ostrel::g_private_flag = 0x8100;
  // The error bit is already set, but the level field 0x8100 is not 0x100, so this counts as a
  // change.
  EXPECT_EQ(Ostrel_log_Level(1), S_OK);
  EXPECT_EQ(DllgetPrivateFlag(), 0x100u);
}

TEST(AutoLogNames, SixtyFourNamesInTheirOrder) {
  std::vector<std::string> names;
  for (const auto& letters : ostrel::kAutoLogLetters) names.emplace_back(letters.data());
  // Ordered choices from four letters: 4 of one, 4 * 3 = 12 of two, 24 of three and 24 of four, 64
  // together.
  ASSERT_EQ(names.size(), 64u);
  const std::vector<std::string> first16 = {"a",  "g",  "l",  "x",  "ag", "al", "ax", "ga",
                                            "gl", "gx", "la", "lg", "lx", "xa", "xg", "xl"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 16), first16);
  EXPECT_EQ(names[16], "agl");
  // The lengths start at index 0, 4, 16 and 40, so index 39 ends the three-letter names.
  EXPECT_EQ(names[39], "xlg");  // last of the three-letter names
  EXPECT_EQ(names[40], "aglx");
  EXPECT_EQ(names[63], "xlga");
  // Checks the whole table for length, for names that repeat and for letters that repeat within a
  // name.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].size(), i < 4 ? 1u : i < 16 ? 2u : i < 40 ? 3u : 4u) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    for (char c : names[i]) EXPECT_EQ(std::count(names[i].begin(), names[i].end(), c), 1);
  }
}

TEST_F(TraceLogTest, AutoLogOpensTheFirstExistingName) {
  struct Case {
    std::vector<std::string> existing;  // files (or "name/" for a folder) beside the library
    const char* opened;                 // the file written, or null
    uint32_t bits;                      // bits set by the letters (besides verbose)
    bool appended;
  };
  // With several files present the search order decides, not the order in the list: "glog" comes
  // before "xlog", and the plain "log" before both. The letters may stand in any order, as "xlga"
  // shows.
  const Case cases[] = {
      {{}, nullptr, 0, false},
      {{"libostrel.log"}, "libostrel.log", 0, false},
      {{"libostrel.alog"}, "libostrel.alog", 0, true},
      {{"libostrel.lglog"}, "libostrel.lglog", ostrel::kFlagRegisterTrace | ostrel::kFlagLocalTime, false},
      {{"libostrel.xlog", "libostrel.glog"}, "libostrel.glog", ostrel::kFlagRegisterTrace, false},
      {{"libostrel.log", "libostrel.alog"}, "libostrel.log", 0, false},
      {{"libostrel.xlgalog"}, "libostrel.xlgalog",
       ostrel::kFlagRegisterTrace | ostrel::kFlagLocalTime | ostrel::kFlagDumpGenTL, true},
      // A name that exists but cannot be opened is passed over.
      {{"libostrel.log/", "libostrel.llog"}, "libostrel.llog", ostrel::kFlagLocalTime, false},
  };
  // Holds every bit that opening clears, plus the SIMD bit, which it must keep. A bit left over
  // from here would show in the comparison below.
  const uint32_t before = ostrel::kFlagLevelError | ostrel::kFlagLevelNormal | ostrel::kFlagUseSimd |
                          ostrel::kFlagRegisterTrace | ostrel::kFlagLocalTime | ostrel::kFlagDumpGenTL;
  for (const Case& c : cases) {
    // An open log would make the next OpenAutoLog return false, so it is closed before each row.
    ostrel::ResetLogForTesting();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const std::string& name : c.existing) {
      // A folder passes the existence test but cannot be opened for writing.
      if (name.ends_with('/')) fs::create_directories(dir_ / name);
      else std::ofstream(dir_ / name) << "old\n";
    }
    ostrel::g_private_flag = before;
    const bool opened = ostrel::OpenAutoLog((dir_ / "libostrel.so").string());
    const std::string label = c.opened ? c.opened : "none";
    ASSERT_EQ(opened, c.opened != nullptr) << label;
    if (!opened) {
      // When no file is found, the flag word must not change.
      EXPECT_EQ(DllgetPrivateFlag(), before) << label;
      continue;
    }
    // The error and normal bits have given way to verbose, and the letter bits are exactly those
    // of the name.
    EXPECT_EQ(DllgetPrivateFlag(), ostrel::kFlagUseSimd | ostrel::kFlagLevelVerbose | c.bits) << label;
    ostrel::TraceLog("new");
    const std::string text = ReadFile(dir_ / c.opened);
    // The old content survives just when the name has the letter 'a'.
    EXPECT_EQ(text.starts_with("old\n"), c.appended) << label;
    EXPECT_TRUE(text.ends_with("]new\n")) << label;
    // The automatic log takes the one place for a log file, so the export refuses another.
    EXPECT_EQ(Ostrel_log_File((dir_ / "other.txt").c_str()), E_UNEXPECTED) << label;
  }
}

TEST_F(TraceLogTest, AutoLogNeedsAnExtensionInTheFileName) {
  fs::create_directories(dir_ / "v1.2");
  // If the '.' of the folder "v1.2" counted, the path would become "v1.log", which exists and
  // would be opened. The second file would match if the name were extended instead of replaced.
  std::ofstream(dir_ / "v1.log") << "";
  std::ofstream(dir_ / "v1.2" / "libostrel.log") << "";
  EXPECT_FALSE(ostrel::OpenAutoLog((dir_ / "v1.2" / "libostrel").string()));
  EXPECT_EQ(ostrel::ReplaceExtension("/a/b.c/lib.so", "ini"), "/a/b.c/lib.ini");
  EXPECT_EQ(ostrel::ReplaceExtension("/a/b.c/lib", "ini"), "");
}

TEST_F(TraceLogTest, ElapsedStampsCountFromTheOpening) {
  win::VirtualClockScope clock(ClockAt(kSteady62h, kMarch14));
  // The plain name does not set the local-time bit, so lines are stamped with the time since
  // opening.
  std::ofstream(dir_ / "libostrel.log") << "";
  ASSERT_TRUE(ostrel::OpenAutoLog((dir_ / "libostrel.so").string()));
  // 1 h 2 min 3 s is 3723 s, so the clock moves 3723004 ms, given in nanoseconds.
  clock->Advance(((1 * 3600 + 2 * 60 + 3) * 1000 + 4) * 1000000ull);
  ostrel::TraceLog("later");
  EXPECT_EQ(ReadFile(dir_ / "libostrel.log"), "[01:02:03.004][" + Tid() + "]later\n");
}

TEST(MemoryLine, GigabytesOnlyWhenWhole) {
  struct Case {
    uint64_t kb;
    const char* line;
  };
  // The argument is in kilobytes, so 1 << 20 is one GiB. One kilobyte less gives 1023M because the
  // division rounds down, and 16 GiB plus 1024 KB is 16 * 1024 + 1 = 16385M.
  const Case cases[] = {
      {16ull << 20, "mem: 16G"},
      {(3ull << 20) / 2, "mem: 1536M"},
      {1ull << 20, "mem: 1G"},
      {(1ull << 20) - 1, "mem: 1023M"},
      {(16ull << 20) + 1024, "mem: 16385M"},
      {0, "mem: 0M"},
  };
  for (const Case& c : cases) EXPECT_EQ(ostrel::MemoryLine(c.kb), c.line) << c.kb;
}

TEST_F(TraceLogTest, SystemReportLinesAlwaysWritten) {
  win::SystemInfo info;
  info.processor_name = "Example CPU @ 3.00GHz";
  info.cores = 4;
  info.logical_processors = 8;
  info.memory_kb = 16ull << 20;
  info.os_major = 6;
  info.os_minor = 1;
  info.os_build = 55;
  info.manufacturer = "Maker";
  info.product_name = "Board X";
  info.family = "Family Y";
  // SetUp left the flag word zero, so these lines also show that the report ignores the level.
  ostrel::DumpSystemInfo("/opt/lib/libostrel.so", info);

  std::vector<std::string> texts;
  // Drops the time and thread id, which vary between runs, by cutting after the second ']'.
  for (const std::string& line : Debugger()) texts.push_back(line.substr(line.find(']', line.find(']') + 1) + 1));
  const std::vector<std::string> expected = {
      std::string("sdk: libostrel.so, ") + ostrel::kVersionText + "\n",
      std::string("exe: ") + program_invocation_short_name + "\n",  // this test program
      "computer: Maker Board X, Family Y\n",
      "cpu: Example CPU @ 3.00GHz\n",
      "cpu: cores = 4, threads = 8\n",
      "mem: 16G\n",
      "os: linux, 6.1.55\n",
      "arch: x64\n",
  };
  EXPECT_EQ(texts, expected);
}

TEST_F(TraceLogTest, SystemReportLeavesOutWhatIsUnknown) {
  win::SystemInfo info;
  info.memory_kb = (3ull << 20) / 2;
  info.manufacturer = "Maker";  // without a product name there is no computer line
  info.family = "Maker";
  ostrel::DumpSystemInfo("/opt/lib/libostrel.so", info);
  std::string all;
  for (const std::string& line : Debugger()) all += line;
  EXPECT_EQ(all.find("computer:"), std::string::npos);
  EXPECT_EQ(all.find("cpu: Example"), std::string::npos);
  // The counts are printed even when they were never filled in; here they are the defaults of
  // SystemInfo, 0 cores and 1 thread.
  EXPECT_NE(all.find("]cpu: cores = 0, threads = 1\n"), std::string::npos);
  EXPECT_NE(all.find("]mem: 1536M\n"), std::string::npos);

  // Removes the first report, so the second is searched on its own.
  ClearDebugger();
  info.product_name = "Maker Board";  // the family is already in the text
  ostrel::DumpSystemInfo("/opt/lib/libostrel.so", info);
  all.clear();
  for (const std::string& line : Debugger()) all += line;
  // The maker is put in front even though the product name repeats it. The family "Maker" is found
  // in that text, so no ", Maker" follows.
  EXPECT_NE(all.find("]computer: Maker Maker Board\n"), std::string::npos);
}

// Lines of many threads stay whole in the file.
TEST_F(TraceLogTest, ConcurrentLinesStayWhole) {
  const fs::path file = dir_ / "threads.txt";
  ASSERT_EQ(Ostrel_log_File(file.c_str()), S_OK);
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // The letter depends on the thread, 'a' for 0 up to 'd' for 3, so a line mixed from two
      // threads would not match its own number.
      for (int i = 0; i < kLines; ++i) ostrel::TraceLog("worker%d: line %d %s", t, i, std::string(100, char('a' + t)).c_str());
    });
  // A concurrent level change and a refused second open race with the writers.
  EXPECT_EQ(Ostrel_log_Level(2), S_OK);
  // The refused open takes the opening mutex while the writers run, and must neither disturb them
  // nor replace the file.
  EXPECT_EQ(Ostrel_log_File((dir_ / "other.txt").c_str()), E_UNEXPECTED);
  for (std::thread& th : threads) th.join();

  std::ifstream in(file);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    const size_t text = line.find(']', line.find(']') + 1) + 1;
    const std::string body = line.substr(text);
    ASSERT_TRUE(body.starts_with("worker")) << line;
    // body[6] is the digit right after "worker". This reads one digit, so the thread count must
    // stay at 10 or below. For "worker2" the line must end in a hundred 'c'.
    const char letter = char('a' + (body[6] - '0'));
    EXPECT_TRUE(body.ends_with(" " + std::string(100, letter))) << line;
  }
  // 4 * 200 = 800 lines: a lost line would lower the count and a split one would raise it.
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace

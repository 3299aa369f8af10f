#include "device/global_options_reader.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/log/trace_log_internal.h"
#include "device/library_load.h"
#include "win/debug_output.h"
#include "win/registry_store.h"

namespace fs = std::filesystem;
using ostrel::g_options;

namespace {

constexpr uint32_t kBothSwitches = ostrel::kFlagUseIpp | ostrel::kFlagUseSimd;

// Each case starts from the defaults with the IPP and SIMD switches on (as after the
// processor probe), an empty registry of its own and the trace captured.
class GlobalOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ostrel::ResetGlobalOptions();
    ostrel::ResetLogForTesting();
    saved_flag_ = ostrel::PrivateFlag();
    ostrel::g_private_flag = kBothSwitches;
    dir_ = fs::path(::testing::TempDir()) /
           ("options_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "registry");
    setenv("OSTREL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      trace_ += text;
    });
  }
  void TearDown() override {
    win::SetDebugSinkForTesting({});
    unsetenv("OSTREL_REGISTRY_DIR");
    ostrel::ResetGlobalOptions();
    ostrel::g_private_flag = saved_flag_;
    fs::remove_all(dir_);
  }

  static void ReadText(const std::string& ini) {
    std::istringstream in(ini);
    ASSERT_TRUE(ostrel::ReadOptionsStream(in)) << ini;
  }
  win::RegistryKey SystemKey() {
    auto key = win::RegistryKey::Create(win::Hive::LocalMachine, "SYSTEM");
    EXPECT_TRUE(key.has_value());
    return *key;
  }
  std::string Trace() {
    std::lock_guard lock(mutex_);
    return trace_;
  }

  fs::path dir_;
  uint32_t saved_flag_ = 0;
  std::mutex mutex_;
  std::string trace_;
};

TEST_F(GlobalOptionsTest, FileValuesAreParsedAndClamped) {
  struct Case {
    const char* ini;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"FrontEnd=1", [] { return g_options.front_end == 2; }},
      {"FrontEnd=5000", [] { return g_options.front_end == 1024; }},
      {"FrontEnd=99999999999", [] { return g_options.front_end == 1024; }},
      {"FrontEnd=-5", [] { return g_options.front_end == 4; }},    // not an unsigned number
      {"FrontEnd=12abc", [] { return g_options.front_end == 4; }},  // not a number at all
      {"BackEnd=17", [] { return g_options.back_end == 17; }},
      {"gigepdrv=-7", [] { return g_options.gige_pdrv == -1; }},
      {"gigepdrv=9", [] { return g_options.gige_pdrv == 2; }},
      {"GvcpRetry=0", [] { return g_options.gvcp_retry == 2; }},
      {"GvcpTimeout=100", [] { return g_options.gvcp_timeout == 75; }},
      {"GvspLost=20000", [] { return g_options.gvsp_lost.load() == 10000; }},
      {"GvcpLost=77", [] { return g_options.gvcp_lost.load() == 77; }},
      {"IspEnable=-3", [] { return g_options.isp_enable == -1; }},
      {"CpuLatency=-20", [] { return g_options.cpu_latency == -20; }},
      {"CpuPolicy=7", [] { return g_options.cpu_policy == 2; }},
      {"RealTime=1", [] { return g_options.real_time == 1; }},
      {"SlowUsbGrab=0", [] { return g_options.slow_usb_grab == 0; }},
      {"UsbBlockSize=5", [] { return g_options.usb_block_size == 10; }},
      {"FlushTriggerSync=0", [] { return g_options.flush_trigger_sync == 0; }},
      {"ZeroPadding=true", [] { return g_options.zero_padding; }},
      {"ZeroPadding=True", [] { return !g_options.zero_padding; }},  // only "true" exactly
      {"ZeroPadding=1", [] { return g_options.zero_padding; }},
      {"EnableDefect=0", [] { return !g_options.enable_defect; }},
      {"EnableDefect=yes", [] { return !g_options.enable_defect; }},
      {"EnableDefect=", [] { return g_options.enable_defect; }},  // empty: unchanged
      {"TempTint=false", [] { return !g_options.temp_tint; }},
      {"SetPreciseTimer=5", [] { return g_options.set_precise_timer; }},
      {"[Section]\nFrontEnd=9", [] { return g_options.front_end == 4; }},  // keys live at the top
      {"frontend=9", [] { return g_options.front_end == 4; }},  // key names are exact
  };
  for (const Case& c : cases) {
    ostrel::ResetGlobalOptions();
    ReadText(c.ini);
    EXPECT_TRUE(c.holds()) << c.ini;
  }
}

TEST_F(GlobalOptionsTest, FileValuesSetAndClearFlagBits) {
  struct Case {
    const char* ini;
    uint32_t before;
    uint32_t after;
  };
  const uint32_t b = kBothSwitches;
  const Case cases[] = {
      {"LogLevel=VeRbOsE", b | 0x300, b | 0x8000},
      {"LogLevel=error", b | 0x8200, b | 0x100},
      {"LogLevel=Debug", b | 0x8100, b | 0x200},
      {"LogLevel=2", b, b | 0x200},
      {"LogLevel=4", b, b | 0x8000},
      {"LogLevel=5", b | 0x200, b | 0x200},
      {"LogLevel=loud", b | 0x200, b | 0x200},
      {"LogLevel=8010641", b | 0x100, b | 0x18000},
      {"LogLevel=0X7A3B91", b | 0x200, b | 0x18000},
      {"DisableSIMD=1", b, b},
      {"DisableSIMD=6169031", b, ostrel::kFlagUseIpp},
      {"DisableIPP=6169031", b, ostrel::kFlagUseSimd},
      {"LogDefect=3", b, b | 0x400},
      {"LogDefect=0", b, b},
      {"LogLut=1", b, b | 0x1000},
      {"DumpGenTL=true", b, b | 0x40000},
      {"DumpGenTL=0", b | 0x40000, b},
      {"GigeDebug=1", b, b | 0x800},
      {"GigeDebug=no", b | 0x800, b},
  };
  for (const Case& c : cases) {
    ostrel::g_private_flag = c.before;
    ReadText(c.ini);
    EXPECT_EQ(ostrel::PrivateFlag(), c.after) << c.ini;
  }
}

TEST_F(GlobalOptionsTest, AcceptedValuesAreTracedAtTheLevelJustRead) {
  ReadText("FrontEnd=1\nGvcpRetry=30\nDisableSIMD=2\nCpuLatency=5\nZeroPadding=true\n");
  EXPECT_EQ(Trace(), "") << "no level: nothing is written";

  ReadText("LogLevel=debug\nFrontEnd=1\nGvcpRetry=30\nDisableSIMD=2\nDisableIPP=6169031\n"
           "CpuLatency=5\nZeroPadding=true\nCpuPolicy=1\n");
  const std::string trace = Trace();
  EXPECT_NE(trace.find("]DllCfg: frontend = 2\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("]DllCfg: GvcpRetry = 8\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("]DllCfg: ZeroPadding = 1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("]DllCfg: CpuPolicy = 1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("]DllCfg: DisableIPP\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("DisableSIMD"), std::string::npos) << "only the exact value counts";
  EXPECT_EQ(trace.find("CpuLatency"), std::string::npos) << "CpuLatency has no line";
}

TEST_F(GlobalOptionsTest, UnparsableFileChangesNothingAndIsTraced) {
  ostrel::g_private_flag = kBothSwitches | ostrel::kFlagLevelError;
  std::istringstream in("FrontEnd=9\n[broken\n");
  EXPECT_FALSE(ostrel::ReadOptionsStream(in));
  EXPECT_EQ(g_options.front_end, 4u);
  EXPECT_NE(Trace().find("]InitDll: err = "), std::string::npos) << Trace();

  std::istringstream duplicate("FrontEnd=9\nFrontEnd=10\n");
  EXPECT_FALSE(ostrel::ReadOptionsStream(duplicate));
  EXPECT_EQ(g_options.front_end, 4u);
}

TEST_F(GlobalOptionsTest, RegistryValuesByType) {
  win::RegistryKey key = SystemKey();
  ASSERT_TRUE(key.SetDword("FrontEnd", 1));
  ASSERT_TRUE(key.SetString("BackEnd", "8"));         // REG_SZ for an unsigned: ignored
  ASSERT_TRUE(key.SetString("ZeroPadding", "true"));  // REG_SZ for a flag: counts
  ASSERT_TRUE(key.SetString("EnableDefect", "yes"));  // any other text is false
  ASSERT_TRUE(key.SetString("TempTint", "1"));        // a registry text is no number
  ASSERT_TRUE(key.SetDword("gigepdrv", uint32_t(-7)));
  ASSERT_TRUE(key.SetDword("IspGamma", 0));
  const uint8_t two_bytes[2] = {9, 0};
  ASSERT_TRUE(key.Set("RealTime", win::REG_DWORD, two_bytes));  // not 4 bytes: ignored
  ASSERT_TRUE(key.SetString("LogLevel", "VERBOSE"));
  ASSERT_TRUE(key.SetDword("DisableSIMD", 0x5E21C7));

  ASSERT_TRUE(ostrel::ReadRegistryOptions());
  EXPECT_EQ(g_options.front_end, 2u);
  EXPECT_EQ(g_options.back_end, 3u);
  EXPECT_TRUE(g_options.zero_padding);
  EXPECT_FALSE(g_options.enable_defect);
  EXPECT_FALSE(g_options.temp_tint);
  EXPECT_EQ(g_options.gige_pdrv, -1);
  EXPECT_FALSE(g_options.isp_gamma);
  EXPECT_EQ(g_options.real_time, 0u);
  EXPECT_EQ(ostrel::PrivateFlag(), ostrel::kFlagUseIpp | ostrel::kFlagLevelVerbose);
}

TEST_F(GlobalOptionsTest, RegistryLogLevelAsNumber) {
  SystemKey().SetDword("LogLevel", 1);
  ostrel::g_private_flag = kBothSwitches | ostrel::kFlagLevelVerbose;
  ASSERT_TRUE(ostrel::ReadRegistryOptions());
  EXPECT_EQ(ostrel::PrivateFlag(), kBothSwitches | ostrel::kFlagLevelError);
}

TEST_F(GlobalOptionsTest, NoRegistryKeyChangesNothing) {
  EXPECT_FALSE(ostrel::ReadRegistryOptions());
  EXPECT_EQ(g_options.front_end, 4u);
}

// The load step beside a library file: options file first, registry over it.
class LoadStepTest : public GlobalOptionsTest {
 protected:
  std::string Library() const { return (dir_ / "libostrel.so").string(); }
};

TEST_F(LoadStepTest, WithoutOptionsEveryDefaultStaysAndTheLoadLinesAreWritten) {
  ostrel::g_private_flag = 0;
  ostrel::InitDll(Library());
  const ostrel::GlobalOptions defaults;
  EXPECT_EQ(g_options.front_end, defaults.front_end);
  EXPECT_EQ(g_options.back_end, defaults.back_end);
  EXPECT_EQ(g_options.cpu_policy, 0u);
  EXPECT_EQ(g_options.slow_usb_grab, 0xFFFFFFFFu);
  EXPECT_TRUE(g_options.enable_defect);
  EXPECT_EQ(ostrel::PrivateFlag(), kBothSwitches);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("]sdk: libostrel.so, "), std::string::npos) << trace;
  EXPECT_NE(trace.find("]arch: x64\n"), std::string::npos);
  const size_t simd = trace.find("]simd: true\n");
  const size_t ipp = trace.find("]ipp: false\n");
  const size_t log = trace.find("]log: none\n");
  ASSERT_NE(simd, std::string::npos) << trace;
  ASSERT_NE(ipp, std::string::npos) << trace;
  ASSERT_NE(log, std::string::npos) << trace;
  EXPECT_LT(simd, ipp);
  EXPECT_LT(ipp, log);
  EXPECT_EQ(trace.find("DllCfg"), std::string::npos);
}

TEST_F(LoadStepTest, RegistryOverridesTheOptionsFile) {
  std::ofstream(dir_ / "libostrel.ini") << "LogLevel=debug\nFrontEnd=7\nBackEnd=9\nDisableSIMD=6169031\n";
  SystemKey().SetDword("FrontEnd", 11);
  ostrel::g_private_flag = 0;
  ostrel::InitDll(Library());
  EXPECT_EQ(g_options.front_end, 11u);
  EXPECT_EQ(g_options.back_end, 9u);
  EXPECT_EQ(ostrel::PrivateFlag(), ostrel::kFlagUseIpp | ostrel::kFlagLevelNormal);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("]simd: true\n"), std::string::npos) << "reported before the options";
  EXPECT_NE(trace.find("]DllCfg: frontend = 7\n"), std::string::npos);
  EXPECT_NE(trace.find("]DllCfg: frontend = 11\n"), std::string::npos);
  EXPECT_NE(trace.find("]log: debug\n"), std::string::npos);
}

TEST_F(LoadStepTest, PreciseTimerAndBlockSizeActOnceOnTheFinalValue) {
  std::ofstream(dir_ / "libostrel.ini") << "LogLevel=2\nSetPreciseTimer=true\nUsbBlockSize=50\n";
  SystemKey().SetDword("UsbBlockSize", 100);
  ostrel::g_private_flag = 0;
  ostrel::InitDll(Library());
  const std::string trace = Trace();
  EXPECT_NE(trace.find("]SetPreciseTimer: actual = "), std::string::npos) << trace;
  EXPECT_EQ(g_options.usb_block_size, 100u);
  EXPECT_EQ(trace.find("CfgUsbBlockSize"), std::string::npos) << "100 means no change";
}

TEST(OptionsFilePath, ReplacesTheExtensionOfTheFileName) {
  EXPECT_EQ(ostrel::OptionsFilePath("/usr/lib/libostrel.so"), "/usr/lib/libostrel.ini");
  EXPECT_EQ(ostrel::OptionsFilePath("/usr/lib/libostrel.so.57"), "/usr/lib/libostrel.so.ini");
  EXPECT_EQ(ostrel::OptionsFilePath("/usr/lib.d/libostrel"), "");
}

}  // namespace

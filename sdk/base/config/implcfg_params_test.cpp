#include <limits>
#include <optional>

#include "base/config/config_test_support.h"
#include "base/config/implcfg.h"
#include "win/debug_output.h"
#include "win/registry_store.h"

namespace ostrel {
namespace {

using testing::ConfigTest;

struct Switches {
  bool temptint = true;
  bool ae = true;
  int32_t usbblocksize = 100;
  bool god = false;
  bool disableaf = false;
  int32_t cpulatency = 0;
  bool gigebusy = false;
  int32_t gigepdrv = 0;
  char kind = 0;
  std::string arg;
};

struct ParamCase {
  const char* name;
  std::string params;
  Switches expected;
};

Switches With(auto change) {
  Switches s;
  change(s);
  return s;
}

std::string Padding(size_t length) { return std::string(length, 'a'); }

const ParamCase kParamCases[] = {
    {"Empty", "", {}},
    {"RgbAeOffBlockSizeOutOfRange", "wb=rgb;ae=false;usbblocksize=5", With([](Switches& s) {
       s.temptint = false;
       s.ae = false;
     })},
    {"WbOtherValueKeepsDefault", "wb=gains", {}},
    {"WbTempTintAfterRgb", "wb=rgb;wb=temptint", {}},
    {"AeZero", "ae=0", With([](Switches& s) { s.ae = false; })},
    {"AeNonZeroNumber", "ae=0;ae=7", {}},
    {"AeText", "ae=abc", With([](Switches& s) { s.ae = false; })},
    {"AeWithoutValueIgnored", "ae=false;ae", With([](Switches& s) { s.ae = false; })},
    {"TwoEqualsIgnored", "ae=false=1;wb=rgb=x", {}},
    {"BlockSizeLowEnd", "usbblocksize=10", With([](Switches& s) { s.usbblocksize = 10; })},
    {"BlockSizeHighEnd", "usbblocksize=1000", With([](Switches& s) { s.usbblocksize = 1000; })},
    {"BlockSizeAboveRange", "usbblocksize=1001", {}},
    {"BlockSizeNegative", "usbblocksize=-50", {}},
    {"BlockSizeLeadingDigits", "usbblocksize=250kb", With([](Switches& s) { s.usbblocksize = 250; })},
    {"GodAnyValue", "god=0;disableaf=", With([](Switches& s) {
       s.god = true;
       s.disableaf = true;
     })},
    {"GodWithoutValueIgnored", "god;disableaf", {}},
    {"CpuLatency", "cpulatency=-3", With([](Switches& s) { s.cpulatency = -3; })},
    {"CpuLatencySaturates", "cpulatency=99999999999",
     With([](Switches& s) { s.cpulatency = std::numeric_limits<int32_t>::max(); })},
    {"GigeBusyTrue", "gigebusy=true", With([](Switches& s) { s.gigebusy = true; })},
    {"GigePdrvNonZero", "gigepdrv=5", With([](Switches& s) { s.gigepdrv = 1; })},
    {"GigePdrvZero", "gigepdrv=5;gigepdrv=0", {}},
    {"KeysAreCaseSensitive", "WB=rgb;AE=false;Ini=x", {}},
    {"UnknownAndEmptyItems", ";;speed=3;=;", {}},
    {"LastSourceWinsArgumentKept", "json=/a.json;ini", With([](Switches& s) {
       s.kind = 'i';
       s.arg = "/a.json";
     })},
    {"SourceEmptyValueClearsArgument", "registry=Software\\X;eeprom=", With([](Switches& s) {
       s.kind = 'e';
       s.arg = "";
     })},
    {"EepromAddress", "eeprom=128;wb=rgb", With([](Switches& s) {
       s.kind = 'e';
       s.arg = "128";
       s.temptint = false;
     })},
    // Only the first 4095 bytes count: an item that ends at byte 4095 applies...
    {"ItemEndingAtLimitApplies", Padding(4088) + ";wb=rgb", With([](Switches& s) { s.temptint = false; })},
    // ...one that crosses it is cut ("wb=rg" changes nothing, "usbblocksize=50" does).
    {"ItemCrossingLimitIsCut", Padding(4089) + ";wb=rgb", {}},
    {"ValueCutAtLimit", Padding(4079) + ";usbblocksize=500", With([](Switches& s) { s.usbblocksize = 50; })},
};

class ParamTest : public ConfigTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ParamTest, SetsSwitchesAndSource) {
  // Sources stay closed here: only the parsing is under test.
  g_private_flag.fetch_or(kFlagSlowDevice);
  const ParamCase& c = GetParam();
  Implcfg cfg("M", c.params);
  EXPECT_EQ(cfg.temptint, c.expected.temptint);
  EXPECT_EQ(cfg.ae, c.expected.ae);
  EXPECT_EQ(cfg.usbblocksize, c.expected.usbblocksize);
  EXPECT_EQ(cfg.god, c.expected.god);
  EXPECT_EQ(cfg.disableaf, c.expected.disableaf);
  EXPECT_EQ(cfg.cpulatency, c.expected.cpulatency);
  EXPECT_EQ(cfg.gigebusy, c.expected.gigebusy);
  EXPECT_EQ(cfg.gigepdrv, c.expected.gigepdrv);
  EXPECT_EQ(cfg.source_kind(), c.expected.kind);
  EXPECT_EQ(cfg.source_arg(), c.expected.arg);
  EXPECT_FALSE(cfg.raw);
  EXPECT_FALSE(cfg.has_tree());
}

INSTANTIATE_TEST_SUITE_P(Items, ParamTest, ::testing::ValuesIn(kParamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, SwitchesStartFromGlobalOptions) {
  const bool busy = g_options.gige_busy;
  const int32_t pdrv = g_options.gige_pdrv, isp = g_options.isp_enable, latency = g_options.cpu_latency;
  g_options.temp_tint = false;
  g_options.gige_busy = true;
  g_options.gige_pdrv = 2;
  g_options.isp_enable = -1;
  g_options.cpu_latency = 7;
  Implcfg cfg("M", "");
  Implcfg with_items("M", "wb=temptint;gigebusy=false");
  g_options.gige_busy = busy;
  g_options.gige_pdrv = pdrv;
  g_options.isp_enable = isp;
  g_options.cpu_latency = latency;

  EXPECT_FALSE(cfg.temptint);
  EXPECT_TRUE(cfg.gigebusy);
  EXPECT_EQ(cfg.gigepdrv, 2);
  EXPECT_EQ(cfg.isp, -1);
  EXPECT_EQ(cfg.cpulatency, 7);
  EXPECT_TRUE(with_items.temptint);
  EXPECT_FALSE(with_items.gigebusy);
}

TEST_F(ConfigTest, JsonWithoutArgumentHasNoTreeAndAnswersDefaults) {
  Implcfg cfg("M", "json");
  EXPECT_EQ(cfg.source_kind(), 'j');
  EXPECT_FALSE(cfg.has_tree());
  cfg.CfgPutUInt("ExposureTime", 5);
  EXPECT_EQ(cfg.CfgGetUInt("ExposureTime", 123), 123u);
  EXPECT_EQ(cfg.CfgGetUShort("ExpoTimeDamp", 5000, 0, 1000), 5000);  // default, unclamped
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), 120);
  EXPECT_EQ(cfg.CfgGetIntInRange("WhiteBalanceTemp", 6503, 2000, 15000), 6503);
  EXPECT_EQ(cfg.CfgGetIntSigned("Hue", -3, 0, 10), -3);
  EXPECT_EQ(cfg.CfgGetUIntInRange("FrameRate", 9, 10, 20), 9u);
  EXPECT_EQ(cfg.CfgGetInt("LevelRangeHigh", -1), -1);
  EXPECT_EQ(cfg.CfgGetTime("ExposureTime", 20000000), 20000000u);
  int32_t out = 77;
  EXPECT_FALSE(cfg.CfgGetIntChecked("AeMaxTime", out, 10000, 5000000));
  EXPECT_EQ(out, 77);
  uint16_t gain = 5;
  EXPECT_FALSE(cfg.CfgGetAeMaxGain(gain));
  EXPECT_TRUE(cfg.CfgGetBlob("pgt").empty());
  testing::FakeStorage storage(256);
  EXPECT_EQ(cfg.dump(storage), E_INVALIDARG);
  EXPECT_EQ(storage.writes, 0);
}

struct RegistryKeyCase {
  const char* name;
  const char* app_name;  // null: none stored
  const char* params;
  const char* expected_key;
};

const RegistryKeyCase kRegistryKeyCases[] = {
    {"CapiWithoutAppName", nullptr, "registry", "Software\\Halvane\\capi\\M"},
    {"StoredAppName", "Viewer", "registry", "Software\\Halvane\\Viewer\\M"},
    {"ArgumentNamesTheKey", "Viewer", "registry=Software\\Lab\\Scope1", "Software\\Lab\\Scope1"},
};

class RegistryKeyTest : public ConfigTest, public ::testing::WithParamInterface<RegistryKeyCase> {};

TEST_P(RegistryKeyTest, CreatesKeyUnderCurrentUser) {
  const RegistryKeyCase& c = GetParam();
  DllAppName(c.app_name);
  ASSERT_FALSE(win::RegistryKey::Open(win::Hive::CurrentUser, c.expected_key).has_value());
  Implcfg cfg("M", c.params);
  EXPECT_EQ(cfg.source_kind(), 'r');
  EXPECT_TRUE(cfg.has_tree());
  EXPECT_TRUE(win::RegistryKey::Open(win::Hive::CurrentUser, c.expected_key).has_value());
}

INSTANTIATE_TEST_SUITE_P(Keys, RegistryKeyTest, ::testing::ValuesIn(kRegistryKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, SlowDeviceBitKeepsSourceClosed) {
  g_private_flag.fetch_or(kFlagSlowDevice);
  Implcfg cfg("M", "registry");
  EXPECT_EQ(cfg.source_kind(), 'r');
  EXPECT_FALSE(cfg.has_tree());
  EXPECT_FALSE(win::RegistryKey::Open(win::Hive::CurrentUser, "Software\\Halvane\\capi\\M").has_value());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The lines that tell a user from the log which source a camera took and why its
// settings did not load.
TEST_F(ConfigTest, TraceLinesNameSourceAndFailures) {
  std::string log;
  win::SetDebugSinkForTesting([&](std::string_view line) { log.append(line); });
  {
    Implcfg parsed("M", "wb=rgb;usbblocksize=5;cpulatency=-3;gigebusy=1;gigepdrv=2;eeprom=100");
    testing::FakeStorage storage(256);
    storage.read_limit = 8;
    parsed.init_eeprom(storage);
    Implcfg bad_file("M", "ini=" + WriteFile("bad.ini", "a=1\n\tb\n"));
    Implcfg none("M", "");
    (void)none.dump(storage);
  }
  win::SetDebugSinkForTesting(nullptr);
  for (const char* expected :
       {"parse: temptint = false", "parse: usbblocksize = 100, 5", "parse: cpulatency = -3",
        "parse: gigebusy = true", "parse: gigepdrv = 1", "parse: e, 100", "Implcfg: e, 100",
        "init_eeprom: addr = 100", "init_eeprom: bad header, hr = 8", "CfgStr: a=1  b ",
        "CfgStr: ex = ", "dump:  , \n"}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  }
}

}  // namespace
}  // namespace ostrel

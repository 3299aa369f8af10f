#include "base/config/implcfg.h"

#include <functional>

#include "base/config/config_test_support.h"
#include "win/registry_store.h"

namespace ostrel {
namespace {

using testing::ConfigTest;
using testing::FakeStorage;
using Bytes = std::vector<uint8_t>;

constexpr const char* kModelKey = "Software\\Halvane\\capi\\M";

win::RegistryKey ModelKey() { return *win::RegistryKey::Create(win::Hive::CurrentUser, kModelKey); }

// ---------------------------------------------------------------- typed getters

struct GetterCase {
  const char* name;
  const char* stored;  // null: key absent
  std::function<int64_t(Implcfg&)> get;
  int64_t expected;
};

const GetterCase kGetterCases[] = {
    {"UIntFullRange", "4000000000", [](Implcfg& c) { return c.CfgGetUInt("K", 1); }, 4000000000},
    {"UIntNegativeWraps", "-1", [](Implcfg& c) { return c.CfgGetUInt("K", 1); }, 4294967295},
    {"UIntTextGivesDefault", "abc", [](Implcfg& c) { return c.CfgGetUInt("K", 1); }, 1},
    {"UIntAbsent", nullptr, [](Implcfg& c) { return c.CfgGetUInt("K", 1); }, 1},
    {"UShortClampHigh", "5000", [](Implcfg& c) { return c.CfgGetUShort("K", 9, 0, 1000); }, 1000},
    {"UShortClampLow", "3", [](Implcfg& c) { return c.CfgGetUShort("K", 9, 10, 20); }, 10},
    {"UShortBeyondTypeGivesDefault", "70000", [](Implcfg& c) { return c.CfgGetUShort("K", 9, 0, 1000); }, 9},
    {"UShortDefaultNotClamped", nullptr, [](Implcfg& c) { return c.CfgGetUShort("K", 5000, 0, 1000); }, 5000},
    {"ByteClampHigh", "250", [](Implcfg& c) { return c.CfgGetByte("K", 120, 16, 220); }, 220},
    {"ByteIsANumber", "17", [](Implcfg& c) { return c.CfgGetByte("K", 120, 16, 220); }, 17},
    {"ByteBeyondTypeGivesDefault", "300", [](Implcfg& c) { return c.CfgGetByte("K", 120, 16, 220); }, 120},
    {"IntInRangeComparesUnsigned", "-5", [](Implcfg& c) { return c.CfgGetIntInRange("K", 6503, 2000, 15000); },
     15000},
    {"IntInRangeLowEnd", "100", [](Implcfg& c) { return c.CfgGetIntInRange("K", 6503, 2000, 15000); }, 2000},
    {"IntInRangeZeroToMinusOneTakesAll", "-7", [](Implcfg& c) { return c.CfgGetIntInRange("K", 1, 0, -1); },
     -7},
    {"IntSignedComparesSigned", "-5", [](Implcfg& c) { return c.CfgGetIntSigned("K", 6503, 2000, 15000); },
     2000},
    {"IntSignedInRange", "-5", [](Implcfg& c) { return c.CfgGetIntSigned("K", 0, -10, 10); }, -5},
    {"UIntInRangeLow", "20", [](Implcfg& c) { return c.CfgGetUIntInRange("K", 150, 100, 200); }, 100},
    {"IntPlain", "-123", [](Implcfg& c) { return c.CfgGetInt("K", 5); }, -123},
    {"IntBeyondTypeGivesDefault", "2147483648", [](Implcfg& c) { return c.CfgGetInt("K", 5); }, 5},
    {"TimeClamped", "20000000", [](Implcfg& c) { return c.CfgGetTime("K", 5); }, 10000000},
    {"TimeInRange", "5000", [](Implcfg& c) { return c.CfgGetTime("K", 5); }, 5000},
    {"TimeDefaultNotClamped", nullptr, [](Implcfg& c) { return c.CfgGetTime("K", 20000000); }, 20000000},
};

class GetterTest : public ConfigTest, public ::testing::WithParamInterface<GetterCase> {};

TEST_P(GetterTest, AnswersStoredValueWithItsRange) {
  const GetterCase& c = GetParam();
  const std::string path = WriteFile("c.ini", c.stored ? std::string("K=") + c.stored + "\n" : "Other=1\n");
  Implcfg cfg("M", "ini=" + path);
  ASSERT_TRUE(cfg.has_tree());
  EXPECT_EQ(c.get(cfg), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, GetterTest, ::testing::ValuesIn(kGetterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, CheckedGettersLeaveOutputAloneOutsideRange) {
  const std::string path = WriteFile("c.ini", "AeMaxTime=20\nVideoModeTime=20000\nAeMaxGain=65636\n");
  Implcfg cfg("M", "ini=" + path);
  int32_t out = 1234;
  EXPECT_FALSE(cfg.CfgGetIntChecked("AeMaxTime", out, 10000, 5000000));
  EXPECT_EQ(out, 1234);
  EXPECT_FALSE(cfg.CfgGetIntChecked("TriggerModeTime", out, 10000, 5000000));
  EXPECT_EQ(out, 1234);
  EXPECT_TRUE(cfg.CfgGetIntChecked("VideoModeTime", out, 10000, 5000000));
  EXPECT_EQ(out, 20000);
  // 65636 is not 100 seen through 16 bits.
  uint16_t gain = 7;
  EXPECT_FALSE(cfg.CfgGetAeMaxGain(gain));
  EXPECT_EQ(gain, 7);
  cfg.CfgPutUShort("AeMaxGain", 300);
  EXPECT_TRUE(cfg.CfgGetAeMaxGain(gain));
  EXPECT_EQ(gain, 300);
  cfg.CfgPutUShort("AeMaxGain", 99);
  EXPECT_FALSE(cfg.CfgGetAeMaxGain(gain));
  EXPECT_EQ(gain, 300);
}

TEST_F(ConfigTest, RegistryValueIsClampedAndStoredIntoTree) {
  win::RegistryKey key = ModelKey();
  ASSERT_TRUE(key.SetDword("ExpoTimeDamp", 5000));
  Implcfg cfg("M", "registry");
  EXPECT_EQ(cfg.CfgGetUShort("ExpoTimeDamp", 0, 0, 1000), 1000);
  // Now answered from the tree, clamped value included.
  ASSERT_TRUE(key.DeleteValue("ExpoTimeDamp"));
  EXPECT_EQ(cfg.CfgGetUShort("ExpoTimeDamp", 7, 0, 65535), 1000);
  ASSERT_EQ(cfg.dump_to_file(PathOf("out.ini")), S_OK);
  EXPECT_NE(ReadFile(PathOf("out.ini")).find("ExpoTimeDamp=1000\n"), std::string::npos);
}

struct RegistryFallbackCase {
  const char* name;
  std::function<void(win::RegistryKey&)> store;
  std::function<int64_t(Implcfg&)> get;
  int64_t expected;
};

const RegistryFallbackCase kRegistryFallbackCases[] = {
    {"WideDwordClampedNotTruncated", [](win::RegistryKey& k) { k.SetDword("K", 70000); },
     [](Implcfg& c) { return c.CfgGetUShort("K", 9, 0, 65535); }, 65535},
    {"ByteClamped", [](win::RegistryKey& k) { k.SetDword("K", 300); },
     [](Implcfg& c) { return c.CfgGetByte("K", 120, 16, 220); }, 220},
    {"UnsignedCompare", [](win::RegistryKey& k) { k.SetDword("K", 0xFFFFFFFBu); },
     [](Implcfg& c) { return c.CfgGetIntInRange("K", 6503, 2000, 15000); }, 15000},
    {"SignedCompare", [](win::RegistryKey& k) { k.SetDword("K", 0xFFFFFFFBu); },
     [](Implcfg& c) { return c.CfgGetIntSigned("K", 6503, 2000, 15000); }, 2000},
    {"IntAsStored", [](win::RegistryKey& k) { k.SetDword("K", 0xFFFFFFFFu); },
     [](Implcfg& c) { return c.CfgGetInt("K", 5); }, -1},
    {"TextValueIgnored", [](win::RegistryKey& k) { k.SetString("K", "12"); },
     [](Implcfg& c) { return c.CfgGetUInt("K", 5); }, 5},
    {"TwoByteDwordIgnored", [](win::RegistryKey& k) { k.Set("K", win::REG_DWORD, Bytes{1, 2}); },
     [](Implcfg& c) { return c.CfgGetUInt("K", 5); }, 5},
    {"DottedKeyName", [](win::RegistryKey& k) { k.SetDword("roi.0.x", 16); },
     [](Implcfg& c) { return c.CfgGetUInt("roi.0.x", 5); }, 16},
    {"CheckedOutOfRange", [](win::RegistryKey& k) { k.SetDword("AeMaxTime", 20); },
     [](Implcfg& c) {
       int32_t out = 77;
       return c.CfgGetIntChecked("AeMaxTime", out, 10000, 5000000) ? -1 : out;
     },
     77},
    {"TreeValueWins", [](win::RegistryKey& k) { k.SetDword("K", 9); },
     [](Implcfg& c) {
       c.CfgPutInt("K", 3);
       return c.CfgGetInt("K", 5);
     },
     3},
};

class RegistryFallbackTest : public ConfigTest, public ::testing::WithParamInterface<RegistryFallbackCase> {};

TEST_P(RegistryFallbackTest, ReadsDwordValues) {
  win::RegistryKey key = ModelKey();
  GetParam().store(key);
  Implcfg cfg("M", "registry");
  EXPECT_EQ(GetParam().get(cfg), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryFallbackTest, ::testing::ValuesIn(kRegistryFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- sources

TEST_F(ConfigTest, IniFileMapsSectionsToDottedKeys) {
  const std::string path = WriteFile("cam.ini", "AutoExposureTarget=200\r\n[Io]\r\n0x1 = 5\r\n");
  Implcfg cfg("M", "wb=rgb;ini=" + path);
  EXPECT_EQ(cfg.source_kind(), 'i');
  EXPECT_EQ(cfg.source_arg(), path);
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), 200);
  EXPECT_EQ(cfg.CfgGetInt("Io.0x1", 0), 5);
}

TEST_F(ConfigTest, JsonFileMapsNestedObjectsToDottedKeys) {
  const std::string path = WriteFile(
      "cam.json", R"({"WhiteBalanceTemp": 7000, "roi": {"0": {"x": "16", "y": -4}}, "pgt": "x0102"})");
  Implcfg cfg("M", "json=" + path);
  EXPECT_EQ(cfg.CfgGetIntInRange("WhiteBalanceTemp", 6503, 2000, 15000), 7000);
  EXPECT_EQ(cfg.CfgGetUInt("roi.0.x", 0), 16u);
  EXPECT_EQ(cfg.CfgGetInt("roi.0.y", 0), -4);
  EXPECT_EQ(cfg.CfgGetBlob("pgt"), (Bytes{1, 2}));
}

struct BadFileCase {
  const char* name;
  const char* params_kind;
  std::string content;
};

const BadFileCase kBadFileCases[] = {
    {"IniUnclosedSection", "ini", "Hue=5\n[Io\nx=1\n"},
    {"IniLineWithoutEquals", "ini", "Hue=5\nnonsense\n"},
    {"IniDuplicateKey", "ini", "Hue=5\nHue=6\n"},
    {"JsonTruncated", "json", R"({"Hue": "5", )"},
    {"JsonNotAnObject", "json", "[1, 2"},
    {"JsonDeeplyNested", "json", std::string(200000, '[')},
    {"JsonNestedPastLimitButValid", "json",
     R"({"Hue": "5", "a":)" + std::string(100, '[') + std::string(100, ']') + "}"},
};

class BadFileTest : public ConfigTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, LeavesDefaults) {
  const std::string path = WriteFile("bad", GetParam().content);
  Implcfg cfg("M", std::string(GetParam().params_kind) + "=" + path);
  EXPECT_TRUE(cfg.has_tree());
  EXPECT_EQ(cfg.CfgGetInt("Hue", -1), -1);
  ASSERT_EQ(cfg.dump_to_file(PathOf("out.ini")), S_OK);
  EXPECT_EQ(ReadFile(PathOf("out.ini")), "");
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, UnreadableFileLeavesEmptyTree) {
  for (const std::string& path : {PathOf("missing.ini"), dir_.string()}) {
    Implcfg cfg("M", "ini=" + path);
    EXPECT_TRUE(cfg.has_tree()) << path;
    EXPECT_EQ(cfg.CfgGetInt("Hue", -1), -1) << path;
  }
}

// ---------------------------------------------------------------- write-back

// Values that every source must carry through dump and a new object.
void PutSample(Implcfg& cfg) {
  cfg.CfgPutUInt("ExposureTime", 4000000000u);
  cfg.CfgPutInt("Hue", -12);
  cfg.CfgPutByte("AutoExposureTarget", 200);
  cfg.CfgPutUShort("Io.0x1", 7);
  const uint8_t blob[] = {0x00, 0x01, 0xFE};
  cfg.CfgPutBlob("pgt", blob, sizeof blob);
  cfg.CfgPutBlob("pgt@WBRGB", nullptr, 0);
  const uint8_t low[] = {1, 2, 3, 4};
  const uint8_t high[] = {255, 255, 255, 255};
  cfg.CfgPutLevelRange(1, low, high);
  cfg.CfgPutPrecise(33, 2, 4);
}

void ExpectSample(Implcfg& cfg) {
  EXPECT_EQ(cfg.CfgGetUInt("ExposureTime", 0), 4000000000u);
  EXPECT_EQ(cfg.CfgGetInt("Hue", 0), -12);
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), 200);
  EXPECT_EQ(cfg.CfgGetUShort("Io.0x1", 0, 0, 100), 7);
  EXPECT_EQ(cfg.CfgGetBlob("pgt"), (Bytes{0x00, 0x01, 0xFE}));
  EXPECT_TRUE(cfg.CfgGetBlob("pgt@WBRGB").empty());
  EXPECT_EQ(cfg.CfgGetUShort("LevelRange", 0, 0, 3), 1);
  EXPECT_EQ(cfg.CfgGetInt("LevelRangeLow", 0), 0x04030201);
  EXPECT_EQ(cfg.CfgGetInt("LevelRangeHigh", 0), -1);
  uint32_t precise = 5;
  cfg.CfgGetPrecise(precise, 2, 4);
  EXPECT_EQ(precise, 33u);
  EXPECT_EQ(cfg.CfgGetUInt("Precise42", 0), 33u);
}

struct RoundTripCase {
  const char* name;
  const char* params;  // "$" stands for the test folder
};

const RoundTripCase kRoundTripCases[] = {
    {"Ini", "ini=$/cam.ini"},
    {"Json", "json=$/cam.json"},
    {"Registry", "registry"},
    {"Eeprom", "eeprom=100"},
};

class RoundTripTest : public ConfigTest, public ::testing::WithParamInterface<RoundTripCase> {
 protected:
  std::string Params() const {
    std::string params = GetParam().params;
    if (const size_t at = params.find('$'); at != std::string::npos) params.replace(at, 1, dir_.string());
    return params;
  }
};

TEST_P(RoundTripTest, DumpedValuesComeBack) {
  FakeStorage storage(4096);
  {
    Implcfg cfg("M", Params());
    cfg.init_eeprom(storage);
    PutSample(cfg);
    EXPECT_GE(cfg.dump(storage), 0);
  }
  Implcfg again("M", Params());
  again.init_eeprom(storage);
  ExpectSample(again);
}

INSTANTIATE_TEST_SUITE_P(Sources, RoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, RegistryDumpWritesEveryNestedValueByDottedName) {
  Implcfg cfg("M", "registry");
  cfg.CfgPutInt("Hue", -12);
  cfg.CfgPutUInt("a.b.c", 5);
  const uint8_t blob[] = {0x0a, 0xff};
  cfg.CfgPutBlob("pgt", blob, sizeof blob);
  FakeStorage storage(16);
  ASSERT_EQ(cfg.dump(storage), S_OK);

  win::RegistryKey key = ModelKey();
  EXPECT_EQ(key.QueryDword("Hue"), 0xFFFFFFF4u);
  EXPECT_EQ(key.QueryDword("a.b.c"), 5u);
  const auto stored_blob = key.Query("pgt");
  ASSERT_TRUE(stored_blob.has_value());
  EXPECT_EQ(stored_blob->type, win::REG_BINARY);
  EXPECT_EQ(stored_blob->data, (Bytes{0x0a, 0xff}));
  EXPECT_FALSE(key.Query("a").has_value());
  EXPECT_FALSE(key.Query("a.b").has_value());
}

TEST_F(ConfigTest, DumpToFileChoosesFormatBySuffix) {
  Implcfg cfg("M", "eeprom");
  cfg.CfgPutInt("Hue", 5);
  ASSERT_EQ(cfg.dump_to_file(PathOf("a.JSON")), S_OK);
  ASSERT_EQ(cfg.dump_to_file(PathOf("a.ini")), S_OK);
  EXPECT_EQ(ReadFile(PathOf("a.JSON")).front(), '{');
  EXPECT_EQ(ReadFile(PathOf("a.ini")), "Hue=5\n");

  Implcfg json("M", "json=" + PathOf("a.JSON"));
  EXPECT_EQ(json.CfgGetInt("Hue", 0), 5);
}

TEST_F(ConfigTest, TreeWithoutIniFormKeepsExistingFile) {
  const std::string json = WriteFile("deep.json", R"({"a": {"b": {"c": "5"}}})");
  const std::string ini = WriteFile("keep.ini", "Hue=1\n");
  Implcfg cfg("M", "json=" + json);
  EXPECT_EQ(cfg.dump_to_file(ini), E_FAIL);
  EXPECT_EQ(ReadFile(ini), "Hue=1\n");
  EXPECT_EQ(cfg.dump_to_file(PathOf("no/such/dir/x.json")), E_FAIL);

  Implcfg ini_source("M", "ini=" + PathOf("no/such/dir/x.ini"));
  FakeStorage storage(16);
  EXPECT_EQ(ini_source.dump(storage), E_INVALIDARG);
  EXPECT_EQ(Implcfg("M", "").dump_to_file(PathOf("x.ini")), E_INVALIDARG);
}

// ---------------------------------------------------------------- blobs

struct BlobCase {
  const char* name;
  const char* stored;
  Bytes expected;
};

const BlobCase kBlobCases[] = {
    {"OddWithX", "x0aff", {0x0a, 0xff}},
    {"EvenWithoutX", "0AfF", {0x0a, 0xff}},
    {"EmptyBlob", "x", {}},
    {"EvenWithX", "xab0", {}},
    {"OddWithoutX", "abc", {}},
    {"NotHex", "x0g", {}},
};

class BlobTest : public ConfigTest, public ::testing::WithParamInterface<BlobCase> {};

TEST_P(BlobTest, DecodesStoredForms) {
  const std::string path = WriteFile("b.ini", std::string("pgt=") + GetParam().stored + "\n");
  Implcfg cfg("M", "ini=" + path);
  EXPECT_EQ(cfg.CfgGetBlob("pgt"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, BlobTest, ::testing::ValuesIn(kBlobCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, BlobsAreStoredAsLowerCaseHex) {
  Implcfg cfg("M", "eeprom");
  const uint8_t bytes[] = {0xAB, 0x00, 0x7F};
  cfg.CfgPutBlob("pgt", bytes, sizeof bytes);
  cfg.CfgPutBlob("none", bytes, 0);
  cfg.CfgPutBlob("null", nullptr, 4);  // no bytes to take: nothing stored
  ASSERT_EQ(cfg.dump_to_file(PathOf("b.ini")), S_OK);
  EXPECT_EQ(ReadFile(PathOf("b.ini")), "pgt=xab007f\nnone=x\n");
  EXPECT_TRUE(cfg.CfgGetBlob("none").empty());
}

TEST_F(ConfigTest, RegistryBlobOfAnyTypeIsReadAsBytesAndStored) {
  win::RegistryKey key = ModelKey();
  ASSERT_TRUE(key.SetBinary("pgt", Bytes{1, 2, 3}));
  ASSERT_TRUE(key.SetString("name", "ab"));
  Implcfg cfg("M", "registry");
  EXPECT_EQ(cfg.CfgGetBlob("pgt"), (Bytes{1, 2, 3}));
  EXPECT_EQ(cfg.CfgGetBlob("name"), (Bytes{'a', 'b'}));
  EXPECT_TRUE(cfg.CfgGetBlob("absent").empty());
  ASSERT_TRUE(key.DeleteValue("pgt"));
  EXPECT_EQ(cfg.CfgGetBlob("pgt"), (Bytes{1, 2, 3}));
}

TEST_F(ConfigTest, LevelRangeWithOneLevelSetStoresModeOnly) {
  Implcfg cfg("M", "eeprom");
  const uint8_t low[] = {1, 2, 3, 4};
  cfg.CfgPutLevelRange(2, low, nullptr);
  EXPECT_EQ(cfg.CfgGetUShort("LevelRange", 0, 0, 3), 2);
  EXPECT_EQ(cfg.CfgGetInt("LevelRangeLow", 0), 0);
  EXPECT_EQ(cfg.CfgGetInt("LevelRangeHigh", -1), -1);
}

}  // namespace
}  // namespace ostrel

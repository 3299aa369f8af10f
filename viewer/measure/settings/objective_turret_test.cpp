/*
 * Tests the nosepiece file from raw bytes to the loaded state and back, along with the vendor list
 * and the comparison of objectives. The fixture writes a GUID and JSON text into a temporary
 * directory and loads it through LoadNosepieceFile, so the container checks, the record readers
 * and the start-up rules run together. Each test gets its own directory, profile, state and
 * report.
 */
#include "objective_turret.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "profile_store.h"
#include "settings_test_support.h"

namespace kestrix {
namespace {

using namespace settings_test;

// Given as text apart from kNosepieceFile, so a change to the GUID in the program shows up here.
const std::string kNoseGuid = "{5D9E8E87-903F-41D4-B8B8-4FD6C20758C1}";

class NosepieceFileTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath(QStringLiteral("kestrix.jnose")); }
  // Replaces the file and loads it into the same state_, so a test may call it repeatedly.
  void Load(const std::string& json) {
    WriteAll(Path(), PresetBytes(kNoseGuid, json));
    LoadNosepieceFile(state_, Path(), profile_, &report_);
  }
  QTemporaryDir dir_;
  MemoryProfileStore profile_;
  NosepieceState state_;
  SettingsFileReport report_;
};

TEST_F(NosepieceFileTest, WithoutAFileTheTableIsInactiveAndTheStoredObjectiveGoes) {
  profile_.WriteProfileInt("Settings", "CurNose", 4);
  LoadNosepieceFile(state_, Path(), profile_, &report_);
  ASSERT_TRUE(state_.table.has_value());
  EXPECT_FALSE(state_.table->IsActive());
  // The table is empty, so the stored 4 is out of range and becomes 0; Current() must still find
  // nothing at that index.
  EXPECT_EQ(state_.CurrentObjective, 0);
  EXPECT_EQ(state_.Current(), nullptr);
  profile_.WriteProfileInt("Settings", "CurNose", -7);
  LoadNosepieceFile(state_, Path(), profile_, &report_);
  EXPECT_EQ(state_.CurrentObjective, -1);
}

TEST_F(NosepieceFileTest, ObjectivesReadWithTheirDefaults) {
  // Three cases of xy: lower-case digits, one digit short, and an upper-case F. "electric" is left
  // out on purpose.
  Load(R"({"com":"COM3","vendor":"orlin","vec":[
      {"name":"","unit":"mm","xy":"000000000000f03f"},
      {"name":"","unit":"","xy":"000000000000F03"},
      {"name":"40x","unit":"um","xy":"000000000000F03F"}]})");
  ASSERT_TRUE(report_.refused.empty());
  const NosepieceTable& t = *state_.table;
  ASSERT_TRUE(t.IsActive());
  EXPECT_TRUE(t.electric) << "a table without \"electric\" is motorised";
  ASSERT_EQ(t.vec.size(), 3u);
  EXPECT_EQ(t.vec[0].name, QStringLiteral("#1"));
  EXPECT_EQ(t.vec[1].name, QStringLiteral("#2"));
  EXPECT_EQ(t.vec[0].xy, 1.0);
  EXPECT_EQ(t.vec[1].xy, 0.0) << "15 digits: not calibrated";
  EXPECT_EQ(t.vec[2].xy, 1.0);
  EXPECT_EQ(state_.family, NoseProtocolFamily::kFrame);
  // The comma is the decimal separator here: 1.0 with three decimals.
  EXPECT_EQ(FormatObjectiveResolution(t, 0, 3, QLatin1Char(',')), QStringLiteral("1,000"));
  EXPECT_EQ(FormatObjectiveResolution(t, 1, 3, QLatin1Char('.')), QString());
}

TEST_F(NosepieceFileTest, ABadFileIsRefusedAsAWhole) {
  struct Case {
    const char* what;
    std::string json;
    const char* reason;
  };
  // The expected reasons are exact texts. The broken JSON has 7 characters after the 16-byte GUID
  // and ends too early, hence byte 23. The number 28e2855 is valid JSON but exceeds the range of a
  // double.
  const Case cases[] = {
      {"a non-hexadecimal xy", R"({"com":"COM3","vendor":"orlin","vec":[{"name":"a","unit":"","xy":"000000000000f0zz"}]})",
       "'xy' is not hexadecimal"},
      {"no vendor", R"({"com":"COM3","vec":[]})", "'vendor' is missing"},
      {"vec not an array", R"({"com":"COM3","vendor":"orlin","vec":{}})", "'vec' is not an array"},
      {"not JSON", R"({"com":)", "not JSON at byte 23"},
      {"a number too large", R"({"com":"COM3","vendor":"orlin","vec":[],"electric":28e2855})", "a number out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that exactly one refusal is expected below.
    report_ = {};
    Load(c.json);
    EXPECT_FALSE(state_.table->IsActive());
    EXPECT_TRUE(state_.table->vec.empty());
    ASSERT_EQ(report_.refused.size(), 1u);
    EXPECT_EQ(report_.refused[0].reason, QString::fromLatin1(c.reason));
  }
}

TEST(NosepieceFile, OneObjectiveIsWrittenAsTheFormatShows) {
  NosepieceTable t;
  t.com = QStringLiteral("COM3");
  t.vendor = "orlin";
  t.electric = false;
  // Aggregate order: xy, name, unit.
  t.vec = {{1.0, QStringLiteral("#1"), QStringLiteral("mm")}};
  const std::string bytes = NosepieceFileBytes(t);
  // Compares the complete file: the members come out in ascending key order, which puts "vec"
  // before "vendor", and no newline follows the last brace.
  EXPECT_EQ(bytes, PresetBytes(kNoseGuid,
                               "{\n"
                               "    \"com\": \"COM3\",\n"
                               "    \"electric\": false,\n"
                               "    \"vec\": [\n"
                               "        {\n"
                               "            \"name\": \"#1\",\n"
                               "            \"unit\": \"mm\",\n"
                               "            \"xy\": \"000000000000f03f\"\n"
                               "        }\n"
                               "    ],\n"
                               "    \"vendor\": \"orlin\"\n"
                               "}"));
  // The first three GUID groups are stored little-endian, so 5D9E8E87 starts the file as 87 8E 9E
  // 5D; the last eight bytes keep their written order.
  EXPECT_EQ(bytes.substr(0, 16), std::string("\x87\x8E\x9E\x5D\x3F\x90\xD4\x41\xB8\xB8\x4F\xD6\xC2\x07\x58\xC1", 16));
}

TEST(NosepieceVendors, AreOfferedWhenTheBrandingEnablesThem) {
  EXPECT_EQ(FindNoseProtocolFamily("orlin"), NoseProtocolFamily::kFrame);
  EXPECT_EQ(FindNoseProtocolFamily("Orlin"), std::nullopt);
  // The tags are passed in the opposite order to show that the result is sorted by display name,
  // and "unknown" must vanish.
  const auto vendors = ListEnabledNoseVendors({"tesmar", "orlin", "unknown"}, QStringLiteral("en"));
  ASSERT_EQ(vendors.size(), 2u);
  EXPECT_EQ(vendors[0].second, QStringLiteral("Orlin Optics"));
  EXPECT_EQ(vendors[1].first, "tesmar");
  EXPECT_TRUE(ListEnabledNoseVendors({}, QStringLiteral("en")).empty());
}

TEST(NosepieceObjectives, DifferByNameUnitOrResolution) {
  const std::vector<Objective> a = {{1.0, QStringLiteral("a"), QStringLiteral("mm")}};
  std::vector<Objective> b = a;
  EXPECT_FALSE(ObjectivesDiffer(a, b));
  b[0].unit = QStringLiteral("um");
  EXPECT_TRUE(ObjectivesDiffer(a, b));
  // The same list on both sides still differs, because NaN never equals itself.
  const std::vector<Objective> nan = {{std::nan(""), QStringLiteral("a"), QStringLiteral("mm")}};
  EXPECT_TRUE(ObjectivesDiffer(nan, nan));
  EXPECT_TRUE(ObjectivesDiffer(a, {}));
}

}  // namespace
}  // namespace kestrix

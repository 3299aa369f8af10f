/*
 * Checks how column presets are cleaned after reading, when a file is refused, and what bytes a
 * save writes. Inputs are JSON text wrapped by PresetBytes; the first two tests parse it in
 * memory, and the last goes through a real file in a temporary directory.
 */
#include "column_presets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "settings_test_support.h"

namespace kestrix {
namespace {

using namespace settings_test;

// The first three arguments are raw JSON, so a test can pass false, 80.9 or a quoted number; only
// the guid is put in quotes here.
std::string Entry(const std::string& mtype, const std::string& width, const std::string& visible,
                  const std::string& guid) {
  return R"({"mtype":)" + mtype + R"(,"width":)" + width + R"(,"visible":)" + visible + R"(,"guid":")" + guid + "\"}";
}

TEST(ColumnPresets, EntriesAndPresetsAreCleanedUpAfterReading) {
  const std::string json = "[" +
      // every width negative: the preset goes
      std::string(R"({"name":"Gone","vec":[)") + Entry("0", "-1", "1", "") + "," + Entry("1", "-5", "1", "") + "]}," +
      R"({"name":"Kept","vec":[)" + Entry("200", "80", "1", "") + "," + Entry("128", "80", "1", "") + "," +
      Entry("128", "90", "0", "c-1") + "," + Entry("2", "80.9", "true", "") + "," + Entry("3", "false", "0", "") +
      "]}," + R"({"name":"","vec":[)" + Entry("0", "96", "1", "") + "]}]";
  std::vector<ColumnPreset> list;
  ASSERT_TRUE(ParseColumnPresets(list, AsBytes(PresetBytes(kJctGuid, json))).parsed());
  // Three presets go in and one comes out: "Gone" loses both entries to their negative widths, and
  // the last one has no name.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, QStringLiteral("Kept"));
  // The 200 entry is missing because it has no guid. A false width becomes 0 and is kept, since
  // only negative widths are dropped.
  const std::vector<ColumnPresetEntry> expected = {
      {.mtype = 128, .width = 80, .visible = 1, .guid = ""},
      {.mtype = 128, .width = 90, .visible = 0, .guid = "c-1"},
      {.mtype = 2, .width = 80, .visible = 1, .guid = ""},
      {.mtype = 3, .width = 0, .visible = 0, .guid = ""},
  };
  EXPECT_EQ(list[0].vec, expected);
}

TEST(ColumnPresets, AWidthGivenAsTextRefusesTheFile) {
  std::vector<ColumnPreset> list;
  const PresetRead read = ParseColumnPresets(
      list, AsBytes(PresetBytes(kJctGuid, R"([{"name":"P","vec":[)" + Entry("0", "\"96\"", "1", "") + "]}]")));
  EXPECT_EQ(read.outcome, PresetRead::Outcome::kRefused);
  // Elements are counted from 1 in the message.
  EXPECT_EQ(read.reason, QStringLiteral("element 1: 'width' is not a number"));
}

TEST(ColumnPresets, SavedEntriesKeepTheirKeyOrderAndADroppedPresetStaysGone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.jct"));
  WriteAll(path, PresetBytes(kJctGuid, R"([{"name":"Gone","vec":[)" + Entry("0", "-1", "1", "") + R"(]},{"name":"P","vec":[)" +
                                           Entry("5", "96", "1", "") + "]}]"));
  ColumnPresetList list;
  LoadColumnPresetFile(list, path, nullptr);
  ASSERT_TRUE(list.has_value());
  ASSERT_TRUE(SaveColumnPresetFile(list, path, nullptr));
  // Skips the 16 bytes in front of the JSON text.
  EXPECT_EQ(ReadAll(path).substr(16),
            "[\n"
            "    {\n"
            "        \"name\": \"P\",\n"
            "        \"vec\": [\n"
            "            {\n"
            "                \"guid\": \"\",\n"
            "                \"mtype\": 5,\n"
            "                \"visible\": 1,\n"
            "                \"width\": 96\n"
            "            }\n"
            "        ]\n"
            "    }\n"
            "]");
  EXPECT_EQ(SerializeColumnPresets(*list), ReadAll(path));
  // The list is now present but empty; saving it succeeds and removes the file.
  list->clear();
  ASSERT_TRUE(SaveColumnPresetFile(list, path, nullptr));
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace kestrix

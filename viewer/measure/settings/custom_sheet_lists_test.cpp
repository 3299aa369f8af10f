/*
 * Runs the readers and writers of custom calculations, rows and columns against small preset
 * files, held in memory or in a temporary folder. The calculation tests pass the lists a record
 * may refer to as targets, and tell apart a refused file, a parsed file whose record was dropped,
 * and a record that was kept. The statistic row tests follow one list through load, save and sync,
 * since these rows come from the option array and must not reach the file. The remaining tests pin
 * down the GUID comparison and the dropping of unnamed records.
 */
#include "custom_sheet_lists.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "settings_test_support.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using namespace settings_test;

// One calculation element with the keys given; the others take working values.
std::string Calculation(const std::string& members) {
  // The members follow a comma, so a case must pass at least one key, without a leading comma, or
  // the element is no longer valid JSON.
  return R"({"guid":"calc","code":"return 1","e":"length",)" + members + "}";
}

TEST(CustomCalculations, ReferencesResolveOrDropTheCalculation) {
  const UserMeasureTypeList user_types = std::vector<UserMeasureType>{{"ut", QStringLiteral("Pair"), {5, 5}, {}, true}};
  const CustomColumnList columns = std::vector<CustomColumnType>{{"col", QStringLiteral("Col"), false}};
  const CustomRowList rows = std::vector<CustomRowType>{{"row", QStringLiteral("Row")}};
  const CalculationTargets targets{user_types, columns, rows};
  struct Case {
    const char* what;
    std::string members;
    PresetRead::Outcome outcome;
    bool kept;
  };
  using enum PresetRead::Outcome;
  // A key that the record calls for but that is missing or of the wrong type refuses the whole
  // file; a key that is there but names nothing in the targets drops just the record. So mtype 0
  // without cguid is refused, while cguid "null" parses and leaves the list empty.
  const Case cases[] = {
      {"a line's length", R"("mtype":5,"draw":"LINE")", kParsed, true},
      {"a custom column of a line", R"("mtype":0,"cguid":"col","draw":"LINE")", kParsed, true},
      {"custom column \"null\"", R"("mtype":0,"cguid":"null","draw":"LINE")", kParsed, false},
      {"custom column key missing", R"("mtype":0,"draw":"LINE")", kRefused, false},
      {"PARALLELANY", R"("mtype":5,"draw":"PARALLELANY")", kParsed, false},
      {"unknown draw without rguid", R"("mtype":5,"draw":"SPIRAL")", kRefused, false},
      {"unknown draw, unknown row", R"("mtype":5,"draw":"SPIRAL","rguid":"nope")", kParsed, false},
      {"a custom row", R"("mtype":5,"draw":"NONE","rguid":"row")", kParsed, true},
      {"MEAOBJ without mguid", R"("mtype":5,"draw":"MEAOBJ")", kRefused, false},
      {"MEAOBJ of an unknown type", R"("mtype":5,"draw":"MEAOBJ","mguid":"nope")", kParsed, false},
      {"MEAOBJ of a user type", R"("mtype":5,"draw":"MEAOBJ","mguid":"ut")", kParsed, true},
      {"column 7", R"("mtype":7,"draw":"LINE")", kParsed, false},
      {"column 21", R"("mtype":21,"draw":"LINE")", kParsed, true},
      {"a text for mtype", R"("mtype":"5","draw":"LINE")", kRefused, false},
      {"no draw", R"("mtype":5)", kRefused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CustomCalculation> list;
    const PresetRead read = ParseLuaScripts(list, AsBytes(PresetBytes(kJluGuid, "[" + Calculation(c.members) + "]")), targets);
    EXPECT_EQ(read.outcome, c.outcome) << read.reason.toStdString();
    // The list starts empty for each case, so size 0 fits both a refused file and a dropped
    // record; the outcome above tells them apart.
    EXPECT_EQ(list.size(), c.kept ? 1u : 0u);
  }
}

TEST(CustomCalculations, AllEightKeysAreWrittenAndAScriptSurvivesUnchanged) {
  const UserMeasureTypeList user_types = std::vector<UserMeasureType>{{"ut", QStringLiteral("Pair"), {5, 5}, {}, true}};
  const CustomColumnList columns;
  const CustomRowList rows;
  // The line break and the non-ASCII characters are written differently: JSON needs an escape for
  // the break, but the UTF-8 bytes go out as they are.
  const std::string script = "-- caf\xC3\xA9 \xE6\xBC\xA2\nreturn area * 2";
  // The two references left empty come out as the text "null", and the user type object gives
  // "draw" the value MEAOBJ with the GUID in "mguid".
  const std::vector<CustomCalculation> list = {{.kind = ValueKind::kArea,
                                                .guid = "calc",
                                                .code = script,
                                                .column = 4,
                                                .objectType = kUserTypeObject,
                                                .customColumn = {},
                                                .userType = "ut",
                                                .customRow = {}}};
  const std::string bytes = PresetFileBytes(kCalculationsFile, LuaScriptsToJson(list));
  // The JSON text begins at byte 16. Its keys stand in alphabetical order, whatever the order of
  // the struct's fields.
  EXPECT_EQ(bytes.substr(16),
            "[\n"
            "    {\n"
            "        \"cguid\": \"null\",\n"
            "        \"code\": \"-- caf\xC3\xA9 \xE6\xBC\xA2\\nreturn area * 2\",\n"
            "        \"draw\": \"MEAOBJ\",\n"
            "        \"e\": \"area\",\n"
            "        \"guid\": \"calc\",\n"
            "        \"mguid\": \"ut\",\n"
            "        \"mtype\": 4,\n"
            "        \"rguid\": \"null\"\n"
            "    }\n"
            "]");
  std::vector<CustomCalculation> again;
  // The targets must hold "ut" here, or the reader would drop the calculation as one of an unknown
  // type. The absent column and row lists do not matter, since both references are "null".
  ASSERT_TRUE(ParseLuaScripts(again, AsBytes(bytes), {user_types, columns, rows}).parsed());
  EXPECT_EQ(again, list);
  EXPECT_EQ(again[0].code, script);
}

TEST(StatisticRows, AreMadeFromTheOptionsAndNeverStored) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.jro"));
  // A stored statistic row (from any source) is dropped on reading.
  WriteAll(path, PresetBytes(kJroGuid, R"([{"guid":"a","name":"A"},
      {"guid":"d03e285c-b110-44b0-b434-d05b24832546","name":"Stored count"},{"guid":"b","name":"B"}])"));
  StatisticOptions options{};
  options[1] = options[5] = true;  // mean, sample deviation
  CustomRowList rows;
  LoadCustomRowFile(rows, options, path, nullptr);
  ASSERT_TRUE(rows.has_value());
  std::vector<std::string> guids;
  for (const CustomRowType& r : *rows) guids.push_back(r.guid);
  // Rows switched on come first, in option order, then the file's own rows in stored order. The
  // stored count row is gone, and with option 0 off none takes its place.
  EXPECT_EQ(guids, (std::vector<std::string>{"90b9e544-33fa-4be6-9a79-63098687fa88",
                                              "d310811c-a204-46aa-bfa1-ad206415bd74", "a", "b"}));
  EXPECT_EQ(rows->at(0).name, xlate_qstring("ids_mean"));
  // The comparison above would also hold between two empty texts, so the name is checked for
  // content as well.
  EXPECT_FALSE(rows->at(0).name.isEmpty());

  ASSERT_TRUE(SaveCustomRowFile(rows, path, nullptr));
  std::vector<CustomRowType> stored;
  // Parsing the bytes directly involves no options, so no row is added here: the four rows in
  // memory come back as the two own ones.
  ASSERT_TRUE(ParseCustomRows(stored, AsBytes(ReadAll(path))).parsed());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].guid, "a");
  EXPECT_EQ(stored[1].guid, "b");

  // Only statistic rows: nothing worth storing, the file goes.
  SyncStatisticRows(rows, options);
  // Removing a and b leaves the two statistic rows, so the list is present and not empty when it
  // is saved.
  std::erase_if(*rows, [](const CustomRowType& r) { return !IsStatisticRowGuid(r.guid); });
  ASSERT_TRUE(SaveCustomRowFile(rows, path, nullptr));
  EXPECT_FALSE(QFile::exists(path));
}

TEST(StatisticRows, AllOffLeavesTheListAbsentAndOneOnMakesIt) {
  QTemporaryDir dir;
  CustomRowList rows;
  // The folder is new and holds no such file, so nothing is read and no option adds a row.
  LoadCustomRowFile(rows, StatisticOptions{}, dir.filePath(QStringLiteral("kestrix.jro")), nullptr);
  EXPECT_FALSE(rows.has_value());
  StatisticOptions count{};
  count[0] = true;
  // Sync has to cope with an absent list: it creates one for the first row and, below, makes the
  // optional absent again once the last row goes.
  SyncStatisticRows(rows, count);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->at(0).guid, "d03e285c-b110-44b0-b434-d05b24832546");
  SyncStatisticRows(rows, StatisticOptions{});
  EXPECT_FALSE(rows.has_value());
}

TEST(StatisticRows, OnlyTheSixExactTextsAreStatisticRows) {
  EXPECT_TRUE(IsStatisticRowGuid("7b6ece56-a36c-405a-8187-4b28217d3969"));
  EXPECT_FALSE(IsStatisticRowGuid("7B6ECE56-A36C-405A-8187-4B28217D3969"));
  // The explicit length of 37 keeps the NUL after the 36 characters in the view; built from the
  // pointer alone, the view would end before it and match.
  EXPECT_FALSE(IsStatisticRowGuid(std::string_view("7b6ece56-a36c-405a-8187-4b28217d3969\0", 37)));
  EXPECT_FALSE(IsStatisticRowGuid("7b6ece56-a36c-405a-8187-4b28217d396"));
}

TEST(CustomColumnsAndRows, UnnamedRecordsAreDropped) {
  std::vector<CustomColumnType> columns;
  // The first record has an empty GUID and the second an empty name; either drops the record
  // without refusing the file.
  ASSERT_TRUE(ParseCustomColumns(columns, AsBytes(PresetBytes(kJcoGuid,
      R"([{"guid":"","name":"A"},{"guid":"b","name":""},{"guid":"c","name":"C"}])"))).parsed());
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].guid, "c");
  EXPECT_FALSE(columns[0].shown);
}

}  // namespace
}  // namespace kestrix

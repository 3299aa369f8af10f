/*
 * Exports and imports tables over a small installation whose preset files were loaded by the
 * module's normal start. The round-trip tests compare lists, layout and file bytes with a snapshot
 * taken before. Others alter a good export, or write raw bytes, and expect a refusal with the
 * right reason and that same snapshot intact. Pane calls are recorded to show whether a rebuild
 * took place.
 */
#include "measure_table_file.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "profile_store.h"
#include "options_test_support.h"
#include "settings_test_support.h"

namespace kestrix {
namespace {

using namespace settings_test;
using options_test::RecordingPanes;

// Gives the order of Snapshot::files. Take and ExpectUnchanged both go through it, so index i
// means the same file in both.
constexpr const char* kPresetExtensions[] = {"joj", "jco", "jro", "jlu", "jct"};


// An installation with a user type, two custom columns, a custom
// row, two calculations, a column preset and the mean statistic row.
class MeasureTableTest : public ::testing::Test {
 protected:
  // The order matters: the preset files and the profile value have to exist before
  // InitMeasurementModule, which loads them. The layout is then changed by hand, so that a round
  // trip has something other than defaults to preserve.
  void SetUp() override {
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    Write("joj", PresetBytes(kJojGuid, R"([{"guid":"ut","name":"Pair","vec":["LINE","LINE"]}])"));
    Write("jco", PresetBytes(kJcoGuid, R"([{"guid":"col","name":"Gap"},{"guid":"col2","name":"Depth"}])"));
    Write("jro", PresetBytes(kJroGuid, R"([{"guid":"row","name":"Total"}])"));
    Write("jlu", PresetBytes(kJluGuid, R"([{"guid":"calc","code":"return 1","e":"length","mtype":0,"cguid":"col",
        "draw":"MEAOBJ","mguid":"ut"},{"guid":"rowcalc","code":"return 2","e":"real","mtype":5,"draw":"NONE","rguid":"row"}])"));
    Write("jct", PresetBytes(kJctGuid, R"([{"name":"Narrow","vec":[{"mtype":0,"width":40,"visible":1,"guid":""}]}])"));
    store_.WriteProfileInt("layerdll", "StaMean", 1);
    InitMeasurementModule(state_, store_, {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")},
                          QApplication::font(), 96, 96);
    // The lines below need the loaded lists, so a failed start ends the set-up here.
    ASSERT_TRUE(state_.started);
    // Both custom columns are in the sheet, the first one narrower, the second hidden.
    state_.layout.ids[27] = ColumnKey::Custom("col");
    // Slots 27 and 28 are the first two after the built-in columns. The second one gets an id and
    // a width only and keeps the hidden state it had.
    state_.layout.visible[27] = 1;
    state_.layout.widths[27] = 70;
    state_.layout.ids[28] = ColumnKey::Custom("col2");
    state_.layout.widths[28] = 96;
    // Changes to two built-in columns as well: a width of 130 and a hidden column 5. The export
    // test looks for both values.
    state_.layout.widths[3] = 130;
    state_.layout.visible[5] = 0;
    ResolveMeasureListTitles(state_.layout, state_.presets.CustomColumnList);
    // The files in the program's written form, as a running installation holds them.
    const MeasurementPresets& p = state_.presets;
    // Saving once here means that a later import which saves the same lists produces the same
    // bytes. The texts written above by hand need not match the program's own form.
    ASSERT_TRUE(SaveUserMeasureTypeFile(p.UserMeasureTypeList, FileOf("joj"), nullptr));
    ASSERT_TRUE(SaveCustomColumnFile(p.CustomColumnList, FileOf("jco"), nullptr));
    ASSERT_TRUE(SaveCustomRowFile(p.CustomRowList, FileOf("jro"), nullptr));
    ASSERT_TRUE(SaveLuaScriptFile(p.CustomCalculationList, FileOf("jlu"), nullptr));
    ASSERT_TRUE(SaveColumnPresetFile(p.ColumnPresetList, FileOf("jct"), nullptr));
    // Both calculations must have found their targets on loading. If one had been dropped, the
    // tests would still pass while covering less.
    ASSERT_TRUE(state_.presets.CustomCalculationList && state_.presets.CustomCalculationList->size() == 2);
    // Set last, so that no pane call from the start is in the record.
    state_.panes = &panes_;
  }

  QString FileOf(const char* extension) const { return state_.files.PathOf(extension); }
  // Spells out the path instead of using FileOf, because state_.files has no place before the
  // module is initialised.
  void Write(const char* extension, const std::string& bytes) {
    WriteAll(dir_.path() + QStringLiteral("/Halvane/Kestrix/kestrix.") + QLatin1String(extension), bytes);
  }
  QString TablePath(const char* name = "table.jmt") const { return dir_.path() + QLatin1Char('/') + QLatin1String(name); }

  // A copy of everything an import may replace: the lists, the layout and the contents of the five
  // files.
  struct Snapshot {
    MeasurementPresets presets;
    MeasureListLayout layout;
    std::vector<std::string> files;
  };
  Snapshot Take() const {
    Snapshot s{state_.presets, state_.layout, {}};
    for (const char* e : kPresetExtensions) s.files.push_back(ReadAll(FileOf(e)));
    return s;
  }
  // Compares list by list, so a failure names the one that differs. For files, the index into
  // kPresetExtensions is printed.
  void ExpectUnchanged(const Snapshot& s) const {
    EXPECT_EQ(state_.presets.UserMeasureTypeList, s.presets.UserMeasureTypeList);
    EXPECT_EQ(state_.presets.CustomColumnList, s.presets.CustomColumnList);
    EXPECT_EQ(state_.presets.CustomRowList, s.presets.CustomRowList);
    EXPECT_EQ(state_.presets.CustomCalculationList, s.presets.CustomCalculationList);
    EXPECT_EQ(state_.presets.ColumnPresetList, s.presets.ColumnPresetList);
    EXPECT_TRUE(state_.layout == s.layout);
    for (size_t i = 0; i < s.files.size(); ++i) EXPECT_EQ(ReadAll(FileOf(kPresetExtensions[i])), s.files[i]) << i;
  }

  // The exported table as JSON, to be altered into a damaged one.
  Json ExportedJson() {
    // EXPECT and not ASSERT, since an ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(ExportMeasureTable(state_, state_.layout, TablePath()).ok);
    // The first 16 bytes are the GUID, and the JSON text starts right after them.
    return Json::parse(ReadAll(TablePath()).substr(16));
  }
  QString WriteTable(const Json& table, const char* name = "damaged.jmt") {
    // Puts the GUID in front of whatever JSON it is given. MeasureTableBytes is not involved, so
    // tables can be written that the program would never produce.
    const std::string bytes = std::string(reinterpret_cast<const char*>(kMeasureTableFile.guid.data()), 16) + table.dump();
    WriteAll(TablePath(name), bytes);
    return TablePath(name);
  }

  QTemporaryDir dir_;
  MemoryProfileStore store_;
  MeasurementState state_;
  RecordingPanes panes_;
};

TEST_F(MeasureTableTest, ExportIsCompactSortedJsonThatAnotherReaderReads) {
  ASSERT_TRUE(ExportMeasureTable(state_, state_.layout, TablePath()).ok);
  const std::string bytes = ReadAll(TablePath());
  ASSERT_EQ(bytes.substr(0, 16), std::string(reinterpret_cast<const char*>(kMeasureTableFile.guid.data()), 16));
  // An independent parser checks the format. The pairs hook keeps the members in the order of the
  // text, which a plain dictionary lookup would not show.
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys
raw = open(sys.argv[1], 'rb').read()[16:]
pairs = json.loads(raw, object_pairs_hook=lambda p: p)
keys = [k for k, _ in pairs]
t = dict(pairs)
text = raw.decode('utf-8')
print(','.join(keys), len(t['order']), len(t['visible']), len(t['width']), t['order'][27], t['width'][3],
      t['visible'][5], ', ' in text or ': ' in text, bytes(t['luaobj'][16:]).decode('utf-8').count('"guid"'))
)"), TablePath()});
  // Needs python3 on the search path; without it this wait fails and ends the test.
  ASSERT_TRUE(python.waitForFinished(60000));
  // 2147483648 is the custom bit with position 0, as "col" is the first custom column. 130 and 0
  // are the width and the hidden flag from SetUp, and False means no space after a comma or colon.
  // The 2 counts calculations: the opening quote in the pattern keeps "cguid", "mguid" and "rguid"
  // from being counted.
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(),
            "colpreset,coltype,luaobj,meatype,order,rowtype,visible,width 128 128 128 2147483648 130 0 False 2");
}

TEST_F(MeasureTableTest, ExportThenImportLeavesListsFilesAndLayoutAsTheyWere) {
  // The live statistic row travels with the custom rows.
  ASSERT_EQ(state_.presets.CustomRowList->front().guid, kStatisticRows[1].guid);
  const Snapshot before = Take();
  ASSERT_TRUE(ExportMeasureTable(state_, state_.layout, TablePath()).ok);
  // Importing a table over the state it came from must change nothing, down to the bytes of the
  // files.
  const MeasureTableResult same = ImportMeasureTable(state_, TablePath());
  EXPECT_TRUE(same.ok) << same.reason.toStdString();
  ExpectUnchanged(before);

  // Over an installation that has lost everything, the table brings it all back.
  state_.presets.UserMeasureTypeList.reset();
  state_.presets.CustomColumnList.reset();
  state_.presets.CustomRowList.reset();
  state_.presets.CustomCalculationList.reset();
  state_.presets.ColumnPresetList.reset();
  // With the lists, the layout and the files all gone, whatever ExpectUnchanged finds afterwards
  // can only come from the table.
  ResetMeasureListLayout(state_.layout, 96);
  for (const char* e : kPresetExtensions) QFile::remove(FileOf(e));
  panes_.calls.clear();
  EXPECT_TRUE(ImportMeasureTable(state_, TablePath()).ok);
  ExpectUnchanged(before);
  // The record was cleared just before, so this is the work of one import: the widths are saved
  // first, and then columns and rows are rebuilt once each.
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"widths", "columns", "rows"}));
}

TEST_F(MeasureTableTest, StatisticRowsFollowTheOptionsOfTheImportingInstallation) {
  ASSERT_TRUE(ExportMeasureTable(state_, state_.layout, TablePath()).ok);
  // Changed after the export, so the table still carries the mean row while this installation now
  // wants only statistic 0.
  state_.defaults.statistics = {1, 0, 0, 0, 0, 0};
  const MeasureTableResult r = ImportMeasureTable(state_, TablePath());
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  ASSERT_TRUE(state_.presets.CustomRowList);
  std::vector<std::string> guids;
  for (const CustomRowType& r : *state_.presets.CustomRowList) guids.push_back(r.guid);
  // The mean row from the table is gone and statistic 0 stands in front of the custom row.
  EXPECT_EQ(guids, (std::vector<std::string>{kStatisticRows[0].guid, "row"}));
  // The file holds the custom rows only.
  EXPECT_EQ(ReadAll(FileOf("jro")).find(kStatisticRows[0].guid), std::string::npos);
}

TEST_F(MeasureTableTest, AnEmptyCalculationArrayRemovesEveryCalculationAndItsFile) {
  Json table = ExportedJson();
  // Only this member is altered. The rest of the table stays good, so the import has to succeed.
  table["luaobj"] = Json::array();
  ASSERT_TRUE(QFile::exists(FileOf("jlu")));
  const MeasureTableResult r = ImportMeasureTable(state_, WriteTable(table));
  EXPECT_TRUE(r.ok) << r.reason.toStdString();
  // An empty array gives an absent list, not an empty one, and saving an absent list removes the
  // file. The columns are still there, so the other lists were not affected.
  EXPECT_FALSE(state_.presets.CustomCalculationList);
  EXPECT_FALSE(QFile::exists(FileOf("jlu")));
  EXPECT_TRUE(state_.presets.CustomColumnList);
}

// Each damaged table is refused whole, with its reason, before anything changes.
TEST_F(MeasureTableTest, ADamagedTableChangesNothingAndSaysWhy) {
  const Json good = ExportedJson();
  // Makes a JSON array with one unsigned number per character, the form in which the table stores
  // its lists.
  const auto bytes_of = [](const std::string& s) { return Json(std::vector<uint8_t>(s.begin(), s.end())); };
  // The reason is compared as a part of the message, so a case names just the words that identify
  // its fault.
  struct Case {
    const char* what;
    std::function<void(Json&)> damage;
    const char* reason;
  };
  // The cases cover each kind of check: length, type, presence, range, the embedded lists and the
  // fit of the order. Index 4 is reported as entry 5, since reasons count from 1. 0x80000005 asks
  // for position 5 in a list of two columns.
  const std::vector<Case> cases = {
      {"order of 127", [](Json& t) { t["order"].erase(t["order"].size() - 1); }, "'order' holds 127 entries"},
      {"visible not an array", [](Json& t) { t["visible"] = 1; }, "'visible' is not an array"},
      {"width missing", [](Json& t) { t.erase("width"); }, "'width' is missing"},
      {"negative width", [](Json& t) { t["width"][4] = -3; }, "'width' entry 5 is not an unsigned"},
      {"calculations of columns",
       [&](Json& t) { t["luaobj"] = bytes_of(PresetBytes(kJcoGuid, R"([{"guid":"x","name":"y"}])")); },
       "'luaobj' is not a preset of calculations"},
      {"calculations that are not JSON", [&](Json& t) { t["luaobj"] = bytes_of(PresetBytes(kJluGuid, "[{")); },
       "'luaobj' is not a preset of calculations"},
      {"a short byte string", [&](Json& t) { t["meatype"] = bytes_of("abc"); }, "'meatype' is not a preset of"},
      {"not bytes", [](Json& t) { t["rowtype"] = Json::array({1, 256}); }, "'rowtype' is not an array of bytes"},
      {"a custom column that is not there", [](Json& t) { t["order"][29] = 0x80000005u; },
       "'order' does not fit"},
      {"a column twice",
       [&](Json& t) {
         // Both columns have guid "c", so the table is refused before its calculations, which
         // refer to "col", are read.
         t["coltype"] = bytes_of(PresetBytes(kJcoGuid, R"([{"guid":"c","name":"A"},{"guid":"c","name":"B"}])"));
       },
       "one column twice"},
      {"not an object", [](Json& t) { t = Json::array(); }, "not a measure table file"},
  };
  const Snapshot before = Take();
  for (const Case& c : cases) {
    // Starts from a new copy each time, so one case's damage cannot hide the next one's.
    Json table = good;
    c.damage(table);
    panes_.calls.clear();
    const MeasureTableResult r = ImportMeasureTable(state_, WriteTable(table));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << c.what << ": " << r.reason.toStdString();
    // Only "columns" is counted. An import saves the dragged widths before it reads the table, so
    // "widths" may be recorded even for a refused one.
    EXPECT_EQ(std::ranges::count(panes_.calls, "columns"), 0) << c.what;
    ExpectUnchanged(before);
  }
}

TEST_F(MeasureTableTest, BytesThatAreNoTableAreRefused) {
  const std::string guid(reinterpret_cast<const char*>(kMeasureTableFile.guid.data()), 16);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Without JSON behind it, even the right header does not make a table. 40 nested brackets exceed
  // the limit of 32, and 16 MiB of spaces after the 16-byte GUID are 16 bytes over the size limit.
  const std::vector<Case> cases = {
      {"the header alone", guid, "not a measure table file"},
      {"another kind", PresetBytes(kJluGuid, "[]"), "not a measure table file"},
      {"text after the header", guid + "{\"order\":", "not JSON at byte"},
      {"nested too deep", guid + std::string(40, '[') + std::string(40, ']'), "nested deeper than 32"},
      {"too large", guid + std::string(16 * 1024 * 1024, ' '), "larger than 16777216 bytes"},
  };
  const Snapshot before = Take();
  for (const Case& c : cases) {
    WriteAll(TablePath("bad.jmt"), c.bytes);
    const MeasureTableResult r = ImportMeasureTable(state_, TablePath("bad.jmt"));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << c.what << ": " << r.reason.toStdString();
    ExpectUnchanged(before);
  }
  // A file that does not exist gives a failed result as well.
  EXPECT_FALSE(ImportMeasureTable(state_, TablePath("absent.jmt")).ok);
}

TEST_F(MeasureTableTest, AFailedExportKeepsTheOldFileAndNamesThePath) {
  WriteAll(TablePath(), "old table");
  // The three arrays of 128 entries alone need far more than 64 bytes, so writing has to break off
  // part way. The lambda gives true when the export failed and named its path, and the code 0
  // below stands for that.
  const int code = RunWithFileSizeLimit(64, [&] {
    const MeasureTableResult r = ExportMeasureTable(state_, state_.layout, TablePath());
    return !r.ok && r.reason.contains(TablePath());
  });
  EXPECT_EQ(code, 0);
  // The old contents survive because the new bytes go to a temporary file first, and the target is
  // replaced only once they are complete.
  EXPECT_EQ(ReadAll(TablePath()), "old table");
  // A folder that does not exist is reported too.
  const MeasureTableResult r = ExportMeasureTable(state_, state_.layout, TablePath("missing/x.jmt"));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.reason.contains(QLatin1String("missing/x.jmt"))) << r.reason.toStdString();
}

}  // namespace
}  // namespace kestrix

/*
 * Runs the module's start, exit and change functions against temporary folders and substitute
 * profile stores, and checks the state and files they leave behind. The module tests put settings
 * files, profile values or flags in place first, start the module, and then look at the state the
 * fixture owns. The later tests build their own MeasurementState or MeasurementPresets without a
 * start; some of them record hook and pane calls as strings, so that the order of the calls is
 * compared along with their number.
 */
#include "measurement_module.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "profile_store.h"
#include "resolution_providers.h"
#include "settings_test_support.h"

namespace kestrix {

// Only its address is used here.
class CLayerContainer {};

namespace {

using namespace settings_test;

// GoogleTest builds a new fixture for each test, so folder, store and state start out fresh and
// nothing carries over. Files and profile values must be in place before Start, which reads them
// once.
class ModuleTest : public ::testing::Test {
 protected:
  // Spells the path out by hand instead of asking PathOf, so the tests also hold the module to
  // this folder layout and file name.
  QString FileOf(const char* extension) const {
    return dir_.path() + QStringLiteral("/Halvane/Kestrix/kestrix.") + QString::fromLatin1(extension);
  }
  void Write(const char* extension, const std::string& bytes) {
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    WriteAll(FileOf(extension), bytes);
  }
  void Start(int dpi = 96) {
    InitMeasurementModule(state_, store_, {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")},
                          QApplication::font(), dpi, dpi);
  }
  QTemporaryDir dir_;
  MemoryProfileStore store_;
  MeasurementState state_;
};

TEST_F(ModuleTest, StartReadsThePresetFilesSoThatCalculationsResolve) {
  Write("joj", PresetBytes(kJojGuid, R"([{"guid":"ut","name":"Pair","vec":["LINE","LINE"]}])"));
  Write("jco", PresetBytes(kJcoGuid, R"([{"guid":"col","name":"Gap"}])"));
  Write("jro", PresetBytes(kJroGuid, R"([{"guid":"row","name":"Total"}])"));
  // The first calculation names the user type "ut" and the column "col", the second the row "row";
  // each of these guids comes from a file written above, so they resolve once those lists have
  // been read.
  Write("jlu", PresetBytes(kJluGuid, R"([{"guid":"calc","code":"return 1","e":"length","mtype":0,"cguid":"col",
      "draw":"MEAOBJ","mguid":"ut"},{"guid":"rowcalc","code":"return 2","e":"real","mtype":5,"draw":"NONE","rguid":"row"}])"));
  Write("jct", PresetBytes(kJctGuid, R"([{"name":"Narrow","vec":[{"mtype":0,"width":40,"visible":1,"guid":""}]}])"));
  store_.WriteProfileInt("layerdll", "StaCount", 1);
  store_.WriteProfileInt("layerdll", "Label_FontSize", 12);
  // Indexes 0 to 26 hold their own numbers, index 27 holds 0x80000000, and the resize fills the
  // rest up to 128 with zeros. Index 27 is the slot where the custom column is expected further
  // down.
  std::vector<uint32_t> order = {0};
  for (uint32_t i = 1; i < 27; ++i) order.push_back(i);
  order.push_back(0x80000000);
  order.resize(128);
  std::vector<uint8_t> bytes;
  for (const uint32_t v : order) {
    // Each value is stored low byte first: 26 becomes 1A 00 00 00 and 0x80000000 becomes 00 00 00
    // 80, which makes 512 bytes in total.
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  store_.WriteProfileBinary("layerdll", "MeasureListOrder", bytes);
  Start(144);

  EXPECT_TRUE(state_.started);
  const MeasurementPresets& p = state_.presets;
  ASSERT_TRUE(p.CustomCalculationList.has_value());
  ASSERT_EQ(p.CustomCalculationList->size(), 2u);
  EXPECT_EQ(p.CustomCalculationList->at(0).userType, "ut");
  EXPECT_EQ(p.CustomCalculationList->at(0).customColumn, "col");
  EXPECT_EQ(p.CustomCalculationList->at(1).customRow, "row");
  ASSERT_TRUE(p.CustomRowList.has_value());
  EXPECT_EQ(p.CustomRowList->front().guid, "d03e285c-b110-44b0-b434-d05b24832546");
  ASSERT_TRUE(p.ColumnPresetList.has_value());
  EXPECT_EQ(UserMeasureTypeNames(state_), QStringList{QStringLiteral("Pair")});
  // The user type's label: the name item, then the calculation that fills its column.
  EXPECT_EQ(p.UserMeasureTypeList->at(0).label, (std::vector<LabelItem>{{"name", true}, {"calc", true}}));
  // The stored layout with the custom column, in slot 27 and named.
  EXPECT_EQ(state_.layout.ids[27], ColumnKey::Custom("col"));
  EXPECT_EQ(state_.layout.titles[27], QStringLiteral("Gap"));
  EXPECT_FALSE(p.CustomColumnList->at(0).shown) << "its slot is hidden by the default visible pattern";
  // 12 points at 144 dpi are 12 * 144 / 72 = 24 pixels.
  EXPECT_EQ(state_.label_font.pixelSize(), 24) << "the label font follows the stored size";
  // At 144 dpi the metrics are 1.5 times their 96 dpi values: 3.2 gives 4.8, 3 gives 4.5 and is
  // rounded to the whole number 5, and 13 gives 19.5.
  EXPECT_DOUBLE_EQ(state_.hit_tolerance, 4.8);
  EXPECT_EQ(state_.handle_half_size, 5);
  EXPECT_DOUBLE_EQ(state_.angle_marker_distance, 19.5);
  EXPECT_EQ(state_.layout.widths[3], 144u);
  EXPECT_TRUE(state_.file_report.refused.empty());
}

TEST_F(ModuleTest, RefusedFilesAreKeptAndListedOnce) {
  Write("jdw", PresetBytes(kJdwGuid, "[1,"));
  Write("unit", "short");
  Start();
  // The other preset files do not exist here and are not counted, so an absent file is no refusal.
  ASSERT_EQ(state_.file_report.refused.size(), 2u);
  const QString text = RefusedSettingsFilesText(state_.file_report);
  EXPECT_TRUE(text.contains(QStringLiteral("kestrix.jdw: not JSON at byte 19")));
  EXPECT_TRUE(text.contains(QStringLiteral("kestrix.unit: the file is too short")));
  EXPECT_TRUE(text.contains(FileOf("jdw") + QStringLiteral(".bad")));
  EXPECT_TRUE(QFile::exists(FileOf("unit") + QStringLiteral(".bad")));
}

// Calculations resolve against the lists read before them, so the order is fixed; a
// damaged file of each kind shows it in the report.
TEST_F(ModuleTest, ThePresetFilesAreReadInTheirOrder) {
  const std::pair<const char*, std::string> kinds[] = {{"jdw", kJdwGuid}, {"joj", kJojGuid}, {"jco", kJcoGuid},
                                                       {"jro", kJroGuid}, {"jlu", kJluGuid}, {"jct", kJctGuid}};
  // The array is cut off after its first comma, so each file is refused at its JSON. No unit file
  // is written, which leaves exactly six entries, and since the report grows as files are read,
  // index i must match the i-th kind.
  for (const auto& [extension, guid] : kinds) Write(extension, PresetBytes(guid, "[1,"));
  Start();
  ASSERT_EQ(state_.file_report.refused.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(state_.file_report.refused[i].path, FileOf(kinds[i].first)) << i;
}

TEST_F(ModuleTest, TheExitWritesTheUnitsDefaultsAndLayout) {
  Start();
  state_.defaults.Decimal = 4;
  state_.units.CurrentUnit = 3;
  ASSERT_TRUE(SaveUnitsFile(state_));
  ASSERT_TRUE(SaveMeasurementDrawDefaults(state_));
  EXPECT_EQ(store_.GetProfileInt("layerdll", "Decimal", 0), 4);
  EXPECT_TRUE(store_.GetProfileBinary("layerdll", "MeasureListOrder").has_value());
  // A second state on the same store and folder plays the next program start and reads back what
  // the first one saved.
  MeasurementState next;
  InitMeasurementModule(next, store_, {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")},
                        QApplication::font(), 96, 96);
  EXPECT_EQ(next.units.CurrentUnit, 3);
  EXPECT_EQ(next.defaults.Decimal, 4u);
}

// Writes fail, as with a settings key that cannot be opened.
class ReadOnlyStore final : public ProfileStore {
 public:
  // Reads give back the fallback, or no value for binary data, as from an empty store.
  int GetProfileInt(std::string_view, std::string_view, int fallback) const override { return fallback; }
  std::string GetProfileString(std::string_view, std::string_view, std::string_view fallback) const override {
    return std::string(fallback);
  }
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view, std::string_view) const override {
    return std::nullopt;
  }
  // The comma operator counts the attempt and then returns false, which lets a test tell a refused
  // write from one that was never tried.
  bool WriteProfileInt(std::string_view, std::string_view, int) override { return ++writes, false; }
  bool WriteProfileString(std::string_view, std::string_view, std::string_view) override { return ++writes, false; }
  bool WriteProfileBinary(std::string_view, std::string_view, const std::vector<uint8_t>&) override {
    return ++writes, false;
  }
  int writes = 0;
};

TEST_F(ModuleTest, AStoreThatCannotBeWrittenKeepsTheFactoryValuesAndWritesNothing) {
  Write("jco", PresetBytes(kJcoGuid, R"([{"guid":"col","name":"Gap"}])"));
  ReadOnlyStore store;
  InitMeasurementModule(state_, store, {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")},
                        QApplication::font(), 96, 96);
  MeasureTypeDefaults factory;
  ResetMeasureTypeDefaults(factory, QApplication::font(), 96);
  EXPECT_TRUE(state_.defaults == factory);
  // The column file is present, yet the list stays absent because the start ends at the failed
  // probe, before the files are read.
  EXPECT_FALSE(state_.presets.CustomColumnList.has_value());
  // The start itself has tried to write through its probe, so the count is taken after it and must
  // not grow during the saves.
  const int probes = store.writes;
  EXPECT_TRUE(SaveUnitsFile(state_));
  EXPECT_TRUE(SaveMeasurementDrawDefaults(state_));
  EXPECT_EQ(store.writes, probes);
  EXPECT_FALSE(QFile::exists(FileOf("unit")));
}

TEST_F(ModuleTest, TheAstronomyEditionStartsNothing) {
  // These bytes are refused as too short when they are read, so an empty report and unchanged
  // bytes show that the start left the file alone.
  Write("unit", "short");
  state_.astronomy = true;
  Start();
  EXPECT_FALSE(state_.started);
  EXPECT_TRUE(state_.file_report.refused.empty());
  EXPECT_TRUE(SaveUnitsFile(state_));
  EXPECT_TRUE(SaveMeasurementDrawDefaults(state_));
  EXPECT_EQ(store_.GetProfileInt("layerdll", "Decimal", -1), -1);
  EXPECT_EQ(ReadAll(FileOf("unit")), "short");
}

TEST(LabelBinding, GroupsAndUserTypesFollowTheCalculations) {
  MeasurementPresets p;
  // The "line" record starts without types and gains 5, 20 and 19, so "line-calc" with object type
  // 5 stays and keeps its false flag, while "gone" has no calculation and is dropped. "spiral"
  // gains no types, so its item "x" goes too.
  p.TypeLabelDefaultsList = std::vector<TypeLabelDefaults>{
      {"line", {}, {{"gone", true}, {"line-calc", false}}},
      {"spiral", {}, {{"x", true}}},
  };
  p.UserMeasureTypeList = std::vector<UserMeasureType>{{"ut", QStringLiteral("Pair"), {5}, {{"row-calc", true}}, true}};
  // These take different paths through the binding: object types 5 and 13 belong to groups,
  // "ut-calc" fills a column of the user type, and "row-calc" has object type 0 and fills a row,
  // so it may appear in no label.
  p.CustomCalculationList = std::vector<CustomCalculation>{
      {.kind = ValueKind::kLength, .guid = "line-calc", .code = "c", .column = 5, .objectType = 5,
       .customColumn = {}, .userType = {}, .customRow = {}},
      {.kind = ValueKind::kReal, .guid = "circle-calc", .code = "c", .column = 3, .objectType = 13,
       .customColumn = {}, .userType = {}, .customRow = {}},
      {.kind = ValueKind::kReal, .guid = "ut-calc", .code = "c", .column = 0, .objectType = 44,
       .customColumn = "col", .userType = "ut", .customRow = {}},
      {.kind = ValueKind::kReal, .guid = "row-calc", .code = "c", .column = 0, .objectType = 0,
       .customColumn = {}, .userType = {}, .customRow = "row"},
  };
  BindLabelLists(p);
  const auto& groups = *p.TypeLabelDefaultsList;
  // "line" is reused and 26 names are added, so the group table names 27 groups in total; "spiral"
  // is not among them.
  ASSERT_EQ(groups.size(), 2u + 26u);  // the two records, then one per missing group name
  EXPECT_EQ(groups[0].types, (std::vector<int32_t>{5, 20, 19}));
  EXPECT_EQ(groups[0].label, (std::vector<LabelItem>{{"line-calc", false}}));
  EXPECT_TRUE(groups[1].label.empty()) << "an unknown group names no calculation";
  EXPECT_EQ(groups[2].type, "point");
  const auto circle = std::ranges::find_if(groups, [](const TypeLabelDefaults& g) { return g.type == "circle"; });
  ASSERT_NE(circle, groups.end());
  EXPECT_EQ(circle->types, (std::vector<int32_t>{13, 14, 15}));
  EXPECT_EQ(circle->label, (std::vector<LabelItem>{{"circle-calc", true}}));
  // The user type keeps nothing that fills no column, gains its name and its own calculation.
  EXPECT_EQ(p.UserMeasureTypeList->at(0).label, (std::vector<LabelItem>{{"name", true}, {"ut-calc", true}}));

  // An empty user type list ends up absent, whereas the absent group list is created and filled
  // from the group table.
  MeasurementPresets empty;
  empty.UserMeasureTypeList.emplace();
  BindLabelLists(empty);
  EXPECT_FALSE(empty.UserMeasureTypeList.has_value());
  EXPECT_TRUE(empty.TypeLabelDefaultsList.has_value());
}

// Records what the settings ask of the containers and panes, in order.
struct Recorder final : MeasurementContainers, MeasurementPanes {
  std::vector<std::string> calls;
  std::map<const QWidget*, CLayerContainer*> views;
  CLayerContainer* FindContainerOfView(const QWidget* view) const override {
    // FindContainerOfView is const in the interface, hence the cast; it is valid because the
    // recorder in the test is not a const object. Lookups and pane calls share one list, so their
    // order against each other is checked.
    const_cast<Recorder*>(this)->calls.push_back("find");
    const auto it = views.find(view);
    return it == views.end() ? nullptr : it->second;
  }
  void SetCurrentContainer(CLayerContainer* c) override { calls.push_back(c ? "current" : "current none"); }
  void ResetLayerRows() override { calls.push_back("layer rows"); }
  void ResetMeasureRows() override { calls.push_back("measure rows"); }
  void ShowSelectedObject() override { calls.push_back("show selected"); }
  void RedrawAllRows() override { calls.push_back("redraw"); }
  void CreateColumns() override { calls.push_back("columns"); }
  void SaveColumnWidths() override { calls.push_back("widths"); }
  bool PropertyPaneVisible() const override { return property_visible; }
  void ShowSelection() override { calls.push_back("property selection"); }
  void RefreshAfterUnitChange() override { calls.push_back("unit refresh"); }
  void RefreshAttributes() override { calls.push_back("attributes"); }
  bool property_visible = true;
};

TEST(ActivateView, SwitchesTheContainerAndRefreshesThePanesOnce) {
  QWidget first, second, unknown;
  CLayerContainer a, b;
  Recorder r;
  r.views = {{&first, &a}, {&second, &b}};
  MeasurementState state;
  state.containers = &r;
  state.panes = &r;
  ActivateViewMeasurements(state, &first);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"find", "current", "layer rows", "measure rows", "show selected",
                                               "property selection"}));
  r.calls.clear();
  ActivateViewMeasurements(state, &first);
  EXPECT_TRUE(r.calls.empty()) << "a repeated view does no search";
  r.property_visible = false;
  ActivateViewMeasurements(state, &second);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"find", "current", "layer rows", "measure rows", "show selected"}));
  r.calls.clear();
  // No container belongs to this view, so the current one changes to none, and that change alone
  // is enough to refresh the panes.
  ActivateViewMeasurements(state, &unknown);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"find", "current none", "layer rows", "measure rows", "show selected"}));
  r.calls.clear();
  state.astronomy = true;
  // The unknown view left no last view or container behind, so this counts as a change; the
  // container is set, but the astronomy flag ends the call before the panes.
  ActivateViewMeasurements(state, &first);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"find", "current"}));
}

TEST(Nosepiece, ApplyingATableSavesAndTellsWhoNeedsToKnow) {
  QTemporaryDir dir;
  MeasurementState state;
  state.files.place = {dir.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
  std::vector<std::string> calls;
  state.rebuild_camera_pages = [&] { calls.push_back("rebuild pages"); };
  state.nose_port = [&](const NosepieceTable& t) { calls.push_back(t.IsActive() ? "port active" : "port inactive"); };
  state.post_calibration_changed = [&](int w, int) { calls.push_back("1138 " + std::to_string(w)); };
  MemoryProfileStore profile;
  LoadNosepieceFile(state, profile);

  NosepieceTable edited;
  edited.com = QStringLiteral("COM4");
  edited.vendor = "orlin";
  edited.vec = {{2.0, QStringLiteral("#1"), QStringLiteral("mm")}};
  // The table goes from inactive to active. The objectives differ as well, but activity is tested
  // first and the message is posted just once.
  EXPECT_TRUE(ApplyNosepieceTable(state, edited));
  EXPECT_EQ(calls, (std::vector<std::string>{"rebuild pages", "1138 1", "port active"}));
  EXPECT_TRUE(QFile::exists(state.files.PathOf("jnose")));

  calls.clear();
  NosepieceTable same = *state.nosepiece.table;
  ApplyNosepieceTable(state, same);
  EXPECT_TRUE(calls.empty());

  NosepieceTable electric = *state.nosepiece.table;
  // Neither activity nor objectives change, so no calibration message is posted; the file is still
  // rewritten and the port is still told.
  electric.electric = !electric.electric;
  const std::string before = ReadAll(state.files.PathOf("jnose"));
  ApplyNosepieceTable(state, electric);
  EXPECT_EQ(calls, (std::vector<std::string>{"port active"}));
  EXPECT_NE(ReadAll(state.files.PathOf("jnose")), before);

  calls.clear();
  NosepieceTable none = *state.nosepiece.table;
  // Without a vendor the table is no longer active. The port hook is called all the same and
  // receives the inactive table.
  none.vendor.clear();
  ApplyNosepieceTable(state, none);
  EXPECT_EQ(calls, (std::vector<std::string>{"rebuild pages", "1138 1", "port inactive"}));
  EXPECT_FALSE(state.nosepiece.table->IsActive());

  // A file that cannot be replaced (a folder stands in its place) is reported for the
  // dialog's error box; the table applies all the same.
  QTemporaryDir blocked;
  state.files.place = {blocked.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
  ASSERT_TRUE(QDir().mkpath(state.files.PathOf("jnose")));
  NosepieceTable again = *state.nosepiece.table;
  again.vendor = "orlin";
  EXPECT_FALSE(ApplyNosepieceTable(state, again));
  ASSERT_EQ(state.file_report.unwritten.size(), 1u);
  EXPECT_EQ(state.file_report.unwritten[0].path, state.files.PathOf("jnose"));
  EXPECT_TRUE(state.nosepiece.table->IsActive());

  state.nosepiece.CurrentObjective = 0;
  SaveCurrentObjective(state, profile);
  // The fallback -5 differs from the stored 0, so a value that was never written would fail the
  // check.
  EXPECT_EQ(profile.GetProfileInt("Settings", "CurNose", -5), 0);
}

TEST(ResolutionDialog, ShowsTheLiveUnitsAndDecimals) {
  MeasurementState state;
  FillBuiltInUnitTexts(state.units);
  state.units.table[10] = UnitEntry{.kind = 0, .inUse = 1, .ratio = 2, .name = QStringLiteral("Half"),
                                    .abbreviation = QStringLiteral("h"), .key = QStringLiteral("h")};
  state.defaults.Decimal = 4;
  const MeasurementResolutionProviders providers(state, [] { return std::vector<MagnificationPreset>{{"4x", 2.5}}; });
  const std::vector<ResolutionUnit> units = providers.Units();
  // The whole table is passed on, unused entries included, so an index means the same unit here as
  // in the settings.
  ASSERT_EQ(units.size(), 24u);
  EXPECT_EQ(units[3].abbreviation, QStringLiteral("mm"));
  EXPECT_EQ(units[3].ratio, 1000);
  EXPECT_EQ(units[10].name, QStringLiteral("Half"));
  EXPECT_FALSE(units[11].inUse);
  EXPECT_EQ(providers.DecimalsIndex(), 4);
  ASSERT_EQ(providers.Magnifications().size(), 1u);
}

}  // namespace
}  // namespace kestrix

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "log_font_qt.h"
#include "property_grid_font_property.h"
#include "property_grid_types.h"
#include "property_list.h"
#include "property_rows.h"
#include "qt_test_print.h"
#include "screen_dpi.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace {

// A measurement object with fixed rows that records what the grid hands back.
class FakeObject final : public IPropertyObject {
 public:
  // The source data for BuildProperties. Changing a vector after Select stands for a change made
  // outside the grid, which stays invisible until a refresh asks for it.
  std::vector<CPropertyRow> rows;
  std::vector<CoordinateEntry> coordinates;
  std::vector<ResultRow> results;
  std::vector<QString> intensity;
  std::vector<double> segments;
  QString name = QStringLiteral("Line 1");
  int kind = 1;
  int measureType = 3;

  // Recordings of the calls the grid makes, in call order, so a test can check both the content
  // and the number of calls.
  std::vector<CPropertyRow> applied;
  std::vector<std::pair<int, QPoint>> movedPoints;  // entry and its single point
  std::vector<int> notified;
  // Counts the requests for rows; an unchanged count proves that the grid kept what it had.
  int builds = 0;

  // Fills just the sections whose mode bits are set, so a refresh limited to some sections gets
  // the others empty. Every call copies the current vectors.
  bool BuildProperties(CPropertySet& set, bool) override {
    ++builds;
    if (set.mode & CPropertySet::kAppearance) set.rows = rows;
    if (set.mode & CPropertySet::kCoordinates) set.coordinateRows = coordinates;
    if (set.mode & CPropertySet::kResults) {
      set.valueRows = results;
      set.intensityTexts = intensity;
    }
    return true;
  }
  // Records the row but leaves `rows` as it was, so a later comparison with the edited value can
  // succeed only through the grid's own cache.
  bool ApplyPropertyEdit(const CPropertyRow& row) override {
    applied.push_back(row);
    return true;
  }
  bool ApplyPointEdit(int index, const CoordinateEntry& entry) override {
    movedPoints.emplace_back(index, entry.point);
    // Unlike ApplyPropertyEdit, this writes the edit back, so the tests can read the final point
    // from the object. The index is used unchecked and must name an existing entry.
    coordinates[size_t(index)] = entry;
    return true;
  }
  bool EditInDialog() override { return false; }
  int GetMeasureType() const override { return measureType; }
  int GetKind() const override { return kind; }
  QString GetName() const override { return name; }
  void SetName(const QString& n) override { name = n; }
  void Invalidate() override {}
  void NotifyStyleChanged(int event) override { notified.push_back(event); }
  int GetSegmentCount() const override { return int(segments.size()); }
  bool GetSegmentLength(int i, double& v) const override {
    // Returns false and leaves `v` untouched when the index is out of range.
    if (i < 0 || i >= int(segments.size())) return false;
    v = segments[size_t(i)];
    return true;
  }
  int GetVertexAngleCount() const override { return 0; }
  bool GetVertexAngle(int, double*) const override { return false; }
};

// A host whose answers are public fields, to be set before the Select that needs them. The
// remaining vectors collect the exports, hook events, label rows and new names that the grid
// sends.
class FakeHost final : public PropertyListHost {
 public:
  std::vector<IPropertyObject*> selection;
  std::vector<CCombination> combinations;
  // Position and size, so the last valid point is (639, 479), not (640, 480).
  QRect image{0, 0, 640, 480};
  std::set<std::string> presets;
  std::vector<CalculationLabel> calculations;
  std::vector<std::tuple<IPropertyObject*, bool, int>> exports;
  std::vector<int> hookEvents;
  std::vector<CPropertyRow> combinationRows;
  std::vector<QString> renamed;
  QString dialogAnswer;
  bool dialogOk = true;
  bool loading = false;

  std::vector<IPropertyObject*> Selection() const override { return selection; }
  // A combination matches when it has as many members as the selection and each member is
  // selected; order does not matter. With members {a, b}, the selection {b, a} matches and {a, c,
  // d} fails on the count. This presumes distinct members. The first match is returned as a copy.
  std::optional<CCombination> FindGroupOfSelection() const override {
    for (const CCombination& c : combinations) {
      if (c.members.size() != selection.size()) continue;
      bool all = true;
      for (IPropertyObject* m : c.members) all = all && std::find(selection.begin(), selection.end(), m) != selection.end();
      if (all) return c;
    }
    return std::nullopt;
  }
  QRect ImageRect(const IPropertyObject*) const override { return image; }
  // One fixed row for any pair, which is why a shown relation has exactly one item in the geometry
  // group.
  bool AddRelationRows(CPropertySet& set, IPropertyObject*, IPropertyObject*) override {
    set.AddNameValueRow(QStringLiteral("Distance"), QStringLiteral("12.5"), 10);
    return true;
  }
  void ExportObjectValues(IPropertyObject* o, bool lengths, int entry) override { exports.emplace_back(o, lengths, entry); }
  // The same two bits for every kind, so an object's label begins with the items bit11 and bit13.
  std::vector<int> GetLabelItemsForKind(int) const override { return {11, 13}; }
  QString LabelItemName(int bit) const override { return QStringLiteral("bit%1").arg(bit); }
  std::vector<CalculationLabel> CalculationLabels() const override { return calculations; }
  bool FindCombinationPreset(const std::string& key) const override { return presets.count(key) != 0; }
  std::optional<QString> EvaluateLuaColumn(const CCombination&, const std::string& key) override {
    return QString::fromStdString("v:" + key);
  }
  QString AbbreviateText(const QString& text) const override { return text; }
  COLORREF DefaultLabelColour() const override { return RGB(255, 255, 0); }
  void ApplyCombinationRow(const CCombination&, const CPropertyRow& row) override { combinationRows.push_back(row); }
  void RenameCombination(const CCombination&, const QString& name) override { renamed.push_back(name); }
  bool RunLayerNameDlg(QString& name) override {
    // The name is written on OK only; after a cancel the caller's text is unchanged even though an
    // answer was set.
    if (dialogOk) name = dialogAnswer;
    return dialogOk;
  }
  bool MeasurementsLoading() const override { return loading; }
  bool NoMeasurementModules() const override { return false; }
  void MeasurementEventHook(int event) override { hookEvents.push_back(event); }
  // Two decimals is what turns a segment length of 1 into "1.00" in the export test.
  int DecimalsIndex() const override { return 2; }
  int AngleUnit() const override { return 1; }
};

// The sub-items of a group, as property pointers.
std::vector<PropertyGridProperty*> SubItems(const CPropertyList& list, int group) {
  // The pointers belong to the grid. Equal vectors from two calls mean the group was kept; after a
  // rebuild the old pointers must not be dereferenced.
  std::vector<PropertyGridProperty*> items;
  PropertyGridProperty* g = list.GroupProperty(group);
  for (int i = 0; i < g->GetSubItemsCount(); ++i) items.push_back(g->GetSubItem(i));
  return items;
}

// A row without texts, keys or font. The meaning of `lo` and `hi` depends on the kind: limits for
// an integer row, while a colour row carries its automatic colour in `lo` and a label row its bit
// mask in `hi`.
CPropertyRow Row(int kind, int value, int lo = 0, int hi = 0) { return CPropertyRow{kind, {}, {}, value, lo, hi, {}, {}}; }

// Builds a font row through AddFontRow, so it is filled by the same function that other callers of
// the set use. A negative height follows the Windows convention of giving the character height,
// without internal leading.
CPropertyRow FontRow(const QString& face, int32_t height) {
  LogFontW font;
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = kDefaultCharSet;
  SetLogFontFaceName(font, face);
  CPropertySet set;
  set.AddFontRow(8, font);
  return set.rows[0];
}

// The standard object of the tests, with four appearance rows, two coordinate entries, one result
// and six intensity texts. Several tests rely on these counts and positions, so a row added in the
// middle shifts their indices.
FakeObject MakeLine() {
  FakeObject o;
  o.rows = {Row(1, 3, 0, 8), Row(2, int(RGB(1, 2, 3)), int(RGB(0, 0, 0))), Row(4, 1), Row(10, 1, 0, 2)};
  // A single point gives two sub-items and a point list gives three, so the coordinate group reads
  // 0 = P1.X, 1 = P1.Y, 2 = point number, 3 = X and 4 = Y of the numbered point.
  o.coordinates = {CoordinateEntry{0, QStringLiteral("P1"), QPoint(10, 20), {}},
                   CoordinateEntry{1, QString(), {}, {QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}}};
  o.results = {ResultRow{0, nullptr, QStringLiteral("Length"), QStringLiteral("5.00")}};
  o.intensity = FormatIntensityTexts(RegionStats{10, 3, 250, 12.3456, 1.5, 1.58}, 2);
  return o;
}

// The host is declared before the list because the list is constructed with its address; members
// are destroyed in reverse order, so the host also outlives the list.
struct ListFixture : ::testing::Test {
  FakeHost host;
  CPropertyList list{&host};
  int before = 0;
  void SetUp() override {
    list.resize(400, 600);
    list.show();
    QApplication::processEvents();
  }
  // Replaces the whole selection and then tells the list, which does not learn of a changed host
  // by itself.
  void Select(std::vector<IPropertyObject*> objects) {
    host.selection = std::move(objects);
    list.ShowSelection();
  }
  // Simulates a committed edit of `p` to `value`.
  void Edit(PropertyGridProperty* p, const QVariant& value) {
    // The qualified call runs the base class version even if the property's own class overrides
    // SetValue, so just the plain value is stored before the list is told.
    p->PropertyGridProperty::SetValue(value);
    list.OnPropertyChanged(p);
  }
  PropertyGridProperty* Coordinate(int index) { return SubItems(list, CPropertyList::kCoordinateGroup)[size_t(index)]; }
};

TEST(PropertyRows, FormatIntensityTexts) {
  // The fourth input, 12.3456, comes out second. The decimals apply to the fractional fields only:
  // 10, 3 and 250 stay whole while 1.5 becomes "1.50".
  const std::vector<QString> texts = FormatIntensityTexts(RegionStats{10, 3, 250, 12.3456, 1.5, 1.58}, 2);
  EXPECT_EQ(texts, (std::vector<QString>{"10", "12.35", "3", "250", "1.50", "1.58"}));
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so the text must be formed from
  // an unsigned value; read as signed it would be -294967296.
  EXPECT_EQ(FormatIntensityTexts(RegionStats{-1, 4000000000u, 0, 2.5, 0, 0}, 0)[2], QStringLiteral("4000000000"));
}

// A different count or kind is Structure, which needs new sub-items; the same shape with a
// differing relevant field is Values, which can be updated in place. Which fields are relevant
// depends on the kind.
TEST(PropertyRows, AppearanceComparison) {
  struct Case {
    const char* what;
    std::vector<CPropertyRow> a, b;
    AppearanceDiff expected;
  };
  const CPropertyRow serif = FontRow(QStringLiteral("DejaVu Serif"), -13);
  const CPropertyRow sans = FontRow(QStringLiteral("DejaVu Sans"), -13);
  CPropertyRow lastByte = serif;
  // The description is 92 bytes long and its face name fills the last 64, so byte 91 lies in the
  // final character slot, far behind the 12 characters of the name. The case requires the whole
  // description to be compared, not just the visible name.
  reinterpret_cast<uint8_t*>(&lastByte.font)[91] = 1;  // behind the face name's terminator
  CPropertyRow valueWords = serif;
  valueWords.value = 5;
  valueWords.text = QStringLiteral("not the font");
  const Case cases[] = {
      {"equal integers", {Row(1, 3, 0, 8)}, {Row(1, 3, 0, 8)}, AppearanceDiff::Equal},
      {"bound differs", {Row(1, 3, 0, 8)}, {Row(1, 3, 0, 9)}, AppearanceDiff::Values},
      {"count differs", {Row(1, 3)}, {Row(1, 3), Row(2, 0)}, AppearanceDiff::Structure},
      {"kind differs", {Row(1, 3)}, {Row(0, 3)}, AppearanceDiff::Structure},
      {"colour ignores its automatic colour", {Row(2, 5, 1)}, {Row(2, 5, 2)}, AppearanceDiff::Equal},
      {"Boolean compares truth", {Row(4, 1)}, {Row(4, 7)}, AppearanceDiff::Equal},
      {"Boolean off and on", {Row(39, 0)}, {Row(39, 1)}, AppearanceDiff::Values},
      {"equal fonts", {serif}, {serif}, AppearanceDiff::Equal},
      {"font faces differ", {serif}, {sans}, AppearanceDiff::Values},
      {"font differs in its last byte only", {serif}, {lastByte}, AppearanceDiff::Values},
      {"font row ignores the value words", {serif}, {valueWords}, AppearanceDiff::Equal},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareAppearance(c.a, c.b), c.expected) << c.what;
  // Rows of these kinds report Values even when both are identical. A general shortcut for equal
  // rows placed before the check by kind would break this and leave their shown contents without
  // an update.
  for (int kind : {16, 17, 19, 23, 28})
    EXPECT_EQ(CompareAppearance({Row(kind, 0)}, {Row(kind, 0)}), AppearanceDiff::Values) << kind;
}

TEST_F(ListFixture, ShowsAnObjectInFourGroupsAndKeepsItWhenSelectedAgain) {
  FakeObject line = MakeLine();
  Select({&line});
  EXPECT_EQ(list.ShownObject(), &line);
  EXPECT_EQ(SubItems(list, 0).size(), 4u);
  EXPECT_EQ(SubItems(list, 1).size(), 1u);
  EXPECT_EQ(SubItems(list, 2).size(), 6u);
  EXPECT_EQ(SubItems(list, 3).size(), 5u);  // P1.X, P1.Y, then number, X, Y of the list
  EXPECT_EQ(SubItems(list, 3)[0]->GetName(), QStringLiteral("P1.X"));
  EXPECT_EQ(SubItems(list, 3)[2]->GetName(), xlate_qstring("ids_lnum"));
  // The row has value 1 in the range 0 to 2, and the grid shows the text for that choice instead
  // of the number.
  EXPECT_EQ(SubItems(list, 0)[3]->GetValue().toString(), xlate_qstring("ids_toolbarcenter"));
  EXPECT_EQ(SubItems(list, 2)[1]->GetValue().toString(), QStringLiteral("12.35"));
  const auto groups = SubItems(list, 0);
  // Taken before the second Select of the same object: both the pointers and the build count must
  // stay, so reselecting neither rebuilds the group nor asks the object.
  const int builds = line.builds;
  Select({&line});
  EXPECT_EQ(SubItems(list, 0), groups);
  EXPECT_EQ(line.builds, builds);
}

TEST_F(ListFixture, SelectionDecidesBetweenCombinationRelationAndNothing) {
  FakeObject a = MakeLine(), b = MakeLine(), c = MakeLine(), d = MakeLine();
  CCombination pair;
  pair.typeKey = "pairs";
  pair.name = QStringLiteral("Pair");
  pair.members = {&a, &b};
  host.combinations = {pair};
  // Each round passes through a known combination, then two objects that form none and are shown
  // as a relation, then three objects without a combination, which empty all groups. The order
  // matters, because every step must also drop the state left by the one before.
  for (int start = 0; start < 2; ++start) {  // from nothing shown and from an object shown
    list.Clear();
    list.ClearAllGroups();
    if (start == 1) Select({&d});
    Select({&a, &b});
    EXPECT_TRUE(list.ShownCombination().HasKey()) << start;
    EXPECT_EQ(SubItems(list, 0)[0]->GetValue().toString(), QStringLiteral("Pair")) << start;
    Select({&c, &d});
    EXPECT_TRUE(list.ShowsRelation()) << start;
    EXPECT_FALSE(list.ShownCombination().HasKey()) << start;
    EXPECT_EQ(SubItems(list, 1).size(), 1u) << start;
    Select({&a, &c, &d});
    EXPECT_FALSE(list.ShowsRelation()) << start;
    EXPECT_EQ(list.ShownObject(), nullptr) << start;
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(SubItems(list, g).empty()) << start << " group " << g;
  }
}

TEST_F(ListFixture, CombinationLabelListsTheCalculationsOfItsUserType) {
  FakeObject a = MakeLine(), b = MakeLine();
  CCombination combination;
  combination.typeKey = "cells";
  combination.members = {&a, &b};
  combination.labelKeys = {"name", "area"};
  host.combinations = {combination};
  // With the preset present, "area" is listed by its name and "round", which has none, by its last
  // text. "blank" has neither and is left out, and "other" belongs to another type key. Without
  // the preset only the name item remains.
  host.calculations = {CalculationLabel{"area", "cells", -1, QStringLiteral("Area"), {}},
                CalculationLabel{"round", "cells", -1, {}, QStringLiteral("Roundness")},
                CalculationLabel{"blank", "cells", -1, {}, {}},
                CalculationLabel{"other", "dots", -1, QStringLiteral("Other"), {}}};
  struct Case {
    bool preset;
    QStringList options;
  };
  for (const Case& c : {Case{true, {"Name", "Area", "Roundness"}}, Case{false, {"Name"}}}) {
    host.presets.clear();
    if (c.preset) host.presets.insert("cells");
    // Forgets the combination shown in the previous case, so the same two objects are built afresh
    // with the changed preset answer.
    list.Clear();
    Select({&a, &b});
    auto* label = dynamic_cast<CMFCPropertyGridPropertyLabel*>(SubItems(list, 0)[1]);
    ASSERT_NE(label, nullptr);
    QStringList options;
    for (int i = 0; i < label->GetOptionCount(); ++i) options << label->GetOption(i);
    EXPECT_EQ(options, c.options) << c.preset;
    EXPECT_EQ(label->GetItemCheck("name"), 1);
    if (c.preset) {
      EXPECT_EQ(label->FormatProperty(), QStringLiteral("Name; Area"));
    }
  }
  // With the results the preset's values are computed.
  EXPECT_TRUE(SubItems(list, 1).size() >= 2u);
}

TEST_F(ListFixture, IntegerAboveTheHighBoundLeavesTheBound) {
  FakeObject line = MakeLine();
  Select({&line});
  PropertyGridProperty* width = SubItems(list, 0)[0];
  // The row allows 0 to 8, so 50 becomes 8 both in the grid and in the edit handed to the object;
  // the object never sees 50.
  Edit(width, QVariant(50));
  EXPECT_EQ(width->GetValue(), QVariant(8));
  ASSERT_EQ(line.applied.size(), 1u);
  EXPECT_EQ(line.applied[0].value, 8);
  Edit(width, QVariant(8));  // no change: nothing applied again
  EXPECT_EQ(line.applied.size(), 1u);
  // Typed through the spin editor, the same.
  ASSERT_TRUE(list.EditItem(width));
  auto* spin = qobject_cast<QSpinBox*>(width->InPlaceEdit());
  ASSERT_NE(spin, nullptr);
  // The text goes into the spin box's inner line edit because QSpinBox::setValue would already
  // limit the number to the box's own range. EndEditItem(true) then commits it, and -4 has to
  // arrive as 0.
  spin->findChild<QLineEdit*>()->setText(QStringLiteral("-4"));
  list.EndEditItem(true);
  EXPECT_EQ(width->GetValue(), QVariant(0));
  EXPECT_EQ(line.applied.back().value, 0);
}

TEST_F(ListFixture, PointsStopAtTheImageEdge) {
  FakeObject line = MakeLine();
  host.image = QRect(0, 0, 100, 50);  // right 99, bottom 49
  Select({&line});
  struct Case {
    int index;
    int typed, shown;
  };
  // The cases build on each other. From (10, 20), X 500 stops at 99 and gives (99, 20); Y -20
  // stops at 0 and gives (99, 0); Y 30 fits and gives (99, 30). Each changes the point, hence
  // three recorded moves.
  for (const Case& c : {Case{0, 500, 99}, Case{1, -20, 0}, Case{1, 30, 30}}) {
    PropertyGridProperty* p = Coordinate(c.index);
    Edit(p, QVariant(c.typed));
    EXPECT_EQ(p->GetValue(), QVariant(c.shown)) << c.typed;
  }
  EXPECT_EQ(line.coordinates[0].point, QPoint(99, 30));
  ASSERT_EQ(line.movedPoints.size(), 3u);
  EXPECT_EQ(line.movedPoints[0], std::make_pair(0, QPoint(99, 20))) << "X changed first, Y kept";
}

TEST_F(ListFixture, PointNumberClampsAndShowsThatPoint) {
  FakeObject line = MakeLine();
  Select({&line});
  PropertyGridProperty* number = Coordinate(2);
  struct Case {
    int typed, shown;
    QPoint point;
  };
  // The number counts from 1 and the list has three points, so 0 and -3 become 1 and 9 becomes 3.
  // X and Y must follow the limited number, not the typed one.
  for (const Case& c : {Case{0, 1, {1, 1}}, Case{-3, 1, {1, 1}}, Case{2, 2, {2, 2}}, Case{9, 3, {3, 3}}}) {
    Edit(number, QVariant(c.typed));
    EXPECT_EQ(number->GetValue(), QVariant(c.shown)) << c.typed;
    EXPECT_EQ(QPoint(Coordinate(3)->GetValue().toInt(), Coordinate(4)->GetValue().toInt()), c.point) << c.typed;
  }
  // X now writes into point 3.
  Edit(Coordinate(3), QVariant(7));
  // The last case left number 3 selected, which is index 2 of the list. Only X was edited, so the
  // point goes from (3, 3) to (7, 3).
  EXPECT_EQ(line.coordinates[1].points[2], QPoint(7, 3));
}

TEST_F(ListFixture, ExportEntryRunsTheExportAndReturnsToTheFirstEntry) {
  FakeObject poly = MakeLine();
  poly.segments = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The row has no text of its own but carries the object, whose segment lengths fill the option
  // list.
  poly.results.push_back(ResultRow{15, &poly, QStringLiteral("Segments"), {}});
  Select({&poly});
  auto* segments = dynamic_cast<CMFCPropertyGridPropertySegment*>(SubItems(list, 1)[1]);
  ASSERT_NE(segments, nullptr);
  EXPECT_EQ(segments->GetOption(0), QStringLiteral("1.00"));
  // Twelve segments, yet only eleven options come before the exports, so an option index must not
  // be taken for a segment index over the whole list.
  EXPECT_EQ(segments->FirstExportOption(), 11);
  // Option 12 minus the first export option 11 gives entry 1, the number the host receives along
  // with the flag for lengths.
  segments->SetValue(QVariant(12));  // the second export entry
  list.OnPropertyChanged(segments);
  ASSERT_EQ(host.exports.size(), 1u);
  EXPECT_EQ(host.exports[0], std::make_tuple(static_cast<IPropertyObject*>(&poly), true, 1));
  EXPECT_EQ(segments->FindPropertyOptionIndex(), 0);
  // Option 4 lies below 11 and is a value, so nothing is exported, but the selection still returns
  // to the first option.
  segments->SetValue(QVariant(4));  // a value: no export
  list.OnPropertyChanged(segments);
  EXPECT_EQ(host.exports.size(), 1u);
  EXPECT_EQ(segments->FindPropertyOptionIndex(), 0);
}

TEST_F(ListFixture, ChangedIntensityCountRebuildsOnlyThatGroup) {
  FakeObject line = MakeLine();
  Select({&line});
  // The groups that must survive are remembered by pointer; the intensity group is left out
  // because going from six texts to five forces new sub-items.
  const auto g0 = SubItems(list, 0), g1 = SubItems(list, 1), g3 = SubItems(list, 3);
  line.intensity.pop_back();
  list.RefreshGeometry(false);
  EXPECT_EQ(SubItems(list, 2).size(), 5u);
  EXPECT_EQ(SubItems(list, 0), g0);
  EXPECT_EQ(SubItems(list, 1), g1);
  EXPECT_EQ(SubItems(list, 3), g3);
  // Values only: updated in place.
  line.results[0].value = QStringLiteral("6.00");
  // Text and point change while the row counts stay, so the pointers taken earlier remain valid
  // and must show the new values themselves.
  line.coordinates[0].point = QPoint(11, 21);
  list.RefreshGeometry(false);
  EXPECT_EQ(SubItems(list, 1), g1);
  EXPECT_EQ(g1[0]->GetValue().toString(), QStringLiteral("6.00"));
  EXPECT_EQ(g3[0]->GetValue(), QVariant(11));
  // RefreshResults: a changed text in place.
  const auto g2 = SubItems(list, 2);
  line.intensity[0] = QStringLiteral("11");
  list.RefreshResults();
  EXPECT_EQ(SubItems(list, 2), g2);
  EXPECT_EQ(g2[0]->GetValue().toString(), QStringLiteral("11"));
}

TEST_F(ListFixture, RefreshAttributesUpdatesValuesAndRebuildsChangedStructure) {
  FakeObject line = MakeLine();
  Select({&line});
  const auto g0 = SubItems(list, 0);
  // A value going from 3 to 5 keeps the sub-items; removing a row afterwards changes the count, so
  // the group is rebuilt with three.
  line.rows[0].value = 5;
  list.RefreshAttributes();
  EXPECT_EQ(SubItems(list, 0), g0);
  EXPECT_EQ(g0[0]->GetValue(), QVariant(5));
  line.rows.pop_back();
  list.RefreshAttributes();
  EXPECT_EQ(SubItems(list, 0).size(), 3u);
}

TEST_F(ListFixture, FontRowShowsTheDescriptionAndHandsAChosenFontToTheObject) {
  FakeObject line = MakeLine();
  // Ten points converted to pixels: at 96 dots per inch, 10 * 96 / 72 is 13.33, which rounds to a
  // height of -13. The displayed text must lead back to size 10.
  CPropertyRow row = FontRow(QStringLiteral("DejaVu Sans"), -int(std::lround(10 * ScreenDpiY / 72.0)));
  row.font.lfOrientation = 9;  // a byte the font dialog has no notion of
  line.rows = {Row(1, 3, 0, 8), row};
  Select({&line});
  auto* p = dynamic_cast<PropertyGridFontProperty*>(SubItems(list, 0)[1]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetName(), xlate_qstring("ids_font"));
  EXPECT_EQ(p->GetLogFont(), row.font);
  EXPECT_EQ(p->FormatProperty(), QStringLiteral("DejaVu Sans, 10"));

  QFont chosen = p->GetValue().value<QFont>();
  chosen.setFamily(QStringLiteral("DejaVu Serif"));
  chosen.setItalic(true);
  // Taking a font also reports the change to the list, so one applied row is expected without a
  // call of OnPropertyChanged here.
  p->TakeChosenFont(chosen);
  ASSERT_EQ(line.applied.size(), 1u);
  const LogFontW& applied = line.applied[0].font;
  EXPECT_EQ(line.applied[0].kind, 8);
  EXPECT_EQ(LogFontFaceName(applied), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(applied.lfItalic, 1);
  // A QFont cannot carry this field, so the 9 survives only if the choice is merged into the old
  // description instead of building a new one.
  EXPECT_EQ(applied.lfOrientation, 9);
  EXPECT_EQ(applied, p->GetLogFont());
  EXPECT_EQ(list.Cache().rows[1].font, applied) << "the row keeps the new description";

  // The cache already holds the new font, so the repeated report finds no difference and the
  // object gets no second edit.
  list.OnPropertyChanged(p);  // reported again without a change
  EXPECT_EQ(line.applied.size(), 1u);
}

TEST_F(ListFixture, RefreshAttributesPutsAChangedFontIntoTheShownRow) {
  FakeObject line = MakeLine();
  line.rows = {FontRow(QStringLiteral("DejaVu Sans"), -13)};
  Select({&line});
  const auto g0 = SubItems(list, 0);
  auto* p = dynamic_cast<PropertyGridFontProperty*>(g0[0]);
  ASSERT_NE(p, nullptr);
  // Comparing the QFonts alone would miss this change; the description itself has to be compared
  // and passed on to the shown property.
  line.rows[0].font.lfQuality = 4;  // invisible in the QFont, still a change of the description
  list.RefreshAttributes();
  EXPECT_EQ(SubItems(list, 0), g0) << "updated in place";
  EXPECT_EQ(p->GetLogFont(), line.rows[0].font);
  EXPECT_EQ(list.Cache().rows[0].font, line.rows[0].font);
  EXPECT_TRUE(line.applied.empty()) << "a refresh hands nothing back";
}

TEST_F(ListFixture, HidingAndShowingThePaneRebuildsFromTheSelection) {
  QMainWindow window;
  auto* pane = new CPropertyPane(&host);
  // The window becomes the pane's parent and deletes it, so the test must not delete it as well.
  window.addDockWidget(Qt::RightDockWidgetArea, pane);
  window.show();
  FakeObject a = MakeLine(), b = MakeLine();
  host.selection = {&a};
  pane->List()->ShowSelection();
  pane->hide();
  EXPECT_TRUE(SubItems(*pane->List(), 0).empty());
  EXPECT_TRUE(pane->List()->Cache().rows.empty());
  // The selection changes while the pane is hidden and ShowSelection is not called; showing the
  // pane alone must bring up the new object.
  host.selection = {&b};
  pane->show();
  EXPECT_EQ(pane->List()->ShownObject(), &b);
  EXPECT_EQ(SubItems(*pane->List(), 0).size(), 4u);
}

TEST_F(ListFixture, RenamingACombinationCallsTheHookUnlessLoading) {
  FakeObject a = MakeLine(), b = MakeLine();
  CCombination combination;
  combination.typeKey = "cells";
  combination.name = QStringLiteral("Old");
  combination.members = {&a, &b};
  host.combinations = {combination};
  struct Case {
    bool loading, ok;
    QString answer;
    std::vector<int> hook;
    size_t renamed;
  };
  // The new name is stored whenever the dialog is accepted with a different text, even while
  // loading; loading suppresses only the hook. A cancelled dialog and an unchanged name do
  // neither.
  const Case cases[] = {{false, true, QStringLiteral("New"), {16}, 1},
                        {true, true, QStringLiteral("New"), {}, 1},
                        {false, false, QStringLiteral("New"), {}, 0},
                        {false, true, QStringLiteral("Old"), {}, 0}};
  for (const Case& c : cases) {
    list.Clear();
    Select({&a, &b});
    host.hookEvents.clear();
    host.renamed.clear();
    host.loading = c.loading;
    host.dialogOk = c.ok;
    host.dialogAnswer = c.answer;
    // Qt takes ownership of a posted event, so it has to be allocated with new. It is delivered by
    // processEvents, and nothing can be checked before that.
    QCoreApplication::postEvent(&list, new PropertyGridEvent(Globals().MsgPropertyEditName, SubItems(list, 0)[0]));
    QApplication::processEvents();
    EXPECT_EQ(host.hookEvents, c.hook) << c.loading << c.ok;
    EXPECT_EQ(host.renamed.size(), c.renamed) << c.loading << c.ok;
  }
  // An object: renamed and told with event 16.
  Select({&a});
  host.dialogOk = true;
  host.dialogAnswer = QStringLiteral("Renamed");
  // No property is passed, so the object to rename must come from what the list is showing.
  QCoreApplication::postEvent(&list, new PropertyGridEvent(Globals().MsgPropertyEditName, nullptr));
  QApplication::processEvents();
  EXPECT_EQ(a.name, QStringLiteral("Renamed"));
  EXPECT_EQ(a.notified, std::vector<int>{16});
}

TEST_F(ListFixture, ObjectLabelBitsAndCalculationsGoBackToTheObject) {
  FakeObject line = MakeLine();
  // Bit 13 starts checked through the mask in the last argument, and the key "area" checks the
  // calculation. Both kinds of label item live in the same row.
  CPropertyRow label = Row(17, 3, 1, int64_t(1) << 13);
  label.keys = {"area"};
  line.rows = {label};
  // The object reports measurement type 3, so "area" is offered and "skip", made for type 4, is
  // not.
  host.calculations = {CalculationLabel{"area", "", 3, QStringLiteral("Area"), {}},
                CalculationLabel{"skip", "", 4, QStringLiteral("Other type"), {}}};
  Select({&line});
  auto* p = dynamic_cast<CMFCPropertyGridPropertyLabel*>(SubItems(list, 0)[0]);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Items().size(), 3u);  // bits 11 and 13, then the calculation of measurement type 3
  EXPECT_EQ(p->FormatProperty(), QStringLiteral("bit13; Area"));
  // Position 0 is bit 11. Checking it adds 2048 to the 8192 of bit 13, so the mask handed back is
  // 10240, and unchecking "area" leaves the key list empty.
  p->SetItemCheckAt(0, true);
  p->SetItemCheck("area", false);
  list.OnPropertyChanged(p);
  ASSERT_EQ(line.applied.size(), 1u);
  EXPECT_EQ(line.applied[0].third, (int64_t(1) << 11) | (int64_t(1) << 13));
  EXPECT_TRUE(line.applied[0].keys.empty());
}

}  // namespace

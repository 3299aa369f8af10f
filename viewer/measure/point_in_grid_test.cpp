// The property grid showing a real point through its own rows.
#include <QString>
#include <gtest/gtest.h>

#include "label_items.h"
#include "point_object.h"
#include "property_list.h"
#include "property_rows.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// The measurement side as the grid asks it, answered from the fixture's objects.
class PointHost final : public PropertyListHost {
 public:
  // Keeps a reference, so the fixture must outlive the host.
  explicit PointHost(MeasureFixture& f) : f_(f) {}
  std::vector<IPropertyObject*> Selection() const override {
    // Builds a new vector on each call, turning the fixture's object pointers into the interface
    // pointers the grid works with.
    return {f_.container->selection.selected.begin(), f_.container->selection.selected.end()};
  }
  // No group is ever reported, so the grid deals with the selected object alone.
  std::optional<CCombination> FindGroupOfSelection() const override { return std::nullopt; }
  QRect ImageRect(const IPropertyObject*) const override { return QRect(0, 0, 640, 480); }
  bool AddRelationRows(CPropertySet&, IPropertyObject*, IPropertyObject*) override { return false; }
  void ExportObjectValues(IPropertyObject*, bool, int) override {}
  std::vector<int> GetLabelItemsForKind(int kind) const override {
    // The namespace is needed: a plain call would find this member function first and not the free
    // function of the same name.
    const std::span<const uint8_t> items = kestrix::GetLabelItemsForKind(kind);
    return {items.begin(), items.end()};
  }
  QString LabelItemName(int bit) const override { return LabelFlagCaption(bit); }
  std::vector<CalculationLabel> CalculationLabels() const override { return {}; }
  bool FindCombinationPreset(const std::string&) const override { return false; }
  std::optional<QString> EvaluateLuaColumn(const CCombination&, const std::string&) override { return std::nullopt; }
  QString AbbreviateText(const QString& text) const override { return kestrix::AbbreviateText(text, false); }
  COLORREF DefaultLabelColour() const override { return f_.state.defaults.Label_Color; }
  void ApplyCombinationRow(const CCombination&, const CPropertyRow&) override {}
  void RenameCombination(const CCombination&, const QString&) override {}
  bool RunLayerNameDlg(QString&) override { return false; }
  bool MeasurementsLoading() const override { return false; }
  bool NoMeasurementModules() const override { return false; }
  void MeasurementEventHook(int) override {}
  int DecimalsIndex() const override { return int(f_.state.defaults.Decimal); }
  int AngleUnit() const override { return f_.state.units.AngleUnit; }

 private:
  MeasureFixture& f_;
};

TEST(PointInGrid, TheGridShowsAPointsRows) {
  MeasureFixture f;
  Point* p = f.Add<Point>(QPoint(12, 34));
  // The selection is filled before ShowSelection, which gets the object through the host.
  f.container->selection.selected = {p};
  PointHost host(f);
  // The list is given the host's address, so the host is declared first and destroyed last.
  CPropertyList list(&host);
  list.ShowSelection();
  EXPECT_EQ(list.ShownObject(), static_cast<IPropertyObject*>(p));
  // The five rows match the five add calls in the appearance part of Point::BuildProperties: name,
  // label items, label colour, arm length and pen colour.
  EXPECT_EQ(list.GroupProperty(CPropertyList::kAppearanceGroup)->GetSubItemsCount(), 5);
  const CPropertySet& shown = list.Cache();
  ASSERT_EQ(shown.valueRows.size(), 1u);
  // The position row shows the pixel position as text, while the coordinate row below carries the
  // same position as a point that can be edited.
  EXPECT_EQ(shown.valueRows[0].value, "(12, 34)");
  ASSERT_EQ(shown.coordinateRows.size(), 1u);
  EXPECT_EQ(shown.coordinateRows[0].point, QPoint(12, 34));
  // Only a lower bound, so the test does not depend on how the grid splits a coordinate into
  // sub-items.
  EXPECT_GE(list.GroupProperty(CPropertyList::kCoordinateGroup)->GetSubItemsCount(), 1);
}

}  // namespace
}  // namespace kestrix

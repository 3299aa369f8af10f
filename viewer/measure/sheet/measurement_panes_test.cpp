// The measurement pane and the pane set over a real container: what each event does
// to the layer list and the measurement list, the export commands, unit selection,
// the "ShowSubobj" switch, the deletion log switch, and combining.
#include "measurement_panes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeWidgetItem>
#include <QTemporaryDir>

#include "layer_pane.h"
#include "measure_list.h"
#include "measure_type_defaults.h"
#include "point_object.h"
#include "layer_dialogs.h"
#include "property_grid_types.h"
#include "property_list.h"
#include "viewer_globals.h"
#include "visual_style.h"
#include "test_message_sink.h"
#include "segment_export.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Answers the panes from `path` and records what they report, so nothing waits for a user. An
// unset `path` is the answer of someone who chose no file.
class RecordingHost final : public SegmentExportHost {
 public:
  void SetClipboardText(QWidget*, const QString&) override {}
  std::optional<QString> AskCsvPath(QWidget*) override {
    ++asked;
    return path;
  }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }
  QString WorkbookFolder() override { return folder.path(); }
  bool OpenWorkbook(const QString& p) override {
    opened.push_back(p);
    return true;
  }
  std::optional<QString> path;
  int asked = 0;
  QStringList errors, opened;
  // QTemporaryDir removes its directory when the host is destroyed, so files exported below it do
  // not outlive the test.
  QTemporaryDir folder;
};

// Real panes around the container and layer of MeasureFixture. Members are built in declaration
// order: `grid` takes the address of `gridHost`, and `set` comes after the three panes it points
// to, so reordering them changes what the constructors are given.
struct PaneFixture : MeasureFixture {
  PaneFixture()
      : pane(services, host), layers(services), gridHost(services, host), grid(&gridHost),
        set(services, &pane, &layers, &grid) {
    // `gridHost` is built before `grid`, so the pointer back to the list can only be filled in
    // here.
    gridHost.list = &grid;
    // Both the services and the state point at `set`; the destructor has to clear both.
    services.panes = &set;
    services.active = container.get();
    state.panes = &set;
    state.store = &store;
    state.store_open = true;
    // Keeps the number of each event the hook hears, in order. Tests clear `events` first when
    // they want only those of one step.
    state.event_hook = [this](int event, QWidget*, const void*) { events.push_back(event); };
    pane.List().CreateColumns();
  }
  // The container tells the panes of its end: it goes while they exist.
  ~PaneFixture() {
    container.reset();
    // The services and the state belong to the base and outlive `set`, so neither may keep its
    // address once this body ends.
    services.panes = nullptr;
    state.panes = nullptr;
  }
  // The layer owns the point; the returned pointer is good only until the point is deleted from
  // it.
  Point* AddPoint(int x) {
    Point* p = Add<Point>(QPoint(x, 3));
    p->bComplete = true;
    return p;
  }
  int ListRows() { return pane.List().model()->rowCount(); }
  RecordingHost host;
  CMeasurementPane pane;
  CLayerList layers;
  MeasurementGridHost gridHost;
  CPropertyList grid;
  MeasurementPaneSet set;
  std::vector<int> events;
};

constexpr char kTrioType[] = "c0ffee00-0000-4000-8000-0000000000b3";

// A user type of three points with one script column, and a combination of it.
CCombination& AddTrio(PaneFixture& f, const std::vector<Mobj*>& members) {
  // This assignment and the one below replace the whole preset lists, so the trio is the only user
  // type and its script the only calculation there.
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{kTrioType, QStringLiteral("Trio"), {1, 1, 1}, {}, true}};
  CustomCalculation sum;
  sum.guid = "c0ffee00-0000-4000-8000-0000000000c1";
  // A constant result: whichever three points are combined, the value row must read "6.00".
  sum.code = "function main() return 6 end";
  sum.column = 9;
  sum.objectType = 44;
  // The shared key ties the calculation to the user type, and below it ties the combination to
  // both.
  sum.userType = kTrioType;
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{sum};
  CCombination c;
  c.typeKey = kTrioType;
  c.bLabel = true;
  c.members.assign(members.begin(), members.end());
  f.layer->combinations.push_back(c);
  // The reference is to the stored copy, not to `c`. Adding another combination to the layer can
  // move the stored ones and leave it dangling.
  return f.layer->combinations.back();
}

TEST(MeasurementGrid, TheHostAnswersARealSelection) {
  PaneFixture f;
  Point* a = f.AddPoint(10);
  Point* b = f.AddPoint(40);
  Point* c = f.AddPoint(70);
  f.grid.show();
  // The selection is written directly, which tells nobody, so the grid takes it up only through
  // the explicit ShowSelection call.
  f.container->selection.selected = {b};
  f.grid.ShowSelection();
  EXPECT_EQ(f.grid.ShownObject(), static_cast<IPropertyObject*>(b));

  // These two points are in no combination yet, so the grid shows the relation between them
  // instead of one object.
  f.container->selection.selected = {a, c};
  f.grid.ShowSelection();
  EXPECT_TRUE(f.grid.ShowsRelation());
  ASSERT_FALSE(f.grid.Cache().valueRows.empty()) << "two points have their distance";

  CCombination& trio = AddTrio(f, {a, b, c});
  // The selection order differs from the member order a, b, c: a group is recognised by its
  // members, not by their sequence.
  f.container->selection.selected = {c, a, b};
  f.grid.ShowSelection();
  EXPECT_TRUE(f.grid.ShownCombination().SameAs(trio));
  const CPropertySet& shown = f.grid.Cache();
  ASSERT_EQ(shown.valueRows.size(), 1u) << "the type's script value";
  EXPECT_EQ(shown.valueRows[0].value, QStringLiteral("6.00"));
  EXPECT_EQ(trio.valueCache.count("c0ffee00-0000-4000-8000-0000000000c1"), 1u) << "the stored combination caches it";

  f.container->selection.selected = {a, b};
  EXPECT_FALSE(f.gridHost.FindGroupOfSelection()) << "two of its three members are no group";
  // A QRect made from two corner points includes both, so (0, 0) to (639, 479) is 640 by 480
  // pixels.
  EXPECT_EQ(f.gridHost.ImageRect(a), QRect(QPoint(0, 0), QPoint(639, 479)));
}

TEST(MeasurementGrid, ACombinationRowEditReachesTheStoredCombinationAndStaysShown) {
  PaneFixture f;
  Point* a = f.AddPoint(10);
  Point* b = f.AddPoint(40);
  Point* c = f.AddPoint(70);
  CCombination& trio = AddTrio(f, {a, b, c});
  f.grid.show();
  f.container->selection.selected = {a, b, c};
  f.grid.ShowSelection();
  const std::vector<CPropertyRow>& rows = f.grid.Cache().rows;
  // Kind 38 is the row of the label colour. It is looked up by kind so that the test does not
  // depend on the order of the rows.
  const auto colour = std::find_if(rows.begin(), rows.end(), [](const CPropertyRow& r) { return r.kind == 38; });
  ASSERT_NE(colour, rows.end());
  PropertyGridProperty* group = f.grid.GroupProperty(CPropertyList::kAppearanceGroup);
  PropertyGridProperty* property = nullptr;
  // An appearance property carries kAppearanceData plus the index of its row in the cache: the row
  // at index 4 has kAppearanceData + 4. The offset is worked out before the edit, as the refresh
  // may refill the cache.
  for (int i = 0; i < group->GetSubItemsCount(); ++i)
    if (group->GetSubItem(i)->GetData() == CPropertyList::kAppearanceData + quint64(colour - rows.begin()))
      property = group->GetSubItem(i);
  ASSERT_NE(property, nullptr);
  property->SetValue(QVariant(QColor(1, 2, 3)));
  f.events.clear();
  // The handler is called directly with the changed property. The edit must reach the stored
  // combination, the grid's own copy and the property, and send a single event.
  f.grid.OnPropertyChanged(property);
  EXPECT_EQ(trio.labelColor, uint32_t(RGB(1, 2, 3)));
  EXPECT_EQ(f.grid.ShownCombination().labelColor, uint32_t(RGB(1, 2, 3))) << "the shown copy follows";
  EXPECT_EQ(property->GetValue().value<QColor>(), QColor(1, 2, 3)) << "the refresh keeps the edit";
  EXPECT_EQ(f.events, std::vector<int>{kStyleChangedEvent});
}

TEST(MeasurementGrid, RenamingAShownCombinationNamesTheStoredOne) {
  PaneFixture f;
  Point* a = f.AddPoint(10);
  Point* b = f.AddPoint(40);
  Point* c = f.AddPoint(70);
  CCombination& trio = AddTrio(f, {a, b, c});
  f.grid.show();
  f.container->selection.selected = {a, b, c};
  f.grid.ShowSelection();
  int changed = 0;
  f.container->changeCallback = [&changed](QWidget*) { ++changed; };
  // Runner() hands out a shared function by reference; it is put back right after the event,
  // before the checks, so other tests find the usual one.
  const auto saved = CLayerNameDlg::Runner();
  QString opened;
  CLayerNameDlg::Runner() = [&opened](CLayerNameDlg& d) {
    // The replacement runs no modal loop, so it makes the initialising call itself before it reads
    // the text the dialog opened with.
    d.OnInitDialog();
    opened = d.Edit()->text();
    d.Edit()->setText(QStringLiteral("Trio A"));
    d.accept();
    return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
  };
  f.events.clear();
  PropertyGridEvent rename(Globals().MsgPropertyEditName, nullptr);
  // sendEvent delivers synchronously: the dialog has been answered and the name stored by the time
  // it returns.
  QCoreApplication::sendEvent(&f.grid, &rename);
  CLayerNameDlg::Runner() = saved;
  EXPECT_TRUE(opened.isEmpty()) << "the combination had no name";
  EXPECT_EQ(trio.name, QStringLiteral("Trio A"));
  EXPECT_EQ(f.grid.ShownCombination().name, QStringLiteral("Trio A"));
  EXPECT_TRUE(f.container->modified);
  EXPECT_EQ(changed, 1);
  // Exactly one event 16, which a visible grid answers by refreshing its attribute rows.
  EXPECT_EQ(f.events, std::vector<int>{16});
}

TEST(MeasurementPanes, TheLayerPanesClearCommandsEmptyTheListAndTheGrid) {
  PaneFixture f;
  Point* p = f.AddPoint(10);
  f.AddPoint(20);
  f.container->selection.selected = {p};
  f.grid.show();
  f.grid.ShowSelection();
  ASSERT_EQ(f.ListRows(), 2);
  CLayerPane layerPane(f.services);
  RecordingMessageSink sink;
  // Questions put while the clear commands run are answered with yes, so both go through.
  sink.answerYes = true;
  layerPane.clearObjects->trigger();
  EXPECT_EQ(f.ListRows(), 0);
  // The grid was showing `p`, which the command removed; keeping the pointer would leave it
  // dangling.
  EXPECT_EQ(f.grid.ShownObject(), nullptr);
  EXPECT_EQ(f.layers.model()->rowCount(), 2) << "the background and the emptied layer";
  layerPane.clearLayers->trigger();
  EXPECT_EQ(f.layers.model()->rowCount(), 1);
  // Event 30 is sent once by each of the two commands.
  EXPECT_EQ(std::count(f.events.begin(), f.events.end(), 30), 2);
}

// What each event does to a shown grid. The grid shows point p; then, silently, p
// moves, its label colour changes and a second point joins the selection: the event's refresh
// shows which of the three it saw.
TEST(MeasurementGrid, EachEventRefreshesWhatItConcerns) {
  // What the grid took up. kSelection: the relation of p and q. kGeometry: p's new coordinates
  // together with the value made from them. kResults: the new value beside old coordinates.
  // kAttributes: the new label colour. kNothing: p as it was first shown.
  enum Seen { kNothing, kSelection, kGeometry, kResults, kAttributes };
  const struct {
    int event;
    Seen shown;
    Seen hidden;  // with the pane hidden
  } cases[] = {
      {0, kSelection, kSelection},   {1, kSelection, kSelection},  {2, kSelection, kSelection},
      {30, kSelection, kSelection},  {5, kSelection, kNothing},    {6, kSelection, kNothing},
      {8, kSelection, kNothing},     {10, kSelection, kNothing},   {11, kSelection, kNothing},
      {14, kSelection, kNothing},    {27, kSelection, kNothing},   {21, kSelection, kNothing},
      {12, kGeometry, kNothing},     {24, kGeometry, kNothing},    {25, kGeometry, kNothing},
      {3, kResults, kNothing},       {17, kResults, kNothing},     {18, kResults, kNothing},
      {19, kResults, kNothing},      {20, kResults, kNothing},     {22, kResults, kNothing},
      {13, kAttributes, kNothing},   {16, kAttributes, kNothing},  {4, kNothing, kNothing},
      {7, kNothing, kNothing},       {9, kNothing, kNothing},      {15, kNothing, kNothing},
      {23, kNothing, kNothing},      {28, kNothing, kNothing},
  };
  for (const auto& c : cases) {
    for (const bool visible : {true, false}) {
      SCOPED_TRACE(testing::Message() << "event " << c.event << (visible ? " shown" : " hidden"));
      // A fresh fixture for each event and visibility, so that a refresh from one case cannot show
      // up in the next.
      PaneFixture f;
      Point* p = f.AddPoint(12);
      Point* q = f.AddPoint(90);
      f.container->selection.selected = {p};
      f.grid.setVisible(true);
      f.grid.ShowSelection();
      ASSERT_EQ(f.grid.ShownObject(), static_cast<IPropertyObject*>(p));
      // Visibility changes only after the grid has shown `p`, so the hidden cases also start from
      // a filled cache and a missing refresh can be told from an empty grid.
      f.grid.setVisible(visible);
      // Both corners of the bounds coincide, which puts the point at (50, 60) for the coordinate
      // and value checks below.
      p->bounds = {50, 60, 50, 60};
      p->labelColor = RGB(1, 2, 3);
      f.container->selection.selected = {p, q};
      f.set.NotifyMeasurementPanes(*f.container, c.event, nullptr);
      const CPropertySet& cache = f.grid.Cache();
      // A relation replaces the rows of the single point, so the other three flags count only when
      // no relation is shown.
      const bool selection = f.grid.ShowsRelation();
      const bool geometry = !selection && !cache.coordinateRows.empty() && cache.coordinateRows[0].point == QPoint(50, 60);
      const bool results = !selection && !cache.valueRows.empty() && cache.valueRows[0].value == "(50, 60)";
      const auto colour = std::find_if(cache.rows.begin(), cache.rows.end(), [](const CPropertyRow& r) { return r.kind == 38; });
      const bool attributes = !selection && colour != cache.rows.end() && colour->value == int(RGB(1, 2, 3));
      const Seen expected = visible ? c.shown : c.hidden;
      EXPECT_EQ(selection, expected == kSelection);
      EXPECT_EQ(geometry, expected == kGeometry);
      // The point's value is its position, so a geometry refresh renews it too: event 12 sets both
      // flags, while event 3 sets only `results`.
      EXPECT_EQ(results, expected == kResults || expected == kGeometry);
      EXPECT_EQ(attributes, expected == kAttributes);
    }
  }
}

TEST(MeasurementPanes, EventsReachTheLayerListAndTheMeasurementList) {
  PaneFixture f;
  MeasureFixture other;
  f.AddPoint(1);  // event 10 through the real notifier
  EXPECT_EQ(f.ListRows(), 1);
  EXPECT_EQ(f.layers.model()->rowCount(), f.layers.Model().rowCount());
  const int layerRows = f.layers.model()->rowCount();
  f.container->AddLayer(QStringLiteral("second"));  // event 5, and the new layer is current
  EXPECT_EQ(f.layers.model()->rowCount(), layerRows + 1);
  // Layer 0 holds the point and the layer just added is empty, so the single row proves that the
  // list went back.
  f.container->SetCurrentLayer(0);  // event 8 resets the list's rows
  EXPECT_EQ(f.ListRows(), 1);
  // Another container is made active first; otherwise the check after event 2 would pass without
  // any change.
  f.services.active = other.container.get();
  f.set.NotifyMeasurementPanes(*f.container, 2, nullptr);
  EXPECT_EQ(f.services.active, f.container.get()) << "event 2 makes the container the active one";
  EXPECT_EQ(f.ListRows(), 1);
  f.layer->DeleteObjectsByIndex({0}, true);  // event 11
  EXPECT_EQ(f.ListRows(), 0);
  // Searched for instead of compared with the whole list, because the earlier steps have left
  // their events there too.
  EXPECT_NE(std::find(f.events.begin(), f.events.end(), 11), f.events.end()) << "the hook hears it too";
}

TEST(MeasurementPanes, ExportCommandsNeedObjects) {
  PaneFixture f;
  EXPECT_FALSE(f.pane.exportCsv->isEnabled());
  EXPECT_FALSE(f.pane.exportExcel->isEnabled());
  EXPECT_FALSE(f.pane.htmlReport->isEnabled());
  CLayer* second = f.container->AddLayer();
  auto p = std::make_unique<Point>(f.state, QPoint(2, 2));
  second->AddObject(std::move(p));
  // The current layer is now empty and the only object is in the second one. The commands must
  // still be enabled, so they look beyond the current layer.
  f.container->SetCurrentLayer(0);
  for (QAction* a : {f.pane.exportCsv, f.pane.exportExcel, f.pane.htmlReport}) EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(f.pane.options->isEnabled()) << "until the options hook is set";
}

TEST(MeasurementPanes, SetCurrentUnit) {
  PaneFixture f;
  f.AddPoint(1);
  // Counts the used entries at the start of the unit table, stopping at its end. `inUse` is then
  // the first index past them.
  int inUse = 0;
  while (inUse < kUnitCount && f.state.units.table[size_t(inUse)].inUse != 0) ++inUse;
  // Index 2 is selected below, so at least entries 0, 1 and 2 must be in use.
  ASSERT_GE(inUse, 3);
  f.events.clear();
  // The three refusals: the unit already set, a negative index, and the first index past the used
  // entries. None of them may send an event.
  for (const int refused : {f.state.units.CurrentUnit, -1, inUse}) {
    EXPECT_FALSE(SetCurrentUnit(f.state, refused)) << refused;
  }
  EXPECT_TRUE(f.events.empty());
  std::vector<int> redrawn;
  QObject::connect(f.pane.List().model(), &QAbstractItemModel::dataChanged,
                   [&redrawn](const QModelIndex& a, const QModelIndex&) { redrawn.push_back(a.row()); });
  EXPECT_TRUE(SetCurrentUnit(f.state, 2));
  EXPECT_EQ(f.state.units.CurrentUnit, 2);
  EXPECT_EQ(f.events, std::vector<int>{kCurrentUnitChangedEvent});
  EXPECT_FALSE(redrawn.empty()) << "the list shows the new unit";
}

TEST(MeasurementPanes, ToggleShowSubobjTwiceRestoresRowsAndValue) {
  PaneFixture f;
  Point* a = f.AddPoint(1);
  Point* b = f.AddPoint(2);
  CCombination pair;
  pair.typeKey = "c0ffee00-0000-4000-8000-0000000000a1";
  pair.bLabel = true;
  pair.members = {a, b};
  f.layer->combinations.push_back(pair);
  // The combination was pushed straight into the layer without an event, so the list has to be
  // told to count its rows again.
  f.pane.List().ResetRows();
  // With members shown the layer gives three rows, the two points and the pair; with them hidden
  // it gives only the pair's.
  const int before = f.ListRows();
  // The starting value is read, not assumed, so the checks hold whether the switch is on or off by
  // default.
  const uint32_t stored = f.state.defaults.ShowSubobj;
  f.pane.showSubobj->trigger();
  EXPECT_NE(f.ListRows(), before);
  // The default of -1 tells a value that was never written from a stored 0 or 1.
  EXPECT_EQ(f.store.GetProfileInt(kMeasureSection, "ShowSubobj", -1), stored != 0 ? 0 : 1);
  EXPECT_EQ(f.pane.showSubobj->isChecked(), stored == 0);
  f.pane.showSubobj->trigger();
  EXPECT_EQ(f.ListRows(), before);
  EXPECT_EQ(f.state.defaults.ShowSubobj, stored);
  EXPECT_EQ(f.store.GetProfileInt(kMeasureSection, "ShowSubobj", -1), int(stored));
  EXPECT_EQ(std::count(f.events.begin(), f.events.end(), 28), 2);
}

TEST(MeasurementPanes, CombineAndUncombine) {
  PaneFixture f;
  Point* a = f.AddPoint(1);
  Point* b = f.AddPoint(2);
  Point* c = f.AddPoint(3);
  CSelection& s = f.container->selection;
  s.SelectList({a, b, c});
  f.state.defaults.Label_Color = 0x00ff8000;  // the label colour set now, not black
  // true combines the selected objects and false breaks up the combination they form.
  f.layer->CombineSelection(true);
  ASSERT_EQ(f.layer->combinations.size(), 1u);
  EXPECT_FALSE(f.layer->combinations[0].HasKey());
  EXPECT_EQ(f.layer->combinations[0].labelColor, 0x00ff8000u);
  EXPECT_EQ(f.layer->GetRowCount(), 3) << "a combination without a user type has no row";
  s.Clear();
  s.SelectList({a, b});
  // Only a selection of the complete group can be uncombined; the next one holds all three, in a
  // different order.
  EXPECT_FALSE(f.layer->CanUncombine()) << "two of the three";
  s.Clear();
  s.SelectList({c, a, b});
  EXPECT_TRUE(f.layer->CanUncombine());
  f.layer->CombineSelection(false);
  EXPECT_TRUE(f.layer->combinations.empty());
  EXPECT_FALSE(f.layer->CanUncombine());
}

TEST(MeasurementPanes, DeletionLogAndCsvThroughTheHost) {
  PaneFixture f;
  f.AddPoint(1);
  // `path` is still unset, so the host names no file and the log has to stay off.
  f.pane.OnToggleDeletionLog();
  EXPECT_FALSE(f.services.deletionLog) << "no file chosen";
  f.host.path = f.host.folder.filePath(QStringLiteral("log.csv"));
  f.pane.OnToggleDeletionLog();
  EXPECT_TRUE(f.services.deletionLog);
  EXPECT_TRUE(f.pane.deletionLog->isChecked());
  EXPECT_EQ(f.services.deletionLogPath, *f.host.path);
  f.pane.OnToggleDeletionLog();
  EXPECT_FALSE(f.services.deletionLog);
  EXPECT_EQ(f.services.deletionLogPath, *f.host.path) << "the path stays";

  f.host.path = f.host.folder.filePath(QStringLiteral("sheet.csv"));
  f.pane.OnExportCsv();
  EXPECT_TRUE(QFile::exists(*f.host.path));
  EXPECT_TRUE(f.host.errors.isEmpty());
  // The folder does not exist, so the file cannot be created and the failure must arrive through
  // ShowError.
  f.host.path = f.host.folder.filePath(QStringLiteral("no/such/folder.csv"));
  f.pane.OnExportCsv();
  EXPECT_EQ(f.host.errors.size(), 1);
  f.pane.OnHtmlReport();
  f.pane.OnExportExcel();
  // Stops the test before the two indexed reads below when a file was not handed to OpenWorkbook.
  // The report was asked for first, hence ".html" at index 0.
  ASSERT_EQ(f.host.opened.size(), 2);
  EXPECT_TRUE(f.host.opened[0].endsWith(QStringLiteral(".html")));
  EXPECT_TRUE(f.host.opened[1].endsWith(QStringLiteral(".xlsx")));
}

// The colour of the list's empty area below its rows, as it is painted.
QColor PaintedBelowRows(QAbstractItemView& list) {
  // Large enough for the few rows of a test to end well above the bottom, so the pixel read near
  // the lower right corner lies below them.
  list.resize(300, 200);
  // grab() renders the viewport into a pixmap, so the list need not be on screen.
  const QImage image = list.viewport()->grab().toImage();
  return image.pixelColor(image.width() - 3, image.height() - 3);
}

TEST(MeasurementPanes, PaneColorsReachBothListsAndTheGrid) {
  PaneFixture f;
  Point* p = f.AddPoint(10);
  f.container->selection.selected = {p};
  f.grid.show();
  f.grid.ShowSelection();
  const COLORREF ink = RGB(10, 20, 30), paper = RGB(200, 210, 220);
  f.set.SetPaneColors(ink, paper, 0);
  // The casts give both lists their common base type, which the braced list needs to hold them
  // together.
  for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(&f.pane.List()),
                                  static_cast<QAbstractItemView*>(&f.layers)}) {
    EXPECT_EQ(list->palette().color(QPalette::Base), ToQColor(paper));
    EXPECT_EQ(list->palette().color(QPalette::Text), ToQColor(ink));
    // The palette alone does not prove what is drawn, so a painted pixel is checked as well.
    EXPECT_EQ(PaintedBelowRows(*list), ToQColor(paper));
  }
  EXPECT_EQ(f.grid.BackgroundColor(), ToQColor(paper));
  EXPECT_EQ(f.grid.TextColor(), ToQColor(ink));
  EXPECT_EQ(f.grid.palette().color(QPalette::Base), ToQColor(paper));
  QTreeWidgetItem* group = f.grid.topLevelItem(CPropertyList::kAppearanceGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->background(0).color(), QColor(Qt::black));
  EXPECT_EQ(group->foreground(0).color(), ToQColor(ink));
  // Groups made after the colours were set take them too.
  f.grid.ForgetObject();
  f.grid.ShowSelection();
  EXPECT_EQ(f.grid.topLevelItem(CPropertyList::kGeometryGroup)->background(1).color(), QColor(Qt::black));

  f.set.SetPaneColors(ink, paper, -1);
  EXPECT_EQ(group->background(0).style(), Qt::NoBrush) << "-1 leaves the group rows to the palette";
  // An invalid QColor stands for "no colour of its own".
  EXPECT_FALSE(f.grid.GroupBackgroundColor().isValid());
}

TEST(MeasurementPanes, TheDockedPanesFollowTheStyle) {
  PaneFixture f;
  QMainWindow frame;
  auto docks = CreateMeasurementPanes(f.services, frame, nullptr, true, std::make_unique<RecordingHost>());
  docks->FollowThemeColours();
  // The style is shared by the whole program, so it is restored on the last line for the tests
  // that follow.
  const int previous = CurrentUIStyle();
  CMeasureList& list = docks->measurement->List();
  CPropertyList& grid = *docks->property->List();
  for (const int style : {kDarkUIStyle, 0}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    EXPECT_EQ(list.palette().color(QPalette::Base), ToQColor(GetThemeBackColor()));
    EXPECT_EQ(docks->layerPane->List().palette().color(QPalette::Text), ToQColor(GetThemeTextColor()));
    EXPECT_EQ(grid.BackgroundColor(), ToQColor(GetThemeBackColor()));
    // Only the dark style gives the group rows a background of their own, black; going on to style
    // 0 must take it away again.
    EXPECT_EQ(grid.GroupBackgroundColor(), style == kDarkUIStyle ? QColor(Qt::black) : QColor());
  }
  EXPECT_NE(ToQColor(GetThemeBackColor()), QColor(Qt::black));
  // Disconnected panes are left alone.
  docks->Disconnect();
  SelectUIStyle(kDarkUIStyle);
  // The last style the panes followed was 0, without a group colour. Had they still been
  // connected, the dark style would have made it black.
  EXPECT_FALSE(grid.GroupBackgroundColor().isValid());
  SelectUIStyle(previous);
}

}  // namespace
}  // namespace kestrix

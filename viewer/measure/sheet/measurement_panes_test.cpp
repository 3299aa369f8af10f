// The measurement pane and the pane set over a real container: what each event does
// to the layer list and the measurement list, the export commands, unit selection,
// the "ShowSubobj" switch, the deletion log switch, and combining.
#include "measurement_panes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "layer_pane.h"
#include "measure_list.h"
#include "measure_type_defaults.h"
#include "point_object.h"
#include "segment_export.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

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
  QTemporaryDir folder;
};

struct PaneFixture : MeasureFixture {
  PaneFixture() : pane(services, host), layers(services), set(services, &pane, &layers) {
    services.panes = &set;
    services.active = container.get();
    state.panes = &set;
    state.store = &store;
    state.store_open = true;
    state.event_hook = [this](int event, QWidget*, const void*) { events.push_back(event); };
    pane.List().CreateColumns();
  }
  // The container tells the panes of its end: it goes while they exist.
  ~PaneFixture() {
    container.reset();
    services.panes = nullptr;
    state.panes = nullptr;
  }
  Point* AddPoint(int x) {
    Point* p = Add<Point>(QPoint(x, 3));
    p->bComplete = true;
    return p;
  }
  int ListRows() { return pane.List().model()->rowCount(); }
  RecordingHost host;
  CMeasurementPane pane;
  CLayerList layers;
  MeasurementPaneSet set;
  std::vector<int> events;
};

TEST(MeasurementPanes, EventsReachTheLayerListAndTheMeasurementList) {
  PaneFixture f;
  MeasureFixture other;
  f.AddPoint(1);  // event 10 through the real notifier
  EXPECT_EQ(f.ListRows(), 1);
  EXPECT_EQ(f.layers.model()->rowCount(), f.layers.Model().rowCount());
  const int layerRows = f.layers.model()->rowCount();
  f.container->AddLayer(QStringLiteral("second"));  // event 5, and the new layer is current
  EXPECT_EQ(f.layers.model()->rowCount(), layerRows + 1);
  f.container->SetCurrentLayer(0);  // event 8 resets the list's rows
  EXPECT_EQ(f.ListRows(), 1);
  f.services.active = other.container.get();
  f.set.NotifyMeasurementPanes(*f.container, 2, nullptr);
  EXPECT_EQ(f.services.active, f.container.get()) << "event 2 makes the container the active one";
  EXPECT_EQ(f.ListRows(), 1);
  f.layer->DeleteObjectsByIndex({0}, true);  // event 11
  EXPECT_EQ(f.ListRows(), 0);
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
  f.container->SetCurrentLayer(0);
  for (QAction* a : {f.pane.exportCsv, f.pane.exportExcel, f.pane.htmlReport}) EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(f.pane.options->isEnabled()) << "until the options hook is set";
}

TEST(MeasurementPanes, SetCurrentUnit) {
  PaneFixture f;
  f.AddPoint(1);
  int inUse = 0;
  while (inUse < kUnitCount && f.state.units.table[size_t(inUse)].inUse != 0) ++inUse;
  ASSERT_GE(inUse, 3);
  f.events.clear();
  for (const int refused : {f.state.units.CurrentUnit, -1, inUse}) {
    EXPECT_FALSE(SetCurrentUnit(f.services, refused)) << refused;
  }
  EXPECT_TRUE(f.events.empty());
  std::vector<int> redrawn;
  QObject::connect(f.pane.List().model(), &QAbstractItemModel::dataChanged,
                   [&redrawn](const QModelIndex& a, const QModelIndex&) { redrawn.push_back(a.row()); });
  EXPECT_TRUE(SetCurrentUnit(f.services, 2));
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
  f.pane.List().ResetRows();
  const int before = f.ListRows();
  const uint32_t stored = f.state.defaults.ShowSubobj;
  f.pane.showSubobj->trigger();
  EXPECT_NE(f.ListRows(), before);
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
  CombineSelection(*f.layer, true);
  ASSERT_EQ(f.layer->combinations.size(), 1u);
  EXPECT_FALSE(f.layer->combinations[0].HasKey());
  EXPECT_EQ(f.layer->GetRowCount(), 3) << "a combination without a user type has no row";
  s.Clear();
  s.SelectList({a, b});
  EXPECT_FALSE(CanUncombine(*f.layer)) << "two of the three";
  s.Clear();
  s.SelectList({c, a, b});
  EXPECT_TRUE(CanUncombine(*f.layer));
  CombineSelection(*f.layer, false);
  EXPECT_TRUE(f.layer->combinations.empty());
  EXPECT_FALSE(CanUncombine(*f.layer));
}

TEST(MeasurementPanes, DeletionLogAndCsvThroughTheHost) {
  PaneFixture f;
  f.AddPoint(1);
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
  f.host.path = f.host.folder.filePath(QStringLiteral("no/such/folder.csv"));
  f.pane.OnExportCsv();
  EXPECT_EQ(f.host.errors.size(), 1);
  f.pane.OnHtmlReport();
  f.pane.OnExportExcel();
  ASSERT_EQ(f.host.opened.size(), 2);
  EXPECT_TRUE(f.host.opened[0].endsWith(QStringLiteral(".html")));
  EXPECT_TRUE(f.host.opened[1].endsWith(QStringLiteral(".xlsx")));
}

}  // namespace
}  // namespace kestrix

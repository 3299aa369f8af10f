// The count result pane over a real image view segmented by pixwork.
#include "count_result_pane.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "count_pane_fixture.h"
#include "imaging/dib_fixtures.h"
#include "office/xlsx_oracle.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "units_table.h"
#include "view/ruler_draw.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

TEST(CountResultPane, ObjectViewRowsWithTotalsFollowTheAttachedView) {
  PaneFixture f;
  EXPECT_EQ(f.list()->rowCount(), 0);
  f.Run();
  ASSERT_EQ(f.list()->columnCount(), 7);
  EXPECT_EQ(f.list()->horizontalHeaderItem(0)->text(), QStringLiteral("Step"));
  EXPECT_EQ(f.list()->horizontalHeaderItem(2)->text(), QStringLiteral("Center"));
  ASSERT_EQ(f.list()->rowCount(), 4 + 2);
  EXPECT_EQ(f.Items(), (std::vector<int64_t>{1, 2, 3, 4, -1, -2}));
  EXPECT_EQ(f.list()->TotalArea(), double(kWidth * kHeight));
  // Ids follow the first pixels: the two top red discs, the blue one, the lower red.
  EXPECT_EQ(f.Text(0, 1), QStringLiteral("red"));
  EXPECT_EQ(f.Text(3, 1), QStringLiteral("blue"));
  EXPECT_EQ(f.Text(0, 2), QStringLiteral("(30.00, 30.00)"));
  EXPECT_EQ(f.Text(4, 0), QStringLiteral("Total"));
  EXPECT_EQ(f.Text(5, 0), QStringLiteral("Average"));
  const double area = f.list()->ResultObjects()[0].area;
  EXPECT_EQ(f.Text(0, 4), QString::number(area, 'f', 2));
  EXPECT_EQ(f.Text(0, 5), QString::number(area * 100 / (kWidth * kHeight), 'f', 2));
  EXPECT_TRUE(f.Enabled(kCmdCountExportCsv) && f.Enabled(kCmdCountExportSheet) && f.Enabled(kCmdCountRoi));

  EXPECT_EQ(TheCountResultPane(), f.pane);

  // An image-editing command ends the segmentation: the table empties. (The input goes
  // back first, so that the next run sees the discs and not the overlay.)
  pxop_segm_inimg(reinterpret_cast<void*>(intptr_t(f.view->Segmentation())), &f.view->MutablePicture().header());
  f.view->EndSegmentation();
  EXPECT_EQ(f.list()->rowCount(), 0);
  EXPECT_EQ(f.list()->AttachedView(), f.view);
  f.Run();
  ASSERT_EQ(f.list()->rowCount(), 6);

  // The view going away empties the table.
  delete f.view;
  f.view = nullptr;
  EXPECT_EQ(f.list()->AttachedView(), nullptr);
  EXPECT_EQ(f.list()->rowCount(), 0);
  EXPECT_FALSE(f.Enabled(kCmdCountExportCsv) || f.Enabled(kCmdCountRoi));
}

TEST(CountResultPane, DecimalSeparatorAndCalibrationShapeTheCells) {
  PaneFixture f;
  f.separator = QLatin1Char(',');
  UnitSettings units;
  units.table[1].inUse = 1;
  units.table[1].ratio = 1;
  units.CurrentUnit = 1;
  SetUnitSettingsSource([&units] { return &units; });
  f.view->SetResolution(2);
  f.Run();
  const SegmObject& o = f.list()->ResultObjects()[0];
  auto text = [](double v) { return QString::number(v, 'f', 2).replace('.', ','); };
  EXPECT_EQ(f.Text(0, 2), QStringLiteral("(15,00, 15,00)"));
  EXPECT_EQ(f.Text(0, 3), text(o.perimeter / 2));
  EXPECT_EQ(f.Text(0, 4), text(o.area / 4));
  EXPECT_EQ(f.Text(0, 5), text(o.area * 100 / (kWidth * kHeight))) << "shares stay in pixels";
  SetUnitSettingsSource({});
}

TEST(CountResultPane, HeaderClicksOnIdAndClassReverseOnlyWhenDescending) {
  PaneFixture f;
  f.Run();
  const std::vector<int64_t> asReturned = {1, 2, 3, 4, -1, -2}, reversed = {4, 3, 2, 1, -1, -2};
  struct Step {
    int column;
    bool ascending;
    const std::vector<int64_t>* order;
  };
  // A first click on a column sorts ascending, the next one on it descending.
  const Step steps[] = {{0, true, &asReturned}, {0, false, &reversed}, {1, true, &asReturned},
                        {1, false, &reversed},  {0, true, &asReturned}};
  for (const Step& s : steps) {
    f.Click(s.column);
    EXPECT_EQ(f.list()->SortAscending(), s.ascending) << s.column;
    EXPECT_EQ(f.Items(), *s.order) << s.column;
    EXPECT_EQ(f.list()->horizontalHeader()->sortIndicatorSection(), s.column);
    EXPECT_EQ(f.list()->horizontalHeader()->sortIndicatorOrder(), s.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
}

TEST(CountResultPane, SelectionGoesToTheViewAndTheCategoryViewClearsIt) {
  PaneFixture f;
  f.Run();
  f.list()->selectRow(1);
  EXPECT_EQ(f.view->SegmentSelection(), (std::vector<int32_t>{2}));
  f.pane->OnCommand(kCmdCountCategoryView);
  EXPECT_TRUE(f.view->SegmentSelection().empty());
  EXPECT_EQ(f.profile.GetProfileInt("CountResult", "Object", -1), 0);
  ASSERT_EQ(f.list()->columnCount(), 10);
  ASSERT_EQ(f.list()->rowCount(), 2);
  EXPECT_EQ(f.Text(0, 0), QStringLiteral("red"));
  EXPECT_EQ(f.Text(0, 1), QStringLiteral("3"));
  EXPECT_EQ(f.Text(1, 1), QStringLiteral("1"));
  // The count column sorts by count.
  f.Click(1);
  EXPECT_EQ(f.Text(0, 0), QStringLiteral("blue"));
  // A new pane starts in the stored mode.
  CountPaneServices again;
  again.profile = &f.profile;
  again.global = &f.global;
  EXPECT_FALSE(CCountResultPane(again, nullptr).ObjectMode());
}

TEST(CountResultPane, AScenarioChangeRebuildsTheColumnsAndRunsTheSegmentationAgain) {
  PaneFixture f;
  f.Run();
  f.Click(4);  // areas ascending
  CountGlobalOptions areas = f.global;
  areas.scene = 2;
  f.nextSettings = areas;
  f.pane->OnCommand(kCmdCountSettings);
  EXPECT_EQ(f.list()->columnCount(), 3);
  EXPECT_EQ(f.list()->SortColumn(), -1);
  EXPECT_FALSE(f.list()->horizontalHeader()->isSortIndicatorShown());
  // One region per class, then the rest row.
  ASSERT_EQ(f.list()->rowCount(), 3);
  EXPECT_EQ(f.Text(0, 0), QStringLiteral("red"));
  EXPECT_EQ(f.Text(2, 0), QStringLiteral("Other"));
  EXPECT_EQ(f.Items().back(), 3);
  EXPECT_FALSE(f.Enabled(kCmdCountObjectView) || f.Enabled(kCmdCountCategoryView));

  f.nextSettings = CountGlobalOptions{};
  f.pane->OnCommand(kCmdCountSettings);
  EXPECT_EQ(f.list()->columnCount(), 7);
  // The object view's remembered pair is now none, descending.
  f.pane->OnCommand(kCmdCountCategoryView);
  f.pane->OnCommand(kCmdCountObjectView);
  EXPECT_EQ(f.Items(), (std::vector<int64_t>{4, 3, 2, 1, -1, -2}));
  // Cancelled settings change nothing.
  f.nextSettings.reset();
  f.pane->OnCommand(kCmdCountSettings);
  EXPECT_EQ(f.list()->rowCount(), 6);
}

TEST(CountResultPane, ColumnWidthsComeFromStoredSharesPerColumnCount) {
  PaneFixture f;
  f.Run();
  const int available = [&] {
    return f.list()->viewport()->width() - 16 - f.list()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }();
  const std::vector<double> shares = {0.1, 0.2, 0.1, 0.1, 0.2, 0.1, 0.2};
  f.profile.WriteProfileBinary("Workspace", "CountResult7", ColumnRatioBytes(shares));
  f.list()->RestoreColumnWidths(true);
  EXPECT_EQ(f.list()->columnWidth(1), int(std::lround(available * 0.2)));
  // The same client width again does not re-derive them.
  f.profile.WriteProfileBinary("Workspace", "CountResult7", ColumnRatioBytes(std::vector<double>(7, 1.0 / 7)));
  f.pane->AdjustLayout();
  EXPECT_EQ(f.list()->columnWidth(1), int(std::lround(available * 0.2)));
  // A new width does.
  f.dock.resize(700, 300);
  QApplication::processEvents();
  const int wider = f.list()->viewport()->width() - 16 - f.list()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  ASSERT_NE(wider, available);
  EXPECT_EQ(f.list()->columnWidth(1), int(std::lround(wider / 7.0)));

  // Switching views stores the old set's shares and takes the new set's own.
  f.profile.WriteProfileBinary("Workspace", "CountResult10", ColumnRatioBytes(std::vector<double>(10, 0.05)));
  f.list()->setColumnWidth(0, 120);
  f.pane->OnCommand(kCmdCountCategoryView);
  const auto stored7 = ReadColumnRatios(f.profile.GetProfileBinary("Workspace", "CountResult7"), 7);
  EXPECT_NEAR(stored7[0], 120.0 / f.list()->viewport()->width(), 1e-9);
  // Ten equal shares of what the client width leaves.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(f.list()->columnWidth(i), f.list()->columnWidth(0));
  EXPECT_NEAR(f.list()->columnWidth(3), wider * 0.05, 1.0);
}

TEST(CountResultPane, TheRoiCommandCountsInsideTheViewsSelection) {
  PaneFixture f;
  f.Run();
  f.view->Mouse().SetSelection({10.4f, 20.6f, 100.2f, 80.5f});
  f.pane->OnCommand(kCmdCountRoi);
  EXPECT_TRUE(f.view->Flags() & CScopeView::kCountRoiFlag);
  EXPECT_TRUE(f.pane->ToolBar()->Action(kCmdCountRoi)->isChecked());
  // x 10..100, y from the bottom 69..129: 90 x 60 pixels, the two upper red discs.
  EXPECT_EQ(f.list()->TotalArea(), 90.0 * 60.0);
  ASSERT_EQ(f.list()->ResultObjects().size(), 2u);
  EXPECT_EQ(f.Text(0, 2), QStringLiteral("(30.00, 30.00)"));

  // Without a defined rectangle: the whole picture, and the image-select tool to draw one.
  f.view->SetFlag(CScopeView::kSelectionFlag, false);
  UpdateSegmentationRoi(*f.view, f.list(), f.global);
  EXPECT_EQ(f.list()->TotalArea(), double(kWidth * kHeight));
  EXPECT_EQ(f.view->MouseMode(), CScopeView::kMouseModeImageSelect);

  // The flag off again counts the whole picture.
  f.view->Mouse().SetSelection({10.4f, 20.6f, 100.2f, 80.5f});
  EXPECT_EQ(f.list()->TotalArea(), 90.0 * 60.0) << "the selection's change reached the region";
  f.pane->OnCommand(kCmdCountRoi);
  EXPECT_EQ(f.list()->TotalArea(), double(kWidth * kHeight));
}

TEST(CountResultPane, RecordsOfClassesTheViewDoesNotHaveAreLeftOut) {
  PaneFixture f;
  // The library ran ten classes, the last one blue; the view knows three.
  CountClassList ten(10, RangeClass("none", {0, 0, 0, 0, 0, 0}));
  ten[0] = RangeClass("red", kRed);
  ten[9] = RangeClass("blue", kBlue);
  ViewCountClasses(f.view) = {ten[0], ten[1], ten[2]};
  f.Run(&ten);
  EXPECT_EQ(f.list()->ResultObjects().size(), 3u);
  for (const SegmObject& o : f.list()->ResultObjects()) EXPECT_EQ(o.classIndex, 0);
  EXPECT_EQ(f.list()->ClassStats().size(), 3u);
  EXPECT_EQ(f.list()->ClassStats()[0].count, 3);
}

TEST(CountResultPane, ExportsGoToTheFileAndTheDesktop) {
  RecordingMessageSink boxes;
  PaneFixture f;
  f.Run();
  // The spreadsheet lands in a fresh temporary folder and is handed to the desktop.
  f.pane->OnCommand(kCmdCountExportSheet);
  ASSERT_EQ(f.opened.size(), 1u);
  const QString path = f.opened[0].toLocalFile();
  EXPECT_TRUE(path.startsWith(f.temp.path())) << path.toStdString();
  const auto read = office::testing::ReadWithOpenpyxl(path);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  EXPECT_EQ(read.cells.at(QStringLiteral("Sheet1!A2")).value.toString(), QStringLiteral("red"));
  ASSERT_EQ(read.images.size(), 1u);
  EXPECT_EQ(read.images[0].row, 4 + 2);
  EXPECT_TRUE(boxes.texts.isEmpty());
  // A desktop without a spreadsheet program says so.
  f.launcherAnswers = false;
  f.pane->OnCommand(kCmdCountExportSheet);
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("No application to open spreadsheets was found.")});

  // CSV through the save dialog, with the byte-order mark when asked.
  const QString csv = f.temp.filePath(QStringLiteral("count.csv"));
  f.pane->Services().askCsvPath = [&](QWidget*) { return csv; };
  f.profile.WriteProfileInt("Settings", "CSVUTF8", 1);
  f.pane->OnCommand(kCmdCountExportCsv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFred,\"(30.00, 30.00)\","));
  EXPECT_EQ(bytes.count("\r\n"), 3) << "four lines, no summary rows";
  // A file that cannot be written shows the last error.
  int errors = 0;
  f.pane->Services().showLastError = [&] { ++errors; };
  f.pane->Services().askCsvPath = [&](QWidget*) { return f.temp.filePath(QStringLiteral("none/count.csv")); };
  f.pane->OnCommand(kCmdCountExportCsv);
  EXPECT_EQ(errors, 1);
}

// The desktop's own launcher, with a handler that records instead of starting a program.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

TEST(CountResultPane, TheWorkbookGoesToTheDesktopsFileHandler) {
  PaneFixture f;
  f.pane->Services().openUrl = nullptr;
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  f.Run();
  f.pane->OnCommand(kCmdCountExportSheet);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_TRUE(recorder.urls[0].isLocalFile());
  EXPECT_TRUE(recorder.urls[0].toLocalFile().endsWith(QStringLiteral(".xlsx")));
  EXPECT_TRUE(QFile::exists(recorder.urls[0].toLocalFile()));
}

TEST(CountResultPane, TheButtonsFollowTheViewsSplitPen) {
  PaneFixture f;
  f.Run();
  EXPECT_TRUE(f.Enabled(kCmdCountSplit));
  EXPECT_FALSE(f.pane->ToolBar()->Action(kCmdCountSplit)->isChecked());
  // Switched on from the view's own menu, the button shows it at the next update pass.
  f.view->Mouse().SetSplitMode(true);
  QTest::qWait(400);
  EXPECT_TRUE(f.pane->ToolBar()->Action(kCmdCountSplit)->isChecked());
  f.pane->OnCommand(kCmdCountSplit);
  EXPECT_FALSE(f.view->Mouse().SplitMode());
}

TEST(CountResultPane, TheRefillMessageRebuildsTheRows) {
  PaneFixture f;
  f.Run();
  f.list()->setRowCount(0);
  QEvent refill(static_cast<QEvent::Type>(kCountFillListMessage));
  QApplication::sendEvent(f.list(), &refill);
  EXPECT_EQ(f.list()->rowCount(), 6);
}

TEST(CountResultPane, TheExportsAreOffInTheAreaViewAfterTheCategoryView) {
  PaneFixture f;
  f.Run();
  f.pane->OnCommand(kCmdCountCategoryView);
  CountGlobalOptions areas = f.global;
  areas.scene = 2;
  f.nextSettings = areas;
  f.pane->OnCommand(kCmdCountSettings);
  EXPECT_EQ(f.list()->rowCount(), 3);
  EXPECT_FALSE(f.Enabled(kCmdCountExportCsv));
  EXPECT_FALSE(f.Enabled(kCmdCountExportSheet));
  f.pane->OnCommand(kCmdCountExportSheet);
  EXPECT_TRUE(f.opened.empty());
}

TEST(CountResultPane, TheAstronomyEditionHasNoPane) {
  ViewServices services;
  QDockWidget dock;
  CountGlobalOptions global;
  CountPaneServices ps;
  ps.global = &global;
  ps.astronomy = true;
  EXPECT_EQ(InstallCountPane(&dock, ps, services), nullptr);
  EXPECT_EQ(qobject_cast<CCountResultPane*>(dock.widget()), nullptr);
  EXPECT_FALSE(services.counting.pointCountPane);
  EXPECT_FALSE(services.counting.releaseCountPane);
  EXPECT_TRUE(services.counting.updateSegmentationRoi) << "the view's region still reaches the segmentation";
}

}  // namespace
}  // namespace kestrix

#include "count_result_pane_test.moc"

// The automatic counting dialog over a real image view segmented by pixwork; the
// recorder stands between the dialog and pixwork where the calls are the point.
#include "count_auto_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <limits>

#include "count_auto_fixture.h"
#include "count_global.h"
#include "count_otsu_dialog.h"
#include "count_result_pane.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Asks pixwork for the current result and keeps just the count. The library allocates the object
// array, so it is released here; std::free accepts the null that stays when none was handed out.
int32_t ObjectCount(const CScopeView& view) {
  SegmObject* objects = nullptr;
  const int32_t n = pxop_segm_result(reinterpret_cast<void*>(intptr_t(view.Segmentation())), nullptr, &objects);
  std::free(objects);
  return n;
}

// Checks that the class list belongs to the view and not to the window: a class added in one
// window is there again in the next one, while a second view starts with its own empty list.
TEST(CountAutoDlg, ClassesStayWithTheirViewAcrossReopening) {
  AutoFixture f;
  CScopeView* other = f.MakeView(DiscsPicture({{50, 50}}, {}));
  CCountAutoDlg* d = f.Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->View(), f.view);
  EXPECT_EQ(d->parent(), f.view);
  EXPECT_TRUE(f.services.counting.autoCountAttached(f.view));
  EXPECT_FALSE(f.view->IsEditable()) << "a counting window keeps the picture commands off";
  d->OnAddCommand(kCmdAddOtsuDark);
  ASSERT_NE(d->OtsuDialog(), nullptr);
  d->OtsuDialog()->CategoryEdit()->setText(QStringLiteral("dark"));
  // OK takes the path through OnOtsuDialogClosed and TakeMethodResult, which appends the class and
  // posts a run; Settle lets that run happen before the list is read.
  d->OtsuDialog()->OnOK();
  Settle();
  ASSERT_EQ(f.Names(), std::vector<QString>{QStringLiteral("dark")});
  d->reject();
  // Read before Settle on purpose: done() erases the map entry itself, while the window object
  // waits for deleteLater.
  EXPECT_EQ(AutoCountDialog(f.view), nullptr) << "the view forgets the window at once";
  Settle();

  d = f.Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->List()->Rows()->rowCount(), 1);
  EXPECT_EQ(f.Names(), std::vector<QString>{QStringLiteral("dark")});
  // Another view's window shows that view's (empty) list; this one's closes first.
  CCountAutoDlg* second = f.Open(other);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(AutoCountDialog(f.view), nullptr);
  EXPECT_EQ(second->List()->Rows()->rowCount(), 0);
  EXPECT_EQ(f.Classes().size(), 1u);
}

TEST(CountAutoDlg, EndingTheSegmentationClosesTheWindowAndEmptiesTheList) {
  AutoFixture f;
  f.Classes() = {RangeClass("red", kRed), MethodClass("dark", MethodOtsuDark)};
  CCountAutoDlg* d = f.Open();
  ASSERT_EQ(d->List()->Rows()->rowCount(), 2);
  d->PostResegment();
  Settle();
  ASSERT_NE(f.view->Segmentation(), 0);
  // An open method dialog makes this the hard case. Its destruction reports a cancel, which would
  // normally copy the last run's output into the picture; LetGoOfView has to come first so that no
  // handle is left to do it with.
  d->OnAddCommand(kCmdAddOtsuDark);
  QPointer<CCountOtsuDlg> otsu = d->OtsuDialog();
  ASSERT_FALSE(otsu.isNull());
  // Made after the first run, so the record holds just the calls caused by ending the
  // segmentation.
  SegmentationRecord record;
  // A picture command changed the picture, then ends the segmentation.
  fixtures::SetByte(f.view->MutablePicture(), 5, 5, 0, 77);
  const std::vector<uint8_t> edited = f.Pixels();
  f.view->OnImageChanged(true);
  EXPECT_EQ(f.view->Segmentation(), 0);
  EXPECT_EQ(AutoCountDialog(f.view), nullptr);
  EXPECT_TRUE(otsu.isNull());
  EXPECT_TRUE(f.Classes().empty());
  EXPECT_TRUE(record.calls.empty()) << "nothing of the old result goes into the new picture";
  EXPECT_EQ(f.Pixels(), edited);
  d = f.Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->List()->Rows()->rowCount(), 0);
}

TEST(CountAutoDlg, AnEmptyListStillRunsWithNullArraysAndRefreshes) {
  AutoFixture f;
  CCountAutoDlg* d = f.Open();
  SegmentationRecord record;
  const int reloads = f.reloads;
  EXPECT_EQ(f.view->Segmentation(), 0) << "opening does not run";
  d->PostResegment();
  Settle();
  ASSERT_EQ(record.calls, std::vector<std::string>{"pro"});
  // The count is 0 and both arrays are null, yet the call is still made. The handle exists
  // afterwards because OnResegment begins the segmentation before it looks at the number of
  // classes.
  EXPECT_EQ(record.count, 0);
  EXPECT_TRUE(record.nullArrays);
  EXPECT_NE(f.view->Segmentation(), 0);
  EXPECT_EQ(f.reloads, reloads + 1);
}

TEST(CountAutoDlg, EveryClassGoesIntoBothArraysInListOrder) {
  AutoFixture f;
  CountClass off = MethodClass("off", MethodOtsuDark);
  // A disabled class still takes its place in both arrays. Leaving it out would shift later
  // classes, and the index OnDeleteClass passes to the library would no longer match the list.
  off.param.enable = 0;
  off.color = 0x00FF00;
  CountClass cubes = MethodClass("cubes", MethodColorCube);
  cubes.param.cubes = {{{0, 10, 0, 10, 0, 10}, 0}, {{5, 6, 5, 6, 5, 6}, 1}};
  f.Classes() = {RangeClass("red", kRed), off, cubes};
  f.view->SegmentSelection() = {1, 2};
  CCountAutoDlg* d = f.Open();
  SegmentationRecord record;
  d->PostResegment();
  Settle();
  ASSERT_EQ(record.count, 3);
  ASSERT_EQ(record.params.size(), 3u);
  ASSERT_EQ(record.limits.size(), 3u);
  EXPECT_EQ(record.params[0].enable, 1);
  EXPECT_EQ(record.params[0].rmin, 200);
  EXPECT_EQ(record.params[0].gmax, 50);
  EXPECT_EQ(record.params[1].enable, 0);
  EXPECT_EQ(record.params[1].method, MethodOtsuDark);
  // 0x00FF00 has 255 in its middle byte, and the channel scale is 1 here, so green arrives as 255.
  EXPECT_EQ(record.limits[1].green, 255);
  EXPECT_EQ(record.params[2].cubeCount, 2);
  EXPECT_EQ(record.params[2].cubes, reinterpret_cast<const SegmColorCube*>(f.Classes()[2].param.cubes.data()))
      << "the class's own cube list, not a copy";
  EXPECT_TRUE(f.view->SegmentSelection().empty()) << "a run clears the selected objects";
  EXPECT_EQ(ObjectCount(*f.view), 3) << "the red discs; the unchecked class takes nothing";
}

TEST(CountAutoDlg, LimitsCarryTheScaledColourAndOrderedLimitPairs) {
  CountClass c;
  c.color = 0x0000FF;
  c.extra.labelColor = 0x00FF00;
  struct Case {
    int bits;
    int32_t red;
  };
  // The factor is 1 << (bits / 3 - 8): 30 bits give 1 << 2 = 4 and red 1020, 36 give 16 and red
  // 4080, 48 give 256 and red 65280. 24 bits keep 255.
  for (const Case& k : {Case{24, 255}, Case{30, 255 * 4}, Case{36, 255 * 16}, Case{48, 255 * 256}}) {
    const SegmClassLimits l = BuildSegmLimits(c, k.bits);
    EXPECT_EQ(l.blue, 0) << k.bits;
    EXPECT_EQ(l.green, 0) << k.bits;
    EXPECT_EQ(l.red, k.red) << k.bits;
  }
  c.color = 0x102030;
  const SegmClassLimits mixed = BuildSegmLimits(c, 24);
  EXPECT_EQ(mixed.blue, 0x10);
  EXPECT_EQ(mixed.green, 0x20);
  EXPECT_EQ(mixed.red, 0x30);
  EXPECT_EQ(mixed.labelColour, 0x00FF00u);

  // The area pair is entered in reverse and the perimeter pair in order, so one call covers both
  // the swap and the case that needs none.
  c.extra.enableArea = 1;
  c.extra.minArea = 500;
  c.extra.maxArea = 20;
  c.extra.enablePerimeter = 1;
  c.extra.minPerimeter = 3;
  c.extra.maxPerimeter = 9;
  SegmClassLimits l = BuildSegmLimits(c, 24);
  EXPECT_EQ(l.smallestArea, 20);
  EXPECT_EQ(l.largestArea, 500);
  EXPECT_EQ(l.smallestPerimeter, 3);
  EXPECT_EQ(l.largestPerimeter, 9);
  // The numbers stay in the fields and just the switches go off, which shows that a limit not in
  // force ignores what was entered.
  c.extra.enableArea = 0;
  c.extra.enablePerimeter = 0;
  l = BuildSegmLimits(c, 24);
  EXPECT_EQ(l.smallestArea, 0);
  EXPECT_EQ(l.largestArea, 3.4028234663852886e38);
  EXPECT_EQ(l.smallestPerimeter, 0);
  EXPECT_EQ(l.largestPerimeter, 3.4028234663852886e38);
}

TEST(CountAutoDlg, AreaLimitsEnteredInReverseStillCountTheObjectsBetween) {
  AutoFixture f;
  CountClass red = RangeClass("red", kRed);
  red.extra.enableArea = 1;
  red.extra.minArea = 500;
  red.extra.maxArea = 20;
  // A copy of the first class with the reversed pair 5000 and 1000. Put in order it admits areas
  // from 1000 to 5000, so the 113-pixel discs fall outside and the count is 0.
  CountClass none = red;
  none.extra.minArea = 5000;
  none.extra.maxArea = 1000;
  f.Classes() = {red};
  CCountAutoDlg* d = f.Open();
  d->PostResegment();
  Settle();
  EXPECT_EQ(ObjectCount(*f.view), 3) << "discs of 113 pixels lie between 20 and 500";
  // The view's list is replaced directly, without the dialog's row model. That is enough for a
  // run, since OnResegment reads Classes() and not the rows.
  f.Classes() = {none};
  d->PostResegment();
  Settle();
  EXPECT_EQ(ObjectCount(*f.view), 0);
}

TEST(CountAutoDlg, AddAndEditDoNothingWhileAMethodDialogIsOpen) {
  AutoFixture f;
  f.Classes() = {MethodClass("bright", MethodOtsuBright)};
  CCountAutoDlg* d = f.Open();
  d->OnAddCommand(kCmdAddOtsuDark);
  CCountOtsuDlg* open = d->OtsuDialog();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(f.services.mouseCounting.autoSubDialog(f.view));
  // Both ways in are tried: Add returns at once, and Edit returns although a row is selected. The
  // same dialog pointer, method and index afterwards prove that nothing was replaced.
  d->OnAddCommand(kCmdAddWatershed);
  d->List()->selectRow(0);
  d->OnEditClass();
  EXPECT_EQ(d->OtsuDialog(), open);
  EXPECT_EQ(open->method, MethodOtsuDark);
  EXPECT_EQ(open->classIndex, -1);
  // The histogram and colour-cube entries open nothing yet.
  open->reject();
  Settle();
  EXPECT_EQ(d->OtsuDialog(), nullptr);
  // These commands go through OpenColorMethodDialog, so the Otsu pointer stays null.
  for (int command : {kCmdAddRgbHistogram, kCmdAddHsvHistogram, kCmdAddColorCube}) {
    d->OnAddCommand(command);
    EXPECT_EQ(d->OtsuDialog(), nullptr) << command;
  }
}

TEST(CountAutoDlg, DeletingAClassDropsItsObjectsWithoutARun) {
  AutoFixture f(DiscsPicture({{30, 30}, {80, 30}, {120, 90}}, {}));
  std::vector<CountClass> classes;
  // The five classes start out with the same red range. Earlier classes take pixels first, so once
  // the first two are given other ranges, class 2 gets the discs and the two after it find nothing
  // left.
  for (const char* name : {"a", "b", "c", "d", "e"}) classes.push_back(RangeClass(name, kRed));
  // Class 2 alone takes the red discs: the earlier ones look for nothing there.
  classes[0].param.range = {0, 10, 250, 255, 0, 10};
  classes[1].param.range = {0, 10, 250, 255, 0, 10};
  f.Classes() = classes;
  CCountAutoDlg* d = f.Open();
  d->PostResegment();
  Settle();
  ASSERT_EQ(ObjectCount(*f.view), 3);
  SegmentationRecord record;
  const int reloads = f.reloads;
  EXPECT_FALSE(d->Button(1101)->isEnabled() || d->Button(1063)->isEnabled());
  d->List()->selectRow(2);
  EXPECT_TRUE(d->Button(1101)->isEnabled() && d->Button(1131)->isEnabled());
  EXPECT_TRUE(d->Button(1063)->isEnabled());
  EXPECT_TRUE(d->Button(1542)->isEnabled()) << "presets need no selection";
  d->OnDeleteClass();
  Settle();
  // A lone del call shows that the deletion bypassed PostResegment, even after Settle gave a
  // posted request the chance to run.
  EXPECT_EQ(record.calls, std::vector<std::string>{"del"}) << "no run is asked for";
  EXPECT_EQ(record.deleted, 2);
  EXPECT_EQ(f.Names(), (std::vector<QString>{"a", "b", "d", "e"}));
  EXPECT_EQ(d->List()->Rows()->rowCount(), 4);
  // Zero is the telling number: had a full run followed, class "d" with the same red range would
  // have picked up the three discs.
  EXPECT_EQ(ObjectCount(*f.view), 0);
  EXPECT_EQ(f.reloads, reloads + 1);
  // Without a selection Delete does nothing.
  d->List()->clearSelection();
  d->OnDeleteClass();
  EXPECT_EQ(f.Classes().size(), 4u);
}

TEST(CountAutoDlg, CancellingAnEditRestoresTheLastRunAndKeepsTheClass) {
  AutoFixture f;
  f.Classes() = {MethodClass("dark", MethodOtsuDark)};
  CCountAutoDlg* d = f.Open();
  d->PostResegment();
  Settle();
  const std::vector<uint8_t> lastRun = f.Pixels();
  // A preview changed the picture meanwhile.
  pxop_segm_inimg(reinterpret_cast<void*>(intptr_t(f.view->Segmentation())), &f.view->MutablePicture().header());
  ASSERT_NE(f.Pixels(), lastRun);
  // Recording starts after the run and the preview, so the one call expected below is the restore
  // made by the cancel.
  SegmentationRecord record;
  d->List()->selectRow(0);
  d->OnEditClass();
  ASSERT_NE(d->OtsuDialog(), nullptr);
  EXPECT_EQ(d->OtsuDialog()->classIndex, 0);
  EXPECT_EQ(d->OtsuDialog()->CategoryEdit()->text(), QStringLiteral("dark"));
  // The changed text has to stay in the method dialog: on a cancel TakeMethodResult returns before
  // it touches the list.
  d->OtsuDialog()->CategoryEdit()->setText(QStringLiteral("changed"));
  d->OtsuDialog()->reject();
  Settle();
  EXPECT_EQ(record.calls, std::vector<std::string>{"outimg"});
  EXPECT_EQ(f.Pixels(), lastRun);
  EXPECT_EQ(f.Names(), std::vector<QString>{QStringLiteral("dark")});
  EXPECT_EQ(d->OtsuDialog(), nullptr);
}

TEST(CountAutoDlg, ClosingTheDialogCancelsItsMethodDialog) {
  AutoFixture f;
  CCountAutoDlg* d = f.Open();
  // A run is needed first. Without one Handle() is null, and cancelling the method dialog would
  // have no output to bring back.
  d->PostResegment();
  Settle();
  d->OnAddCommand(kCmdAddOtsuBright);
  QPointer<CCountOtsuDlg> otsu = d->OtsuDialog();
  SegmentationRecord record;
  f.services.counting.closeWindows(f.view);
  EXPECT_TRUE(otsu.isNull());
  EXPECT_EQ(AutoCountDialog(f.view), nullptr);
  // Exactly one outimg: the window's destructor deletes the method dialog, which reports as
  // cancelled while the view and its handle are still there.
  EXPECT_EQ(record.calls, std::vector<std::string>{"outimg"}) << "the output of the last run comes back";
  EXPECT_TRUE(f.Classes().empty());
}

TEST(CountAutoDlg, EveryPostedRequestIsOneRun) {
  AutoFixture f;
  f.Classes() = {MethodClass("dark", MethodOtsuDark)};
  CCountAutoDlg* d = f.Open();
  SegmentationRecord record;
  const int reloads = f.reloads;
  // The three requests are queued before the event loop gets a turn. Qt does not compress posted
  // events of a custom type, so three runs and three pane reloads follow.
  for (int i = 0; i < 3; ++i) d->PostResegment();
  Settle();
  EXPECT_EQ(record.Runs(), 3);
  EXPECT_EQ(f.reloads, reloads + 3);
}

TEST(CountAutoDlg, AddMenuListsTheMethodsInOrder) {
  AutoFixture f;
  CCountAutoDlg* d = f.Open();
  std::vector<QString> texts;
  // Separators are written as "-", so that their position is compared along with the texts.
  for (QAction* a : d->AddMenu()->actions()) texts.push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, (std::vector<QString>{"&RGB Histogram...", "&HSV Histogram...", "&Color Cube...", "-",
                                         "&Watershed...", "OTSU &Dark...", "OTSU &Bright..."}));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Count"));
  EXPECT_EQ(d->List()->Rows()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Category"));
  EXPECT_EQ(d->List()->objectName(), QStringLiteral("1136"));
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

using namespace kestrix::testing;

// The program's wiring: the runs reload the docked result pane, and the pane's
// settings command runs the global settings dialog over the program's record.
TEST(CountDialogs, RunsReloadTheResultPaneAndThePaneRunsTheGlobalSettings) {
  AutoFixture f;
  CCountResultPane* pane = f.pane;
  ASSERT_EQ(TheCountResultPane(), pane);
  // The pane already exists at this point, which InstallCountDialogs needs in order to set its
  // settings hook.
  InstallCountDialogs(f.services, &f.profile, f.global);
  f.Classes() = {MethodClass("dark", MethodOtsuDark)};
  CCountAutoDlg* d = f.Open();
  d->PostResegment();
  Settle();
  EXPECT_EQ(pane->List()->ResultObjects().size(), 4u) << "the red and blue discs are darker than the ground";

  // Queued before the command, because OnCommand blocks in the modal dialog's event loop; the
  // timer fires inside that loop and presses OK there.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CCountGlobalDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->SceneBox()->setCurrentIndex(1);
    dialog->OnOK();
  });
  pane->OnCommand(kCmdCountSettings);
  // The choice must reach both places: the record in memory that the windows read, and the
  // profile.
  EXPECT_EQ(f.global.scene, 1);
  EXPECT_EQ(f.profile.GetProfileInt("CountGlobal", "scene", -1), 1);
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

using namespace kestrix::testing;

struct PaintCounter : QObject {
  int paints = 0;
  // Returning false passes the event on, so the list still paints while being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A view that runs a modal dialog keeps its counting window when another view opens
// one; activating either view redraws the other's class list.
TEST(CountAutoDlg, ActivatingAViewRedrawsTheOtherViewsClassLists) {
  AutoFixture f;
  CScopeView* other = f.MakeView(DiscsPicture({{50, 50}}, {}));
  CCountAutoDlg* first = f.Open();
  // Stands in for a running modal dialog: with interaction off, opening the second window leaves
  // the first one open.
  f.view->SetInteraction(false);
  CCountAutoDlg* second = f.Open(other);
  ASSERT_EQ(AutoCountDialog(f.view), first);
  ASSERT_NE(second, nullptr);
  PaintCounter firstPaints, secondPaints;
  first->List()->viewport()->installEventFilter(&firstPaints);
  second->List()->viewport()->installEventFilter(&secondPaints);
  Settle();
  // The first Settle lets the paints from opening happen; the counters are then zeroed, so what
  // follows comes from the activation alone.
  firstPaints.paints = secondPaints.paints = 0;
  other->OnActivateView();
  Settle();
  EXPECT_GT(firstPaints.paints, 0);
  EXPECT_EQ(secondPaints.paints, 0);
  f.view->SetInteraction(true);
}

}  // namespace
}  // namespace kestrix

// Zoom steps along the table of ratios, and on a real view with its centre kept.
#include "view/view_file_commands.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "view/point_conversions.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// Each row gives a starting ratio and the step expected in each direction, covering both ends of
// the table, values between its entries and an unreduced fraction.
TEST(ZoomSteps, NextRatiosInAndOut) {
  struct Case {
    ZoomRatio from;
    std::optional<ZoomRatio> in, out;
  };
  const Case cases[] = {
      {{1, 1}, ZoomRatio{3, 2}, ZoomRatio{9, 10}},
      {{16, 1}, std::nullopt, ZoomRatio{15, 1}},
      {{17, 20}, ZoomRatio{9, 10}, ZoomRatio{4, 5}},
      {{1, 20}, ZoomRatio{1, 10}, std::nullopt},
      {{8, 1}, ZoomRatio{10, 1}, ZoomRatio{7, 1}},  // no 9/1 in the table
      {{2, 4}, ZoomRatio{6, 10}, ZoomRatio{4, 10}},  // 2/4 is the table's 1/2
      {{0, 1}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the starting ratio in a failure message, since every row runs through the same two
    // checks.
    SCOPED_TRACE(testing::Message() << c.from.numerator << "/" << c.from.denominator);
    EXPECT_EQ(NextZoomStep(c.from, 1), c.in);
    EXPECT_EQ(NextZoomStep(c.from, -1), c.out);
  }
  EXPECT_EQ(ZoomStepTable().size(), 30u);
}

// Drives the steps through the command functions on a sized view, so the enabled test, the zoom
// change and the scrolling back to the centre are exercised together.
TEST(ZoomSteps, AViewStepsAndKeepsItsCentre) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  view.resize(200, 150);
  // The view has no picture yet, so the command is known but disabled: the answer is false, not an
  // empty optional.
  EXPECT_EQ(ViewFileCommandEnabled(view, kCmdZoomStepIn), false) << "no picture";
  view.SetPicture(fixtures::Rgb24Filled(400, 300, 1, 2, 3));
  view.SetZoom(1, 1);
  ViewPoint before;
  ASSERT_TRUE(GetCentreImagePoint(view, before));
  ASSERT_EQ(ViewFileCommandEnabled(view, kCmdZoomStepIn), true);
  ASSERT_TRUE(RunViewFileCommand(view, kCmdZoomStepIn));
  EXPECT_EQ(view.Zoom(), (ZoomRatio{3, 2}));
  ViewPoint after;
  ASSERT_TRUE(GetCentreImagePoint(view, after));
  // The centre may shift by one picture pixel, because scroll positions and picture points are
  // whole numbers.
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
  // Two steps out from 3/2 pass through 1/1 and end at 9/10.
  ASSERT_TRUE(RunViewFileCommand(view, kCmdZoomStepOut));
  ASSERT_TRUE(RunViewFileCommand(view, kCmdZoomStepOut));
  EXPECT_EQ(view.Zoom(), (ZoomRatio{9, 10}));
  // An id that is none of these commands is reported as not handled.
  EXPECT_FALSE(RunViewFileCommand(view, 30000));
}

}  // namespace
}  // namespace kestrix

// ---- The path commands, unsaved measurements, the cancel-mode message, closing ----
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

#include "foundation/profile_store.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

// Stands for the desktop: records the URLs handed to it.
class DesktopRecorder : public QObject {
  Q_OBJECT
 public:
  // While this object lives, openUrl calls for the file scheme reach its slot instead of starting
  // a program. The slot is looked up by its name, so "open" must match the method below.
  DesktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  // The handler must be removed before the object goes, or a later openUrl would be directed at a
  // dead receiver.
  ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

// Gives the views callbacks that record into the fixture's members, so a test can see which folder
// was browsed and which pane was shown. Each view keeps using the shared services, so changing
// them or `video` affects views that already exist.
class PathCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    services.profile = &profile;
    services.browsing.browseFolder = [this](CScopeView*, const QString& folder) { browsed << folder; };
    services.browsing.showPane = [this](int pane) { panes.push_back(pane); };
    // Reads the member at each call, so a test can give a playback view its video file after
    // creating the view.
    services.live.videoFilePath = [this](const CScopeView*) { return video; };
  }
  // Makes a still view with a small picture attached under the given path; an empty path stands
  // for a pasted picture.
  std::unique_ptr<CScopeView> Still(const QString& path) {
    auto v = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    v->AttachImage(fixtures::Rgb24Filled(8, 6, 1, 2, 3), {}, 1, 1, path, false, 0);
    return v;
  }
  // Collects the states in the fixed order copy, browse, open, which is the order of the expected
  // triples.
  std::vector<std::optional<bool>> States(const CScopeView& v) {
    std::vector<std::optional<bool>> out;
    for (const int id : {kCmdCopyFullPath, kCmdBrowseFolder, kCmdOpenFolder}) out.push_back(ViewFileCommandEnabled(v, id));
    return out;
  }
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  QStringList browsed;
  std::vector<int> panes;
  QString video;
};

TEST_F(PathCommands, WhichPathEachViewUses) {
  using S = std::vector<std::optional<bool>>;
  const auto file = Still(QStringLiteral("/data/cells/slide 1.png"));
  EXPECT_EQ(States(*file), (S{true, true, true}));
  const auto pasted = Still(QString());
  EXPECT_EQ(States(*pasted), (S{false, false, false})) << "a pasted picture has no path";
  EXPECT_EQ(ViewFileCommandEnabled(*pasted, kCmdFileProperties), false);
  // Copy needs only a path that is not empty, so its false shows that such a title is not kept as
  // the view's path at all; a missing slash would turn off only the two folder commands.
  const auto titled = Still(QStringLiteral("*Composite"));
  EXPECT_EQ(States(*titled), (S{false, false, false}));

  // A playback view uses the video it plays, but Browse needs the view's own path.
  CScopeView playback(nullptr, kPlaybackKind, &services);
  EXPECT_EQ(States(playback), (S{false, false, false})) << "no video file";
  video = QStringLiteral("/videos/run 3.avi");
  // Copy and open follow the video's path, while browse looks at the view's own path, which is
  // empty here.
  EXPECT_EQ(States(playback), (S{true, false, true}));
  RunViewFileCommand(playback, kCmdCopyFullPath);
  EXPECT_EQ(QApplication::clipboard()->text(), video);
  // Running the disabled command directly must do nothing: BrowseFolder finds no folder and
  // returns before the callback.
  RunViewFileCommand(playback, kCmdBrowseFolder);
  EXPECT_TRUE(browsed.isEmpty());

  // Without the browse frame Browse is off; other commands are not these.
  services.browsing.browseFolder = nullptr;
  EXPECT_EQ(ViewFileCommandEnabled(*file, kCmdBrowseFolder), false);
  // An empty optional keeps a foreign command apart from a known one that is disabled.
  EXPECT_EQ(ViewFileCommandEnabled(*file, 31101), std::nullopt);
  EXPECT_FALSE(RunViewFileCommand(*file, 31101));
}

TEST_F(PathCommands, CopyBrowseAndOpenTheFolder) {
  const auto file = Still(QStringLiteral("/data/cells/slide 1.png"));
  ASSERT_TRUE(RunViewFileCommand(*file, kCmdCopyFullPath));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/data/cells/slide 1.png"));

  ASSERT_TRUE(RunViewFileCommand(*file, kCmdBrowseFolder));
  EXPECT_EQ(browsed, QStringList{QStringLiteral("/data/cells")});
  EXPECT_EQ(panes, std::vector<int>{kBrowseFoldersPane}) << "\"AutoFoldersPane\" is 1 by default";
  // With the setting at 0 the second browse still reaches the callback, giving two folders, but
  // the pane count stays at one.
  profile.WriteProfileInt("Settings", "AutoFoldersPane", 0);
  RunViewFileCommand(*file, kCmdBrowseFolder);
  EXPECT_EQ(browsed.size(), 2);
  EXPECT_EQ(panes.size(), 1u);

  // Created only now, so that just the folder openings below are recorded.
  DesktopRecorder desktop;
  ASSERT_TRUE(RunViewFileCommand(*file, kCmdOpenFolder));
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QStringLiteral("/data/cells")));
  // The root case end to end: the part before the only slash is empty, yet the desktop must
  // receive "/".
  const auto top = Still(QStringLiteral("/top.png"));
  RunViewFileCommand(*top, kCmdOpenFolder);
  EXPECT_EQ(desktop.opened.value(1), QUrl::fromLocalFile(QStringLiteral("/")));
}

// Covers a nested file, a file in the root, a bare name and an empty path; the last two have no
// slash and so no folder.
TEST(ContainingFolder, CutsAtTheLastSeparator) {
  EXPECT_EQ(ContainingFolder(QStringLiteral("/a/b/c.png")), QStringLiteral("/a/b"));
  EXPECT_EQ(ContainingFolder(QStringLiteral("/c.png")), QStringLiteral("/"));
  EXPECT_EQ(ContainingFolder(QStringLiteral("c.png")), std::nullopt);
  EXPECT_EQ(ContainingFolder(QString()), std::nullopt);
}

// Each row sets the edition, the three flags and a layer count, then lists the two expected
// answers. HasUnsavedChanges may be true while the measurements are not, as when only the picture
// was modified.
TEST(UnsavedChanges, MeasurementsCountUnlessAFileKeepsNoLayers) {
  struct Case {
    Edition edition;
    bool picture, measurements, opened;
    int layers;
    bool unsavedMeasurements, unsaved;
  };
  const Case cases[] = {
      {Edition::kStandard, false, true, false, 0, true, true},   // captured or made: always
      {Edition::kStandard, false, true, true, 0, false, false},  // from a file, every layer gone
      {Edition::kStandard, false, true, true, 2, true, true},
      {Edition::kStandard, false, false, false, 2, false, false},
      {Edition::kAstronomy, false, true, false, 2, false, false},
      {Edition::kStandard, true, true, true, 0, false, true},    // the picture itself changed
      {Edition::kAstronomy, true, false, false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << c.measurements << c.opened << c.layers);
    ViewServices services{.edition = c.edition, .imageInterp = 0};
    // Supplies the row's layer count, which is consulted only once the edition and the flags have
    // left the question open.
    services.layers.count = [&](const CScopeView*) { return c.layers; };
    CScopeView view(nullptr, kImageKind, &services);
    view.SetFlag(CScopeView::kPictureModified, c.picture);
    view.SetFlag(CScopeView::kMeasurementsModified, c.measurements);
    view.SetFlag(CScopeView::kOpenedFlag, c.opened);
    EXPECT_EQ(HasUnsavedMeasurements(view), c.unsavedMeasurements);
    EXPECT_EQ(HasUnsavedChanges(view), c.unsaved);
  }
}

// Covers two moments: a general close of the tool windows, which passes over a view whose
// interaction is off, and the end of one view, which must release everything held for it.
TEST(ViewToolWindows, ClosedForViewsInInteractionAndLetGoWhenAViewCloses) {
  UndoStore store;
  SetTheUndoStore(&store);
  ViewServices services{.imageInterp = 0};
  // Declared before the views, so the lists still exist if a view's destructor calls back into
  // them at the end of the test.
  std::vector<const CScopeView*> guide, counting, profileLet, paneLet;
  services.live.closeGuidePulse = [&](CScopeView* v) { guide.push_back(v); };
  services.counting.closeWindows = [&](CScopeView* v) { counting.push_back(v); };
  services.analysis.releaseProfile = [&](CScopeView* v) { profileLet.push_back(v); };
  services.counting.releaseCountPane = [&](CScopeView* v) { paneLet.push_back(v); };
  auto a = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
  CScopeView b(nullptr, kImageKind, &services);
  a->AttachImage(fixtures::Rgb24Filled(8, 6, 1, 2, 3), {}, 1, 1, QString(), false, 0);
  b.SetInteraction(false);  // its modal dialog runs
  CloseViewToolDialogs();
  EXPECT_EQ(guide, std::vector<const CScopeView*>{a.get()});
  EXPECT_EQ(counting, std::vector<const CScopeView*>{a.get()});

  // Kept to compare addresses after the view is gone; the test does not dereference it.
  const CScopeView* gone = a.get();
  // Shows that the store holds a history for the view before it closes; otherwise the last check
  // could pass without anything having been removed.
  ASSERT_EQ(store.FindUndoHistory(a.get()).owner, gone);
  // The general close has already recorded this view, so the lists are emptied to show that the
  // destructor makes its own calls.
  guide.clear();
  counting.clear();
  a.reset();
  EXPECT_EQ(guide, std::vector<const CScopeView*>{gone});
  EXPECT_EQ(counting, std::vector<const CScopeView*>{gone});
  EXPECT_EQ(profileLet, std::vector<const CScopeView*>{gone});
  EXPECT_EQ(paneLet, std::vector<const CScopeView*>{gone});
  EXPECT_NE(store.FindUndoHistory(const_cast<CScopeView*>(gone)).owner, gone)
      << "a later view at the same address must not find the closed view's steps";
  // Withdraws the pointer while the local store still exists; view b is destroyed after this line
  // and must not reach a store through it later.
  SetTheUndoStore(nullptr);
}

// Starts a real selection drag, then sends the cancel message as an event, so the route from the
// view's event handling to the mouse state is tested too.
TEST(CancelMode, EndsADragOfTheView) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  view.resize(200, 150);
  view.AttachImage(fixtures::Rgb24Filled(100, 80, 1, 2, 3), {}, 1, 1, QString(), false, 0);
  view.SetMouseMode(CScopeView::kMouseModeImageSelect);
  // Points are offset from the picture's rectangle so that they fall on the picture wherever the
  // view places it in the larger window.
  const RECT r = view.GetImageRect();
  view.Mouse().LButtonDown(0, {r.left + 10, r.top + 10});
  view.Mouse().HandleMouseMove(true, 0, {r.left + 40, r.top + 30});
  // Without this the final check would also pass if no drag had ever begun.
  ASSERT_TRUE(view.Mouse().Captured());
  QEvent cancel{QEvent::Type(kViewCancelModeMessage)};
  // sendEvent delivers before it returns, so the capture can be tested on the next line.
  QCoreApplication::sendEvent(&view, &cancel);
  EXPECT_FALSE(view.Mouse().Captured());
}

// The same message is sent twice to one view, and only the application's active window differs
// between the two.
TEST(CancelMode, ToolWindowsCloseOnlyWhenTheActivationLeftTheProgram) {
  ViewServices services{.imageInterp = 0};
  int closed = 0;
  services.counting.closeWindows = [&](CScopeView*) { ++closed; };
  CScopeView view(nullptr, kImageKind, &services);
  QEvent cancel{QEvent::Type(kViewCancelModeMessage)};
  // The first half depends on no window of the program being active, so the test stops here if an
  // earlier one left one active.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  QCoreApplication::sendEvent(&view, &cancel);
  EXPECT_EQ(closed, 1) << "another program took the activation";

  // One of the program's own windows (a tool window being shown) took it.
  QWidget tool;
  tool.show();
  QApplication::setActiveWindow(&tool);
  // Confirms that the platform really made the window active; if not, the unchanged count below
  // would prove nothing.
  ASSERT_EQ(QApplication::activeWindow(), &tool);
  QCoreApplication::sendEvent(&view, &cancel);
  // Still 1: the second message found an active window of the program and left the tool windows
  // alone.
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kestrix

#include "view_file_commands_test.moc"

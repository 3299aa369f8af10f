/*
 * Tests the main frame's dealings with its child frames, its status bar layouts, its panes and the
 * ways files reach it. The layout tests call StatusLayout directly with made-up text metrics. Most
 * others use ChildFrameTest, whose factory gives the main frame FakeFrame children and records
 * them; a test posts or sends messages, delivers the queue and then looks at what the fakes noted.
 * Delivery is explicit because no event loop runs, so a check placed before it would see the old
 * state.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "command_line_files.h"
#include "command_routing.h"
#include "frame_open_handlers.h"
#include "main_frame.h"
#include "recording_message_sink.h"
#include "status_layouts.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Keeps the order of the panes, so comparing the result checks their sequence as well as their
// presence.
std::vector<int> Ids(const std::vector<StatusPaneSpec>& panes) {
  std::vector<int> ids;
  for (const auto& p : panes) ids.push_back(p.id);
  return ids;
}

// The reference points into the vector passed in. Callers that pass a temporary read the pane
// within the same expression, while the vector still lives. A missing pane throws, which fails the
// test instead of comparing some other pane.
const StatusPaneSpec& PaneOf(const std::vector<StatusPaneSpec>& panes, int id) {
  for (const auto& p : panes)
    if (p.id == id) return p;
  throw std::runtime_error("no such pane");
}

// Every character counts 7 pixels, so expected widths can be worked out by hand. The functions for
// the unit and magnification widths stay unset, which leaves those panes at their share of the
// width.
StatusMetrics Metrics(int w = 1024, int dpi = 96) {
  StatusMetrics m;
  m.maximised_width = w;
  m.dpi = dpi;
  m.text_width = [](const QString& text) { return int(text.size()) * 7; };
  return m;
}

// The astronomy edition lacks pane 31259 in both layouts, ends the image layout with 159 in place
// of 158, and has no 31262 in the video layout. In all four, the first pane takes up spare room
// and the last does not.
TEST(StatusLayouts, ImageAndVideoPanesPerEdition) {
  const struct {
    int mode;
    Edition edition;
    std::vector<int> ids;
  } cases[] = {
      {kStatusImage, Edition::kStandard, {149, 154, 283, 152, 156, 179, 31259, 158}},
      {kStatusImage, Edition::kAstronomy, {149, 154, 283, 152, 156, 179, 159}},
      {kStatusVideo, Edition::kStandard, {140, 31263, 173, 147, 31262, 31259, 31260}},
      {kStatusVideo, Edition::kAstronomy, {140, 31263, 173, 147, 31260}},
  };
  for (const auto& c : cases) {
    const auto panes = StatusLayout(c.mode, c.edition, Metrics());
    EXPECT_EQ(Ids(panes), c.ids);
    EXPECT_TRUE(panes.front().stretch);
    EXPECT_FALSE(panes.back().stretch);
  }
}

// Shares are integer divisions of the maximised width by the sum of the weights: 1024 * 200 / 1200
// gives 170 and 1024 * 120 / 1200 gives 102. The astronomy image layout has a smaller sum, 880, so
// the same weight of 200 gives 232 there.
TEST(StatusLayouts, WidthRules) {
  const auto standard = StatusLayout(kStatusImage, Edition::kStandard, Metrics());
  EXPECT_EQ(PaneOf(standard, 149).width, 1024 * 200 / 1200);          // by weight
  EXPECT_EQ(PaneOf(standard, 31259).width, 1024 * 120 / 1200);        // no units table yet
  EXPECT_EQ(PaneOf(standard, 152).icon, 348);
  const auto astro = StatusLayout(kStatusImage, Edition::kAstronomy, Metrics());
  EXPECT_EQ(PaneOf(astro, 149).width, 1024 * 200 / 880);
  // The sample text has 11 characters, so 11 * 7 + 24 = 101 pixels.
  EXPECT_EQ(PaneOf(astro, 159).width, 11 * 7 + 24);                  // "99999/99999" + 24 px

  // At 192 dpi the 24 pixel margin doubles to 48, while the measured 50 stays as it is: the
  // measuring function already answers in device pixels.
  StatusMetrics scaled = Metrics(1024, 192);
  scaled.scale_pane_width = [] { return 50; };
  EXPECT_EQ(PaneOf(StatusLayout(kStatusImage, Edition::kStandard, scaled), 31259).width, 50 + 48);

  // Without a temperature the camera pane is 24 pixels wide. With one it grows by the widest
  // reading and a further 24; "-999.9" alone takes 6 * 7 = 42, and the translated unit adds 7 for
  // each of its characters.
  StatusMetrics m = Metrics();
  EXPECT_EQ(PaneOf(StatusLayout(kStatusVideo, Edition::kAstronomy, m), 31260).width, 16 + 8);
  m.camera_reports_temperature = true;
  const int sample = int(QStringLiteral("-999.9").size() + xlate_qstring("ids_ucelsius").size()) * 7;
  EXPECT_EQ(PaneOf(StatusLayout(kStatusVideo, Edition::kAstronomy, m), 31260).width, 16 + 8 + sample + 24);
}

// The unit and magnification panes fitted to their widest text take what they need
// past their share from the first pane: the layout asks for no more than before (the
// main window keeps its width) while the first pane keeps its least width.
TEST(StatusLayouts, FittedTablePanesTakeTheirRoomFromTheFirstPane) {
  // Sum of the widths the layout asks for, the stretching pane counted at its least width.
  const auto total = [](const std::vector<StatusPaneSpec>& panes) {
    int sum = 0;
    for (const StatusPaneSpec& p : panes) sum += p.width;
    return sum;
  };
  // In the image case the unit pane grows from 102 to 150 + 24 = 174, so the first pane gives up
  // 72 and goes from 170 to 98. In the last case both panes want far more than the first can give,
  // and it stops at 80.
  const struct {
    const char* name;
    int mode;
    int first;  // the stretching pane
    int scale, magnification;  // widest texts (0: not fitted)
    // The narrow texts leave the first pane at its plain share, 1024 * 200 / 1070 = 191.
    int first_after;           // -1: the first pane's share less the growth
  } cases[] = {
      {"image, a wide unit", kStatusImage, 149, 150, 0, -1},
      {"video, both wide", kStatusVideo, 140, 180, 120, -1},
      {"video, narrow texts", kStatusVideo, 140, 10, 10, 1024 * 200 / 1070},
      {"video, wider than the first pane can give", kStatusVideo, 140, 600, 600, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = StatusLayout(c.mode, Edition::kStandard, Metrics());
    StatusMetrics fitted = Metrics();
    fitted.scale_pane_width = [&] { return c.scale; };
    if (c.magnification) fitted.magnification_width = [&] { return c.magnification; };
    const auto after = StatusLayout(c.mode, Edition::kStandard, fitted);
    // The unit pane adds 24 to its text and the magnification pane 16 + 24, so a text of 120 makes
    // a pane of 160.
    const int scale = c.scale + 24, magnification = c.magnification + 16 + 24;
    EXPECT_EQ(PaneOf(after, 31259).width, scale);
    if (c.magnification) EXPECT_EQ(PaneOf(after, 31262).width, magnification);
    // Growth alone is counted. A pane that ends up narrower than its share, such as 10 + 24 = 34,
    // counts as 0 and does not hand its spare pixels to the first pane.
    const int grown = std::max(0, scale - PaneOf(before, 31259).width) +
                      (c.magnification ? std::max(0, magnification - PaneOf(before, 31262).width) : 0);
    // Either the fixed number of the case or the first pane's old share less what the others took.
    const int first = c.first_after >= 0 ? c.first_after : PaneOf(before, c.first).width - grown;
    EXPECT_EQ(PaneOf(after, c.first).width, first);
    // The total is compared where the first pane could pay for the growth. At its limit of 80 the
    // layout may ask for more, so that case is left out of both checks.
    if (c.first_after < 0) EXPECT_EQ(total(after), total(before)) << "the layout asks for more room";
    if (c.first_after >= 0 && grown == 0) EXPECT_LT(total(after), total(before));
  }
}

// The samples decide how wide a pane becomes, so they must hold every text it can show and no
// other.
TEST(StatusLayouts, TablePanesFitTheirWidestText) {
  UnitTable units{};
  units[0] = {.inUse = 1, .name = "pixel"};
  units[1] = {.kind = 1, .inUse = 1, .ratio = 1e6, .name = "micrometre"};
  // Not in use, so its name must not appear among the samples; it is longer than the others and
  // would widen the pane for nothing.
  units[2] = {.inUse = 0, .name = "a free entry's stale name, much longer"};
  units[23] = {.inUse = 1, .ratio = 1, .name = "m"};
  // Entries in use come in table order, and the pixel label passed in comes last instead of the
  // table's own "pixel".
  EXPECT_EQ(ScalePaneSamples(units, "Pixel"),
            (QStringList{"micrometre 1/1000000000", "m 1/1000000000", "Pixel"}));

  // Filling the first and the last record shows that the whole table is walked. Free records give
  // a sample too, so there is one text per record and one more for the pixel entry.
  MagnificationTable table;
  table.Set(0, u"10x", 1234567.891, u"um");
  table.Set(kMagnificationRecords - 1, u"last record", 0.5, u"um");
  const QStringList magnifications = MagnificationPaneSamples(table, "Pixel");
  ASSERT_EQ(magnifications.size(), kMagnificationRecords + 1);
  // Two decimals are shown: 1234567.891 becomes 1234567.89.
  EXPECT_EQ(magnifications.front(), "10x: 1234567.89");
  EXPECT_EQ(magnifications[1], ": 0.00");  // a free record
  EXPECT_EQ(magnifications[kMagnificationRecords - 1], "last record: 0.50");
  EXPECT_EQ(magnifications.back(), "Pixel: 0");

  const auto chars = [](const QString& t) { return int(t.size()); };
  // The width function is a plain character count here: "last record: 0.50" has 17 characters
  // against 15 for "10x: 1234567.89". An empty list must give 0.
  EXPECT_EQ(WidestText(magnifications, chars), int(QString("last record: 0.50").size()));
  EXPECT_EQ(WidestText({}, chars), 0);
}

// These widths are compared with plain pixel numbers, not with shares of the maximised width as in
// the image and video layouts. The thumbnail layout's single pane does not stretch, although it is
// the first.
TEST(StatusLayouts, FixedLayouts) {
  const auto browse = StatusLayout(kStatusBrowse, Edition::kStandard, Metrics(2048));
  EXPECT_EQ(Ids(browse), (std::vector<int>{141, 144, 142}));
  EXPECT_EQ(browse[0].width, 240);
  EXPECT_EQ(browse[1].width, 400);
  EXPECT_EQ(browse[2].width, 360);
  EXPECT_EQ(browse[2].icon, 408);
  const auto thumbnail = StatusLayout(kStatusThumbnail, Edition::kStandard, Metrics());
  ASSERT_EQ(thumbnail.size(), 1u);
  EXPECT_EQ(thumbnail[0].width, 256);
  EXPECT_FALSE(thumbnail[0].stretch);
  EXPECT_EQ(PaneOf(StatusLayout(kStatusStitch, Edition::kStandard, Metrics()), 151).text, "Quality");
  EXPECT_EQ(StatusLayout(kStatusIdle, Edition::kStandard, Metrics(1024, 192))[0].width, 400);
}

// A child frame of the fake classes: notes the path its view is sent.
class FakeFrame : public QWidget {
 public:
  // Keeps the class name the main frame asked the factory for, so a test can see which kind of
  // frame a file led to.
  explicit FakeFrame(QString frame_class) : frame_class(std::move(frame_class)) {}
  const QString frame_class;
  QString opened;
  Dib picture;
  bool refuse_close = false;  // as a frame whose save question was cancelled
  int command_updates = 0;

 protected:
  // A close event arrives accepted, so agreeing to close takes no code and refusing takes
  // ignore().
  void closeEvent(QCloseEvent* e) override {
    if (refuse_close) e->ignore();
  }
  // The messages are told apart by their type number, and the casts rely on that number belonging
  // to the event class named. Returning true ends the handling; anything else goes on to QWidget,
  // which closing and painting need.
  bool event(QEvent* e) override {
    if (int(e->type()) == kPictureMessage) {
      // Moving the block out makes this frame its owner; the event is then destroyed without it.
      picture = std::move(static_cast<PictureEvent*>(e)->dib);
      return true;
    }
    if (int(e->type()) == kUpdateCommandStates) {
      ++command_updates;
      return true;
    }
    if (int(e->type()) == kOpenPathMessage) {
      opened = static_cast<OpenPathEvent*>(e)->path;
      setProperty("path", opened);
      return true;
    }
    return QWidget::event(e);
  }
};

// One main frame in the standard options with a factory of fakes. The class name "CNothing" makes
// the factory fail, for tests of a frame that cannot be made.
class ChildFrameTest : public ::testing::Test {
 protected:
  ChildFrameTest() : frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([this](const QString& frame_class, int resource) -> QWidget* {
      if (frame_class == "CNothing") return nullptr;
      // Checked at every creation, so a frame opened through a file, a drop or a finished picture
      // is also covered.
      EXPECT_EQ(resource, 130);
      // A frame that announces itself while it is being made is not listened to.
      FrameMessage early(1161, 1);
      // Sent, not posted, so it arrives while CreateChildFrame is still at work.
      QCoreApplication::sendEvent(&frame_, &early);
      auto* f = new FakeFrame(frame_class);
      // A plain pointer for looking at the frame; it does not keep it alive and must not be used
      // once the frame has been closed and deleted.
      made_.push_back(f);
      return f;
    });
  }
  // The queue owns the posted message. Delivery is limited to events for the main frame, so events
  // that its handling posts to other objects may still be waiting afterwards.
  void Post(int message, uint64_t wparam) {
    QCoreApplication::postEvent(&frame_, new FrameMessage(message, wparam));
    QCoreApplication::sendPostedEvents(&frame_);
  }

  CMainFrame frame_;
  std::vector<FakeFrame*> made_;
};

// The steps run on one frame, and each starts from the layout the previous one left, so their
// order matters. LayoutBuilds tells a rebuild from an unchanged bar, which the mode alone cannot:
// 1132 with 2 keeps the video mode and still rebuilds.
TEST_F(ChildFrameTest, KindMessagesSwitchTheLayoutOnlyWhenItChanges) {
  EXPECT_EQ(frame_.StatusMode(), kStatusIdle);
  const int builds = frame_.LayoutBuilds();
  ASSERT_NE(frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, true), nullptr);
  // The new frame's kind reaches the main frame through the queue, so the mode changes here and
  // not in CreateChildFrame.
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(frame_.StatusMode(), kStatusImage);  // not the thumbnail the frame sent early
  EXPECT_EQ(frame_.StatusBar()->PaneCount(), 8);
  EXPECT_EQ(frame_.LayoutBuilds(), builds + 1);

  const struct {
    int message;
    uint64_t wparam;
    int mode;
    int rebuilds;
  } steps[] = {
      {1134, 1, kStatusImage, 0},  // the same kind again: nothing rebuilt
      {1132, 1, kStatusVideo, 1},
      {1132, 2, kStatusVideo, 1},  // a live source started: the video layout again
      {1132, 1, kStatusVideo, 0},
      {1133, 0, kStatusVideo, 0},  // deactivation keeps the layout
      {1167, 1, kStatusDatabase, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.message);
    const int before = frame_.LayoutBuilds();
    Post(s.message, s.wparam);
    EXPECT_EQ(frame_.StatusMode(), s.mode);
    EXPECT_EQ(frame_.LayoutBuilds() - before, s.rebuilds);
  }
}

// The children are deleted directly and the closed message is posted by hand, which tests the
// reaction to the message apart from the closing itself. With one child left the layout stays;
// with none the single idle pane returns and shows the window title.
TEST_F(ChildFrameTest, ClosingTheLastChildBringsBackTheIdlePane) {
  QWidget* a = frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, true);
  QWidget* b = frame_.CreateChildFrame(QStringLiteral("CSerFrame"), 130, true);
  QCoreApplication::sendPostedEvents(&frame_);
  delete b;
  Post(kChildClosedMessage, 0);
  EXPECT_EQ(frame_.StatusMode(), kStatusImage);  // another child is still active
  delete a;
  Post(kChildClosedMessage, 0);
  EXPECT_EQ(frame_.StatusMode(), kStatusIdle);
  EXPECT_EQ(frame_.StatusBar()->PaneCount(), 1);
  EXPECT_EQ(frame_.IdlePaneText(), frame_.windowTitle());
  // A factory that gives no widget must leave no trace: the call answers null and the bar stays
  // idle.
  EXPECT_EQ(frame_.CreateChildFrame(QStringLiteral("CNothing"), 130, true), nullptr);
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(frame_.StatusMode(), kStatusIdle);
}

// As a user closes them: each window's own close, its tab going once the close is done.
TEST_F(ChildFrameTest, ClosingTheLastWindowByItsCloseBringsBackTheIdleBar) {
  // The live frame is created last and is therefore in front, which gives the video layout.
  // Closing it first shows that the bar takes the layout of the child that comes forward, before
  // the idle case is tried.
  QWidget* picture = frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, true);
  QWidget* live = frame_.CreateChildFrame(QStringLiteral("CVideoFrame"), 130, true);
  ASSERT_TRUE(picture && live);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(frame_.StatusMode(), kStatusVideo);
  ASSERT_TRUE(live->close());
  QCoreApplication::sendPostedEvents();  // the tab goes, then the bar follows
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(frame_.StatusMode(), kStatusImage) << "the picture is the active window now";
  ASSERT_TRUE(picture->close());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(frame_.TabGroups()->ActiveChild(), nullptr);
  EXPECT_EQ(frame_.StatusMode(), kStatusIdle);
  EXPECT_EQ(frame_.StatusBar()->PaneCount(), 1);
  EXPECT_EQ(frame_.IdlePaneText(), frame_.windowTitle());
}

// Eight arguments follow the program name, and four frames come of them.
TEST_F(ChildFrameTest, CommandLineFilesOpenOnceEachAndMissingOnesAreReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto make = [&](const char* name) {
    QFile f(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return f.fileName();
  };
  const QString a = make("a.jpg"), c = make("c.ser"), d = make("d.png");
  const QString link = dir.filePath(QStringLiteral("link.png"));
  ASSERT_TRUE(QFile::link(d, link));
  const QString missing = dir.filePath(QStringLiteral("b.tif"));
  RecordingMessageSink sink;
  // The link opens under the path of its target, the address passes without a file check, and the
  // empty argument is skipped. The upper-case path counts as the file already open, so it
  // activates that frame and is not reported, even where the file system tells case apart.
  // "notes.xyz" does not exist either but fails the type test first, so a single missing file is
  // reported.
  OpenCommandLineFiles(&frame_,
                       {"kestrix", a, missing, c, link, "http://host/x.jpg", "", a.toUpper(), "notes.xyz"},
                       Edition::kAstronomy);  // where SER files pass the file test
  // An ASSERT, because the loop below indexes a list of expectations of exactly this length.
  ASSERT_EQ(made_.size(), 4u);
  const std::pair<QString, QString> expected[] = {
      {"CImageFrame", a}, {"CSerFrame", c}, {"CImageFrame", d}, {"CImageFrame", "http://host/x.jpg"}};
  for (size_t i = 0; i < made_.size(); ++i) {
    EXPECT_EQ(made_[i]->frame_class, expected[i].first);
    EXPECT_EQ(made_[i]->opened, expected[i].second);
  }
  EXPECT_EQ(frame_.TabGroups()->ActiveChild(), made_[0]);  // the path shown again was activated
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "File not found.\n" + missing);
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Information);
}

// Clicks are emitted as the status bar would, and the commands they lead to are caught by
// recording handlers.
TEST_F(ChildFrameTest, PaneClicksRunCommandsAndOpenMenus) {
  std::vector<int> ran;
  // 31190 gets a handler as well, although no click here may run it; a wrong mapping would show in
  // the list.
  for (const int id : {31190, 30780, 31050, 31052})
    HandleCommand(&frame_, id, &frame_, [&ran, id] { ran.push_back(id); });
  for (const int pane : {31261, 152, 999}) emit frame_.StatusBar()->PaneCommand(pane);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, (std::vector<int>{31050, 31052, 30780}));

  // MakePaneMenu hands the menu to its caller, who must delete it, or answers null for a pane
  // without one, as for 154. The actions carry their command ids as object names.
  const std::unique_ptr<QMenu> file(frame_.MakePaneMenu(149));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->objectName(), "346");
  QStringList ids;
  for (const QAction* a : file->actions()) ids << a->objectName();
  EXPECT_EQ(ids, (QStringList{"31190", "31098", "31099", "31100"}));
  EXPECT_EQ(file->actions()[1]->text(), "Cop&y Full Path");
  const std::unique_ptr<QMenu> zoom(frame_.MakePaneMenu(152));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->actions().size(), 13);
  EXPECT_EQ(frame_.MakePaneMenu(154), nullptr);
}

// The progress bar lives in pane 31263, which the video layout has and the idle one lacks.
// Progress asked for without that pane is dropped and does not wait for the layout to come.
TEST_F(ChildFrameTest, ProgressShowsOnlyInTheVideoLayout) {
  frame_.ShowStatusProgress(QStringLiteral("Saving"), 1, 40);  // idle layout: nothing
  EXPECT_EQ(frame_.StatusBar()->Progress(31263), nullptr);
  Post(1132, 1);
  frame_.ShowStatusProgress(QStringLiteral("Saving"), 1, 40);
  QProgressBar* bar = frame_.StatusBar()->Progress(31263);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 40);
  EXPECT_EQ(bar->text(), "Saving");
  // The 0 in the second place takes the bar away, whatever the percentage; the text then stays in
  // the pane as ordinary text.
  frame_.ShowStatusProgress(QStringLiteral("Saved"), 0, 100);
  EXPECT_EQ(frame_.StatusBar()->Progress(31263), nullptr);
  EXPECT_EQ(frame_.StatusBar()->PaneText(31263), "Saved");
}

// The conditions are functions and are asked when a command is triggered, so changing the two
// variables between the cases is enough. The space bar suffices for 31585, while 31586 and 31678
// also need a camera.
TEST_F(ChildFrameTest, MaintenanceCommandsNeedTheSpaceBarAndForTwoALiveCamera) {
  bool space = false, camera = false;
  frame_.SetMaintenanceConditions([&] { return space; }, [&] { return camera; });
  std::vector<int> opened;
  QObject::connect(&frame_, &CMainFrame::MaintenanceDialogRequested, [&](int c) { opened.push_back(c); });
  const struct {
    bool space, camera;
    std::vector<int> opened;
  } cases[] = {
      {false, true, {}},
      {true, false, {31585}},
      {true, true, {31585, 31586, 31678}},
  };
  for (const auto& c : cases) {
    space = c.space;
    camera = c.camera;
    opened.clear();
    for (const int command : {31585, 31586, 31678}) frame_.Action(command)->trigger();
    EXPECT_EQ(opened, c.opened);
  }
}

// The picture travels from the main frame's message to the child without being copied.
TEST_F(ChildFrameTest, AFinishedPictureGoesToANewImageFrame) {
  Dib dib = Dib::allocate(64);
  ASSERT_TRUE(dib);
  // Noted before the move; finding the same address in the child later proves that the block
  // itself was passed on.
  const void* block = dib.data();
  QCoreApplication::postEvent(&frame_, new PictureEvent(std::move(dib)));
  QCoreApplication::postEvent(&frame_, new PictureEvent(Dib()));  // no block: nothing
  QCoreApplication::sendPostedEvents(&frame_);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->frame_class, "CImageFrame");
  EXPECT_EQ(made_[0]->picture.data(), block);
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(frame_.StatusMode(), kStatusImage);
  // Without a frame the block is freed with the event (the address sanitizer checks).
  frame_.SetChildFrameFactory(nullptr);
  // With no factory no child can be made, so the count of frames stays at 1.
  QCoreApplication::postEvent(&frame_, new PictureEvent(Dib::allocate(64)));
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(made_.size(), 1u);
}

// A running time lapse is asked about first, and a "yes" there settles it: in the third case five
// images are queued too, yet one question is shown. Children are closed after the questions, so a
// "no" leaves them untouched.
TEST_F(ChildFrameTest, ClosingAsksAboutTimeLapseAndQueuedImages) {
  const struct {
    bool timelapse;
    int queued;
    bool yes;
    bool refusing_child;
    const char* question;  // null: none asked
    bool closes;
  } cases[] = {
      {false, 0, false, false, nullptr, true},
      {true, 0, false, false, "ids_exacp", false},  // asked even with empty queues
      {true, 5, true, false, "ids_exacp", true},    // the time-lapse question comes first
      {false, 2, false, false, "ids_exdeq", false},
      {false, 2, true, false, "ids_exdeq", true},
      {false, 0, true, true, nullptr, false},  // an image's save question was cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timelapse << " " << c.queued << " " << c.yes << " " << c.refusing_child);
    // A fresh main frame for every case, since a successful close uses it up; the fixture's own
    // frame_ takes no part.
    CMainFrame frame(Branding{}, QStringLiteral("en"), {});
    std::vector<FakeFrame*> children;
    frame.SetChildFrameFactory([&](const QString& frame_class, int) {
      children.push_back(new FakeFrame(frame_class));
      return children.back();
    });
    frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
    frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
    // Puts the two children in separate groups, so closing has to reach beyond the active group.
    frame.TabGroups()->MoveToNewGroup(Qt::Horizontal);
    children[0]->refuse_close = c.refusing_child;
    frame.SetCloseConditions({[&] { return c.timelapse; }, [&] { return c.queued; }});
    RecordingMessageSink sink;
    sink.answer = c.yes;
    frame.show();
    EXPECT_EQ(frame.close(), c.closes);
    if (c.question) {
      ASSERT_EQ(sink.asked.size(), 1u);
      EXPECT_EQ(sink.asked[0].text, xlate_qstring(c.question));
      EXPECT_EQ(sink.asked[0].icon, MessageIcon::Question);
    } else {
      EXPECT_TRUE(sink.asked.empty());
    }
    // "No" keeps every child; going on closes all but a refusing one.
    const bool answered_no = c.question && !c.yes;
    // After a "no" both children remain. With a refusing child the other one is already gone and 1
    // remains, although the main frame stays open. Otherwise none is left.
    EXPECT_EQ(frame.TabGroups()->ChildCount(), answered_no ? 2 : (c.refusing_child ? 1 : 0));
    EXPECT_EQ(frame.isVisible(), !c.closes);
  }
}

// Drag and drop events are sent straight to the main frame. Entering is accepted or refused by
// what the data holds, and the drop itself opens the files.
TEST_F(ChildFrameTest, DroppedFilesOpenAsTheFileMessageDoes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString image = dir.filePath(QStringLiteral("a.png"));
  QFile f(image);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  new FrameOpenHandlers(&frame_, FrameOpenServices{});

  // Text without file addresses must be refused on entering, before any drop.
  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  QDragEnterEvent enter_text(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame_, &enter_text);
  EXPECT_FALSE(enter_text.isAccepted());

  QMimeData files;
  // One usable file among three is enough for the drop to be accepted; the unknown type and the
  // remote address are passed over in silence.
  files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.xyz"))), QUrl::fromLocalFile(image),
                 QUrl(QStringLiteral("http://host/remote.jpg"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame_, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // The frames are opened through posted messages, so none is counted before the queue is
  // delivered.
  QCoreApplication::sendPostedEvents(&frame_);
  // Only the local file the program can open; dropping it again activates its frame.
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->opened, image);
  QDropEvent again(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame_, &again);
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(made_.size(), 1u);
  // Nothing the program opens: the drop fails.
  QMimeData unknown;
  // The file was not created, and its type is not one the program opens, so nothing remains of
  // this drop.
  unknown.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.xyz")))});
  QDropEvent refused(QPointF(5, 5), Qt::CopyAction, &unknown, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame_, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(made_.size(), 1u);
}

// A pane content that shows a live camera: notes what it was given.
class FakeCameraPane : public QWidget, public CameraPaneClient {
 public:
  // Every call is kept, so a test can tell one attachment from a repeated one.
  void AttachCamera(const LiveCameraInfo& camera) override { attached.push_back(camera); }
  void OnCameraEvent(int code, int64_t value) override { events.emplace_back(code, value); }
  std::vector<LiveCameraInfo> attached;
  std::vector<std::pair<int, int64_t>> events;
};

// The histogram pane holds the same kind of client in both editions, so the difference comes from
// the main frame and not from the pane's content.
TEST(CameraPanes, AStartedCameraReachesTheCameraPaneAndInAstronomyTheHistogram) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    SCOPED_TRACE(int(edition));
    MainFrameOptions options;
    options.edition = edition;
    CMainFrame frame(Branding{}, QStringLiteral("en"), options);
    auto* camera_pane = new FakeCameraPane;
    auto* histogram = new FakeCameraPane;
    frame.Pane(kCameraPane)->setWidget(camera_pane);
    frame.Pane(kHistogramPane)->setWidget(histogram);
    // A plain widget without the CameraPaneClient interface; attaching has to pass over it.
    frame.Pane(kFoldersPane)->setWidget(new QWidget);  // shows no camera
    // Their addresses stand for the engine and the camera. Nothing reads through them; the test
    // checks that the same pointers arrive.
    int engine = 0, camera = 0;
    frame.AttachCameraToPanes({&engine, &camera, kOstrelCameraSource, 3, QStringLiteral("SIM")});
    ASSERT_EQ(camera_pane->attached.size(), 1u);
    EXPECT_EQ(camera_pane->attached[0].camera, &camera);
    EXPECT_EQ(camera_pane->attached[0].engine, &engine);
    EXPECT_EQ(camera_pane->attached[0].flags, 3u);
    EXPECT_EQ(camera_pane->attached[0].model, "SIM");
    ASSERT_EQ(histogram->attached.size(), edition == Edition::kAstronomy ? 1u : 0u);
    if (!histogram->attached.empty()) {
      EXPECT_EQ(histogram->attached[0].camera, &camera);
      EXPECT_EQ(histogram->attached[0].kind, kOstrelCameraSource);
    }
  }
}

// A redraw needs both a sibling camera as the source and the redraw code. The pane receives every
// event regardless.
TEST_F(ChildFrameTest, CameraEventsGoToTheCameraPaneAndRedrawASiblingCamerasView) {
  auto* pane = new FakeCameraPane;
  frame_.Pane(kCameraPane)->setWidget(pane);
  frame_.ForwardCameraEvent(kSiblingRedrawEvent, 1);  // no live frame yet: only the pane
  QWidget live;
  int kind = kSiblingCameraSource, redraws = 0;
  // The query is asked for each event, so changing `kind` in the loop takes effect without setting
  // it again.
  frame_.SetLiveFrameQuery([&] { return LiveFrameView{&live, kind, [&] { ++redraws; }}; });
  const struct {
    int kind, code;
    int redraws;
  } cases[] = {
      {kSiblingCameraSource, kSiblingRedrawEvent, 1},
      {kSiblingCameraSource, 27, 0},
      {kOstrelCameraSource, kSiblingRedrawEvent, 0},
  };
  // Counted up before each use, so the cases carry 11, 12 and 13 and the list below shows that
  // none was lost, doubled or reordered.
  int64_t value = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    kind = c.kind;
    redraws = 0;
    frame_.ForwardCameraEvent(c.code, ++value);
    EXPECT_EQ(redraws, c.redraws);
  }
  const std::vector<std::pair<int, int64_t>> expected = {
      {kSiblingRedrawEvent, 1}, {kSiblingRedrawEvent, 11}, {27, 12}, {kSiblingRedrawEvent, 13}};
  EXPECT_EQ(pane->events, expected);
}

// Receives what the main frame passes on to the live frame.
class FakeLiveFrame : public QWidget {
 public:
  // The wparam and lparam of each message, in the order of arrival.
  std::vector<std::pair<uint64_t, int64_t>> calibration;

 protected:
  bool event(QEvent* e) override {
    if (int(e->type()) == kCalibrationChanged) {
      const auto* m = static_cast<FrameMessage*>(e);
      calibration.emplace_back(m->wparam, m->lparam);
      return true;
    }
    return QWidget::event(e);
  }
};

// Goes through three states: no query set, a query that answers null, and a live frame. Nothing is
// kept back for a frame that appears later, so the last message is the single one noted.
TEST_F(ChildFrameTest, CalibrationChangesArePassedOnToTheLiveFrame) {
  Post(kCalibrationChanged, 1);  // no live frame: nothing to pass on
  FakeLiveFrame live;
  bool exists = false;
  frame_.SetLiveFrameQuery([&] { return LiveFrameView{exists ? &live : nullptr, kOstrelCameraSource, {}}; });
  Post(kCalibrationChanged, 1);
  EXPECT_TRUE(live.calibration.empty());
  exists = true;
  // Posted directly because Post carries no lparam; the 7 shows that the second value is passed on
  // too.
  QCoreApplication::postEvent(&frame_, new FrameMessage(kCalibrationChanged, 0, 7));
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(live.calibration, (std::vector<std::pair<uint64_t, int64_t>>{{0, 7}}));
}

// With one child in each group, both must be reached, and exactly once; a count of 2 would mean
// that the message was passed down twice.
TEST_F(ChildFrameTest, CommandStateUpdateReachesTheFrameAndEveryDescendant) {
  frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_.TabGroups()->MoveToNewGroup(Qt::Horizontal);  // one child in each group
  int frame_updates = 0;
  QObject::connect(&frame_, &CMainFrame::CommandStatesDue, [&] { ++frame_updates; });
  Post(kUpdateCommandStates, 1);
  EXPECT_EQ(frame_updates, 1);
  EXPECT_EQ(made_[0]->command_updates, 1);
  EXPECT_EQ(made_[1]->command_updates, 1);
}

// Of the four children, 0 and 3 close, 1 refuses and 2 is named to stay, which leaves two.
TEST_F(ChildFrameTest, CloseOtherChildrenKeepsTheOneNamed) {
  for (int i = 0; i < 4; ++i) frame_.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_.TabGroups()->MoveToNewGroup(Qt::Vertical);
  made_[1]->refuse_close = true;
  // The message carries the address of the child to keep as its wparam; 0 names none and closes
  // all that agree.
  Post(kCloseOtherChildren, reinterpret_cast<uintptr_t>(made_[2]));
  // Deferred deletions wait for an event loop, which does not run here, so they are delivered by
  // name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frame_.TabGroups()->ChildCount(), 2);  // the one kept and the one refusing
  EXPECT_TRUE(frame_.TabGroups()->FindChild(made_[2]));
  EXPECT_TRUE(frame_.TabGroups()->FindChild(made_[1]));
  made_[1]->refuse_close = false;
  Post(kCloseOtherChildren, 0);  // none kept
  EXPECT_EQ(frame_.TabGroups()->ChildCount(), 0);
}

// The test looks at the name alone, in either letter case; none of these files exists. FITS and
// SER names pass in the astronomy edition and fail in the standard one.
TEST(CommandLineFiles, FileTestPerEdition) {
  const struct {
    const char* argument;
    bool standard, astronomy;
  } cases[] = {
      {"x.JPG", true, true}, {"slide.tft", true, true}, {"m.fits", false, true},
      {"m.fit", false, true}, {"v.SER", false, true},   {"notes.xyz", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(PassesCommandLineFileTest(QLatin1String(c.argument), Edition::kStandard), c.standard);
    EXPECT_EQ(PassesCommandLineFileTest(QLatin1String(c.argument), Edition::kAstronomy), c.astronomy);
  }
  EXPECT_TRUE(IsUrl(QStringLiteral("https://a/b.jpg")));
  // A colon and a double slash in a local path do not make it an address; the path has to begin
  // like one.
  EXPECT_FALSE(IsUrl(QStringLiteral("/tmp/a:b//c.jpg")));
}

}  // namespace
}  // namespace kestrix

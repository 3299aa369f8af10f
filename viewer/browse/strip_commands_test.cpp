// The strip's commands over real image views: their enable rules, closing windows
// without touching files, the comparison, the stitching and the colour composite of
// the selected pictures.
#include "browse/strip_commands.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDeadlineTimer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "auto_save_path.h"
#include "batch_save_command.h"
#include "browse/thumbnail_strip.h"
#include "command_routing.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "process_commands.h"
#include "stitch_done.h"
#include "tab_group_area.h"
#include "test_message_sink.h"
#include "testing/engine_test_env.h"
#include "view/composite_dyeing.h"
#include "view/hand_on.h"
#include "view/live_geometry.h"
#include "view/save_road.h"
#include "view/view_save.h"
#include "view/view_file_commands.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A window that counts the closes and close-without-asking messages it gets.
class CountingFrame : public QWidget {
 public:
  int closes = 0;
  int quietCloses = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    e->ignore();
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Type(kCloseWithoutAskingMessage)) ++quietCloses;
    return QWidget::event(e);
  }
};

// Takes the main frame's stitching hand-over (1155) and keeps its job.
class StitchDoneCatcher : public QObject {
 public:
  explicit StitchDoneCatcher(QObject* frame) { frame->installEventFilter(this); }
  std::shared_ptr<StitchImageContext> job;
  // Delivers posted events until the job arrived or ten seconds passed.
  bool Wait() {
    const QDeadlineTimer deadline(10000);
    while (!job && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return job != nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Type(kStitchDoneMessage)) return QObject::eventFilter(watched, e);
    job = std::move(static_cast<StitchDoneEvent*>(e)->job);
    return true;
  }
};

// A new image window that keeps what its picture message brought.
class PictureWindow : public QWidget {
 public:
  Dib picture;
  bool captured = true;
  double scale = -1;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::Type(kPictureMessage)) return QWidget::event(e);
    auto* p = static_cast<NewFramePictureEvent*>(e);
    picture = std::move(p->dib);
    captured = p->captured;
    scale = p->pixel_scale;
    return true;
  }
};

class StripCommands : public ::testing::Test {
 protected:
  CScopeView* Picture(int w, int h, const QString& path = {}) { return Holding(fixtures::Rgb24Filled(w, h, 1, 2, 3), path); }
  CScopeView* Holding(Dib picture, const QString& path = {}) {
    frames_.push_back(std::make_unique<CountingFrame>());
    auto* v = new CScopeView(frames_.back().get(), kImageKind, &services_);
    v->AttachImage(std::move(picture), {}, 1, 1, path, true, 0);
    list_.RegisterView(v, kImageViewType);
    return v;
  }
  CScopeView* Live() {
    frames_.push_back(std::make_unique<CountingFrame>());
    return new CScopeView(frames_.back().get(), kVideoKind, &services_);
  }
  // A view in an image window of its own, as the program's windows are.
  CScopeView* Framed(Dib picture, const QString& path = {}) {
    windows_.push_back(std::make_unique<CScopeFrame>(kImageKind, nullptr, &services_));
    CScopeView* v = windows_.back()->View();
    v->AttachImage(std::move(picture), {}, 1, 1, path, true, 0);
    list_.RegisterView(v, kImageViewType);
    return v;
  }
  void Click(size_t cell, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = strip_->Geometry().HitArea(strip_->CellRect(cell)).center();
    QTest::mousePress(strip_->viewport(), Qt::LeftButton, mods, at);
    QTest::mouseRelease(strip_->viewport(), Qt::LeftButton, mods, at);
  }
  CThumbnailView& Open(CScopeView* live = nullptr) {
    StripLiveSource source;
    if (live) source.view = [live] { return live; };
    strip_ = std::make_unique<CThumbnailView>(nullptr, &list_, source, &services_);
    return *strip_;
  }
  void Select(std::initializer_list<size_t> cells) {
    for (const ThumbnailItem& i : strip_->Items()) i->selected = false;
    for (size_t c : cells) strip_->Items()[c]->selected = true;
  }
  void TearDown() override {
    strip_.reset();
    windows_.clear();
    frames_.clear();
  }

  ViewServices services_;
  OpenImageViews list_;
  std::vector<std::unique_ptr<CountingFrame>> frames_;
  std::vector<std::unique_ptr<CScopeFrame>> windows_;
  std::unique_ptr<CThumbnailView> strip_;
};

TEST_F(StripCommands, EnableRules) {
  Picture(40, 30, QStringLiteral("/p/a.png"));
  Picture(40, 30);
  Picture(40, 30, QStringLiteral("/p/c.png"));
  Picture(50, 30);
  Picture(40, 30);
  CThumbnailView& s = Open();
  struct Case {
    std::vector<size_t> selected;
    int command;
    bool enabled;
  } const cases[] = {
      {{}, kStripCmdClose, false},          {{1}, kStripCmdClose, true},
      {{}, kStripCmdDelete, false},         {{0, 3}, kStripCmdDelete, true},
      {{0, 1, 2, 3, 4}, kStripCmdCloseOthers, false}, {{0}, kStripCmdCloseOthers, true},
      {{0}, kStripCmdCopyFullPath, true},   {{1}, kStripCmdCopyFullPath, false},  // no path
      {{0, 2}, kStripCmdCopyFullPath, false},
      {{0, 1}, kStripCmdCompare, true},     {{0, 1, 2}, kStripCmdCompare, false},  // three
      {{0, 3}, kStripCmdCompare, false},    // sizes differ
      {{0, 1, 2, 4}, kStripCmdCompare, true}, {{0}, kStripCmdCompare, false},
  };
  for (const Case& c : cases) {
    for (const ThumbnailItem& i : s.Items()) i->selected = false;
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, c.command), c.enabled) << c.command << " with " << c.selected.size();
  }
  EXPECT_EQ(StripCommandEnabled(s, 12345), std::nullopt);
  // Copy Full Path puts the one selected picture's path on the clipboard.
  for (const ThumbnailItem& i : s.Items()) i->selected = false;
  s.Items()[2]->selected = true;
  ASSERT_TRUE(RunStripCommand(s, nullptr, kStripCmdCopyFullPath));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/p/c.png");
}

// The live cell joins a comparison with the live size, unless a comparison window
// already shows the live picture.
TEST_F(StripCommands, CompareRefusesTheLiveCellWhileAnotherWindowShowsIt) {
  const LiveGeometry saved = TheLiveGeometry();
  TheLiveGeometry().videoWidth = 64;
  TheLiveGeometry().videoHeight = 48;
  CScopeView* live = Live();
  CScopeView* a = Picture(GetLiveWidth(), GetLiveHeight());
  CScopeView* b = Picture(GetLiveWidth(), GetLiveHeight());
  CThumbnailView& s = Open(live);
  ASSERT_EQ(s.Items().size(), 3u);
  Select({0, 1});
  ASSERT_EQ(GetLiveWidth(), 64);
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdCompare), true);
  CCompareView shown(nullptr, &services_);
  std::vector<ComparePane> panes(2);
  panes[0].view = live;
  panes[1].view = b;
  shown.SetImages(std::move(panes));
  ASSERT_TRUE(shown.IsLiveCompareView());
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdCompare), false);
  Select({1, 2});
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdCompare), true);
  (void)a;
  TheLiveGeometry() = saved;
}

// "Delete" asks, then closes the windows without asking again; no file is removed.
TEST_F(StripCommands, DeleteClosesWindowsAndKeepsTheirFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kept.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  Picture(40, 30, path);
  Picture(40, 30);
  CThumbnailView& s = Open();
  Select({0});
  RecordingMessageSink sink;
  sink.answerYes = false;
  ASSERT_TRUE(RunStripCommand(s, nullptr, kStripCmdDelete));
  QCoreApplication::processEvents();
  EXPECT_EQ(frames_[0]->quietCloses, 0);
  sink.answerYes = true;
  RunStripCommand(s, nullptr, kStripCmdDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.texts.size(), 2);
  EXPECT_EQ(frames_[0]->quietCloses, 1);
  EXPECT_EQ(frames_[1]->quietCloses, 0);
  EXPECT_TRUE(QFile::exists(path));
  // Close and Close Others reach the selected and the other windows.
  RunStripCommand(s, nullptr, kStripCmdClose);
  QCoreApplication::processEvents();
  EXPECT_EQ(frames_[0]->closes, 1);
  EXPECT_EQ(frames_[1]->closes, 0);
  RunStripCommand(s, nullptr, kStripCmdCloseOthers);
  QCoreApplication::processEvents();
  EXPECT_EQ(frames_[0]->closes, 1);
  EXPECT_EQ(frames_[1]->closes, 1);
}

// In a real main frame Compare opens a comparison frame over the selected pictures.
TEST_F(StripCommands, CompareOpensAComparisonFrameInDisplayOrder) {
  CScopeView* a = Picture(40, 30);
  Picture(40, 30);
  CScopeView* c = Picture(40, 30);
  CThumbnailView& s = Open();
  Select({2, 0});
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  main.SetChildFrameFactory([&main](const QString& kind, int resource) { return MakeCompareFrame(&main, kind, resource); });
  ASSERT_TRUE(RunStripCommand(s, &main, kStripCmdCompare));
  auto* frame = qobject_cast<CCompareFrame*>(main.TabGroups()->ActiveChild());
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->View()->Panes().size(), 2u);
  EXPECT_EQ(frame->View()->Panes()[0].view, a);
  EXPECT_EQ(frame->View()->Panes()[1].view, c);
}

// Stitching takes the selected pictures (all when nothing is selected), never the live
// cell, and only those of the first usable bit count.
TEST_F(StripCommands, MergeCandidatesFollowTheSelectionAndTheFirstUsableDepth) {
  CScopeView* live = Live();
  CScopeView* a = Picture(40, 30);
  CScopeView* deep = Holding(fixtures::Blank(40, 30, 48));
  CScopeView* b = Picture(50, 20);
  CScopeView* grey = Holding(fixtures::Grey8Filled(40, 30, 7));
  CThumbnailView& s = Open(live);
  ASSERT_EQ(s.Items().size(), 5u);
  struct Case {
    std::vector<size_t> selected;
    std::vector<const CScopeView*> taken;
  } const cases[] = {
      {{}, {a, b}},                 // the first 24-bit picture fixes the depth
      {{0, 1}, {a}},                // the live cell does not count
      {{0}, {}},                    // something is selected, but no picture
      {{2, 4}, {deep}},             // 48 bits fix it; the grey one is skipped
      {{4}, {grey}},
      {{3, 2, 1}, {a, b}},
  };
  for (const Case& c : cases) {
    Select({});
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    std::vector<const Dib*> expected;
    for (const CScopeView* v : c.taken) expected.push_back(&v->Picture());
    std::vector<const Dib*> got;
    for (const OpenImageEntry& e : CollectMergeCandidates(s)) got.push_back(e.picture);
    EXPECT_EQ(got, expected) << c.selected.size() << " selected";
    EXPECT_EQ(StripCommandEnabled(s, kStripCmdStitch), expected.size() >= 2);
  }
}

// The stitch hands private copies (the whole picture: header, palette, rows) with the
// wizard's options to the worker, whose finished job reaches the main frame as 1155;
// the calibration is the pictures' common one.
TEST_F(StripCommands, StitchCopiesThePicturesAndHandsTheJobToTheMainFrame) {
  CScopeView* a = Holding(fixtures::Grey8Filled(41, 30, 5));
  CScopeView* b = Holding(fixtures::Grey8Filled(33, 30, 9));
  Picture(40, 30);
  a->SetResolution(2000);
  b->SetResolution(2000);
  CThumbnailView& s = Open();
  Select({1, 0});
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  StitchDoneCatcher done(&main);

  std::mutex m;
  std::vector<Dib> seen;
  int direction = -1;
  StripMergeServices merge;
  merge.stitch_sheet = [](QWidget*) {
    StitchOptions o;
    o.direction = 2;
    return std::optional<StitchOptions>(o);
  };
  merge.stitch = [&](const StitchOptions& o, std::vector<Dib>& copies, const std::function<void(int)>&,
                     const std::function<bool()>&) {
    std::lock_guard<std::mutex> lock(m);
    direction = o.direction;
    for (const Dib& c : copies) seen.push_back(c.clone());
    return fixtures::Rgb24Filled(8, 4, 1, 1, 1);
  };
  merge.run_progress = [](QWidget*, const std::shared_ptr<StitchImageContext>& job) { return job->StartWorker(); };
  ASSERT_TRUE(RunStripCommand(s, &main, kStripCmdStitch, merge));
  ASSERT_TRUE(done.Wait());
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(direction, 2);
    ASSERT_EQ(seen.size(), 2u);
    const CScopeView* views[] = {a, b};
    for (size_t i = 0; i < 2; ++i) {
      const Dib& p = views[i]->Picture();
      ASSERT_EQ(seen[i].size(), 40u + DibPaletteBytes(p) + DibStride(p) * p.height()) << i;
      EXPECT_EQ(std::memcmp(seen[i].data(), p.data(), seen[i].size()), 0) << i;
    }
  }
  EXPECT_EQ(done.job->result.width(), 8u);
  EXPECT_EQ(done.job->resolution, 2000);
  EXPECT_TRUE(done.job->captured);  // both pictures keep their calibration
  done.job.reset();

  // Another resolution makes the result uncalibrated.
  b->SetResolution(1000);
  ASSERT_TRUE(RunStripCommand(s, &main, kStripCmdStitch, merge));
  ASSERT_TRUE(done.Wait());
  EXPECT_EQ(done.job->resolution, 0);
}

// A cancelled wizard stitches nothing and says nothing; a worker that cannot start
// says "ids_stitchfail".
TEST_F(StripCommands, StitchCancelledOrFailing) {
  Picture(40, 30);
  Picture(40, 30);
  CThumbnailView& s = Open();
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  RecordingMessageSink sink;
  int stitched = 0, started = 0;
  StripMergeServices merge;
  merge.stitch_sheet = [](QWidget*) { return std::optional<StitchOptions>(); };
  merge.stitch = [&](const StitchOptions&, std::vector<Dib>&, const std::function<void(int)>&,
                     const std::function<bool()>&) {
    ++stitched;
    return Dib();
  };
  merge.run_progress = [&](QWidget*, const std::shared_ptr<StitchImageContext>&) { return ++started, false; };
  RunStripCommand(s, &main, kStripCmdStitch, merge);
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(sink.texts.empty());
  merge.stitch_sheet = [](QWidget*) { return std::optional<StitchOptions>(StitchOptions{}); };
  RunStripCommand(s, &main, kStripCmdStitch, merge);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stitched, 0);
  ASSERT_EQ(sink.texts.size(), 1);
  EXPECT_EQ(sink.texts[0], xlate_qstring("ids_stitchfail"));
}

// HDR merges the pictures of the first usable depth and opens the result, with a full
// colour count, uncalibrated and with the last picture's resolution; no result says
// "ids_hdrfail" and opens nothing.
TEST_F(StripCommands, HdrOpensTheMergedPictureOrSaysItFailed) {
  CScopeView* a = Picture(40, 30);
  a->SetResolution(1000);
  Holding(fixtures::Blank(40, 30, 48));
  CScopeView* b = Picture(40, 30);
  b->SetResolution(3000);
  CThumbnailView& s = Open();
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  std::vector<PictureWindow*> windows;
  main.SetChildFrameFactory([&](const QString& kind, int resource) -> QWidget* {
    if (kind != "CImageFrame" || resource != kImageFrameResourceId) return nullptr;
    windows.push_back(new PictureWindow);
    return windows.back();
  });
  std::vector<const Dib*> merged;
  Dib answer = fixtures::Grey8Filled(40, 30, 4);
  answer.header().biClrUsed = 0;
  StripMergeServices merge;
  merge.hdr = [&](const std::vector<const Dib*>& pictures) {
    merged = pictures;
    return answer.clone();
  };
  RecordingMessageSink sink;
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdHdr), true);
  ASSERT_TRUE(RunStripCommand(s, &main, kStripCmdHdr, merge));
  EXPECT_EQ(merged, (std::vector<const Dib*>{&a->Picture(), &b->Picture()}));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->picture.header().biClrUsed, 256u);
  EXPECT_EQ(windows[0]->picture.width(), 40u);
  EXPECT_FALSE(windows[0]->captured);
  EXPECT_EQ(windows[0]->scale, 3000);
  EXPECT_TRUE(sink.texts.empty());

  answer = Dib();
  RunStripCommand(s, &main, kStripCmdHdr, merge);
  EXPECT_EQ(windows.size(), 1u);
  ASSERT_EQ(sink.texts.size(), 1);
  EXPECT_EQ(sink.texts[0], xlate_qstring("ids_hdrfail"));
  // One usable picture selected: nothing to merge.
  Select({0, 1});
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdHdr), false);
}

// Focus stacking takes the 24-bit pictures even when a grey one comes first, with their
// common calibration, and needs two of them.
TEST_F(StripCommands, EdfTakesTheTrueColourPicturesWithTheirCalibration) {
  Holding(fixtures::Grey8Filled(40, 30, 7));
  CScopeView* a = Picture(40, 30);
  CScopeView* b = Picture(40, 30);
  a->SetResolution(1500);
  b->SetResolution(1500);
  CThumbnailView& s = Open();
  std::vector<const Dib*> got;
  bool captured = false;
  double resolution = 0;
  int runs = 0;
  StripMergeServices merge;
  merge.edf = [&](QWidget* owner, const std::vector<OpenImageEntry>& pictures, bool c, double r) {
    EXPECT_EQ(owner, &s);
    ++runs;
    got.clear();
    for (const OpenImageEntry& e : pictures) got.push_back(e.picture);
    captured = c;
    resolution = r;
  };
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdEdf), true);
  ASSERT_TRUE(RunStripCommand(s, nullptr, kStripCmdEdf, merge));
  EXPECT_EQ(got, (std::vector<const Dib*>{&a->Picture(), &b->Picture()}));
  EXPECT_TRUE(captured);
  EXPECT_EQ(resolution, 1500);
  b->SetResolution(900);
  RunStripCommand(s, nullptr, kStripCmdEdf, merge);
  EXPECT_EQ(resolution, 0);
  // One 24-bit picture among the selected: disabled, and nothing runs.
  Select({0, 1});
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdEdf), false);
  RunStripCommand(s, nullptr, kStripCmdEdf, merge);
  EXPECT_EQ(runs, 2);
}

// The colour composite: the first selected picture decides whether it is enabled, the
// live cell alone needs a source; the channels come in the order the cells were
// selected, of the first one's size, each window held while the dialog has it.
TEST_F(StripCommands, CompositeTakesTheChannelsInTheOrderTheCellsWereSelected) {
  CScopeView* live = Live();
  Framed(fixtures::Blank(40, 30, 32), QStringLiteral("/p/wide.png"));
  CScopeView* a = Framed(fixtures::Rgb24Filled(40, 30, 1, 2, 3), QStringLiteral("/p/a.png"));
  CScopeView* b = Framed(fixtures::Grey8Filled(40, 30, 9), QStringLiteral("/p/b.png"));
  CScopeView* c = Framed(fixtures::Rgb24Filled(40, 30, 4, 5, 6), QStringLiteral("/p/c.png"));
  CScopeView* other = Framed(fixtures::Rgb24Filled(50, 30, 4, 5, 6), QStringLiteral("/p/other.png"));
  CThumbnailView& s = Open(live);
  ASSERT_EQ(s.Items().size(), 6u);
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {
      {{}, false},
      {{0}, false},     // the live cell alone, without a source
      {{0, 2}, true},   // the picture decides
      {{1, 2}, false},  // 32 bits cannot be a channel, and it comes first
      {{2, 1}, false},  // display order, not the order of the list given
      {{5}, true},
  };
  for (const Case& k : cases) {
    Select({});
    for (size_t n : k.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), k.enabled) << k.selected.size() << " selected";
  }

  QStringList channels;
  bool opens = true;
  services_.composite.openImage = [&](const std::vector<CompositeChannel>& given) {
    channels.clear();
    for (const CompositeChannel& ch : given) channels << ch.path;
    return opens;
  };
  // Selected as the third, the first, the second, then the one of another size.
  s.resize(800, 400);
  s.show();
  Click(4);
  Click(2, Qt::ControlModifier);
  Click(3, Qt::ControlModifier);
  Click(5, Qt::ControlModifier);
  ASSERT_EQ(StripCommandEnabled(s, kStripCmdComposite), true);
  ASSERT_TRUE(RunStripCommand(s, nullptr, kStripCmdComposite));
  EXPECT_EQ(channels, (QStringList{"/p/c.png", "/p/a.png", "/p/b.png"}));
  EXPECT_TRUE(CompositeBusy(*a) && CompositeBusy(*b) && CompositeBusy(*c));
  EXPECT_FALSE(CompositeBusy(*other));
  // The list keeps its display order.
  EXPECT_EQ(s.Items()[2]->view, a);
  // A picture the composite already has cannot be given again.
  Select({2});
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), false);
  for (CScopeView* v : {a, b, c}) ReleaseCompositeChannel(*v);

  // A dialog that does not open lets the windows go again.
  opens = false;
  Select({2, 4});
  RunStripCommand(s, nullptr, kStripCmdComposite);
  EXPECT_EQ(channels.size(), 2);
  EXPECT_FALSE(CompositeBusy(*a) || CompositeBusy(*c));
  // While a composite dialog is open the command is off and does nothing.
  services_.composite.imageOpen = [] { return true; };
  channels.clear();
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), false);
  RunStripCommand(s, nullptr, kStripCmdComposite);
  EXPECT_TRUE(channels.isEmpty());
}

// Every command of a menu and its popups with its state, in order; `popups` gets the
// popups' titles too.
std::vector<std::pair<int, bool>> MenuCommands(const QMenu& menu, QStringList* popups = nullptr) {
  std::vector<std::pair<int, bool>> out;
  for (const QAction* action : menu.actions()) {
    if (const QMenu* popup = action->menu()) {
      if (popups) *popups << popup->title();
      for (const auto& entry : MenuCommands(*popup)) out.push_back(entry);
    } else if (!action->isSeparator()) {
      out.emplace_back(action->objectName().toInt(), action->isEnabled());
    }
  }
  return out;
}

// A right click settles the selection and shows the edition's menu with each command's
// state; the entry chosen runs its command. An empty strip still shows its menu, with
// the commands off.
TEST_F(StripCommands, TheContextMenuFollowsTheEditionAndTheCommandStates) {
  Picture(40, 30, QStringLiteral("/p/a.png"));
  Picture(40, 30, QStringLiteral("/p/b.png"));
  QString menuName;
  std::vector<std::pair<int, bool>> commands;
  QStringList popups;
  int choose = 0;
  const auto runner = [&](QMenu& menu) {
    menuName = menu.objectName();
    popups.clear();
    commands = MenuCommands(menu, &popups);
    for (QAction* action : menu.actions())
      if (choose && action->objectName() == QString::number(choose)) action->trigger();
  };
  {
    CThumbnailFrame frame(nullptr, &list_, {}, &services_);
    frame.SetContextMenuRunner(runner);
    frame.resize(600, 400);
    frame.show();
    CThumbnailView& s = *frame.View();
    choose = kStripCmdCopyFullPath;
    QTest::mouseClick(s.viewport(), Qt::RightButton, {}, s.Geometry().HitArea(s.CellRect(1)).center());
    EXPECT_TRUE(s.Items()[1]->selected && !s.Items()[0]->selected);
    EXPECT_EQ(menuName, "405");
    const std::vector<std::pair<int, bool>> expected = {
        {30248, true},  {31405, true},  {31512, true},  {31513, true},  {30231, true},  {31190, false},
        {31098, true},  {31099, false}, {31100, true},  {31478, false}, {31625, false}, {30244, false},
        {30261, false}, {31409, true},  {31078, false}, {31516, false}, {30650, false}, {31648, false}};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(popups, QStringList{"Re&port"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/p/b.png") << "the chosen entry ran";
  }
  // The astronomy edition's menu over an empty strip: the file commands only, all off.
  OpenImageViews empty;
  services_.edition = Edition::kAstronomy;
  CThumbnailFrame frame(nullptr, &empty, {}, &services_);
  frame.SetContextMenuRunner(runner);
  frame.resize(600, 400);
  frame.show();
  choose = 0;
  QTest::mouseClick(frame.View()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_EQ(menuName, "513");
  const std::vector<std::pair<int, bool>> astronomy = {{31405, false}, {31512, false}, {31513, false},
                                                       {30231, false}, {31190, false}, {31098, false},
                                                       {31099, false}, {31100, false}};
  EXPECT_EQ(commands, astronomy);
  EXPECT_TRUE(popups.isEmpty());
}

// Insert into Database stores the selected pictures, in display order, in one insert,
// and nothing when the live cell is among them; pictures without a file become the
// records they were stored as. Off without a connection.
TEST_F(StripCommands, InsertStoresTheSelectedPicturesOrNothing) {
  QTemporaryDir dir;
  services_.handOn.instanceFolder = [&] { return dir.path(); };
  services_.saving.road = [](CScopeView*) {
    ViewSaveRoad road;
    road.quick.road.extensions = {false, "tif", "png"};
    // The file written holds the picture's width, to tell the records apart.
    road.quick.road.saveImage = [](const std::string& path, const Dib& picture, ImageInfo*) {
      QFile f(QString::fromStdString(path));
      return f.open(QIODevice::WriteOnly) && f.write(QByteArray::number(picture.width())) > 0 ? 1 : 0;
    };
    road.quick.road.text = [](const char* key) { return std::string(key); };
    return road;
  };
  bool connected = false;
  std::vector<std::vector<std::string>> inserts;
  services_.handOn.databaseConnected = [&] { return connected; };
  services_.handOn.insertImages = [&](std::vector<DbInsertItem>& items) {
    std::vector<std::string> records;
    for (size_t n = 0; n < items.size(); ++n) {
      records.emplace_back(items[n].bytes.begin(), items[n].bytes.end());
      items[n].recordKey = QString::number(100 + n);
    }
    inserts.push_back(records);
    return true;
  };
  CScopeView* live = Live();
  CScopeView* a = Picture(41, 30);
  CScopeView* b = Picture(42, 30, QStringLiteral("/data/b.png"));
  CScopeView* c = Picture(43, 30);
  CThumbnailView& s = Open(live);
  Select({1});
  EXPECT_EQ(StripCommandEnabled(s, kCmdDbInsert), false) << "not connected";
  connected = true;
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {{{}, false}, {{0}, false}, {{1}, true}, {{0, 1}, true}};
  for (const Case& k : cases) {
    Select({});
    for (size_t n : k.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kCmdDbInsert), k.enabled) << k.selected.size() << " selected";
  }
  Select({3, 1, 2});
  ASSERT_TRUE(RunStripCommand(s, nullptr, kCmdDbInsert));
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(inserts[0], (std::vector<std::string>{"41", "42", "43"}));
  EXPECT_EQ(a->DbRecordKey(), "100");
  EXPECT_EQ(c->DbRecordKey(), "102");
  EXPECT_TRUE(b->DbRecordKey().isEmpty()) << "a picture with a file stays its file";
  // The live cell among the selected: nothing is inserted.
  Select({0, 1});
  RunStripCommand(s, nullptr, kCmdDbInsert);
  EXPECT_EQ(inserts.size(), 1u);
}

// While the strip is the active child, the main window's actions of its commands
// follow the strip's states and run its commands.
TEST_F(StripCommands, TheMainWindowsActionsReachTheActiveStrip) {
  OpenImageViews::SetCurrent(&list_);
  Picture(40, 30, QStringLiteral("/p/a.png"));
  Picture(40, 30, QStringLiteral("/p/b.png"));
  CMainFrame main(Branding{}, QStringLiteral("en"), {});
  main.SetChildFrameFactory([&main](const QString& kind, int resource) { return MakeThumbnailFrame(&main, kind, resource); });
  auto* frame = qobject_cast<CThumbnailFrame*>(main.CreateChildFrame(QStringLiteral("CThumbnailFrame"), 117, true));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(main.TabGroups()->ActiveChild(), frame);
  QAction* copy = main.Action(kStripCmdCopyFullPath);
  main.Routing().Update();
  EXPECT_FALSE(copy->isEnabled()) << "nothing selected";
  frame->View()->Items()[1]->selected = true;
  main.Routing().Update();
  ASSERT_TRUE(copy->isEnabled());
  QGuiApplication::clipboard()->clear();
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/p/b.png");
  OpenImageViews::SetCurrent(nullptr);
}

// The live cell alone selected: the live window's own colour composite, once the
// engine has a source.
class StripLiveComposite : public vgrab::testing::EngineTest {};

TEST_F(StripLiveComposite, TheLiveCellAloneRunsTheLiveWindowsComposite) {
  ResetLiveGeometry();
  TheLiveGeometry().videoWidth = 64;
  TheLiveGeometry().videoHeight = 48;
  ViewServices services;
  HVgrab engine = nullptr;
  services.live.engine = [&engine](const CScopeView*) { return engine; };
  std::vector<std::pair<CScopeView*, QSize>> opened;
  services.composite.openLive = [&](CScopeView* v, LiveCompositeSetup setup) {
    opened.emplace_back(v, QSize(setup.width, setup.height));
  };
  QWidget frame;
  auto* live = new CScopeView(&frame, kVideoKind, &services);
  OpenImageViews list;
  StripLiveSource source;
  source.view = [live] { return live; };
  CThumbnailView s(nullptr, &list, source, &services);
  s.Items()[0]->selected = true;
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), false) << "no engine";
  vgrab::testing::Script script;
  script.width = 64;
  script.height = 48;
  engine = Start(script);
  ASSERT_EQ(StripCommandEnabled(s, kStripCmdComposite), true);
  ASSERT_TRUE(RunStripCommand(s, nullptr, kStripCmdComposite));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, live);
  EXPECT_EQ(opened[0].second, QSize(64, 48));
  // A live composite open: off.
  services.composite.liveOpen = [] { return true; };
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), false);
  ResetLiveGeometry();
}

// Keeps the URLs the desktop is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { opened << url; }

 public:
  QList<QUrl> opened;
};

// File Properties, Browse Containing Folder and Open Containing Folder are the picture
// window's own commands on the one selected picture that has a file; the live cell, a
// picture without a file and two pictures leave them off.
TEST_F(StripCommands, TheFileCommandsActOnTheOneSelectedPictureWithAFile) {
  CScopeView* live = Live();
  Picture(40, 30, QStringLiteral("/data/pictures/a.png"));
  Picture(40, 30);
  Picture(40, 30, QStringLiteral("/data/b.png"));
  QStringList browsed;
  std::vector<int> panes;
  services_.browsing.browseFolder = [&](CScopeView*, const QString& folder) { browsed << folder; };
  services_.browsing.showPane = [&](int pane) { panes.push_back(pane); };
  CThumbnailView& s = Open(live);
  ASSERT_EQ(s.Items().size(), 4u);
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {
      {{1}, true}, {{0}, false}, {{2}, false}, {{1, 3}, false}, {{0, 1}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    Select({});
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kCmdBrowseFolder), c.enabled) << c.selected.size() << " selected";
    EXPECT_EQ(StripCommandEnabled(s, kCmdOpenFolder), c.enabled) << c.selected.size() << " selected";
    // The properties need the desktop's file manager as well.
    EXPECT_EQ(StripCommandEnabled(s, kCmdFileProperties), c.enabled && FileManagerAvailable());
  }
  Select({1});
  ASSERT_TRUE(RunStripCommand(s, nullptr, kCmdBrowseFolder));
  EXPECT_EQ(browsed, QStringList{"/data/pictures"});
  EXPECT_EQ(panes, std::vector<int>{kBrowseFoldersPane});
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
  ASSERT_TRUE(RunStripCommand(s, nullptr, kCmdOpenFolder));
  // Two selected: nothing opens.
  Select({1, 3});
  RunStripCommand(s, nullptr, kCmdOpenFolder);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/pictures"))});
}

// "External Application" hands the one selected picture to the program the settings
// name; with only the live cell selected it does nothing, and it is off without a
// program or with several cells selected.
TEST_F(StripCommands, TheExternalApplicationGetsTheOneSelectedPicture) {
  CScopeView* live = Live();
  Picture(40, 30, QStringLiteral("/data/a.png"));
  Picture(40, 30, QStringLiteral("/data/b.png"));
  QString program;
  std::vector<std::pair<QString, QStringList>> started;
  services_.handOn.externalProgram = [&] { return program; };
  services_.handOn.startProgram = [&](const QString& p, const QStringList& arguments) {
    started.emplace_back(p, arguments);
    return true;
  };
  CThumbnailView& s = Open(live);
  RecordingMessageSink sink;  // the quick save before the hand-over may say it cannot save
  Select({1});
  EXPECT_EQ(StripCommandEnabled(s, kCmdExternalApp), false) << "no program set";
  program = QStringLiteral("/usr/bin/viewer");
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {{{1}, true}, {{0}, true}, {{1, 2}, false}, {{}, false}};
  for (const Case& c : cases) {
    Select({});
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kCmdExternalApp), c.enabled) << c.selected.size() << " selected";
  }
  Select({0});
  ASSERT_TRUE(RunStripCommand(s, nullptr, kCmdExternalApp));
  EXPECT_TRUE(started.empty()) << "the live cell alone";
  Select({2});
  RunStripCommand(s, nullptr, kCmdExternalApp);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, program);
  EXPECT_EQ(started[0].second, QStringList{"/data/b.png"});
}

// The report commands take the selected pictures (never the live cell) in the order
// they were selected; the popup's entries name the templates listed at the time, and
// one past the list does nothing.
TEST_F(StripCommands, ReportsTakeTheSelectedPicturesInTheirSelectionOrder) {
  CScopeView* live = Live();
  CScopeView* a = Picture(40, 30);
  Picture(20, 10);
  CScopeView* c = Picture(30, 30);
  services_.handOn.appDataFiles = [](const QString& pattern) {
    return pattern == QLatin1String("*.docx") ? QStringList{"A & B.docx"} : QStringList{"C.xlsx"};
  };
  CThumbnailView& s = Open(live);
  Select({1});
  EXPECT_EQ(StripCommandEnabled(s, kCmdCurrentReport), false) << "no report engine";
  struct Report {
    std::vector<CScopeView*> views;
    std::vector<std::pair<size_t, size_t>> sizes;
    QString name;
  };
  std::vector<Report> reports;
  services_.handOn.generateViewsReport = [&](const std::vector<CScopeView*>& views, std::vector<Dib>& pictures,
                                             const QString& name) {
    Report& r = reports.emplace_back(Report{views, {}, name});
    for (const Dib& p : pictures) r.sizes.emplace_back(p.width(), p.height());
  };
  const struct {
    std::vector<size_t> selected;
    bool enabled;
  } states[] = {{{}, false}, {{0}, false}, {{0, 2}, true}, {{1}, true}};
  for (const auto& state : states) {
    Select({});
    for (size_t n : state.selected) s.Items()[n]->selected = true;
    for (const int command : {kCmdCurrentReport, kCmdFirstReport, kCmdLastReport})
      EXPECT_EQ(StripCommandEnabled(s, command), state.enabled) << command << " with " << state.selected.size();
  }

  Select({0, 1, 3});
  s.Items()[0]->selectionOrder = 1;
  s.Items()[3]->selectionOrder = 2;
  s.Items()[1]->selectionOrder = 3;
  EXPECT_TRUE(RunStripCommand(s, nullptr, kCmdCurrentReport));
  EXPECT_TRUE(RunStripCommand(s, nullptr, kCmdFirstReport + 1));
  EXPECT_TRUE(RunStripCommand(s, nullptr, kCmdFirstReport + 2));
  ASSERT_EQ(reports.size(), 2u) << "the third entry is past the list";
  for (const Report& r : reports) {
    EXPECT_EQ(r.views, (std::vector<CScopeView*>{c, a}));
    EXPECT_EQ(r.sizes, (std::vector<std::pair<size_t, size_t>>{{30, 30}, {40, 30}}));
  }
  EXPECT_EQ(reports[0].name, QString());
  EXPECT_EQ(reports[1].name, QStringLiteral("C.xlsx"));

  const std::unique_ptr<QMenu> menu(MakeStripContextMenu(
      nullptr, Edition::kStandard, [&](int command) { return StripCommandEnabled(s, command); }, [](int) {},
      ReportTemplates(services_)));
  QStringList entries;
  for (QMenu* popup : menu->findChildren<QMenu*>())
    for (QAction* action : popup->actions())
      if (action->objectName().toInt() >= kCmdFirstReport && action->objectName().toInt() <= kCmdLastReport)
        entries << action->objectName() + QLatin1Char(' ') + action->text() + (action->isEnabled() ? "" : " (off)");
  EXPECT_EQ(entries, (QStringList{"30650 A && B.docx", "30651 C.xlsx"}));
}

// Quick Save is on while a selected picture can be quick-saved (not for the live cell
// alone, nor for unchanged pictures alone); it saves every selected window, the live
// one included, the pictures under automatic names.
TEST_F(StripCommands, QuickSaveSavesEverySelectedWindowTheLiveOneToo) {
  QTemporaryDir dir;
  std::vector<unsigned> written;  // the widths of the pictures written
  int names = 0;
  services_.saving.road = [&](CScopeView*) {
    ViewSaveRoad road;
    road.quick.documents = dir.path().toStdString();
    road.quick.productFolder = "Kestrix";
    road.quick.buildPath = [&](const AutoSaveRequest&) {
      return std::optional<std::string>(dir.filePath(QStringLiteral("q%1.png").arg(++names)).toStdString());
    };
    road.quick.road.extensions = {false, "tif", "png"};
    road.quick.road.saveImage = [&](const std::string&, const Dib& picture, ImageInfo*) {
      written.push_back(picture.width());
      return 1;
    };
    road.quick.road.text = [](const char* key) { return std::string(key); };
    return road;
  };
  std::vector<CScopeView*> liveSaves;
  services_.saving.liveQuickSaveCommand = [&](CScopeView* v) {
    liveSaves.push_back(v);
    return true;
  };
  CScopeView* live = Live();
  Picture(41, 30);  // modified: a new picture
  Picture(42, 30);
  CScopeView* saved = Picture(43, 30);
  saved->SetFlag(CScopeView::kPictureModified, false);
  CThumbnailView& s = Open(live);
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {
      {{}, false}, {{0}, false}, {{3}, false}, {{0, 3}, false}, {{1}, true}, {{0, 1}, true}, {{3, 2}, true},
  };
  for (const Case& c : cases) {
    Select({});
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kCmdQuickSave), c.enabled) << c.selected.size() << " selected";
  }
  Select({0, 1, 3});
  RecordingMessageSink sink;
  ASSERT_TRUE(RunStripCommand(s, nullptr, kCmdQuickSave));
  EXPECT_EQ(liveSaves, std::vector<CScopeView*>{live});
  // Each selected window saves, in display order, the unchanged one as well (a quick
  // save of a picture without a file always writes one).
  EXPECT_EQ(written, (std::vector<unsigned>{41, 43}));
  EXPECT_TRUE(sink.texts.empty());
}

// Batch Save is on while a selected picture (not the live cell) has unsaved changes.
TEST_F(StripCommands, BatchSaveIsOnWhileASelectedPictureHasUnsavedChanges) {
  CScopeView* live = Live();
  Picture(40, 30);  // modified: a new picture
  Picture(40, 30, QStringLiteral("/data/b.png"))->SetFlag(CScopeView::kPictureModified, false);
  CThumbnailView& s = Open(live);
  struct Case {
    std::vector<size_t> selected;
    bool enabled;
  } const cases[] = {{{}, false}, {{0}, false}, {{1}, true}, {{2}, false}, {{0, 2}, false}, {{2, 1}, true}};
  for (const Case& c : cases) {
    Select({});
    for (size_t n : c.selected) s.Items()[n]->selected = true;
    EXPECT_EQ(StripCommandEnabled(s, kBatchSaveCmd), c.enabled) << c.selected.size() << " selected";
  }
}

}  // namespace
}  // namespace kestrix

#include "strip_commands_test.moc"

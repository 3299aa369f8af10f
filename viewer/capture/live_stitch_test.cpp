// The live stitching view: on a scripted stitcher whose reports the test sends through
// the stitcher's own callbacks (scrolling, colours, texts, failures, the region read-out,
// Freeze, the close question, the result), and on a simulated camera through the real
// camera library, the capture engine and pixwork's stitcher. Real waits with generous
// bounds, never speed checks.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/live_stitch.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "view/live_geometry.h"
#include "view/simulated_camera_engine.h"
#include "view/undo_store.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr uint32_t kRealWaitMs = 60000;

template <class Ready>
bool WaitReal(Ready ready) {
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    QCoreApplication::processEvents();
    win::SleepMs(5);
  }
  return true;
}

BITMAPINFOHEADER* Block24(int32_t w, int32_t h) {
  const size_t stride = size_t((w * 24 + 31) / 32 * 4);
  auto* b = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + stride * size_t(h)));
  b->biSize = sizeof(BITMAPINFOHEADER);
  b->biWidth = w;
  b->biHeight = h;
  b->biPlanes = 1;
  b->biBitCount = 24;
  b->biSizeImage = uint32_t(stride * size_t(h));
  return b;
}

// A stitcher that answers what the test scripts: the region it renders is one grey level.
struct Script {
  static inline int handle = 0;
  static inline int feeds = 0;
  static inline int reads = 0;
  static inline std::vector<std::string> stops;
  static inline BITMAPINFOHEADER* answer = nullptr;
  static void* Create(bool, int32_t, int32_t, int32_t, PixworkStitchProgress, PixworkStitchState, void*) {
    return &handle;
  }
  static void Start(void*) {}
  static void Feed(void*, void*, int32_t, int32_t, int32_t, int32_t) { ++feeds; }
  static int32_t Read(void*, void* rows, int32_t w, int32_t h, int32_t, int32_t, int32_t, int32_t) {
    ++reads;
    std::memset(rows, 0x40, size_t((w * 24 + 31) / 32 * 4) * size_t(h));
    return 0;
  }
  static BITMAPINFOHEADER* Stop(void*, bool keep, bool crop) {
    stops.push_back(std::to_string(keep) + std::to_string(crop));
    BITMAPINFOHEADER* a = std::exchange(answer, nullptr);
    if (!keep) std::free(a);
    return keep ? a : nullptr;
  }
  static void Delete(void*) {}
  static StitchEngineCalls Calls() {
    StitchEngineCalls c;
    c.create = &Create;
    c.setBudget = nullptr;
    c.start = &Start;
    c.feed = &Feed;
    c.readData = &Read;
    c.stop = &Stop;
    c.destroy = &Delete;
    return c;
  }
  static void Reset() {
    feeds = reads = 0;
    stops.clear();
    std::free(std::exchange(answer, nullptr));
  }
};

QImage Render(CStitchView& view) {
  QImage image(view.viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  view.viewport()->render(&image);
  return image;
}

class StitchViewScripted : public testing::Test {
 protected:
  void SetUp() override {
    Script::Reset();
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = 200;
    g.videoHeight = 150;
    services.profile = &profile;
    services.fitZoom = [](int, int) { return ZoomRatio{1, 1}; };
    SetTheUndoStore(&undo);
  }
  void TearDown() override {
    SetTheUndoStore(nullptr);
    ResetLiveGeometry();
    Script::Reset();
  }

  std::unique_ptr<CStitchView> Make(bool scrollMode = false, int width = 400, int height = 300) {
    StitchViewHooks hooks;
    hooks.calls = Script::Calls();
    hooks.activity = [this](bool on) { activity.push_back(on); };
    hooks.statusIcon = [this](int32_t match) { icons.push_back(match); };
    hooks.stopped = [this] { ++stopped; };
    auto view = std::make_unique<CStitchView>(nullptr, StitchLiveSource{}, StitchSettings{scrollMode, 0},
                                              std::move(hooks), &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(width, height);
    view->show();
    view->OnInitialUpdate();
    QCoreApplication::processEvents();
    return view;
  }

  // A report as the stitcher's worker sends it.
  static void Report(CStitchView& view, int32_t x, int32_t y, int32_t match = 1, float score = 0.5f,
                     int32_t changed = 0) {
    LiveStitchSession::OnProgress(&view.Session(), 0, 0, view.CanvasWidth(), view.CanvasHeight(), 0, 0, 1, x, y,
                                  match, score, changed, 0);
    QCoreApplication::processEvents();
  }
  static ViewPoint Scroll(const CStitchView& view) {
    return {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
  }

  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  UndoStore undo;
  std::vector<bool> activity;
  std::vector<int32_t> icons;
  int stopped = 0;
};

TEST(StitchScroll, TargetsOfOneDirection) {
  const ZoomRatio one{1, 1};
  struct Case {
    int client, canvas, frame, place, current;
    ZoomRatio zoom;
    bool centre;
    int target;
    const char* what;
  };
  const Case cases[] = {
      {1000, 800, 200, 400, 0, one, true, 0, "client larger than the canvas at 1/1"},
      {1000, 800, 200, 400, 0, one, false, 0, "the same without centring"},
      {150, 800, 200, 400, 30, one, true, 30, "client narrower than the frame keeps the position"},
      {400, 800, 200, 400, 0, one, true, 300, "centred"},
      {400, 800, 200, 410, 300, one, false, 300, "fully visible, not centred"},
      {400, 800, 200, 510, 300, one, false, 400, "left the view on the far side: centred, within the range"},
      {400, 800, 200, 250, 300, one, false, 150, "left the view on the near side"},
      {400, 1600, 400, 800, 0, {1, 2}, true, 300, "at half size"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StitchScrollTarget(c.client, c.canvas, c.frame, c.place, c.current, c.zoom, c.centre), c.target)
        << c.what;
}

TEST(StitchScroll, TheMatchColours) {
  struct Case {
    int32_t match;
    bool drawn;
    uint32_t rgb;
  };
  for (const Case c : {Case{0, false, 0}, Case{1, true, 0x00FF00}, Case{2, true, 0xFFFF00}, Case{3, true, 0xFF0000},
                       Case{4, true, 0xFFFF00}, Case{5, false, 0}}) {
    uint32_t rgb = 0;
    EXPECT_EQ(StitchMatchColour(c.match, &rgb), c.drawn) << c.match;
    if (c.drawn) EXPECT_EQ(rgb, c.rgb) << c.match;
  }
}

TEST_F(StitchViewScripted, StartsAtTheFirstFramesPlaceWithTheActivityBitAndNoPicture) {
  auto view = Make();
  EXPECT_EQ(activity, std::vector<bool>{true});
  EXPECT_EQ(view->CanvasWidth(), 800);
  EXPECT_EQ(view->CanvasHeight(), 600);
  EXPECT_EQ(view->Progress().frameX, 400);
  EXPECT_EQ(view->Progress().frameY, 300);
  EXPECT_FLOAT_EQ(view->Progress().percent, -1.0f);
  EXPECT_TRUE(view->IsStitching());
  EXPECT_FALSE(view->HasImage());
  EXPECT_FALSE(view->IsEditable());
  EXPECT_TRUE(view->NeedsBufferedPaint());
  EXPECT_TRUE(view->windowTitle().startsWith(xlate_qstring("ids_stitch")));
  // The first scroll puts the frame in the middle: its top edge is 600 - 300 - 150 - 1.
  EXPECT_EQ(view->FrameRect().topLeft() , QPoint(400 - Scroll(*view).x, 149 - Scroll(*view).y));
}

TEST_F(StitchViewScripted, AFrameMovingTenPixelsScrollsOnlyWhenItLeftTheViewAndNeverWithScrollMode) {
  for (const bool mode : {true, false}) {
    SCOPED_TRACE(mode ? "ScrollMode" : "no ScrollMode");
    auto view = Make(mode);
    Report(*view, 400, 300);
    const ViewPoint start = Scroll(*view);
    Report(*view, 410, 300);
    EXPECT_EQ(Scroll(*view), start) << "10 pixels: no scroll";
    if (!mode) {
      // Right up to the view's right edge it stays; one more step leaves the view.
      const int edge = start.x + view->viewport()->width() - 200;
      Report(*view, edge, 300);
      EXPECT_EQ(Scroll(*view), start);
      Report(*view, edge + 10, 300);
      EXPECT_NE(Scroll(*view).x, start.x) << "the frame left the view";
    } else {
      Report(*view, 430, 300);
      EXPECT_NE(Scroll(*view).x, start.x) << "past the 16-pixel threshold the frame is centred";
    }
  }
}

TEST_F(StitchViewScripted, FreezeHoldsFramesAndScrollingBackUntilUnfrozen) {
  auto view = Make();
  uint8_t pixel[4] = {};
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 1);
  EXPECT_FALSE(view->FreezeChecked());
  view->OnFreeze();
  EXPECT_TRUE(view->FreezeChecked());
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 1) << "frozen: nothing reaches the stitcher";
  const ViewPoint held = Scroll(*view);
  Report(*view, 50, 50);
  EXPECT_EQ(Scroll(*view), held) << "frozen: the view does not follow";
  view->OnFreeze();
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 2);
  Report(*view, 40, 50);
  EXPECT_NE(Scroll(*view), held) << "unfrozen: it follows again";
}

TEST_F(StitchViewScripted, TheCloseQuestionFeedsNothingAndAConfirmedCloseEndsWithoutAResult) {
  auto view = Make();
  uint8_t pixel[4] = {};
  const bool cancelled = view->QueryCloseWith([&] {
    LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
    return false;
  });
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(Script::feeds, 0) << "nothing fed while asked";
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 1) << "a cancelled close resumes feeding";
  EXPECT_TRUE(view->QueryCloseWith([] { return true; }));
  Script::answer = Block24(10, 10);
  view.reset();  // the window goes
  EXPECT_EQ(Script::stops, std::vector<std::string>{"01"}) << "stopped without keeping";
  EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(StitchViewScripted, MatchStatesDrawTheirColoursAndOnlyAPositivePercentageShowsText) {
  RecordingMessageSink messages;  // the stop at the end has no result to show
  auto view = Make();
  struct Case {
    int32_t match;
    QColor colour;  // invalid: no rectangle
  };
  for (const Case c : {Case{1, QColor(0, 255, 0)}, Case{3, QColor(255, 0, 0)}, Case{2, QColor(255, 255, 0)},
                       Case{4, QColor(255, 255, 0)}, Case{0, QColor()}, Case{5, QColor()}}) {
    Report(*view, 400, 300, c.match, 0.5f);
    const QImage image = Render(*view);
    const QRect f = view->FrameRect();
    // Just outside the frame, where the rectangle's stroke lies.
    const QColor edge = image.pixelColor(f.left() + f.width() / 2, f.top() - 1);
    EXPECT_EQ(edge, c.colour.isValid() ? c.colour : QColor(0x40, 0x40, 0x40)) << c.match;
  }
  const auto textBand = [&](float score) {
    Report(*view, 400, 300, 1, score);
    const QRect f = view->FrameRect();
    return Render(*view).copy(f.left(), f.top() - 40, f.width(), 36);
  };
  const QImage none = textBand(-0.01f);
  EXPECT_EQ(textBand(0.0f), none) << "0% shows no text";
  EXPECT_NE(textBand(0.5f), none) << "50% does";
  view->StopStitch(true);
  EXPECT_FLOAT_EQ(view->Progress().percent, -1.0f);
  EXPECT_EQ(view->Progress().match, 0);
}

TEST_F(StitchViewScripted, TheGrowingStateShowsItsTextAndFailuresStopWithTheResultKeptAndTheirMessage) {
  {
    RecordingMessageSink messages;
    auto view = Make();
    Report(*view, 400, 300, 1, -0.01f);
    const QRect f = view->FrameRect();
    const QImage before = Render(*view).copy(f.left(), f.top() - 60, f.width(), 56);
    LiveStitchSession::OnState(&view->Session(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Session().EngineState(), 3);
    EXPECT_NE(Render(*view).copy(f.left(), f.top() - 60, f.width(), 56), before) << "ids_stitchexpand shown";
    EXPECT_TRUE(view->IsStitching()) << "no failure";
    EXPECT_TRUE(messages.texts.isEmpty());
  }
  struct Case {
    int32_t code;
    const char* key;
  };
  for (const Case c : {Case{1, "ids_errgeneric"}, Case{2, "ids_memory"}, Case{4, "ids_memory"}}) {
    SCOPED_TRACE(c.code);
    Script::Reset();
    RecordingMessageSink messages;
    auto view = Make();
    Script::answer = Block24(300, 200);
    LiveStitchSession::OnState(&view->Session(), c.code);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->IsStitching());
    EXPECT_EQ(Script::stops, std::vector<std::string>{"11"});
    EXPECT_TRUE(view->HasImage()) << "the result is kept";
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], xlate_qstring(c.key));
    EXPECT_EQ(messages.icons[0], MessageIcon::Warning);
  }
}

TEST_F(StitchViewScripted, TheResultCarriesCaptureDpiAndStartsItsHistoryWithOpen) {
  profile.WriteProfileInt("Settings", "CaptureDPI", 300);
  auto view = Make();
  icons.clear();
  Script::answer = Block24(320, 240);
  view->StopStitch(true);
  ASSERT_TRUE(view->HasImage());
  EXPECT_EQ(view->Picture().header().biXPelsPerMeter, 300);
  EXPECT_EQ(view->Picture().header().biYPelsPerMeter, 300);
  EXPECT_TRUE(view->IsEditable());
  const UndoHistory& history = undo.FindUndoHistory(view.get());
  ASSERT_FALSE(history.steps.empty());
  EXPECT_EQ(history.steps[0].name, xlate_string("ids_open"));
  EXPECT_EQ(icons, std::vector<int32_t>{0}) << "the status icon is reset";
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(view->FreezeEnabled());
  view->StopStitch(true);
  EXPECT_EQ(stopped, 1) << "once";
}

TEST_F(StitchViewScripted, AStopWithoutAResultSaysSoOnceAndLeavesNoPicture) {
  RecordingMessageSink messages;
  auto view = Make();
  view->StopStitch(true);
  EXPECT_FALSE(view->HasImage());
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts[0], xlate_qstring("ids_stitchfail"));
}

TEST_F(StitchViewScripted, TheRegionIsReadAgainOnlyWhenStale) {
  auto view = Make(false, 300, 200);
  Render(*view);
  const int first = Script::reads;
  EXPECT_GE(first, 1);
  Render(*view);
  EXPECT_EQ(Script::reads, first) << "nothing new: the buffer is drawn again";
  Report(*view, view->Progress().frameX, view->Progress().frameY, 1, 0.5f, 1);
  Render(*view);
  EXPECT_EQ(Script::reads, first + 1) << "new content";
  // A small scroll stays inside the region (half a frame around the visible part).
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 20);
  QCoreApplication::processEvents();
  Render(*view);
  EXPECT_EQ(Script::reads, first + 1) << "a scroll inside the region";
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 150);
  QCoreApplication::processEvents();
  Render(*view);
  EXPECT_EQ(Script::reads, first + 2) << "a scroll out of the region";
  view->SetZoom(1, 2);
  Render(*view);
  EXPECT_EQ(Script::reads, first + 3) << "a zoom change";
}

// The real road: a simulated camera streaming a still pattern through the capture
// engine into pixwork's stitcher: every frame lands on the first.
class StitchViewLive : public StitchViewScripted {
 protected:
  void SetUp() override {
    StitchViewScripted::SetUp();
    engine = camera.get();
    ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
    ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
    LiveGeometry& g = TheLiveGeometry();
    ASSERT_EQ(vgrab_video_size(engine, &g.videoWidth, &g.videoHeight), 0);
    ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0; }));
  }
  SimulatedCameraEngine camera;
  HVgrab engine = nullptr;
};

TEST_F(StitchViewLive, FramesOfAStillCameraMatchOnTheFirstAndTheStopKeepsTheCanvas) {
  StitchViewHooks hooks;
  hooks.calls.feed = &StitchPushFrame;
  hooks.activity = [this](bool on) { activity.push_back(on); };
  hooks.statusIcon = [this](int32_t match) { icons.push_back(match); };
  auto view = std::make_unique<CStitchView>(nullptr, StitchLiveSource{engine, true}, StitchSettings{}, std::move(hooks),
                                            &services);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->resize(640, 480);
  view->show();
  view->OnInitialUpdate();
  const int32_t w = GetLiveWidth(), h = GetLiveHeight();
  ASSERT_TRUE(WaitReal([&] { return view->Progress().match == 1 && view->Progress().percent > 30; }));
  EXPECT_EQ(view->Progress().frameX, 2 * w) << "the still picture stays where the first frame went";
  EXPECT_EQ(view->Progress().frameY, 2 * h);
  EXPECT_EQ(icons.back(), 1);
  view->StopStitch(true);
  ASSERT_TRUE(view->HasImage());
  EXPECT_EQ(int(view->Picture().width()), w) << "cropped to the placed frames";
  EXPECT_EQ(int(view->Picture().height()), h);
  EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kestrix

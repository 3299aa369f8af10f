// The live stitching view: on a scripted stitcher whose reports the test sends through
// the stitcher's own callbacks (scrolling, colours, texts, failures, the region read-out,
// Freeze, the close question, the result), and on a simulated camera through the real
// camera library, the capture engine and pixwork's stitcher. Real waits with generous
// bounds, never speed checks.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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

// The condition is tested before the deadline, so one that already holds costs no wait. Events are
// pumped between the tests because the worker's reports reach the view through the event loop;
// without that, a wait for the view's progress would run to its end.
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
  // A row is rounded up to four bytes: 10 pixels need 30 bytes and get 32, while 320 pixels need
  // 960 and get just that.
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

// A canvas rectangle the view asked for (left and bottom from the canvas bottom) and the
// size it was rendered at.
struct StitchRead {
  // The first two are pixels of the buffer, the other four canvas pixels. At 1/1 both sizes agree;
  // at 1/2 a source of 800 by 600 fills a buffer of 400 by 300.
  int32_t width, height, left, bottom, sourceWidth, sourceHeight;
};

// A stitcher that answers what the test scripts: the region it renders is one grey level,
// or what pixwork's stitcher `canvas` renders when one is set.
struct Script {
  static inline int handle = 0;
  static inline int feeds = 0;
  static inline int reads = 0;
  static inline std::vector<StitchRead> read;
  // Borrowed: the fixture that sets it also clears it before it deletes the stitcher.
  static inline void* canvas = nullptr;
  static inline std::vector<std::string> stops;
  static inline BITMAPINFOHEADER* answer = nullptr;
  static void* Create(bool, int32_t, int32_t, int32_t, PixworkStitchProgress, PixworkStitchState, void*) {
    return &handle;
  }
  static void Start(void*) {}
  static void Feed(void*, void*, int32_t, int32_t, int32_t, int32_t) { ++feeds; }
  // Each call is both counted and recorded, so a test can tell whether the view read at all and
  // which rectangle it asked for. The grey fill writes three bytes a pixel and leaves the padding
  // at the end of each row alone. Zero means success.
  static int32_t Read(void*, void* rows, int32_t stride, int32_t w, int32_t h, int32_t left, int32_t bottom,
                      int32_t sw, int32_t sh) {
    ++reads;
    read.push_back({w, h, left, bottom, sw, sh});
    if (canvas != nullptr) return pixwork_stitch_readrows(canvas, rows, stride, w, h, left, bottom, sw, sh);
    for (int32_t y = 0; y < h; ++y)
      std::memset(static_cast<uint8_t*>(rows) + size_t(y) * size_t(stride), 0x40, size_t(w) * 3);
    return 0;
  }
  // The two digits recorded are keep and crop, so "11" is a kept, cropped stop and "01" one that
  // throws the canvas away. A kept block belongs to the caller; otherwise it is freed here and
  // null returned.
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
    // The session has to manage with a stitcher that has no budget entry.
    c.setBudget = nullptr;
    c.start = &Start;
    c.feed = &Feed;
    c.readData = &Read;
    c.stop = &Stop;
    c.destroy = &Delete;
    return c;
  }
  // An answer that no stop collected is still owned here, so it is freed rather than just
  // forgotten.
  static void Reset() {
    feeds = reads = 0;
    read.clear();
    canvas = nullptr;
    stops.clear();
    std::free(std::exchange(answer, nullptr));
  }
};

// Painting is also what makes the view read its region, so the tests call this before they look at
// the reads. The magenta ground shows through wherever the view painted nothing.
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
    // The view takes its frame size from this shared geometry, so it has to be set before a view
    // is made. Frames of 200 by 150 give the canvas of 800 by 600 that the tests count on.
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = 200;
    g.videoHeight = 150;
    services.profile = &profile;
    // At 1/1 a canvas pixel is a viewport pixel, so the tests can compare frame places and scroll
    // positions without converting.
    services.fitZoom = [](int, int) { return ZoomRatio{1, 1}; };
    SetTheUndoStore(&undo);
  }
  // The undo store is a member of the fixture, so the global pointer to it has to be cleared
  // before the fixture goes. The views are locals of the test bodies and are already gone by now.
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
    // The empty source means no camera: frames and reports come only from the test's own calls of
    // the session's callbacks.
    auto view = std::make_unique<CStitchView>(nullptr, StitchLiveSource{}, StitchSettings{scrollMode, 0},
                                              std::move(hooks), &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(width, height);
    view->show();
    // The first scroll is worked out from the size of the viewport, so the view is resized and
    // shown before this call.
    view->OnInitialUpdate();
    QCoreApplication::processEvents();
    return view;
  }

  // A report as the stitcher's worker sends it.
  static void Report(CStitchView& view, int32_t x, int32_t y, int32_t match = 1, float score = 0.5f,
                     int32_t changed = 0) {
    // The canvas size sent is the one the view already has, so a report made here never grows the
    // canvas. The place x, y counts from the canvas's lower left corner, and the score is a
    // fraction, 0.5 for 50%. The events are processed before returning, so callers can look at the
    // result at once.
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
  // Centring puts the frame's middle in the client's: 400 + 200 / 2 - 400 / 2 = 300. The result
  // stays within 0 and canvas less client: a frame at 510 ends at 710, past the visible 300 to
  // 700, and its centre target of 410 is cut to 800 - 400 = 400. At 1/2 the canvas, frame and
  // place are halved first, to 800, 200 and 400, which gives 300 again.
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
  // The states 0 and 5 draw nothing, and for them the colour is not looked at.
  for (const Case c : {Case{0, false, 0}, Case{1, true, 0x00FF00}, Case{2, true, 0xFFFF00}, Case{3, true, 0xFF0000},
                       Case{4, true, 0xFFFF00}, Case{5, false, 0}}) {
    uint32_t rgb = 0;
    EXPECT_EQ(StitchMatchColour(c.match, &rgb), c.drawn) << c.match;
    if (c.drawn) {
      EXPECT_EQ(rgb, c.rgb) << c.match;
    }
  }
}

TEST_F(StitchViewScripted, StartsAtTheFirstFramesPlaceWithTheActivityBitAndNoPicture) {
  auto view = Make();
  EXPECT_EQ(activity, std::vector<bool>{true});
  // The canvas starts at four frames each way, 4 * 200 by 4 * 150, with the first frame two frames
  // in from the left and from the bottom.
  EXPECT_EQ(view->CanvasWidth(), 800);
  EXPECT_EQ(view->CanvasHeight(), 600);
  EXPECT_EQ(view->Progress().frameX, 400);
  EXPECT_EQ(view->Progress().frameY, 300);
  // A negative percentage stands for no match value yet, which keeps it apart from a real 0%.
  EXPECT_FLOAT_EQ(view->Progress().percent, -1.0f);
  EXPECT_TRUE(view->IsStitching());
  EXPECT_FALSE(view->HasImage());
  EXPECT_FALSE(view->IsEditable());
  EXPECT_TRUE(view->NeedsBufferedPaint());
  EXPECT_TRUE(view->windowTitle().startsWith(xlate_qstring("ids_stitch")));
  // The first scroll puts the frame in the middle: its top edge is 600 - 300 - 150 - 1.
  EXPECT_EQ(view->FrameRect().topLeft() , QPoint(400 - Scroll(*view).x, 149 - Scroll(*view).y));
}

// The canvas has no picture, yet it is drawn at the view's zoom: the zoom box shows that
// zoom when the view starts, changes zoom and becomes active again.
TEST_F(StitchViewScripted, TheZoomBoxShowsTheCanvasZoom) {
  std::vector<ZoomRatio> shown;
  services.showZoom = [&](ZoomRatio z) { shown.push_back(z); };
  // Replaced before the view is made, because the view asks for its zoom while it opens.
  services.fitZoom = [](int, int) { return ZoomRatio{1, 5}; };
  auto view = Make();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().numerator, 1);
  EXPECT_EQ(shown.back().denominator, 5);
  view->SetZoom(1, 2);
  EXPECT_EQ(shown.back().denominator, 2);
  // Cleared so that the one entry counted below can only come from the activation.
  shown.clear();
  view->OnActivateView();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].denominator, 2);
}

TEST_F(StitchViewScripted, AFrameMovingTenPixelsScrollsOnlyWhenItLeftTheViewAndNeverWithScrollMode) {
  // Both modes ignore a move of 10 pixels, but for different reasons: with ScrollMode it is below
  // the threshold, without it the frame is still wholly visible.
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
      // 30 pixels from the first place, so over the threshold although the frame is still in view.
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
  // OnFreeze toggles: this first call freezes, the second one below releases.
  view->OnFreeze();
  EXPECT_TRUE(view->FreezeChecked());
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 1) << "frozen: nothing reaches the stitcher";
  const ViewPoint held = Scroll(*view);
  // Far from the first place, so a view that was following would certainly have scrolled.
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
  // The question is passed in as a function, which lets the test send a frame at the very moment
  // the question is open. Answering false cancels the close.
  const bool cancelled = view->QueryCloseWith([&] {
    LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
    return false;
  });
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(Script::feeds, 0) << "nothing fed while asked";
  LiveStitchSession::FrameHook(&view->Session(), pixel, 200, 150, 8, 0);
  EXPECT_EQ(Script::feeds, 1) << "a cancelled close resumes feeding";
  EXPECT_TRUE(view->QueryCloseWith([] { return true; }));
  // The window goes with a canvas available, so the stop has something to throw away: keep is 0,
  // and the scripted stitcher frees the block.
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
  // The states without a rectangle come last, after coloured ones, so a rectangle left standing
  // would be seen. Where none is drawn, the pixel shows the 0x40 grey that the scripted read fills
  // in.
  for (const Case c : {Case{1, QColor(0, 255, 0)}, Case{3, QColor(255, 0, 0)}, Case{2, QColor(255, 255, 0)},
                       Case{4, QColor(255, 255, 0)}, Case{0, QColor()}, Case{5, QColor()}}) {
    Report(*view, 400, 300, c.match, 0.5f);
    const QImage image = Render(*view);
    const QRect f = view->FrameRect();
    // Just outside the frame, where the rectangle's stroke lies.
    const QColor edge = image.pixelColor(f.left() + f.width() / 2, f.top() - 1);
    EXPECT_EQ(edge, c.colour.isValid() ? c.colour : QColor(0x40, 0x40, 0x40)) << c.match;
  }
  // The band is 36 rows high and starts 40 above the frame, so it ends 4 rows short of it and
  // leaves out the rectangle's stroke. Only text can make two bands differ.
  const auto textBand = [&](float score) {
    Report(*view, 400, 300, 1, score);
    const QRect f = view->FrameRect();
    return Render(*view).copy(f.left(), f.top() - 40, f.width(), 36);
  };
  const QImage none = textBand(-0.01f);
  EXPECT_EQ(textBand(0.0f), none) << "0% shows no text";
  EXPECT_NE(textBand(0.5f), none) << "50% does";
  view->StopStitch(true);
  // The stop takes the progress back to its starting values, so no colour or percentage stays
  // behind.
  EXPECT_FLOAT_EQ(view->Progress().percent, -1.0f);
  EXPECT_EQ(view->Progress().match, 0);
}

TEST_F(StitchViewScripted, TheGrowingStateShowsItsTextAndFailuresStopWithTheResultKeptAndTheirMessage) {
  {
    RecordingMessageSink messages;
    auto view = Make();
    // The negative score keeps the percentage text away, so the only thing that can change the
    // band below is the text of state 3.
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
    // The stops and the answer of the round before would otherwise be counted in this one.
    Script::Reset();
    RecordingMessageSink messages;
    auto view = Make();
    // The answer has to be in place before the state arrives, because the view stops the stitcher
    // by itself while the events are processed.
    Script::answer = Block24(300, 200);
    LiveStitchSession::OnState(&view->Session(), c.code);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->IsStitching());
    // A failure stops with keep and crop set, so what was stitched up to then is not lost.
    EXPECT_EQ(Script::stops, std::vector<std::string>{"11"});
    EXPECT_TRUE(view->HasImage()) << "the result is kept";
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], xlate_qstring(c.key));
    EXPECT_EQ(messages.icons[0], MessageIcon::Warning);
  }
}

TEST_F(StitchViewScripted, TheResultCarriesCaptureDpiAndStartsItsHistoryWithOpen) {
  // Written before the view is made. The picture's header takes the 300 as it is, not converted to
  // pixels per metre.
  profile.WriteProfileInt("Settings", "CaptureDPI", 300);
  auto view = Make();
  // Drops the icons sent while the view opened, so the list compared below holds only what the
  // stop sends.
  icons.clear();
  Script::answer = Block24(320, 240);
  view->StopStitch(true);
  ASSERT_TRUE(view->HasImage());
  EXPECT_EQ(view->Picture().header().biXPelsPerMeter, 300);
  EXPECT_EQ(view->Picture().header().biYPelsPerMeter, 300);
  EXPECT_TRUE(view->IsEditable());
  // The history is found by the view's address, so it has to be looked up while the view lives.
  const UndoHistory& history = undo.FindUndoHistory(view.get());
  ASSERT_FALSE(history.steps.empty());
  EXPECT_EQ(history.steps[0].name, xlate_string("ids_open"));
  EXPECT_EQ(icons, std::vector<int32_t>{0}) << "the status icon is reset";
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(view->FreezeEnabled());
  // A second stop must change nothing: the listener is not told again.
  view->StopStitch(true);
  EXPECT_EQ(stopped, 1) << "once";
}

TEST_F(StitchViewScripted, AStopWithoutAResultSaysSoOnceAndLeavesNoPicture) {
  RecordingMessageSink messages;
  auto view = Make();
  // No answer was scripted, so the stitcher returns null although it was asked to keep the canvas.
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
  // Same place, but marked as changed: the view does not scroll, so the read that follows can only
  // be due to the new content.
  Report(*view, view->Progress().frameX, view->Progress().frameY, 1, 0.5f, 1);
  Render(*view);
  EXPECT_EQ(Script::reads, first + 1) << "new content";
  // A small scroll stays inside the region (half a frame around the visible part).
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 20);
  QCoreApplication::processEvents();
  Render(*view);
  EXPECT_EQ(Script::reads, first + 1) << "a scroll inside the region";
  // Half a frame is 100 pixels. The 20 before stayed within that; this step brings the total to
  // 150 or more, even where the scroll range cuts it short, and so leaves the region.
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 150);
  QCoreApplication::processEvents();
  Render(*view);
  EXPECT_EQ(Script::reads, first + 2) << "a scroll out of the region";
  view->SetZoom(1, 2);
  Render(*view);
  EXPECT_EQ(Script::reads, first + 3) << "a zoom change";
}

// The viewport's paints, as the program's event loop delivers them.
class PaintCount final : public QObject {
 public:
  explicit PaintCount(QWidget* viewport) { viewport->installEventFilter(this); }
  // Only looks on: returning false lets the viewport handle the event, so the paint still takes
  // place.
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
  // Delivers everything posted, the repaint requests of what it delivers included.
  int Drained() {
    // Delivering one event may post another, such as a repaint after a scroll, hence several
    // passes. The count goes back to zero at the end, so each call tells the paints since the last
    // one.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents();
    return std::exchange(paints, 0);
  }
  int paints = 0;
};

// A report updates the match, the status, the scroll position and the region; all of it
// is shown by one paint.
TEST_F(StitchViewScripted, OneReportIsShownByOnePaint) {
  auto view = Make(false, 300, 200);
  PaintCount count(view->viewport());
  // Throws away the paints of the opening window.
  count.Drained();
  struct Case {
    int32_t dx, grow, match, changed;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 1, 0, "the same place, nothing new"},
      {5, 0, 1, 1, "a placed frame inside the view"},
      {400, 0, 1, 1, "a placed frame that left the view: it scrolls"},
      {0, 400, 4, 1, "the canvas grew"},
      {0, 0, 3, 0, "lost"},
  };
  for (const Case& c : cases) {
    const ViewPoint before = Scroll(*view);
    // Called directly because Report cannot grow the canvas and would process the events itself.
    // Nothing is shown until Drained runs, so every paint the report causes is counted there. The
    // places are relative to the last report, so the rows build on each other.
    LiveStitchSession::OnProgress(&view->Session(), 0, 0, view->CanvasWidth() + c.grow, view->CanvasHeight(), 0, 0, 1,
                                  view->Progress().frameX + c.dx, view->Progress().frameY, c.match, 0.5f, c.changed,
                                  0);
    EXPECT_EQ(count.Drained(), 1) << c.what;
    if (c.dx > 300) {
      EXPECT_NE(Scroll(*view), before) << c.what;
    }
  }
}

TEST(StitchRegion, AChangedSpanBecomesWholeResamplingPeriodsOfTheBuffer) {
  struct Case {
    int region, buffer;
    StitchSpan changed;
    StitchSpan bufferPart, canvasPart;
    const char* what;
  };
  // The span is widened by one pixel each side, rounded outwards to whole periods and cut to the
  // region. At 1000 to 400 a period is 5 canvas and 2 buffer pixels: 100 to 300 becomes 99 to 301,
  // then 95 to 305, which is 38 to 122 in the buffer. 7 and 3 share no divisor, so the one period
  // is everything. A span from 1001 misses the region even with its extra pixel, which is 1000.
  const Case cases[] = {
      {1000, 1000, {100, 200}, {99, 202}, {99, 202}, "1/1: the span and one pixel around it"},
      {1000, 400, {100, 200}, {38, 84}, {95, 210}, "2/5: whole periods of 5 canvas pixels"},
      {1000, 500, {0, 10}, {0, 6}, {0, 12}, "1/2 at the region's start"},
      {1000, 400, {950, 100}, {378, 22}, {945, 55}, "reaching past the region's end"},
      {100, 200, {10, 20}, {18, 44}, {9, 22}, "2/1: every canvas pixel its own period"},
      {7, 3, {2, 1}, {0, 3}, {0, 7}, "sizes without a common divisor: the whole"},
      {1000, 400, {-300, 200}, {0, 0}, {0, 0}, "before the region"},
      {1000, 400, {1001, 50}, {0, 0}, {0, 0}, "after the region"},
  };
  for (const Case& c : cases) {
    const StitchPartSpan got = StitchChangedPart(c.region, c.buffer, c.changed);
    EXPECT_EQ(got.buffer.start, c.bufferPart.start) << c.what;
    EXPECT_EQ(got.buffer.length, c.bufferPart.length) << c.what;
    EXPECT_EQ(got.canvas.start, c.canvasPart.start) << c.what;
    EXPECT_EQ(got.canvas.length, c.canvasPart.length) << c.what;
  }
}

// pixwork's stitcher for the view's frame size, its first frame placed, under the
// scripted stitcher's read-out.
class StitchViewRealCanvas : public StitchViewScripted {
 protected:
  void SetUp() override {
    // The base class clears Script::canvas, so it has to run before the pointer is set.
    StitchViewScripted::SetUp();
    stitcher = pixwork_stitch_new(true, 200, 150, 0, &OnPlaced, nullptr, &placed);
    ASSERT_NE(stitcher, nullptr);
    pixwork_stitch_start(stitcher);
    Script::canvas = stitcher;
  }
  void TearDown() override {
    // Cleared first, so that no read can reach a deleted stitcher. Deleting it before the fixture
    // goes also ends its use of placed, whose address it holds.
    Script::canvas = nullptr;
    pixwork_stitch_delete(stitcher);
    StitchViewScripted::TearDown();
  }
  // Written by the stitcher's callback and read by the test, hence atomic. The count is raised
  // last, so a test that sees the new count also sees the place that belongs to it.
  struct Placed {
    std::atomic<int> count{0};
    std::atomic<int32_t> x{0}, y{0};
  };
  static void OnPlaced(void* context, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t x,
                       int32_t y, int32_t, float, int32_t changed, int32_t) {
    auto* placed = static_cast<Placed*>(context);
    // A report without new content is no placement and must not raise the count that PlaceFrameAt
    // waits for.
    if (changed == 0) return;
    placed->x = x;
    placed->y = y;
    placed->count.fetch_add(1);
  }
  // The frame `column` pixels into a random texture, fed to the stitcher until placed.
  bool PlaceFrameAt(int column) {
    constexpr int kTextureWidth = 600;
    if (texture.empty()) {
      texture.resize(size_t(kTextureWidth) * 3 * 150);
      // A fixed seed gives the same texture in every run.
      uint32_t seed = 12345;
      for (uint8_t& b : texture) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    }
    // 200 pixels of three bytes are 600 bytes, already a multiple of four, so the rows need no
    // padding.
    std::vector<uint8_t> rows(size_t(600) * 150);
    for (int y = 0; y < 150; ++y)
      std::memcpy(&rows[size_t(y) * 600], &texture[(size_t(y) * kTextureWidth + size_t(column)) * 3], 600);
    const int before = placed.count.load();
    StitchPushFrame(stitcher, rows.data(), 200, 150, 8, 0);
    return WaitReal([&] { return placed.count.load() == before + 1; });
  }
  // The stitcher's report of its last placed frame, handed to the view as its worker does.
  void ReportPlaced(CStitchView& view) { Report(view, placed.x.load(), placed.y.load(), 1, 0.9f, 1); }

  // The region as one read of the whole would render it.
  static Dib WholeRead(const CStitchView& view) {
    const QRect r = view.RegionRect();
    Dib whole = DibAllocateZeroed(view.RegionBuffer().width(), view.RegionBuffer().height(), 24);
    if (!whole.empty() &&
        pixwork_stitch_readdata(Script::canvas, DibGetBits(whole), int32_t(whole.width()), int32_t(whole.height()),
                                r.left(), view.CanvasHeight() - (r.top() + r.height()), r.width(), r.height()) != 0) {
      whole.reset();
    }
    return whole;
  }
  // Both must have the same size and 24 bits: the sizes and the stride come from the first one
  // only. The padding of the rows is not compared.
  static int LargestDifference(const Dib& a, const Dib& b) {
    int largest = 0;
    const uint8_t* p = DibGetBits(a);
    const uint8_t* q = DibGetBits(b);
    for (size_t y = 0; y < a.height(); ++y)
      for (size_t x = 0; x < a.width() * 3; ++x) {
        const size_t at = y * DibStride(a) + x;
        largest = std::max(largest, std::abs(int(p[at]) - int(q[at])));
      }
    return largest;
  }

  void* stitcher = nullptr;
  Placed placed;
  std::vector<uint8_t> texture;
};

TEST_F(StitchViewRealCanvas, APlacedFrameIsReadAgainAloneAndTheBufferEqualsAWholeRead) {
  // The region's sides are whole steps of each zoom's denominator, so the part is
  // resampled exactly as the whole is: equal to the last level, 3/4 and 2/5 included.
  const ZoomRatio zooms[] = {{1, 1}, {1, 2}, {2, 5}, {1, 4}, {3, 4}, {2, 1}};
  // A client larger than the canvas at every zoom: the region is the whole canvas and
  // never scrolls, so every read after a placement is the placement's.
  auto view = Make(false, 1700, 1300);
  // The first frame sets the origin; the later ones are matched against it.
  ASSERT_TRUE(PlaceFrameAt(0));
  ReportPlaced(*view);
  int column = 0;
  for (const ZoomRatio zoom : zooms) {
    SCOPED_TRACE(testing::Message() << zoom.numerator << "/" << zoom.denominator);
    view->SetZoom(zoom.numerator, zoom.denominator);
    Render(*view);
    ASSERT_FALSE(view->RegionBuffer().empty());
    const QRect region = view->RegionRect();
    ASSERT_FALSE(Script::read.empty());
    EXPECT_EQ(Script::read.back().sourceWidth, region.width()) << "a zoom change reads the whole region";
    EXPECT_EQ(Script::read.back().sourceHeight, region.height());
    // The next frame, a little further right, brings new texture over the checker.
    const int reads = Script::reads;
    // 12 columns of new texture a round, while 188 of the frame's 200 still overlap the last one
    // for the match.
    column += 12;
    ASSERT_TRUE(PlaceFrameAt(column));
    ReportPlaced(*view);
    Render(*view);
    ASSERT_EQ(Script::reads, reads + 1);
    const StitchRead part = Script::read.back();
    const int32_t x = placed.x.load(), y = placed.y.load();
    // The part must cover the frame and the one pixel around it: from x - 1 to x + 201 across and
    // y - 1 to y + 151 up.
    EXPECT_LE(part.left, x - 1);
    EXPECT_LE(part.bottom, y - 1);
    EXPECT_GE(part.left + part.sourceWidth, x + 201);
    EXPECT_GE(part.bottom + part.sourceHeight, y + 151);
    EXPECT_LT(int64_t(part.sourceWidth) * part.sourceHeight, int64_t(region.width()) * region.height())
        << "only the frame's rectangle";
    const Dib expected = WholeRead(*view);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(LargestDifference(view->RegionBuffer(), expected), 0);
  }
}

TEST_F(StitchViewScripted, APlacementOutsideTheRegionReadsNothingAndOtherChangesReadTheWhole) {
  auto view = Make(false, 300, 200);
  view->OnFreeze();  // the view follows no frame: the region stays where it is
  Render(*view);
  const QRect region = view->RegionRect();
  // If the region were the whole canvas, no placement could lie outside it.
  ASSERT_LT(region.width(), view->CanvasWidth());
  const int reads = Script::reads;
  // The frame covers 0 to 200 across, while the region starts around 250: the scroll of about 350
  // less half a frame.
  Report(*view, 0, 0, 1, 0.5f, 1);  // the canvas's lower left corner
  Render(*view);
  EXPECT_EQ(Script::reads, reads) << "a placement outside the region";
  // Changed content with a match state other than a placed one does not tell which part is new, so
  // the whole region has to be read.
  for (const int32_t match : {0, 3}) {
    Report(*view, view->Progress().frameX, view->Progress().frameY, match, 0.5f, 1);
    Render(*view);
    ASSERT_FALSE(Script::read.empty());
    EXPECT_EQ(Script::read.back().sourceWidth, region.width()) << match;
    EXPECT_EQ(Script::read.back().sourceHeight, region.height()) << match;
  }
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
    // Replaces the frame size the base class set with the camera's own, before the view is made
    // from it.
    LiveGeometry& g = TheLiveGeometry();
    ASSERT_EQ(vgrab_video_size(engine, &g.videoWidth, &g.videoHeight), 0);
    // The view is opened only once the camera has delivered frames.
    ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0; }));
  }
  SimulatedCameraEngine camera;
  HVgrab engine = nullptr;
};

TEST_F(StitchViewLive, FramesOfAStillCameraMatchOnTheFirstAndTheStopKeepsTheCanvas) {
  StitchViewHooks hooks;
  // The other entries stay at their defaults, so a real stitcher runs here and nothing of Script
  // is used.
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
  // The first frame goes two frames in from the left and the bottom, as on the scripted canvas; a
  // wrong match would have moved the place.
  EXPECT_EQ(view->Progress().frameX, 2 * w) << "the still picture stays where the first frame went";
  EXPECT_EQ(view->Progress().frameY, 2 * h);
  EXPECT_EQ(icons.back(), 1);
  view->StopStitch(true);
  ASSERT_TRUE(view->HasImage());
  // As all the frames lie on one another, cropping leaves exactly one frame; a drift of a single
  // pixel would make the result larger.
  EXPECT_EQ(int(view->Picture().width()), w) << "cropped to the placed frames";
  EXPECT_EQ(int(view->Picture().height()), h);
  EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kestrix

// The live focus-stacking view on a simulated camera through the real camera library,
// the capture engine and the processing library's live engine: where the inset starts
// and how large it is, the inset drawn by the capture engine, dragging it, Freeze, the
// stop that keeps the fused picture, engine failures and the calibration. The library
// runs on its own steady clock, so the waits for frames are real, with generous
// bounds, never speed checks.
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "capture/live_calibration.h"
#include "edf_view.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "pixwork/live/live_edf.h"
#include "view/live_geometry.h"
#include "view/simulated_camera_engine.h"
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

// Events and frames for `ms` of real time.
void Pump(uint32_t ms) {
  const uint64_t until = win::SteadyMs() + ms;
  while (win::SteadyMs() < until) {
    QCoreApplication::processEvents();
    win::SleepMs(5);
  }
}

std::vector<uint8_t> Pixels(const Dib& picture) {
  const uint8_t* bits = DibGetBits(picture);
  return bits != nullptr ? std::vector<uint8_t>(bits, bits + DibStride(picture) * picture.height())
                         : std::vector<uint8_t>();
}

QImage Render(CEdfView& view) {
  QImage image(view.viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  view.viewport()->render(&image);
  return image;
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

TEST(EdfInset, ProfileValuesAndTheInsetsOfTheFourCorners) {
  struct Pos {
    int stored;
    int corner;
  };
  for (const Pos p : {Pos{0, 1}, Pos{1, 1}, Pos{2, 2}, Pos{3, 3}, Pos{4, 4}, Pos{5, 4}, Pos{7, 4}, Pos{-1, 4}})
    EXPECT_EQ(EdfInsetCornerOfPos(p.stored), p.corner) << p.stored;
  struct Size {
    int stored;
    int percent;
  };
  for (const Size s : {Size{0, 40}, Size{1, 35}, Size{2, 30}, Size{3, 25}, Size{4, 20}, Size{5, 15}, Size{6, 10},
                       Size{7, 25}, Size{9, 25}, Size{-1, 25}})
    EXPECT_EQ(EdfInsetPercentOfSize(s.stored), s.percent) << s.stored;

  // A 1000 x 600 client area and a 4:3 live picture: 250 wide, 187.5 rounded to 188 high.
  const RECT client{0, 0, 1000, 600};
  struct Corner {
    int corner;
    RECT inset;
  };
  for (const Corner c : {Corner{1, {0, 412, 250, 600}}, Corner{2, {750, 412, 1000, 600}}, Corner{3, {0, 0, 250, 188}},
                         Corner{4, {750, 0, 1000, 188}}}) {
    const RECT r = EdfInsetRect(client, c.corner, 25, 640, 480);
    EXPECT_EQ(ToQRect(r), ToQRect(c.inset)) << "corner " << c.corner;
  }
  EXPECT_EQ(ToQRect(EdfInsetRect(client, 0, 25, 640, 480)), QRect()) << "no corner, no inset";
}

class EdfViewLive : public testing::Test {
 protected:
  void SetUp() override {
    engine = camera.get();
    ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
    ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
    LiveGeometry& g = TheLiveGeometry();
    ASSERT_EQ(vgrab_video_size(engine, &g.videoWidth, &g.videoHeight), 0);
    ASSERT_GT(g.videoWidth, 0);
    ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0 && vgrab_can_grab(engine, kVgrabRgb24) != 0; }));
    services.profile = &profile;
    services.fitZoom = [](int, int) { return ZoomRatio{1, 1}; };
  }
  void TearDown() override { SetLiveCalibrationSource({}); }

  Dib Grab() const {
    const LiveGeometry& g = TheLiveGeometry();
    const size_t bytes = 40 + size_t((g.videoWidth * 24 + 31) / 32 * 4) * size_t(g.videoHeight);
    Dib picture = Dib::allocate(bytes);
    if (vgrab_grab(engine, picture.data(), nullptr, bytes, kVgrabRgb24, 0, 0, 0, 0, 0) == 0) return {};
    return picture;
  }

  std::unique_ptr<CEdfView> Make(int width = 480, int height = 360) {
    EdfLiveSource source;
    source.engine = engine;
    source.grab = [this] { return Grab(); };
    EdfViewHooks hooks;
    hooks.feed = &EdfPushFrame;
    hooks.activity = [this](bool on) { activity.push_back(on); };
    hooks.stopped = [this](bool show) { stops.push_back(show); };
    auto view = std::make_unique<CEdfView>(nullptr, std::move(source), std::move(hooks), &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(width, height);
    view->show();
    view->OnInitialUpdate();
    return view;
  }

  // After frames were held back: waits until a frame handed over before that is
  // fused and the view has read it, so that the picture stands from then on.
  static bool Settle(CEdfView& view) {
    const bool settled = WaitReal([&] { return view.Controller().HookIdle(); }) &&
                         WaitReal([&] { return pixwork::live::EdfIdleForTest(view.Controller().Engine()); });
    QCoreApplication::processEvents();
    return settled;
  }

  // Waits until the view's picture differs from `before` (a newer fusion was read).
  bool WaitForFusion(CEdfView& view, const std::vector<uint8_t>& before) {
    return WaitReal([&] { return Pixels(view.Picture()) != before; });
  }

  SimulatedCameraEngine camera;
  HVgrab engine = nullptr;
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  std::vector<bool> activity;
  std::vector<bool> stops;
};

TEST_F(EdfViewLive, TheProfileSetsTheInsetCornerAndSizeAndTheViewFusesTheCameraFrames) {
  struct Case {
    int pos;
    int size;
    int corner;
    int percent;
  };
  for (const Case c : {Case{0, 6, 1, 10}, Case{7, 9, 4, 25}, Case{-1, 0, 4, 40}}) {
    profile.WriteProfileInt("EDF", "Pos", c.pos);
    profile.WriteProfileInt("EDF", "Size", c.size);
    auto view = Make();
    EXPECT_EQ(view->InsetCorner(), c.corner) << c.pos;
    EXPECT_EQ(view->InsetPercent(), c.percent) << c.size;
    EXPECT_EQ(view->GetInsetRect(view->InsetCorner()).right - view->GetInsetRect(view->InsetCorner()).left,
              view->viewport()->width() * c.percent / 100);
  }

  activity.clear();
  auto view = Make();
  EXPECT_EQ(activity, std::vector<bool>{true}) << "the camera pane shows live focus stacking";
  EXPECT_TRUE(view->IsLive());
  EXPECT_EQ(CurrentLiveEdfView(), view.get());
  EXPECT_TRUE(view->Name().startsWith(xlate_qstring("ids_edf"))) << view->Name().toStdString();
  ASSERT_TRUE(view->HasImage()) << "the first picture is a grab of the camera";
  EXPECT_EQ(view->Picture().width(), size_t(GetLiveWidth()));
  EXPECT_EQ(view->Picture().bitCount(), 24);
  EXPECT_FALSE(view->IsEditable()) << "image commands wait for the stop";
  EXPECT_TRUE(view->Captured());
  EXPECT_TRUE(WaitForFusion(*view, Pixels(view->Picture()))) << "the fused picture follows the moving scene";
}

TEST_F(EdfViewLive, TheInsetIsTheCaptureEnginesPictureAndFreezeStopsOnlyTheFusion) {
  auto view = Make();
  const RECT inset = view->GetInsetRect(view->InsetCorner());
  const QRect area = ToQRect(inset);
  ASSERT_FALSE(area.isEmpty());
  // The capture engine's own drawing of the inset, next to the view's paint: equal as
  // soon as both see the same newest frame.
  const auto engineInset = [&] {
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    const VgrabRect r{inset.left, inset.top, inset.right, inset.bottom};
    VgrabDrawRecord record;
    record.area = &r;
    record.destination = &r;
    record.live_width = GetLiveWidth();
    record.live_height = GetLiveHeight();
    record.zoom_numerator = view->Zoom().numerator;
    record.zoom_denominator = view->Zoom().denominator;
    EXPECT_EQ(vgrab_draw_gdi(engine, &painter, &record, nullptr), 0);
    return image.copy(area);
  };
  ASSERT_TRUE(WaitReal([&] { return Render(*view).copy(area) == engineInset(); }));
  const QImage whole = Render(*view);
  EXPECT_NE(whole.copy(area.translated(area.width(), 0)), engineInset()) << "only the inset shows the camera";

  ASSERT_TRUE(view->FreezeEnabled());
  EXPECT_FALSE(view->FreezeChecked());
  view->OnFreeze();
  EXPECT_TRUE(view->FreezeChecked());
  const QImage insetBefore = Render(*view).copy(area);
  ASSERT_TRUE(WaitReal([&] { return Render(*view).copy(area) != insetBefore; })) << "the inset keeps running";
  ASSERT_TRUE(Settle(*view));
  const std::vector<uint8_t> frozen = Pixels(view->Picture());
  Pump(300);
  EXPECT_EQ(Pixels(view->Picture()), frozen) << "no frame is fused while frozen";
  view->OnFreeze();
  EXPECT_FALSE(view->FreezeChecked());
  EXPECT_TRUE(WaitForFusion(*view, frozen));
}

TEST_F(EdfViewLive, DraggingMovesTheInsetOnlyWhenReleasedOverAnotherCorner) {
  profile.WriteProfileInt("EDF", "Pos", 1);
  auto view = Make(1000, 600);
  QWidget* port = view->viewport();
  const QPoint inBottomLeft = ToQRect(view->GetInsetRect(1)).center();
  const QPoint inTopLeft = ToQRect(view->GetInsetRect(3)).center();
  const QPoint inTopRight = ToQRect(view->GetInsetRect(4)).center();
  const QPoint nowhere = port->rect().center();

  // Over the top-left area, then a key: the drag ends where it started.
  QTest::mousePress(port, Qt::LeftButton, {}, inBottomLeft);
  ASSERT_TRUE(view->Dragging());
  QTest::mouseMove(port, inTopLeft);
  EXPECT_EQ(view->HoverCorner(), 3);
  // The outline of the hovered corner is drawn in red.
  const RECT hover = view->GetInsetRect(3);
  EXPECT_EQ(Render(*view).pixelColor(hover.right, (hover.top + hover.bottom) / 2), QColor(Qt::red));
  QTest::keyClick(view.get(), Qt::Key_A);
  EXPECT_FALSE(view->Dragging());
  EXPECT_EQ(view->InsetCorner(), 1);

  // Released over no inset: the old corner.
  QTest::mousePress(port, Qt::LeftButton, {}, inBottomLeft);
  QTest::mouseMove(port, inTopRight);
  QTest::mouseMove(port, nowhere);
  EXPECT_EQ(view->HoverCorner(), 1);
  QTest::mouseRelease(port, Qt::LeftButton, {}, nowhere);
  EXPECT_EQ(view->InsetCorner(), 1);

  // Released over the top-right inset: the inset goes there, and the stop keeps it.
  QTest::mousePress(port, Qt::LeftButton, {}, inBottomLeft);
  QTest::mouseMove(port, inTopRight);
  QTest::mouseRelease(port, Qt::LeftButton, {}, inTopRight);
  EXPECT_FALSE(view->Dragging());
  EXPECT_EQ(view->InsetCorner(), 4);
  EXPECT_EQ(view->HoverCorner(), 0);
  view->StopEdf(true);
  EXPECT_EQ(profile.GetProfileInt("EDF", "Pos", 0), 4);

  // An image window has no inset to drag.
  QTest::mousePress(port, Qt::LeftButton, {}, inTopRight);
  EXPECT_FALSE(view->Dragging());
  QTest::mouseRelease(port, Qt::LeftButton, {}, inTopRight);
}

TEST_F(EdfViewLive, StoppingKeepsTheFusedPictureAndTurnsTheWindowIntoAnImageWindow) {
  std::vector<double> layerResolutions;
  int layerPictures = 0;
  services.measurement.setResolution = [&](CScopeView*, double r) { layerResolutions.push_back(r); };
  services.measurement.pictureChanged = [&](CScopeView* v) { layerPictures += v->HasImage() ? 1 : 0; };
  auto view = Make();
  view->SetResolution(2500.0);
  ASSERT_TRUE(WaitForFusion(*view, Pixels(view->Picture())));
  activity.clear();
  layerResolutions.clear();
  layerPictures = 0;
  view->StopEdf(true);
  EXPECT_EQ(layerResolutions, std::vector<double>{2500.0}) << "the measurements take the picture's calibration";
  EXPECT_GE(layerPictures, 1) << "and its picture";
  EXPECT_FALSE(view->IsLive());
  EXPECT_EQ(activity, std::vector<bool>{false});
  EXPECT_EQ(stops, std::vector<bool>{true});
  EXPECT_FALSE(view->FreezeEnabled());
  EXPECT_TRUE(view->FreezeChecked());
  ASSERT_TRUE(view->HasImage());
  EXPECT_TRUE(view->IsEditable()) << "image commands are available";
  RECT none{1, 1, 1, 1};
  EXPECT_EQ(view->GetOverlayExcludeRect(&none), 0);
  EXPECT_EQ(ToQRect(none), QRect());
  const std::vector<uint8_t> kept = Pixels(view->Picture());
  const auto black = std::count(kept.begin(), kept.end(), uint8_t(0));
  EXPECT_LT(size_t(black), kept.size() / 2) << "the fused picture, not the black stand-in";
  Pump(400);  // frames go on, but no longer into the picture
  EXPECT_EQ(Pixels(view->Picture()), kept);
  view->StopEdf(true);
  EXPECT_EQ(stops.size(), 1u) << "the stop runs once";
  // The camera window may close now: the view no longer reaches its engine.
  EXPECT_EQ(view->SourceEngine(), nullptr);
}

TEST_F(EdfViewLive, AnEngineFailureStopsWithItsMessage) {
  struct Case {
    bool noMemory;
    const char* key;
  };
  for (const Case c : {Case{true, "ids_memory"}, Case{false, "ids_errgeneric"}}) {
    SCOPED_TRACE(c.key);
    RecordingMessageSink messages;
    stops.clear();
    auto view = Make();
    ASSERT_TRUE(WaitForFusion(*view, Pixels(view->Picture())));
    // A frame of another size than the run's (a camera changing its format): code 3.
    const int32_t w = GetLiveWidth() / 2, h = GetLiveHeight() / 2;
    std::vector<uint8_t> other(size_t((w * 24 + 31) / 32 * 4) * size_t(h), 90);
    if (c.noMemory) pixwork::live::FailNextEdfFrameForTest(view->Controller().Engine());
    ASSERT_TRUE(WaitReal([&] {
      // The engine takes the newest frame: a camera frame that comes before it takes
      // the other one replaces it, so the other is handed again until the run ends.
      if (!c.noMemory && view->IsLive()) LiveEdfController::FrameHook(&view->Controller(), other.data(), w, h, 8, 0);
      return !view->IsLive();
    }));
    EXPECT_EQ(stops, std::vector<bool>{true});
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], xlate_qstring(c.key));
    EXPECT_EQ(messages.icons[0], MessageIcon::Warning);
    EXPECT_TRUE(view->HasImage()) << "the fused picture so far stays";
  }
}

TEST_F(EdfViewLive, TheResolutionFollowsResAndTheInsetSizeFollowsThePreferences) {
  LiveGeometry& g = TheLiveGeometry();
  g.sensorWidth = g.videoWidth * 2;
  g.sensorHeight = g.videoHeight * 2;
  SetLiveCalibrationSource({.pixelScale = [] { return 1e6; },
                            .pixelScaleForSize = [](int size, int reference) { return 1e6 * reference / size; },
                            .name = [] { return std::string("10x"); }, .unitBlank = {}});
  profile.WriteProfileInt("EDF", "Res", 0);
  EXPECT_EQ(Make()->Resolution(), 0.0) << "\"Res\" 0 keeps the picture uncalibrated";
  profile.WriteProfileInt("EDF", "Res", 1);
  auto view = Make();
  EXPECT_DOUBLE_EQ(view->Resolution(), 1e6 * g.videoWidth / (g.videoWidth * 2)) << "full width against video width";
  g.ratioNum = 1;
  g.ratioDen = 4;
  EXPECT_DOUBLE_EQ(Make()->Resolution(), 1e6 * 4) << "the resolution ratio when the geometry has one";
  g.ratioNum = g.ratioDen = 0;
  view->StopEdf(true);
  EXPECT_EQ(view->CalibrationName(), QStringLiteral("10x"));

  profile.WriteProfileInt("EDF", "Size", 3);
  auto sized = Make();
  EXPECT_EQ(sized->InsetPercent(), 25);
  profile.WriteProfileInt("EDF", "Size", 0);
  QCoreApplication::postEvent(sized.get(), new QEvent(QEvent::Type(kEdfInsetSizeMessage)));
  QCoreApplication::processEvents();
  EXPECT_EQ(sized->InsetPercent(), 40);
}

TEST_F(EdfViewLive, TheCloseQuestionHoldsFramesBackAndAViewClosedWhileLiveTakesItsHookAlong) {
  auto view = Make();
  ASSERT_TRUE(WaitForFusion(*view, Pixels(view->Picture())));
  std::vector<uint8_t> during;
  EXPECT_FALSE(view->QueryCloseWith([&] {
    EXPECT_TRUE(Settle(*view));
    during = Pixels(view->Picture());
    Pump(300);
    return Pixels(view->Picture()) != during;  // "No": keep the window
  })) << "nothing is fused while the question is open";
  EXPECT_TRUE(WaitForFusion(*view, during)) << "fusing goes on after No";

  activity.clear();
  view.reset();  // AddressSanitizer watches the engine's later frames
  EXPECT_EQ(activity, std::vector<bool>{false});
  EXPECT_EQ(CurrentLiveEdfView(), nullptr);
  Pump(200);
  EXPECT_EQ(profile.GetProfileInt("EDF", "Pos", 0), 1);
}

}  // namespace
}  // namespace kestrix

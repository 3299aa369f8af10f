// Loading the live areas from each kind of camera, their labels, and drawing
// them: a recording camera object and sibling library, the capture engine's
// simulated family devices, and pictures of the drawing checked pixel by pixel.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "testing/engine_test_env.h"
#include "view/live_area_fakes.h"
#include "view/live_areas.h"
#include "view/reticles.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

using namespace area_fakes;

// Compares exactly, so it suits only pixels painted without smoothing; blended text edges go
// through CountColour.
bool IsColour(const QImage& image, int x, int y, QColor c) { return image.pixelColor(x, y) == c; }

// Pixels of text in colour `c` (smoothed edges included): the colour's own
// channel lit, the others at most half of it.
int CountColour(const QImage& image, const QRect& r, QColor c) {
  // QRect's right() and bottom() are the last pixels inside the rectangle, so the loops below run
  // up to and including them.
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // Only green and red are told apart: any colour other than Qt::green is measured on the red
      // channel. A third label colour needs its own case here.
      const int own = c == QColor(Qt::green) ? p.green() : p.red();
      const int other = c == QColor(Qt::green) ? std::max(p.red(), p.blue()) : std::max(p.green(), p.blue());
      // A pixel (200, 90, 100) counts as red, since 100 * 2 <= 200; (200, 90, 101) does not. White
      // never counts, which keeps the inverted handle squares out of the label counts, and the
      // floor of 64 drops the faintest edges.
      n += own > 64 && other * 2 <= own;
    }
  }
  return n;
}


TEST(LiveAreas, DefaultAreasAreInsetByTheRegionsSize) {
  struct Row {
    int w, h;
    float inset;
  };
  // Sizes on both sides of each limit, with the small side once as width and once as height. The
  // smaller side picks the inset for both axes: 63 x 300 gets 0.1 although 300 alone would give
  // 0.4.
  const Row rows[] = {{63, 300, 0.1f}, {300, 63, 0.1f}, {64, 64, 0.2f},   {100, 300, 0.2f},
                      {255, 128, 0.3f}, {128, 255, 0.3f}, {256, 256, 0.4f}, {4000, 3000, 0.4f}};
  for (const Row& r : rows) EXPECT_EQ(DefaultAreaInset(r.w, r.h), r.inset) << r.w << " x " << r.h;
  // A region of 100 x 300: a 60 x 180 area centred in it, wherever it lies.
  EXPECT_EQ(DefaultAreaIn(RECT{0, 0, 100, 300}), (AreaRect{20, 60, 80, 240}));
  // Insets are measured from the region's own corner: 10 + 0.2 * 100 = 30 and 20 + 0.2 * 300 = 80.
  EXPECT_EQ(DefaultAreaIn(RECT{10, 20, 110, 320}), (AreaRect{30, 80, 90, 260}));
}

// Sets only the video size; a test that needs a region or a rotation fills those fields in
// afterwards.
LiveGeometry Video(int w, int h) {
  LiveGeometry g;
  g.videoWidth = w;
  g.videoHeight = h;
  return g;
}

TEST(LiveAreas, ACameraLibraryAreaOutsideTheRegionIsResetSentAndReadBack) {
  Log log;
  RecordingAreaCamera calls(log);
  calls.roi = {0, 0, 320, 240};
  calls.wb = {10, 10, 50, 50};     // inside: kept
  calls.bb = {300, 10, 400, 50};   // beyond the right edge
  // Edges equal to the region's still count as inside, so this area must not be reset.
  calls.ae = {0, 0, 320, 240};     // the whole region is inside
  // An empty rectangle stands for a missing autofocus area. It is replaced by the default even
  // though (0, 0) lies inside the region.
  calls.af = {};                   // no autofocus area yet
  // A non-null handle that is never dereferenced. A change that makes loading call the engine for
  // a kind 1 camera would use an invalid pointer here.
  const HVgrab engine = reinterpret_cast<HVgrab>(uintptr_t(1));  // never called for this camera
  const LiveAreaCamera c{.kind = 1, .modelFlags = 0x800000, .engine = engine, .camera = &calls};
  LiveAreaSet s;
  // The log is compared whole, so an extra send for the two kept areas would fail as well. The
  // "abb" entry holds corners while "af" holds a position and a size: 224 - 96 = 128 wide, 168 -
  // 72 = 96 high.
  LoadLiveAreas(c, Video(320, 240), s);
  // 320 x 240: inset 0.3, (96, 72)-(224, 168).
  EXPECT_EQ(log, (Log{"abb 96,72,224,168", "af 96,72,128,96"}));
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{10, 10, 50, 50}));
  EXPECT_EQ(s.rect[kAreaBlackBalance], (AreaRect{96, 72, 224, 168}));
  EXPECT_EQ(s.rect[kAreaAutoExposure], (AreaRect{0, 0, 320, 240}));
  // Read back as position and size, then turned into corners again: 96 + 128 = 224 and 72 + 96 =
  // 168.
  EXPECT_EQ(s.rect[kAreaAutoFocus], (AreaRect{96, 72, 224, 168}));
  EXPECT_EQ(s.rect[kAreaRoi], (AreaRect{0, 0, 320, 240}));

}

TEST(LiveAreas, AMonochromeModelHasNoWhiteBalanceArea) {
  Log log;
  RecordingAreaCamera calls(log);
  calls.roi = {0, 0, 320, 240};
  // Far outside the region on every side, so a load that looked at this area would reset it and
  // leave an entry in the log.
  calls.wb = {-100, -100, 500, 500};
  calls.bb = calls.ae = {10, 10, 50, 50};
  LiveAreaSet s;
  // Marker values: they must survive the load, which shows that the white-balance slot is not
  // written at all for this model.
  s.rect[kAreaWhiteBalance] = {1, 2, 3, 4};
  LoadLiveAreas({.kind = 1, .modelFlags = 0x10, .camera = &calls}, Video(320, 240), s);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{1, 2, 3, 4}));
}

TEST(LiveAreas, LoadedAreasLoseTheRegionsOffsetAndTurnAsShown) {
  Log log;
  RecordingAreaCamera calls(log);
  // The camera answers in sensor pixels, so the region's corner (100, 50) has to be taken off each
  // area before it is mapped for display.
  calls.roi = {100, 50, 300, 150};
  calls.wb = {110, 60, 160, 110};
  calls.bb = calls.ae = {100, 50, 300, 150};
  LiveAreaCamera c{.kind = 1, .camera = &calls};
  std::vector<int> directions;
  // Stands in for the view's own mapping and records each direction asked for. It receives areas
  // already relative to the region, hence the 200, which is the region's width and not its right
  // edge of 300.
  c.map = [&directions](const AreaRect& a, int direction) {
    directions.push_back(direction);
    return AreaRect{200 - a.right, a.top, 200 - a.left, a.bottom};  // mirrored across the region
  };
  LiveGeometry g = Video(640, 480);
  g.roiOn = true;
  g.roiX = 100;
  g.roiY = 50;
  g.roiWidth = 200;
  g.roiHeight = 100;
  g.rotation = 90;
  LiveAreaSet s;
  LoadLiveAreas(c, g, s);
  EXPECT_TRUE(log.empty());
  // One mapping call each for the white-balance, black-balance and exposure areas. The region's
  // own rectangle does not go through the map.
  EXPECT_EQ(directions, (std::vector<int>{0, 0, 0}));
  // (110, 60, 160, 110) less (100, 50) is (10, 10, 60, 60); mirrored in a width of 200, the left
  // edge becomes 200 - 60 = 140 and the right 200 - 10 = 190. Mapping before subtracting would
  // give another result.
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{140, 10, 190, 60}));
  // An area that fills the region is its own mirror image.
  EXPECT_EQ(s.rect[kAreaBlackBalance], (AreaRect{0, 0, 200, 100}));
  EXPECT_EQ(s.rect[kAreaRoi], (AreaRect{0, 0, 100, 200}));  // turned a quarter
}

TEST(LiveAreas, TheSiblingLibrarysAreaComesInVideoPixels) {
  Log log;
  // The library's picture is twice the video in each direction, so its coordinates are halved on
  // loading.
  FakeVarnix varnix{&log, 640, 480};
  // Entries 32 to 35 are read as left, top, width and height: the right edge is (20 + 100) / 2 =
  // 60 and the bottom (40 + 60) / 2 = 50.
  varnix.para[32] = 20;
  varnix.para[33] = 40;
  varnix.para[34] = 100;
  varnix.para[35] = 60;
  const LiveAreaCamera c{.kind = 2, .varnixFlags = 0x800, .varnix = EntriesOf(varnix)};
  LiveAreaSet s;
  LoadLiveAreas(c, Video(320, 240), s);
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{10, 20, 60, 50}));
  // Beyond the video: the middle fifth.
  varnix.para[34] = 700;
  // The right edge is now 20 + 700 = 720, past 640. The fallback is inset by 0.4, from 128 to 192
  // of 320, not by the 0.3 that DefaultAreaInset gives for a height of 240. It stays in the view:
  // the log remains empty.
  LoadLiveAreas(c, Video(320, 240), s);
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{128, 96, 192, 144}));
  EXPECT_TRUE(log.empty());
}

class LiveAreasEngine : public vgrab::testing::EngineTest {
 protected:
  HVgrab Open(const char* id, uint32_t family) {
    // The record borrows the `id` string, which must stay valid during the call below.
    const CaptureSource record{id, id, 3, family, nullptr};
    // The fixture's `handle` keeps ownership and callers get a borrowed pointer. A second Open in
    // the same test replaces the device and ends the first pointer's use.
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    return handle.get();
  }
  static std::vector<int32_t> Read(int32_t (*get)(HVgrab, int32_t, int32_t*), HVgrab h, std::vector<int32_t> ids) {
    std::vector<int32_t> out;
    for (int32_t id : ids) {
      // The getter's result is not checked; an id it does not answer shows up as -1 in the
      // comparison instead of passing for a zero.
      int32_t v = -1;
      get(h, id, &v);
      out.push_back(v);
    }
    return out;
  }
  // Returns void because a fatal gtest assertion needs that. A failed write leaves only this
  // helper, and the test itself runs on with the failure recorded.
  static void Put(int32_t (*put)(HVgrab, int32_t, int32_t), HVgrab h, std::vector<std::pair<int32_t, int32_t>> v) {
    for (auto [id, value] : v) ASSERT_GE(put(h, id, value), 0) << id;
  }
};

TEST_F(LiveAreasEngine, AnFbsDeviceKeepsItsAreaWhenValidAndIsNotSentTheDefault) {
  HVgrab h = Open("simulated:fbs:320x240", 1);
  ASSERT_NE(h, nullptr);
  const LiveAreaCamera c{.kind = 3, .family = 1, .engine = h};
  LiveAreaSet s;
  LoadLiveAreas(c, Video(320, 240), s);  // the device starts with an empty area
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{128, 96, 192, 144}));
  // The view shows the default while the device still holds its empty area, so for this family the
  // default is not written back.
  EXPECT_EQ(Read(vgrab_get_fbs, h, {113, 114, 115, 116}), (std::vector<int32_t>{0, 0, 0, 0}));
  // The ids run left, right, top, bottom, unlike the order in AreaRect: 20, 100, 30, 80 is read as
  // (20, 30, 100, 80).
  Put(vgrab_put_fbs, h, {{113, 20}, {114, 100}, {115, 30}, {116, 80}});
  LoadLiveAreas(c, Video(320, 240), s);
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{20, 30, 100, 80}));
  // Only the right edge moves, 67 - 20 = 47, and that alone makes the area unusable; its height of
  // 50 was accepted just before.
  Put(vgrab_put_fbs, h, {{114, 67}});  // 47 wide
  LoadLiveAreas(c, Video(320, 240), s);
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{128, 96, 192, 144}));
  EXPECT_EQ(s.rect[kAreaRoi], (AreaRect{0, 0, 320, 240}));
}

TEST_F(LiveAreasEngine, ASamDeviceIsSentTheDefaultOfAnAreaItCannotUse) {
  HVgrab h = Open("simulated:sam:320x240", 3);
  ASSERT_NE(h, nullptr);
  const LiveAreaCamera c{.kind = 3, .family = 3, .engine = h};
  // Here the ids run left, top, right, bottom from 14 to 17, so the pairs are written in x, then y
  // order. The exposure area is left as the device has it, which is the one that must be replaced.
  Put(vgrab_put_sam, h, {{14, 10}, {16, 60}, {15, 20}, {17, 70}});  // a valid white-balance area
  LiveAreaSet s;
  LoadLiveAreas(c, Video(320, 240), s);
  EXPECT_EQ(s.rect[kAreaWhiteBalance], (AreaRect{10, 20, 60, 70}));
  EXPECT_EQ(s.rect[kAreaAutoExposure], (AreaRect{128, 96, 192, 144}));
  // Unlike the fbs family, the default reaches the device: 9 and 11 hold the left and right edges,
  // 10 and 12 the top and bottom.
  EXPECT_EQ(Read(vgrab_get_sam, h, {9, 11, 10, 12}), (std::vector<int32_t>{128, 192, 96, 144}));
  // Resetting one area must not write the other, so the device's white-balance values are
  // unchanged.
  EXPECT_EQ(Read(vgrab_get_sam, h, {14, 16, 15, 17}), (std::vector<int32_t>{10, 60, 20, 70}));
}

TEST_F(LiveAreasEngine, TheViewPaintsTheReticleAndTheShownAreasOverTheLivePicture) {
  HVgrab h = Open("simulated:fbs:320x240", 1);  // not started: the picture stays black
  ASSERT_NE(h, nullptr);
  ResetLiveGeometry();
  // The device is not started, so the video size is entered by hand in the shared geometry. That
  // state outlives the test, hence the reset before and after.
  TheLiveGeometry().videoWidth = 320;
  TheLiveGeometry().videoHeight = 240;
  // Declared before the view, which keeps a pointer to it, so that it is destroyed after the view.
  ViewServices services;
  services.live.engine = [h](const CScopeView*) { return h; };
  services.liveAreas.camera = [h](const CScopeView*) { return LiveAreaCamera{.kind = 3, .family = 1, .engine = h}; };
  CScopeView view(nullptr, kVideoKind, &services);
  // Lets show() lay the widget out without a window appearing on the screen.
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(420, 340);
  view.UpdateLiveLayout();
  view.LiveAreas().rect[kAreaWhiteBalance] = {100, 50, 200, 150};
  view.SetCrossCircle(kReticleCircle, {160, 120});
  const auto render = [&] {
    // An opaque format, so that pixels compare equal to the opaque Qt colours in IsColour.
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    return image;
  };
  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  // Picture point (x, y) lies at o + (x, y) in the viewport: the image's corner less what has been
  // scrolled away.
  const QPoint o(r.left - s.x, r.top - s.y);
  QImage image = render();
  // On the area's top edge, but at column 150 and so clear of the reticle's vertical line at 160.
  EXPECT_TRUE(IsColour(image, o.x() + 150, o.y() + 50, Qt::black));  // the area is hidden
  // This point is also on the area's left edge, which is why it is checked while the area is
  // hidden: the red can come only from the reticle.
  EXPECT_TRUE(IsColour(image, o.x() + 100, o.y() + 120, Qt::red));    // the reticle's cross
  view.LiveAreas().shown[kAreaWhiteBalance] = true;
  image = render();
  // Column 130 avoids both the reticle at 160 and the handles around 100, 150 and 200.
  EXPECT_TRUE(IsColour(image, o.x() + 130, o.y() + 50, Qt::red));
  // The bottom edge, 150, is exclusive, so the outline's last row is 149.
  EXPECT_TRUE(IsColour(image, o.x() + 130, o.y() + 149, Qt::red));
  EXPECT_GT(CountColour(image, QRect(o.x() + 100, 0, 200, o.y() + 46), Qt::red), 10);  // "White Balance"
  ResetLiveGeometry();
}

// A video view whose areas go to `camera`.
class LiveAreasView : public testing::Test {
 protected:
  void SetUp() override {
    ResetLiveGeometry();
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = 320;
    g.videoHeight = 240;
    // Reads the fixture's `camera` at each call, so a test can assign another camera later and the
    // same view follows it.
    services.liveAreas.camera = [this](const CScopeView*) { return camera; };
    view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
    // Everything is switched on, so an area missing from a drawing list is missing because of the
    // camera and not because it was hidden.
    view->LiveAreas().shown.fill(true);
    view->LiveAreas().shown[kAreaCentre] = false;
  }
  void TearDown() override {
    // The view goes first, while the geometry and the services it uses are still in place.
    view.reset();
    ResetLiveGeometry();
  }
  std::vector<int> KindsDrawn() {
    std::vector<int> kinds;
    for (const LiveAreaDrawing& d : LiveAreasToDraw(*view)) kinds.push_back(d.kind);
    return kinds;
  }

  ViewServices services;
  LiveAreaCamera camera;
  std::unique_ptr<CScopeView> view;
};

TEST_F(LiveAreasView, EachCameraKindDrawsItsAreasInOrderAndColour) {
  Log log;
  RecordingAreaCamera calls(log);
  const HVgrab engine = reinterpret_cast<HVgrab>(uintptr_t(1));  // never called here
  struct Row {
    const char* what;
    LiveAreaCamera c;
    std::vector<int> kinds;
  };
  // The region selection is switched on too, yet it appears in no row, because these cameras run
  // with roiSupported unset. The sibling rows carry no library entries: the flag alone decides
  // whether the area is drawn.
  const std::vector<Row> rows = {
      {"colour camera",
       {.kind = 1, .camera = &calls},
       {kAreaWhiteBalance, kAreaBlackBalance, kAreaAutoExposure, kAreaAutoFocus}},
      {"monochrome camera",
       {.kind = 1, .modelFlags = 0x10, .camera = &calls},
       {kAreaBlackBalance, kAreaAutoExposure, kAreaAutoFocus}},
      {"fbs device", {.kind = 3, .family = 1, .engine = engine}, {kAreaWhiteBalance}},
      {"sam device", {.kind = 3, .family = 3, .engine = engine}, {kAreaWhiteBalance, kAreaAutoExposure}},
      {"his device", {.kind = 3, .family = 2, .engineLevel = 40, .engine = engine}, {kAreaWhiteBalance}},
      {"plain device", {.kind = 3, .family = 0, .engine = engine}, {}},
      {"sibling with the area", {.kind = 2, .varnixFlags = 0x800}, {kAreaWhiteBalance}},
      {"sibling without", {.kind = 2}, {}},
  };
  for (const Row& r : rows) {
    camera = r.c;
    EXPECT_EQ(KindsDrawn(), r.kinds) << r.what;
  }
  camera = rows[0].c;
  const std::vector<LiveAreaDrawing> drawn = LiveAreasToDraw(*view);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].colour, QColor(255, 0, 0));
  EXPECT_EQ(drawn[0].label, "White Balance");
  EXPECT_EQ(drawn[1].colour, QColor(255, 0, 128));
  EXPECT_EQ(drawn[1].label, "Black Balance");
  EXPECT_EQ(drawn[2].colour, QColor(0, 255, 0));
  EXPECT_EQ(drawn[2].label, "Exposure");
  EXPECT_EQ(drawn[3].colour, QColor(0, 0, 255));
  EXPECT_EQ(drawn[3].label, "Focus");
  // The autofocus label takes the newest frame's focus values.
  services.liveAreas.newestFocus = [](const CScopeView*, uint64_t& sum, uint32_t& luminance) {
    sum = 500;
    luminance = 10;
    return true;
  };
  EXPECT_EQ(LiveAreasToDraw(*view)[3].label, "Focus: FV = 50, Lum = 10");
  // When no frame is available the label falls back to the bare word; the values of the previous
  // call must not linger.
  services.liveAreas.newestFocus = [](const CScopeView*, uint64_t&, uint32_t&) { return false; };
  EXPECT_EQ(LiveAreasToDraw(*view)[3].label, "Focus");
  // A hidden area is not drawn.
  view->LiveAreas().shown[kAreaBlackBalance] = false;
  EXPECT_EQ(KindsDrawn(), (std::vector<int>{kAreaWhiteBalance, kAreaAutoExposure, kAreaAutoFocus}));
}

TEST_F(LiveAreasView, TheRegionSelectionIsLabelledWithTheSizeTheCameraWouldTake) {
  // Without the white-balance flag this camera has no area of its own, so the last drawing is the
  // region selection.
  camera = {.kind = 2};
  LiveGeometry& g = TheLiveGeometry();
  g.roiSupported = true;
  // 201 x 101, odd on purpose: rounding down to even sizes gives 200 x 100.
  view->LiveAreas().rect[kAreaRoi] = {10, 10, 211, 111};
  const auto label = [&] {
    const std::vector<LiveAreaDrawing> d = LiveAreasToDraw(*view);
    return d.empty() ? QString() : d.back().label;
  };
  EXPECT_EQ(label(), "ROI (200x100)");  // even sizes without the camera's rounding
  services.liveAreas.selectionToSensorRoi = [](const CScopeView*, const AreaRect&) {
    return std::optional<RECT>(RECT{0, 0, 96, 64});
  };
  EXPECT_EQ(label(), "ROI (96x64)");
  g.rotation = 270;
  // The label follows the picture as shown: 96 x 64 turned by 270 degrees is 64 x 96, and binning
  // by 2 makes it 32 x 48.
  g.digitalBin = 2;
  EXPECT_EQ(label(), "ROI (32x48)");
  // Without region support the selection is not drawn, although its shown flag is still set.
  g.roiSupported = false;
  EXPECT_EQ(KindsDrawn(), std::vector<int>{});
}

TEST_F(LiveAreasView, AHisDevicesWhiteBalanceAreaIsMirroredWithTheFlip) {
  camera = {.kind = 3, .family = 2, .engineLevel = 85};
  // The half pixel on the right edge tells how the width is carried over. Mirrored in 320, the
  // left edge becomes 320 - 60.5 = 259.5; the right edge is 259.5 + 50 = 309.5, not 320 - 10 =
  // 310, as the half column of width is dropped.
  view->LiveAreas().rect[kAreaWhiteBalance] = {10, 20, 60.5f, 50};
  OnFlipChanged(*view, 1);
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{259.5f, 20, 309.5f, 50}));
  OnFlipChanged(*view, 2);
  // The second flip works on the result of the first and touches only the rows: 240 - 50 = 190,
  // and 190 + 30 = 220.
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{259.5f, 190, 309.5f, 220}));
  camera = {.kind = 3, .family = 1};  // other devices are not mirrored
  view->LiveAreas().rect[kAreaWhiteBalance] = {10, 20, 60, 50};
  OnFlipChanged(*view, 1);
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{10, 20, 60, 50}));
}

TEST(LiveAreas, TheAutofocusLabelShowsTheStateAndTheFocusValues) {
  Log log;
  RecordingAreaCamera calls(log);
  const LiveAreaCamera c{.kind = 1, .camera = &calls};
  struct Row {
    uint32_t mode, state;
    int32_t result;
    uint64_t sum;
    uint32_t luminance;
    const char* expected;
  };
  // The state is named only for a successful answer in mode 2 or 3 with a state that has a text.
  // FV is the sum divided by the luminance, 500 / 10 = 50; with a luminance of 0 that part is left
  // out, so nothing is divided by zero.
  const Row rows[] = {
      {2, 1, S_OK, 0, 0, "Focus: Focused"},
      {3, 6, S_OK, 500, 10, "Focus: Focusing, FV = 50, Lum = 10"},
      {2, 9, S_OK, 500, 10, "Focus: FV = 50, Lum = 10"},  // a state without text
      {1, 1, S_OK, 500, 10, "Focus: FV = 50, Lum = 10"},  // a mode that reports no state
      {2, 1, E_NOTIMPL, 0, 0, "Focus"},
  };
  for (const Row& r : rows) {
    calls.afState[0] = r.mode;
    calls.afState[1] = r.state;
    calls.afStateResult = r.result;
    LiveAreaSet s;
    s.focusSum = r.sum;
    s.luminance = r.luminance;
    EXPECT_EQ(FormatAfLabel(c, s), r.expected);
  }
  EXPECT_STREQ(AfStateKey(2), "ids_afdefocus");
  EXPECT_STREQ(AfStateKey(3), "ids_tooclose");
  EXPECT_STREQ(AfStateKey(4), "ids_toofar");
  EXPECT_EQ(AfStateKey(0), nullptr);
}

TEST(LiveAreas, TheAutofocusFeedbackNamesThePanelsStateForCamerasThatHaveIt) {
  const HVgrab engine = reinterpret_cast<HVgrab>(uintptr_t(1));  // never called here
  struct Row {
    LiveAreaCamera c;
    int state;
    const char* expected;  // null: nothing drawn
  };
  // The panel's state numbers differ from those of AfStateKey and also between cameras: 2 means
  // focusing for the sibling library but out of focus for the HIS device of level 85. Level 39 and
  // level 40 mark the two sides of the limit.
  const Row rows[] = {
      {{.kind = 2, .varnixFlags = 0x100}, 2, "ids_affocusing"},
      {{.kind = 2, .varnixFlags = 0x10000}, 4, "ids_up"},
      {{.kind = 2, .varnixFlags = 0x8000}, 5, "ids_down"},
      {{.kind = 2, .varnixFlags = 0x800}, 1, nullptr},  // no autofocus flag
      {{.kind = 2, .varnixFlags = 0x100}, 6, nullptr},
      {{.kind = 3, .family = 2, .engineLevel = 40, .engine = engine}, 3, "ids_afdefocus"},
      {{.kind = 3, .family = 2, .engineLevel = 85, .engine = engine}, 2, "ids_afdefocus"},  // the autofocus table
      {{.kind = 3, .family = 2, .engineLevel = 85, .engine = engine}, 6, "ids_affocusing"},
      {{.kind = 3, .family = 2, .engineLevel = 39, .engine = engine}, 1, nullptr},
      {{.kind = 1}, 1, nullptr},
  };
  for (const Row& r : rows) {
    const char* key = AfFeedbackKey(r.c, r.state);
    // A std::string must not be built from a null pointer, so "none" takes its place; the
    // comparison is then of text, not of addresses.
    EXPECT_EQ(std::string(key ? key : "none"), std::string(r.expected ? r.expected : "none"))
        << r.c.kind << " " << r.state;
  }
}

TEST(LiveAreas, TheGreyReadOutTextFollowsTheTwoSettingBits) {
  // Mean, sum and standard deviation. The mean and the deviation are rounded to one decimal,
  // 12.345 to 12.3 and 1.26 to 1.3, while the sum is printed whole.
  const VgrabGreyResult r{12.345, 999, 1.26};
  EXPECT_EQ(GreyCalibrationText(r, 0), "Gray (Mean: 12.3)");
  EXPECT_EQ(GreyCalibrationText(r, 1), "Gray (Mean: 12.3; Sum: 999)");
  EXPECT_EQ(GreyCalibrationText(r, 2), "Gray (Mean: 12.3; Std. Dev.: 1.3)");
  // The bits add up, 1 + 2, and the sum comes before the deviation.
  EXPECT_EQ(GreyCalibrationText(r, 3), "Gray (Mean: 12.3; Sum: 999; Std. Dev.: 1.3)");
}

TEST(LiveAreas, AnImageViewsGreyReadOutIsTakenOverItsCentreArea) {
  ViewServices services;
  services.liveAreas.greyCalibrationBits = [] { return 1; };
  CScopeView view(nullptr, kImageKind, &services);
  EXPECT_EQ(FormatGreyCalibration(view), std::nullopt);  // no picture
  view.SetPicture(fixtures::Rgb24Filled(30, 30, 50, 50, 50));
  // Corners, with the right and bottom exclusive: 10 x 10 pixels, so the sum is 100 * 50 = 5000.
  view.CentreArea() = {10, 10, 20, 20};  // the centre third, as opening sets it
  view.LiveAreas().shown[kAreaCentre] = true;
  // 10 x 10 pixels of grey 50.
  EXPECT_EQ(FormatGreyCalibration(view), std::optional<QString>("Gray (Mean: 50.0; Sum: 5000)"));
  const std::vector<LiveAreaDrawing> drawn = LiveAreasToDraw(view);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, kAreaCentre);
  EXPECT_EQ(drawn[0].colour, QColor(255, 128, 128));
  EXPECT_EQ(drawn[0].label, "Gray (Mean: 50.0; Sum: 5000)");
  view.SetPicture(fixtures::Blank(30, 30, 4));  // a form the read-out does not take
  // Set again after the new picture, so that the missing read-out is due to the picture's form and
  // not to an empty area.
  view.CentreArea() = {10, 10, 20, 20};
  EXPECT_EQ(FormatGreyCalibration(view), std::nullopt);
  // The centre area is still marked as shown, but without a read-out it is left out altogether
  // instead of being drawn with an empty label.
  EXPECT_TRUE(LiveAreasToDraw(view).empty());
}

TEST(LiveAreas, AnAreaIsAnOutlineWithInvertingHandlesAndALabelAbove) {
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter p(&image);
    DrawLiveArea(p, QRect(50, 60, 40, 30), QRect(0, 0, 200, 200), Qt::green, "Exposure", 3);
  }
  // The outline covers (50, 60) to (89, 89).
  for (QPoint at : {QPoint(60, 60), QPoint(60, 89), QPoint(50, 66), QPoint(89, 66), QPoint(50, 60)}) {
    EXPECT_TRUE(IsColour(image, at.x(), at.y(), Qt::green)) << at.x() << "," << at.y();
  }
  EXPECT_TRUE(IsColour(image, 91, 66, Qt::black));
  EXPECT_TRUE(IsColour(image, 60, 61, Qt::black));  // not filled
  // A handle square around each corner and edge middle inverts the black to white:
  // the square from (47, 57) to (53, 63), its inside left alone.
  EXPECT_TRUE(IsColour(image, 47, 57, Qt::white));
  EXPECT_TRUE(IsColour(image, 53, 63, Qt::white));
  // One pixel inside the square's corner: the handles are hollow.
  EXPECT_TRUE(IsColour(image, 48, 58, Qt::black));
  // Handles on the far sides are centred on the exclusive edge, 60 + 30 = 90, one past the
  // outline's last row of 89.
  EXPECT_TRUE(IsColour(image, 70 + 3, 90 - 3, Qt::white));  // bottom middle (70, 90)
  // Green pixels of the label above the area and nowhere left of it.
  EXPECT_GT(CountColour(image, QRect(50, 0, 150, 56), Qt::green), 10);
  // The label starts at the area's left edge and does not spread to the left of it.
  EXPECT_EQ(CountColour(image, QRect(0, 0, 44, 56), Qt::green), 0);

  // Clipped at the clip's last pixel row and column.
  image.fill(Qt::black);
  {
    QPainter p(&image);
    // The clip's right() and bottom() are both 199 and act as exclusive edges, so the cut outline
    // closes at 198 and column 199 stays black.
    DrawLiveArea(p, QRect(150, 150, 100, 100), QRect(0, 0, 200, 200), Qt::green, QString(), 3);
  }
  EXPECT_TRUE(IsColour(image, 198, 170, Qt::green));
  EXPECT_TRUE(IsColour(image, 170, 198, Qt::green));
  EXPECT_TRUE(IsColour(image, 199, 170, Qt::black));
}

TEST_F(LiveAreasView, TheAutofocusZoneIsMarkedForThreeSeconds) {
  camera = {.kind = 1};
  TheLiveGeometry().videoWidth = 400;
  TheLiveGeometry().videoHeight = 300;
  // Four columns by three rows over 400 x 300 make cells of 100 x 100. Zones are numbered along
  // the rows from 0: 5 % 4 = 1 gives the column, 5 / 4 = 1 the row.
  services.liveAreas.afZoneGrid = [](const CScopeView*) { return std::pair<int, int>{4, 3}; };
  view->LiveAreas().afZone = 5;  // column 1, row 1: (100, 100) to (200, 200)
  view->LiveAreas().afTime = 1000;
  QImage image(400, 300, QImage::Format_RGB32);
  const auto draw = [&](uint32_t now) {
    image.fill(Qt::black);
    QPainter p(&image);
    DrawAfZone(p, *view, QPoint(0, 0), now);
  };
  // 2999 ms after the trigger, the last moment the mark shows; at 4000 the full 3000 ms are over
  // and nothing is drawn.
  draw(3999);
  for (QPoint at : {QPoint(150, 100), QPoint(100, 150), QPoint(199, 150), QPoint(150, 199)}) {
    EXPECT_TRUE(IsColour(image, at.x(), at.y(), Qt::red)) << at.x() << "," << at.y();
  }
  EXPECT_TRUE(IsColour(image, 150, 150, Qt::black));
  EXPECT_GT(CountColour(image, QRect(100, 0, 300, 100), Qt::red), 10);  // "Area" above the zone
  draw(4000);
  EXPECT_EQ(CountColour(image, image.rect(), Qt::red), 0);
  // A zone in the top row carries its label inside.
  view->LiveAreas().afZone = 1;
  draw(1000);
  // The rectangle covers columns 101 to 198 and rows 1 to 98, just inside the outline, so only the
  // label's pixels are counted.
  EXPECT_GT(CountColour(image, QRect(101, 1, 98, 98), Qt::red), 10);
}

}  // namespace
}  // namespace kestrix

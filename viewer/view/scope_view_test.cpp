/*
 * Drives a lone view through painting, zooming, scrolling, input events, undo steps and
 * activation, and checks what it draws, stores and reports. The fixture owns one services object;
 * tests fill in its callbacks, build a view on it with MakeView, send calls or Qt events, and
 * compare counters or pixels. Settings read in the constructor must be set before MakeView, while
 * other callbacks can be changed later. Tests that install the program-wide undo store or debug
 * sink take it out again before they end.
 */
#include "view/scope_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "view/live_geometry.h"
#include "view/undo_store.h"
#include "win/debug_output.h"

namespace kestrix {
namespace {

using fixtures::Blank;

// Counts the values read, so a test can show one was never asked for.
class CountingProfile final : public ProfileStore {
 public:
  MemoryProfileStore values;
  // Mutable because reading a setting is const. Integer reads are logged as "section/value";
  // strings and binaries pass through unlogged.
  mutable std::vector<std::string> reads;
  int GetProfileInt(std::string_view section, std::string_view value, int fallback) const override {
    reads.push_back(std::string(section) + "/" + std::string(value));
    return values.GetProfileInt(section, value, fallback);
  }
  std::string GetProfileString(std::string_view s, std::string_view v, std::string_view f) const override {
    return values.GetProfileString(s, v, f);
  }
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view s, std::string_view v) const override {
    return values.GetProfileBinary(s, v);
  }
  bool WriteProfileInt(std::string_view s, std::string_view v, int d) override { return values.WriteProfileInt(s, v, d); }
  bool WriteProfileString(std::string_view s, std::string_view v, std::string_view d) override {
    return values.WriteProfileString(s, v, d);
  }
  bool WriteProfileBinary(std::string_view s, std::string_view v, const std::vector<uint8_t>& d) override {
    return values.WriteProfileBinary(s, v, d);
  }
};

class ScopeViewTest : public testing::Test {
 protected:
  // A view of the given kind in a plain parent, sized to `w` x `h`.
  std::unique_ptr<CScopeView> MakeView(unsigned kind = kImageKind, int w = 200, int h = 150) {
    auto view = std::make_unique<CScopeView>(nullptr, kind, &services);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();  // sizes reach a hidden widget only when it is shown
    view->resize(w, h);
    return view;
  }
  // The magenta fill marks pixels the view left unpainted, which tests look for as 0xff00ff.
  QImage Render(CScopeView& view) {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.viewport()->render(&image);
    return image;
  }
  ViewServices services{.imageInterp = 0};
};

TEST_F(ScopeViewTest, SettingsReadAtConstruction) {
  CountingProfile profile;
  services.profile = &profile;
  struct Case {
    int grid;
    int expected;
  };
  // Grid modes are held to 0 to 3, so 7 gives 3 and -2 gives 0.
  for (const Case c : {Case{7, 3}, Case{-2, 0}, Case{2, 2}}) {
    profile.values.WriteProfileInt("Ruler", "Grid", c.grid);
    EXPECT_EQ(MakeView()->GridMode(), c.expected) << c.grid;
  }
  profile.values.WriteProfileInt("Settings", "TftCompress", 5);
  profile.reads.clear();
  // The standard edition keeps 1 and does not look at the stored 5; the astronomy edition reads it
  // and cuts it to 2.
  EXPECT_EQ(MakeView()->TftCompress(), 1);
  EXPECT_EQ(std::count(profile.reads.begin(), profile.reads.end(), "Settings/TftCompress"), 0);
  services.edition = Edition::kAstronomy;
  EXPECT_EQ(MakeView()->TftCompress(), 2);
}

TEST_F(ScopeViewTest, LiveViewsLeaveMouseModeSixAndStayOutOfTheImageList) {
  std::vector<std::pair<QWidget*, int>> made;
  std::vector<QWidget*> gone;
  services.viewMade = [&](QWidget* v, int kind) { made.emplace_back(v, kind); };
  services.viewGone = [&](QWidget* v) { gone.push_back(v); };
  // Mode 6 is refused by both live kinds, which start in 0 instead, and is kept by an image view.
  services.currentMouseMode = 6;
  EXPECT_EQ(MakeView(kVideoKind)->MouseMode(), 0);
  EXPECT_EQ(MakeView(kPlaybackKind)->MouseMode(), 0);
  // The temporary views above died at the end of their lines, so both lists would already show
  // them.
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(gone.empty());
  QWidget* image = nullptr;
  {
    auto view = MakeView(kImageKind);
    image = view.get();
    EXPECT_EQ(view->MouseMode(), 6);
    // Made and destroyed at once, which gives the second entry in `made` and the first in `gone`.
    MakeView(kSerKind);
  }
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], (std::pair<QWidget*, int>{image, 0}));
  EXPECT_EQ(made[1].second, 3);
  EXPECT_EQ(gone.size(), 2u);
}

TEST_F(ScopeViewTest, OnlyAnAstronomyLiveViewWithBothCoordinatesKeepsTheReticlePlace) {
  struct Case {
    Edition edition;
    unsigned kind;
    ViewPoint position;
    bool written;
  };
  // The first row is the one that writes; each other row breaks a single condition.
  const Case cases[] = {
      {Edition::kAstronomy, kVideoKind, {12, 34}, true},
      {Edition::kAstronomy, kVideoKind, {12, -1}, false},
      {Edition::kAstronomy, kVideoKind, {-1, 34}, false},
      {Edition::kStandard, kVideoKind, {12, 34}, false},
      {Edition::kAstronomy, kPlaybackKind, {12, 34}, false},
      {Edition::kAstronomy, kImageKind, {12, 34}, false},
  };
  for (const Case& c : cases) {
    // A fresh store per case, so a place written by one case cannot show up in the next.
    MemoryProfileStore profile;
    services.profile = &profile;
    services.edition = c.edition;
    MakeView(c.kind)->SetCrossCircle(1, c.position);
    // -7 is the fallback for a missing value and differs from the positions used, so a skipped
    // write is told from a stored one. When either coordinate is negative, neither is written.
    EXPECT_EQ(profile.GetProfileInt("Settings", "ptxDrawCrossCircle", -7), c.written ? 12 : -7);
    EXPECT_EQ(profile.GetProfileInt("Settings", "ptyDrawCrossCircle", -7), c.written ? 34 : -7);
  }
}

// The displayed pixel (x, y) of the picture as nearest sampling takes it, read
// straight from the stored bytes.
QRgb ReferencePixel(const Dib& dib, int x, int y, int shownW, int shownH) {
  const int w = int(dib.width());
  const int h = int(dib.height());
  // At 3:1 a 6-pixel row is shown 18 wide, so x = 7 takes source column 7 * 6 / 18 = 2.
  const int sx = int((int64_t(x) * w) / shownW);
  const int sy = int((int64_t(y) * h) / shownH);
  const int row = h - 1 - sy;  // stored bottom-up
  const int bits = dib.bitCount();
  const RGBQUAD* table = DibColours(dib);
  const auto colour = [&](unsigned i) { return qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue); };
  switch (bits) {
    case 1:
    case 4:
    case 8: return colour(fixtures::Index(dib, sx, row));
    case 24:
    case 32:
      return qRgb(fixtures::Byte(dib, sx, row, 2), fixtures::Byte(dib, sx, row, 1), fixtures::Byte(dib, sx, row, 0));
    default:
      // Samples have 16 bits; the high byte is what an 8-bit screen colour takes.
      return qRgb(fixtures::Sample(dib, sx, row, 2) >> 8, fixtures::Sample(dib, sx, row, 1) >> 8,
                  fixtures::Sample(dib, sx, row, 0) >> 8);
  }
}

// Builds a 6 x 4 picture whose values vary with column, row and channel, so a swapped or shifted
// read shows up. A grey table makes entry i the colour i, i, i; the other spreads the channels
// apart.
Dib TestPicture(int bits, bool greyTable) {
  Dib dib = Blank(6, 4, bits);
  if (bits <= 8) {
    const unsigned colours = 1u << bits;
    for (unsigned i = 0; i < colours; ++i) {
      if (greyTable) {
        fixtures::SetColour(dib, i, uint8_t(i), uint8_t(i), uint8_t(i));
      } else {
        fixtures::SetColour(dib, i, uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 71));
      }
    }
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const unsigned v = unsigned(x * 5 + y * 17 + 3);
      if (bits <= 8) {
        // The remainder keeps the index inside the table: v = 3 gives 39, which is index 7 at 4
        // bits and 1 at 1 bit.
        fixtures::SetIndex(dib, x, y, (v * 13) % (1u << bits));
      } else if (bits <= 32) {
        for (int c = 0; c < 3; ++c) fixtures::SetByte(dib, x, y, c, uint8_t(v * (c + 3) * 7));
      } else {
        // The large factor reaches the high byte, the part that is shown: v = 3 gives 13500, 16200
        // and 18900, with high bytes 52, 63 and 73.
        for (int c = 0; c < 3; ++c) fixtures::SetSample(dib, x, y, c, uint16_t(v * (c + 5) * 900));
      }
    }
  }
  return dib;
}

TEST_F(ScopeViewTest, PicturesOfEveryFormDrawLikeANearestSampledReference) {
  struct Form {
    int bits;
    bool grey;
  };
  const Form forms[] = {{1, false}, {4, false}, {8, false}, {8, true}, {24, false}, {32, false}, {48, false}};
  // Shrunk, unscaled and enlarged. The largest, 18 x 12, still fits the 40 x 30 client, so no
  // pixel is scrolled out of sight.
  const ZoomRatio zooms[] = {{1, 2}, {1, 1}, {3, 1}};
  for (const Form f : forms) {
    for (const ZoomRatio z : zooms) {
      SCOPED_TRACE("bits " + std::to_string(f.bits) + (f.grey ? " grey" : "") + " zoom " +
                   std::to_string(z.numerator) + "/" + std::to_string(z.denominator));
      auto view = MakeView(kImageKind, 40, 30);
      view->SetPicture(TestPicture(f.bits, f.grey));
      view->SetZoom(z.numerator, z.denominator);
      const QImage shown = Render(*view);
      const RECT r = view->GetImageRect();
      const int sw = r.right - r.left;
      const int sh = r.bottom - r.top;
      ASSERT_EQ(sw, 6 * z.numerator / z.denominator);
      int wrong = 0;
      for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
          const QRgb want = ReferencePixel(view->Picture(), x, y, sw, sh);
          const QRgb got = shown.pixel(r.left + x, r.top + y);
          // The alpha byte is masked off. Mismatches are reported up to the third, so one wrong
          // form does not flood the log.
          if ((got & 0xffffff) != (want & 0xffffff) && ++wrong <= 3) {
            ADD_FAILURE() << "at " << x << "," << y << std::hex << " got " << got << " want " << want;
          }
        }
      }
      // Outside the picture lies the workspace colour, not the picture.
      EXPECT_NE(shown.pixel(0, 0) & 0xffffff, 0xff00ffu);
    }
  }
}

TEST_F(ScopeViewTest, KeysZoomAndDigitsWithoutCtrlDoNothing) {
  auto view = MakeView(kImageKind, 300, 300);
  view->SetPicture(fixtures::Rgb24Filled(100, 100, 1, 2, 3));
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    ZoomRatio expected;
  };
  // The rows run in order on one view, so the row without Ctrl expects the zoom left by the row
  // before it. Ctrl and a digit n from 2 to 5 give 100 / n percent in whole numbers: 3 gives 33.
  const Case cases[] = {
      {Qt::Key_2, Qt::ControlModifier, {50, 100}},
      {Qt::Key_1, Qt::NoModifier, {50, 100}},  // no Ctrl: nothing
      {Qt::Key_3, Qt::ControlModifier, {33, 100}},
      {Qt::Key_Slash, Qt::KeypadModifier, {100, 100}},
      {Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, {25, 100}},
      {Qt::Key_0, Qt::ControlModifier, {300, 100}},  // fits 100 px into 300
      {Qt::Key_5, Qt::ControlModifier, {20, 100}},
  };
  for (const Case& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_EQ(view->Zoom(), c.expected) << "key 0x" << std::hex << c.key;
  }
}

TEST_F(ScopeViewTest, SameZoomAgainAnnouncesButDoesNotScroll) {
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
  int announced = 0;
  QObject::connect(view.get(), &CScopeView::ZoomChanged, [&](int, int) { ++announced; });
  view->verticalScrollBar()->setValue(300);
  // A new view is at 1:1, so this asks for the zoom it has; the signal still goes out but the
  // scroll stays.
  view->SetZoom(1, 1);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(view->ScrollPosition().y, 300);
}

TEST_F(ScopeViewTest, ZoomingInKeepsTheCentrePointAndClamps) {
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
  view->horizontalScrollBar()->setValue(400);
  view->verticalScrollBar()->setValue(100);
  view->SetZoom(2, 1);  // centre point (500, 200) goes to (1000, 400) on screen
  // 400 + 100 and 100 + 100 doubled are 1000 and 400; taking off half the client of 200 leaves 900
  // and 300.
  EXPECT_EQ(view->ScrollPosition(), (ViewPoint{900, 300}));
  view->SetZoom(1, 40);
  EXPECT_EQ(view->Zoom(), (ZoomRatio{1, 20}));
  view->SetZoom(20, 1);
  EXPECT_EQ(view->Zoom(), (ZoomRatio{16, 1}));
}

TEST_F(ScopeViewTest, WheelZoomsOrScrollsByTheCtrlZoomSetting) {
  std::vector<int> steps;
  services.zoomStep = [&](CScopeView*, int direction) { steps.push_back(direction); };
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
  // Sent to the viewport, where a scroll area receives its wheel events; 120 is one notch of a
  // common wheel, and a positive delta turns away from the user.
  const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &e);
  };
  // With ctrlZoom on, a plain wheel scrolls and Ctrl zooms; off, a plain wheel zooms.
  services.ctrlZoom = true;
  wheel(-120, Qt::NoModifier);
  EXPECT_TRUE(steps.empty());
  EXPECT_GT(view->ScrollPosition().y, 0);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(steps, (std::vector<int>{1}));
  services.ctrlZoom = false;
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(steps, (std::vector<int>{1, -1}));
}

TEST_F(ScopeViewTest, PinchSteps) {
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(100, 100, 1, 2, 3));
  // 540 of 1080 takes the zoom from 100 to 200 percent, so a pinch counts at twice its share: 50
  // of 1080 is then 9 percent, too small for a step.
  EXPECT_TRUE(view->GestureZoom(540, 1080));
  EXPECT_EQ(view->Zoom(), (ZoomRatio{200, 100}));
  EXPECT_FALSE(view->GestureZoom(50, 1080));  // 9 % rounds to 0
  EXPECT_EQ(view->Zoom(), (ZoomRatio{200, 100}));
}

TEST_F(ScopeViewTest, MeasurementEventsResetTheToolsAndRefreshTheProfile) {
  struct Case {
    const char* name;
    int event;
    int mode;
    bool layer, selection, profileShowsView;
    int modeAfter;
    bool selectionAfter;
    int pendingCleared, roiUpdates, profileUpdates;
  };
  // With event 8 a missing layer drops an active tool to mode 0 but leaves image select, mode 1,
  // alone. A current layer ends image select with its pending selection and hides a shown
  // selection, which updates the region once. In these rows events 6 and 8 refresh the profile
  // where it shows this view, and event 17 changes nothing.
  const Case cases[] = {
      {"layer gone while a tool is out", 8, 2, false, true, false, 0, true, 0, 0, 0},
      {"layer gone in image select", 8, 1, false, false, false, 1, false, 0, 0, 0},
      {"new layer in image select", 8, 1, true, true, true, 0, false, 1, 1, 1},
      {"new layer with a tool", 8, 2, true, false, false, 2, false, 0, 0, 0},
      {"new layer, selection hidden", 8, 0, true, true, false, 0, false, 0, 1, 0},
      {"objects changed", 6, 2, true, true, true, 2, true, 0, 0, 1},
      {"objects changed, profile elsewhere", 6, 2, true, true, false, 2, true, 0, 0, 0},
      {"another event", 17, 1, true, true, true, 1, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pending = 0, roi = 0, profile = 0;
    services.currentMouseMode = c.mode;
    services.measurement.hasCurrentLayer = [&](const CScopeView*) { return c.layer; };
    services.clearPendingSelection = [&] { ++pending; };
    services.counting.updateSegmentationRoi = [&](CScopeView*) { ++roi; };
    auto view = MakeView();
    // Assigned after the view exists, because the callback compares against its address.
    services.analysis.profileShows = [&](const CScopeView* v) { return c.profileShowsView && v == view.get(); };
    services.analysis.updateProfile = [&] { ++profile; };
    view->ShowSelection(c.selection);
    view->OnMeasurementEvent(c.event);
    EXPECT_EQ(view->MouseMode(), c.modeAfter);
    EXPECT_EQ((view->Flags() & CScopeView::kSelectionFlag) != 0, c.selectionAfter);
    EXPECT_EQ(pending, c.pendingCleared);
    EXPECT_EQ(roi, c.roiUpdates);
    EXPECT_EQ(profile, c.profileUpdates);
  }
}

TEST_F(ScopeViewTest, ScrollStepsKeepTheirValueOnTinyPages) {
  auto view = MakeView(kImageKind, 200, 100);
  view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
  // Half the client of 100 makes the page, and a tenth of the page the single step.
  EXPECT_EQ(view->verticalScrollBar()->pageStep(), 50);
  EXPECT_EQ(view->verticalScrollBar()->singleStep(), 5);
  view->resize(200, 15);
  // A client of 15 gives a page of 7, whose tenth is 0, so the former step of 5 stays.
  EXPECT_EQ(view->verticalScrollBar()->singleStep(), 5);
}

TEST_F(ScopeViewTest, PanStopsAtZeroAndNeedsTheBar) {
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(150, 1000, 1, 2, 3));  // no horizontal range
  view->verticalScrollBar()->setValue(50);
  view->ScrollByDelta({-30, 80});
  // 50 - 80 would be -30, which stops at 0. The width of 150 fits the client of 200, so there is
  // no range to move sideways.
  EXPECT_EQ(view->ScrollPosition(), (ViewPoint{0, 0}));
  view->ScrollByDelta({-30, -40});
  EXPECT_EQ(view->ScrollPosition(), (ViewPoint{0, 40}));
}

TEST_F(ScopeViewTest, CalibrationOnlyLayoutKeepsScrollSizes) {
  std::vector<double> resolutions;
  services.measurement.setResolution = [&](CScopeView*, double r) { resolutions.push_back(r); };
  auto view = MakeView(kImageKind, 200, 200);
  view->SetPicture(fixtures::Rgb24Filled(1000, 1000, 1, 2, 3));
  view->SetResolution(2500.0);
  const int max = view->verticalScrollBar()->maximum();
  view->verticalScrollBar()->setMaximum(5);  // a stale size stays stale
  // Part 2 passes on the calibration alone; part 1 works out the scroll sizes, which replaces the
  // planted 5.
  view->UpdateImageLayout(2);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 5);
  EXPECT_EQ(resolutions.back(), 2500.0);
  view->UpdateImageLayout(1);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), max);
}

TEST_F(ScopeViewTest, SetModifiedMarksImageViewsOnly) {
  auto image = MakeView(kImageKind);
  auto live = MakeView(kVideoKind);
  int titles = 0;
  QObject::connect(live.get(), &CScopeView::TitleChanged, [&] { ++titles; });
  QObject::connect(image.get(), &CScopeView::TitleChanged, [&] { ++titles; });
  live->SetModified(true);
  EXPECT_EQ(live->Flags() & CScopeView::kPictureModified, 0u);
  EXPECT_EQ(titles, 0);
  image->SetModified(true);
  image->SetModified(true);
  EXPECT_NE(image->Flags() & CScopeView::kPictureModified, 0u);
  // The second call finds the flag already set and sends no new title.
  EXPECT_EQ(titles, 1);
}

TEST_F(ScopeViewTest, AnInactiveTabPaintsNothingButLiveMirrorsRefresh) {
  int mirrors = 0;
  services.browsing.refreshMirrors = [&](CScopeView*) { ++mirrors; };
  services.inActiveTab = [](const CScopeView*) { return false; };
  auto image = MakeView(kImageKind, 40, 30);
  image->SetPicture(fixtures::Rgb24Filled(10, 10, 255, 255, 255));
  const QImage shown = Render(*image);
  EXPECT_EQ(shown.pixel(0, 0) & 0xffffff, 0xff00ffu);
  // The 10 x 10 picture would cover the middle of the client, so magenta there shows that nothing
  // was drawn.
  EXPECT_EQ(shown.pixel(20, 15) & 0xffffff, 0xff00ffu);
  EXPECT_EQ(mirrors, 0);
  auto live = MakeView(kVideoKind, 40, 30);
  Render(*live);
  // A live view refreshes its mirrors though its own tab is not showing.
  EXPECT_EQ(mirrors, 1);
}

TEST_F(ScopeViewTest, TimingLinesEveryHundredthPaintAtLevelOne) {
  std::vector<std::string> lines;
  win::SetDebugSinkForTesting([&](std::string_view text) { lines.emplace_back(text); });
  uint32_t tick = 1000;
  // Each reading of the clock is 2 later. Two readings per paint make delta 2 and a start-to-start
  // span of 4; 99 spans are 396 ms, and 100 paints in that time are 252.53 per second.
  services.tickCount = [&] { return tick += 2; };
  auto view = MakeView(kImageKind, 40, 30);
  view->SetPicture(fixtures::Rgb24Filled(10, 10, 1, 2, 3));
  services.debugLevel = 0;
  // These paints print nothing and are not counted either, or the first line below would not say
  // total = 100.
  for (int i = 0; i < 100; ++i) Render(*view);
  EXPECT_TRUE(lines.empty());
  services.debugLevel = 1;
  for (int i = 0; i < 200; ++i) Render(*view);
  // The sink holds a reference to `lines`, so it is removed before an assertion can leave the
  // test.
  win::SetDebugSinkForTesting({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("#:OnDraw: delta = 2, mean = 2, span = 4, fps = 252.53, total = 100\n", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[1].find("total = 200"), std::string::npos);
}

TEST_F(ScopeViewTest, SegmentationStepsComeAndGoWithTheSegmentation) {
  UndoStore store;
  SetTheUndoStore(&store);
  std::vector<std::string> calls;
  services.counting.segmentationInit = [&](const Dib&) {
    calls.push_back("init");
    // The handle 77 must come back in the split and end calls.
    return int64_t(77);
  };
  services.counting.splitAdd = [&](int64_t h, const Dib&, int serial) {
    calls.push_back("split " + std::to_string(h) + " " + std::to_string(serial));
  };
  services.counting.segmentationFini = [&](int64_t h) { calls.push_back("fini " + std::to_string(h)); };
  auto view = MakeView();
  view->SetPicture(fixtures::Rgb24Filled(4, 4, 1, 2, 3));
  store.CreateUndoHistory("t", view.get(), view->MakeUndoCallbacks());
  Dib p = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ASSERT_EQ(store.PushUndoStep(view.get(), "ids_open", &p, kUndoSnapshot, 0), 1);
  view->BeginSegmentation();
  const UndoHistory& h = store.FindUndoHistory(view.get());
  ASSERT_EQ(h.steps.size(), 2u);
  EXPECT_EQ(h.steps[1].kind, kUndoSegmentStart);
  EXPECT_FALSE(h.steps[0].data.empty());  // the opened picture was kept first
  view->BeginSegmentation();              // already running: nothing
  ASSERT_EQ(store.PushUndoStep(view.get(), "split", nullptr, kUndoSegmentSplit, 0), 1);
  view->EndSegmentation();
  // Ending removes the start and split steps together, back to the opening step at index 0.
  EXPECT_EQ(h.steps.size(), 1u);
  EXPECT_EQ(h.current, 0);
  EXPECT_EQ(view->Segmentation(), 0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "init");
  EXPECT_EQ(calls[1].rfind("split 77 ", 0), 0u);
  EXPECT_EQ(calls[2], "fini 77");
  SetTheUndoStore(nullptr);
}

TEST_F(ScopeViewTest, ActivationPointsThePanesAtTheView) {
  UndoStore store;
  SetTheUndoStore(&store);
  std::vector<const CScopeView*> counted, profiled;
  std::vector<ZoomRatio> zooms;
  std::vector<HistogramFeed> histograms;
  services.counting.pointCountPane = [&](CScopeView* v) { counted.push_back(v); };
  services.analysis.pointProfileWindow = [&](CScopeView* v) { profiled.push_back(v); };
  services.showZoom = [&](ZoomRatio z) { zooms.push_back(z); };
  services.analysis.histogram = [&](const HistogramFeed& f) { histograms.push_back(f); };
  auto view = MakeView(kImageKind, 100, 100);
  view->SetPicture(fixtures::Grey8({{1, 2}, {3, 4}}));
  view->SetZoom(2, 1);
  store.CreateUndoHistory("t", view.get(), view->MakeUndoCallbacks());
  // Clears what was reported while setting up, so that the single entry below comes from the
  // activation.
  zooms.clear();
  view->OnActivateView();
  EXPECT_EQ(store.PaneOwner(), view.get());
  EXPECT_EQ(counted, std::vector<const CScopeView*>{view.get()});
  EXPECT_EQ(profiled, std::vector<const CScopeView*>{view.get()});
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_EQ(zooms[0], (ZoomRatio{2, 1}));
  ASSERT_EQ(histograms.size(), 1u);
  EXPECT_TRUE(histograms[0].grey);
  auto live = MakeView(kVideoKind, 100, 100);
  counted.clear();
  live->OnActivateView();
  // The pane is told null rather than left pointing at the image view.
  EXPECT_EQ(counted, std::vector<const CScopeView*>{nullptr});
  EXPECT_EQ(histograms.size(), 1u);  // the live view's camera feeds the pane
  SetTheUndoStore(nullptr);
}

}  // namespace
}  // namespace kestrix

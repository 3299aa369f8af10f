// Overlays as the user sees them: drawn over the live video by vgrab_draw_gdi and
// burnt into a copy for recordings, compared as properties (where a colour lands) on
// a 640 x 480 frame of even grey.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "overlay_marker.h"
#include "overlay_watermark.h"
#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

namespace fs = std::filesystem;

// The grey is far from the thresholds of the colour tests below, so a matching pixel can only come
// from an overlay.
constexpr int kW = 640, kH = 480;
constexpr uint8_t kGrey = 40;

uint8_t EvenGrey(int32_t, int32_t, int, uint32_t) { return kGrey; }

// The pixels matching `wanted`, as their bounding box (empty when none).
QRect BoxOf(const QImage& image, const std::function<bool(QColor)>& wanted) {
  // A null rectangle united with another gives the other, so the first match sets the box and
  // later ones grow it.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (wanted(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// The limits leave room for softened edges. Red and Yellow cannot both hold, since one needs green
// below 60 and the other above 150.
bool Red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool Yellow(QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() < 100; }

// Boxes compared to a pixel: pen and rounding may add one at an edge.
void ExpectBox(const QRect& got, const QRect& expected) {
  // The edges are compared one by one, so a box that is shifted and one that is too large fail
  // with different messages. QRect's right and bottom are the last pixels inside: left 100 with
  // width 20 ends at 119.
  EXPECT_NEAR(got.left(), expected.left(), 1) << "left";
  EXPECT_NEAR(got.top(), expected.top(), 1) << "top";
  EXPECT_NEAR(got.right(), expected.right(), 1) << "right";
  EXPECT_NEAR(got.bottom(), expected.bottom(), 1) << "bottom";
}

// Each test starts a grey stream, sets overlays through the exported calls and examines the view
// and the recording copy alike, so a difference between the two ways of drawing fails under the
// picture's name.
class OverlaysTest : public EngineTest {
 protected:
  HVgrab StartGrey() {
    Script script;
    script.width = kW;
    script.height = kH;
    script.sample = &EvenGrey;
    HVgrab h = Start(script);
    // One frame has to arrive before Pictures is called, because that reads the handle's newest
    // frame.
    Stream(1);
    return h;
  }
  // The live view at 1:1, and the copy a recording writes, top row first.
  std::vector<std::pair<const char*, QImage>> Pictures(HVgrab h) {
    // Filled with black, so that any part the drawing call leaves uncovered does not pass for the
    // grey frame.
    QImage view(kW, kH, QImage::Format_RGB32);
    view.fill(Qt::black);
    const VgrabRect whole{0, 0, kW, kH};
    VgrabDrawRecord record;
    record.area = &whole;
    record.live_width = kW;
    record.live_height = kH;
    {
      // The block ends the painter before the image is handed on.
      QPainter p(&view);
      EXPECT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
    }
    // Held in a local because `stored` only wraps the rows without copying them; the flip and the
    // conversion below make an image with its own pixels, which outlives the frame.
    const FramePtr burnt = WithOverlays(h->Newest()->frame, h->Overlays().get());
    const QImage stored(burnt->rows.data(), burnt->width, burnt->height, qsizetype(burnt->stride),
                        QImage::Format_BGR888);
    // The frame's rows are stored bottom first, so the copy is flipped vertically and the same
    // coordinates serve for both pictures.
    return {{"view", view}, {"recording", stored.mirrored(false, true).convertToFormat(QImage::Format_RGB32)}};
  }
  fs::path Dir() {
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path d = fs::temp_directory_path() / ("overlays_test." + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }
  fs::path WriteFile(const std::string& name, const std::string& text) {
    const fs::path p = Dir() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned. Binary mode keeps the line ends as written.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  void TearDown() override {
    // The engine is taken down before the files it may have read are deleted. The error-code form
    // of remove_all does not throw, so a failed clean-up does not fail the test.
    EngineTest::TearDown();
    std::error_code ec;
    fs::remove_all(Dir(), ec);
  }
};

// The values depend on the type, as the cases below show: 1 and 2 take width and height, 3 a
// radius, 4 adds the rectangle's size in value3 and value4, and 5 adds the circle's radius in
// value3. The colour has red in its low byte.
VgrabMarkerGeo Geo(int32_t type, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t rotation) {
  VgrabMarkerGeo g;
  g.type = type;
  g.colour = 0x0000FF;
  g.value1 = v1, g.value2 = v2, g.value3 = v3, g.value4 = v4;
  g.x = 10, g.y = -5;
  g.rotation = rotation;
  return g;
}

TEST_F(OverlaysTest, GeometricMarkersCoverTheirShapeAroundTheOffsetCentre) {
  HVgrab h = StartGrey();
  // Nothing is set yet, so there is nothing to draw; the same call answers 1 once a marker is in
  // place.
  EXPECT_EQ(vgrab_draw_buffered(h), 0);
  // Centre (320 + 10, 240 - 5).
  struct Case {
    const char* name;
    VgrabMarkerGeo geo;
    QRect box;
  };
  // About 14.1, so the turned cross spans 316 to 344 across and 221 to 249 down. The shorter arm,
  // 15 long from the centre, reaches only 10.6 each way and stays inside that box.
  const double arm = 20 / std::sqrt(2.0);  // the longer arm's reach turned by 45 degrees
  const Case cases[] = {
      {"cross 40 x 30", Geo(1, 40, 30, 0, 0, 0), QRect(QPoint(310, 220), QPoint(350, 250))},
      {"cross turned 45 degrees", Geo(1, 40, 30, 0, 0, 45000),
       QRect(QPoint(int(std::lround(330 - arm)), int(std::lround(235 - arm))),
             QPoint(int(std::lround(330 + arm)), int(std::lround(235 + arm))))},
      {"rectangle 40 x 30", Geo(2, 40, 30, 0, 0, 0), QRect(QPoint(310, 220), QPoint(350, 250))},
      {"circle of radius 20", Geo(3, 20, 0, 0, 0, 0), QRect(QPoint(310, 215), QPoint(350, 255))},
      {"cross and rectangle 60 x 20", Geo(4, 40, 30, 60, 20, 0), QRect(QPoint(300, 220), QPoint(360, 250))},
      {"cross and circle of radius 25", Geo(5, 40, 30, 25, 0, 0), QRect(QPoint(305, 210), QPoint(355, 260))},
  };
  // In the combined cases each shape decides some of the edges: the 60 x 20 rectangle sets left
  // and right at 300 and 360, while the cross's 30 high arm sets top and bottom at 220 and 250.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vgrab_put_markergeo(h, &c.geo), 0);
    EXPECT_EQ(vgrab_draw_buffered(h), 1);
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      ExpectBox(BoxOf(picture, Red), c.box);
    }
  }
}

TEST_F(OverlaysTest, ACrossTurnedBy45DegreesLeavesItsUprightArms) {
  HVgrab h = StartGrey();
  for (const int32_t rotation : {0, 45000}) {
    SCOPED_TRACE(rotation);
    // The same size in both rounds, so only the rotation can move the arms off the sampled points.
    const VgrabMarkerGeo geo = Geo(1, 40, 30, 0, 0, rotation);
    ASSERT_EQ(vgrab_put_markergeo(h, &geo), 0);
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      // The horizontal arm's end and the vertical arm's end, upright and turned.
      EXPECT_EQ(Red(picture.pixelColor(348, 235)), rotation == 0);
      // 13 above the centre, inside the vertical arm's reach of 15; the point before it lies 18 to
      // the right, inside the horizontal arm's reach of 20.
      EXPECT_EQ(Red(picture.pixelColor(330, 222)), rotation == 0);
      // This point is 17 from the centre on the diagonal, beyond the shorter arm's 15. Only the
      // longer arm turned clockwise covers it, so the direction of the turn is checked too.
      EXPECT_EQ(Red(picture.pixelColor(330 + 12, 235 + 12)), rotation != 0);
    }
  }
}

TEST_F(OverlaysTest, TheGraduatedScaleTicksEveryTenPixelsAndLongEveryFifty) {
  HVgrab h = StartGrey();
  // Arms of 120 reach 60 from the centre, enough to hold the long tick at 50.
  VgrabMarkerGeo geo = Geo(1, 120, 120, 0, 0, 0);
  geo.flags = 1;
  ASSERT_EQ(vgrab_put_markergeo(h, &geo), 0);
  for (const auto& [name, picture] : Pictures(h)) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Red(picture.pixelColor(330 + 10, 235 + 3)));    // short tick
    // Red at 3 but not at 6 from the arm puts the short tick's length between the two; the long
    // tick must still be red at 6.
    EXPECT_FALSE(Red(picture.pixelColor(330 + 10, 235 + 6)));   // not long
    EXPECT_TRUE(Red(picture.pixelColor(330 + 50, 235 + 6)));    // long tick
    EXPECT_TRUE(Red(picture.pixelColor(330 - 6, 235 - 50)));    // on the vertical arm too
    EXPECT_FALSE(Red(picture.pixelColor(330 + 15, 235 + 3)));   // none between
  }
  // With the flag cleared, the pixel that was on a long tick must no longer be red, which ties the
  // ticks to the flag and not to the cross itself.
  geo.flags = 0;
  ASSERT_EQ(vgrab_put_markergeo(h, &geo), 0);
  EXPECT_FALSE(Red(Pictures(h)[0].second.pixelColor(330 + 50, 235 + 6)));
}

VgrabMarkerTxt ScaleText(int32_t position) {
  VgrabMarkerTxt t;
  t.position = position;
  t.font_size = 2;
  t.scale_size = 2;
  t.show_scale = 1;
  // Red and green in the two low bytes give yellow, the colour the box searches of the scale tests
  // look for.
  t.scale_colour = 0x00FFFF;
  return t;
}

TEST_F(OverlaysTest, TheTextMarkerSitsInItsCorner) {
  HVgrab h = StartGrey();
  // The scale needs a length before the text marker draws anything; the bar here is 100 pixels and
  // its label is drawn with it.
  ASSERT_EQ(vgrab_set_scale(h, 100, "100 um", 0, "", ""), 0);
  struct Case {
    int32_t position;
    bool right, bottom;
  };
  // Positions run 1 top left, 2 top right, 3 bottom left, 4 bottom right.
  for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true}, Case{4, true, true}}) {
    SCOPED_TRACE(c.position);
    const VgrabMarkerTxt txt = ScaleText(c.position);
    ASSERT_EQ(vgrab_put_markertxt(h, &txt), 0);
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      const QRect box = BoxOf(picture, Yellow);
      ASSERT_FALSE(box.isEmpty());
      // Within a small margin of its corner, and no wider than a corner block.
      EXPECT_LE(c.right ? kW - 1 - box.right() : box.left(), 8);
      EXPECT_LE(c.bottom ? kH - 1 - box.bottom() : box.top(), 8);
      // Together with the margins this excludes a marker stretched across the picture, which would
      // touch its own corner and others as well.
      EXPECT_LT(box.width(), kW / 2);
      EXPECT_LT(box.height(), kH / 4);
    }
  }
}

TEST_F(OverlaysTest, TheScaleBarIsAsLongAsTheLengthHandedIn) {
  HVgrab h = StartGrey();
  const VgrabMarkerTxt txt = ScaleText(1);
  ASSERT_EQ(vgrab_put_markertxt(h, &txt), 0);
  // show_scale is on, but the scale's length is still zero, so the overlays count as empty.
  EXPECT_EQ(vgrab_draw_buffered(h), 0) << "no bar without a length";
  for (const double length : {123.0, 300.0}) {
    for (const double tick : {0.0, 10.0}) {
      SCOPED_TRACE(::testing::Message() << length << " tick " << tick);
      // The label is empty so that the yellow box is the bar alone; text could make it wider.
      ASSERT_EQ(vgrab_set_scale(h, length, "", 0, "", ""), 0);
      ASSERT_EQ(vgrab_set_tick(h, tick), 0);
      EXPECT_EQ(vgrab_draw_buffered(h), 1);
      for (const auto& [name, picture] : Pictures(h)) {
        SCOPED_TRACE(name);
        // Exact, unlike the other boxes: the bar is the measure itself, and ticks at its ends must
        // not lengthen it.
        EXPECT_EQ(BoxOf(picture, Yellow).width(), int(length));
      }
    }
  }
}

// A 32-bit bottom-up bitmap record of w x h pixels of premultiplied white at
// `alpha`, with its top row opaque red.
std::vector<uint8_t> WatermarkBitmap(int32_t w, int32_t h, uint8_t alpha) {
  // The vector starts zeroed, so the header fields that are not written below stay 0. The positive
  // height is what marks the rows as stored bottom first.
  std::vector<uint8_t> out(40 + size_t(w) * size_t(h) * 4);
  const uint32_t size = 40, compression = 0;
  const uint16_t planes = 1, bits = 32;
  std::memcpy(out.data(), &size, 4);
  std::memcpy(out.data() + 4, &w, 4);
  std::memcpy(out.data() + 8, &h, 4);
  std::memcpy(out.data() + 12, &planes, 2);
  std::memcpy(out.data() + 14, &bits, 2);
  std::memcpy(out.data() + 16, &compression, 4);
  for (int32_t row = 0; row < h; ++row) {
    const bool top = row == h - 1;  // stored last
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = out.data() + 40 + (size_t(row) * size_t(w) + size_t(x)) * 4;
      if (top) {
        // Blue, green, red, alpha. The red row shows which way up the picture lands and which way
        // it turns.
        p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
      } else {
        // Premultiplied white has its alpha value in all four bytes.
        p[0] = p[1] = p[2] = p[3] = alpha;
      }
    }
  }
  return out;
}

TEST_F(OverlaysTest, AWatermarkBitmapBlendsWithItsAlphaAtTheOffsetAndAngle) {
  HVgrab h = StartGrey();
  const std::vector<uint8_t> bitmap = WatermarkBitmap(20, 10, 204);
  const VgrabWatermark record{nullptr, bitmap.data()};
  // 204 + 40 x (255 - 204) / 255.
  const int blended = 204 + kGrey * (255 - 204) / 255;
  // The blend comes to 204 + 8 = 212. Asking for equal green and red keeps the red row out, and
  // the bare grey of 40 is far off.
  const auto Blended = [&](QColor c) { return std::abs(c.red() - blended) <= 1 && c.green() == c.red(); };
  struct Case {
    const char* name;
    int32_t live_w, live_h, turn;
    QRect white, red;
  };
  // With half the live size each live pixel covers two picture pixels, so offset (100, 50) lands
  // at (200, 100) and 20 x 10 grows to 40 x 20. Turned by 90 degrees about its centre (110, 55),
  // the bitmap covers x 105 to 114 and y 45 to 64, and its top row becomes the right-hand column
  // at x = 114: a clockwise turn.
  const Case cases[] = {
      {"live size of the frame", kW, kH, 0, QRect(100, 51, 20, 9), QRect(100, 50, 20, 1)},
      {"half the frame's live size", kW / 2, kH / 2, 0, QRect(200, 102, 40, 18), QRect(200, 100, 40, 2)},
      {"turned by 90 degrees", kW, kH, 90000, QRect(105, 45, 9, 20), QRect(114, 45, 1, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vgrab_set_water(h, &record, c.live_w, c.live_h, 0), 0);
    // A move by nothing reads the offset; it is zero only because the case before moved its
    // watermark back.
    EXPECT_EQ(vgrab_water_move(h, 0, 0), 0u);
    vgrab_water_move(h, 100, 50);
    vgrab_water_rotate(h, c.turn);
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      ExpectBox(BoxOf(picture, Blended), c.white);
      ExpectBox(BoxOf(picture, Red), c.red);
      EXPECT_EQ(picture.pixelColor(5, 5).red(), kGrey) << "elsewhere untouched";
    }
    // Setting a new watermark keeps offset and angle, so each case has to undo its own.
    vgrab_water_move(h, -100, -50);
    vgrab_water_rotate(h, -c.turn);
  }
  const VgrabWatermark none{};
  ASSERT_EQ(vgrab_set_water(h, &none, kW, kH, 0), 0);
  EXPECT_EQ(vgrab_water_can(h), 0);
  EXPECT_EQ(vgrab_draw_buffered(h), 0);
}

// Lines alternate between a group code and its value: a line from (0, 0) to (50, 0), and a circle
// of radius 20 about (100, 30).
constexpr const char* kLineAndCircle =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n50.0\n21\n0.0\n"
    "0\nCIRCLE\n8\n0\n10\n100.0\n20\n30.0\n40\n20.0\n"
    "0\nENDSEC\n0\nEOF\n";

TEST_F(OverlaysTest, ADrawingIsDrawnInItsUnitsAtTheCalibratedScale) {
  HVgrab h = StartGrey();
  const std::string path = WriteFile("line_and_circle.dxf", kLineAndCircle).string();
  const VgrabWatermark record{path.c_str(), nullptr};
  // The drawing spans x 0..120, y 0..50 (y up); its top-left lands at the offset (10, 20).
  struct Case {
    const char* name;
    double pixels_per_metre;
    double k;  // pixels a unit
  };
  // A unit counts as a millimetre once there is a calibration: 2000 pixels a metre is 2 pixels a
  // unit. Zero means no calibration.
  for (const Case& c : {Case{"uncalibrated: a unit a pixel", 0, 1}, Case{"2000 pixels a metre", 2000, 2}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vgrab_set_water(h, &record, kW, kH, c.pixels_per_metre), 0);
    EXPECT_EQ(vgrab_water_can(h), 1);
    vgrab_water_move(h, 10, 20);
    // Turns drawing coordinates into picture pixels. The drawing's y grows upwards, so its top, y
    // = 50, falls on the offset: at 2 pixels a unit (120, 0) lands at 10 + 240 = 250 and 20 + 100
    // = 120.
    const auto at = [&](double x, double y) { return QPoint(int(std::lround(10 + x * c.k)), int(std::lround(20 + (50 - y) * c.k))); };
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      ExpectBox(BoxOf(picture, Yellow), QRect(at(0, 50), at(120, 0)));
      // The line along the bottom edge, and the circle's leftmost and top points.
      EXPECT_TRUE(Yellow(picture.pixelColor(at(25, 0))));
      EXPECT_TRUE(Yellow(picture.pixelColor(at(80, 30))));
      EXPECT_TRUE(Yellow(picture.pixelColor(at(100, 50))));
      EXPECT_FALSE(Yellow(picture.pixelColor(at(100, 30)))) << "a circle, not a disc";
    }
    vgrab_water_move(h, -10, -20);
  }
}

TEST_F(OverlaysTest, DrawingFilesThatCannotBeReadAreRefusedAndKeepTheWatermark) {
  HVgrab h = StartGrey();
  const std::string good = WriteFile("good.dxf", kLineAndCircle).string();
  const VgrabWatermark good_record{good.c_str(), nullptr};
  ASSERT_EQ(vgrab_set_water(h, &good_record, kW, kH, 0), 0);
  const std::vector<uint8_t> grey_bitmap = [] {
    std::vector<uint8_t> b = WatermarkBitmap(4, 4, 255);
    // The low byte of the header's bit count; the rest of the header stays valid, so the depth is
    // the only reason to refuse it.
    b[14] = 24;  // 24 bits: not a watermark bitmap
    return b;
  }();
  struct Case {
    const char* name;
    std::string path;
    const void* bitmap;
  };
  // The DWG case holds the readable drawing's own text, so it must be refused for its format and
  // not for its content.
  const Case cases[] = {
      {"a DWG file", WriteFile("drawing.dwg", kLineAndCircle).string(), nullptr},
      {"a missing file", (Dir() / "missing.dxf").string(), nullptr},
      {"a malformed file", WriteFile("bad.dxf", "0\nSECTION\nx\n").string(), nullptr},
      {"a 24-bit bitmap", "", grey_bitmap.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty path has to become a null pointer, since the record chooses between file and bitmap
    // by which of them is set.
    const VgrabWatermark record{c.path.empty() ? nullptr : c.path.c_str(), c.bitmap};
    // E_INVALIDARG as a signed value.
    EXPECT_EQ(vgrab_set_water(h, &record, kW, kH, 0), int32_t(0x80070057u));
    EXPECT_EQ(vgrab_water_can(h), 1);
    EXPECT_FALSE(BoxOf(Pictures(h)[0].second, Yellow).isEmpty()) << "the drawing stays";
  }
}

TEST_F(OverlaysTest, TheClarityFactorIsShownOnlyWhenTheCameraLibraryHasIt) {
  HVgrab h = StartGrey();
  VgrabMarkerTxt txt;
  txt.position = 1;
  txt.show_clarity = 1;
  txt.clarity_colour = 0xFF0000;  // blue
  // Set once, before the engine is restarted in the loop; the marker belongs to the handle and is
  // expected to outlast that.
  ASSERT_EQ(vgrab_put_markertxt(h, &txt), 0);
  const auto Blue = [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
  struct Case {
    const char* name;
    const char* library;
    bool shown;
  };
  // The case without a library goes first, so the second also shows that the export is bound anew
  // when the library's name changes.
  for (const Case& c : {Case{"no camera library", nullptr, false}, Case{"libostrel", OSTREL_LIBRARY, true}}) {
    SCOPED_TRACE(c.name);
    // The start-up record names the library the export is bound from.
    vgrab_fini();
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = c.library;
    vgrab_init(&r);
    for (const auto& [name, picture] : Pictures(h)) {
      SCOPED_TRACE(name);
      const QRect box = BoxOf(picture, Blue);
      // The marker asks for nothing but clarity, so with no value there must be no blue at all,
      // not even a label.
      EXPECT_EQ(!box.isEmpty(), c.shown);
      if (c.shown) {
        EXPECT_LE(box.left(), 8);
        EXPECT_LE(box.top(), 8);
      }
    }
  }
}

TEST_F(OverlaysTest, MovesAndTurnsAnswerTheOffsetAndTheAngle) {
  HVgrab h = StartGrey();
  // Written out here and not taken from PackOffset, so a change of the packed layout fails the
  // test.
  const auto packed = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32; };
  EXPECT_EQ(vgrab_markergeo_can(h), 0);
  const VgrabMarkerGeo geo = Geo(1, 40, 30, 0, 0, 0);
  ASSERT_EQ(vgrab_put_markergeo(h, &geo), 0);
  EXPECT_EQ(vgrab_markergeo_can(h), 1);
  EXPECT_EQ(vgrab_markergeo_move(h, 0, 0), packed(10, -5));
  // 10 - 13 and -5 + 2 are both -3. The casts through 32 bits keep the negative x from spilling
  // its sign into y's half.
  EXPECT_EQ(vgrab_markergeo_move(h, -13, 2), packed(-3, -3));
  EXPECT_EQ(vgrab_markergeo_move(h, 3, 3), 0u);

  const std::vector<uint8_t> bitmap = WatermarkBitmap(4, 4, 255);
  const VgrabWatermark record{nullptr, bitmap.data()};
  EXPECT_EQ(vgrab_water_can(h), 0);
  ASSERT_EQ(vgrab_set_water(h, &record, kW, kH, 0), 0);
  EXPECT_EQ(vgrab_water_can(h), 1);
  EXPECT_EQ(vgrab_water_move(h, 7, -9), packed(7, -9));
  // A second move by nothing shows that reading the offset does not change it.
  EXPECT_EQ(vgrab_water_move(h, 0, 0), packed(7, -9));
  EXPECT_EQ(vgrab_water_rotate(h, 45000), 45000);
  EXPECT_EQ(vgrab_water_rotate(h, 0), 45000);
  // 45000 + 350000 = 395000, less one turn of 360000.
  EXPECT_EQ(vgrab_water_rotate(h, 350000), 35000) << "whole turns drop out";
  EXPECT_EQ(vgrab_water_rotate(h, -35000), 0);

  // Without a handle: nothing moves, nothing is there.
  EXPECT_EQ(vgrab_markergeo_can(nullptr), 0);
  EXPECT_EQ(vgrab_water_can(nullptr), 0);
  EXPECT_EQ(vgrab_markergeo_move(nullptr, 1, 1), 0u);
  EXPECT_EQ(vgrab_set_water(nullptr, &record, kW, kH, 0), int32_t(0x80070057u));
}

}  // namespace
}  // namespace vgrab::testing

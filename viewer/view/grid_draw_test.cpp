// Grid positions on the screen, ruler markers, dropped guide lines, grid pictures
// and the grid burnt into pictures.
#include "view/grid_draw.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "view/grid_merge.h"

namespace kestrix {
namespace {

using fixtures::Blank;
using fixtures::Byte;
using fixtures::Sample;

// The second number says how many of the unit make one metre: 1000 millimetres, 1e6 micrometres.
// Pixels have no length and carry 0. Resolutions in these tests are in pixels per metre, so 3e5
// stands for 300 pixels per millimetre.
const RulerUnit kPixels{0, 0};
const RulerUnit kMillimetres{3, 1000};
const RulerUnit kMicrometres{4, 1e6};

// Builds the expected offsets: from, from + step and so on, strictly less than below, so
// Steps(150, 150, 500) is 150, 300, 450. The step must be positive or the loop does not end.
std::vector<int> Steps(int from, int step, int below) {
  std::vector<int> out;
  for (int v = from; v < below; v += step) out.push_back(v);
  return out;
}

// Without a usable calibration a line falls on every tenth ruler tick, scaled by the zoom: at 1:20
// the tick step is 100, so lines are 1000 picture pixels apart and 50 on the screen. With a
// calibration and a length unit the ruler's length step counts instead: 0.5 mm at 300 pixels per
// millimetre is 150. In the last case each multiple is rounded from the exact value, 123.456,
// 246.912, 370.368 and 493.824; repeating a rounded 123 would drift to 492.
TEST(AutoGrid, OffsetsFollowTheZoomOrTheCalibration) {
  struct Case {
    const char* what;
    ZoomRatio zoom;
    double resolution;
    RulerUnit unit;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {"1:1 uncalibrated: 10 x tick step 10", {1, 1}, 0, kMillimetres, Steps(100, 100, 500)},
      {"1:20: tick step 100, every 1000 pixels", {1, 20}, 0, kPixels, Steps(50, 50, 500)},
      {"2:1: tick step 10 drawn 200 apart", {2, 1}, 0, kPixels, Steps(200, 200, 500)},
      {"calibrated but pixels current", {1, 1}, 3e5, kPixels, Steps(100, 100, 500)},
      {"0.5 mm at 300 px/mm", {1, 1}, 3e5, kMillimetres, Steps(150, 150, 500)},
      {"1000 um at 123.456 px/mm, rounded", {1, 1}, 123456, kMicrometres, {123, 247, 370, 494}},
  };
  for (const Case& c : cases) {
    const GridOffsets o = AutoGridOffsets(c.zoom, c.resolution, c.unit, 500, 120);
    EXPECT_EQ(o.xs, c.xs) << c.what;
    // The height of 120 has its own limit, separate from the width. An empty list passes too,
    // which suits a spacing of 150 that leaves no room for a row.
    EXPECT_TRUE(std::all_of(o.ys.begin(), o.ys.end(), [](int y) { return y < 120; })) << c.what;
  }
  // A zoom of zero gives no spacing to step by, so the result has to be an empty list.
  EXPECT_TRUE(AutoGridOffsets({0, 1}, 0, kPixels, 500, 500).xs.empty());
  // The limit is exclusive: the spacing is 100 and so is the width, which leaves no position
  // strictly inside.
  EXPECT_TRUE(AutoGridOffsets({1, 1}, 0, kPixels, 100, 100).xs.empty()) << "the first line would lie on the edge";
}

// Picture positions become screen positions by scaling with the zoom and adding the rectangle's
// corner.
TEST(ManualGrid, SingleAndDividedLinesOnTheScreen) {
  const RECT rect{10, 20, 210, 120};  // a 100 x 50 picture at 2:1
  const std::vector<GridLine> lines{
      {GridLine::kVertical, 30, 0}, {0, 40, 0},
      {GridLine::kVertical, 100, 0},  // at the width: outside
      {GridLine::kVertical, 0, 0},    // position 0: nothing
      {GridLine::kDivided | GridLine::kVertical, 30, 0},
  };
  // The singles land at 10 + 30 * 2 = 70 and 20 + 40 * 2 = 100. The divided record ignores its
  // vertical flag and yields columns from picture positions 30, 60 and 90, then one row at 20 + 30
  // * 2 = 80, as position 60 exceeds the height of 50. The comparison also fixes the order:
  // records as stored, and columns before rows within a divided record.
  const std::vector<GridScreenLine> want{
      {true, 70}, {false, 100},                  // singles
      {true, 70}, {true, 130}, {true, 190}, {false, 80},  // every 30 pixels, both ways
  };
  EXPECT_EQ(ManualGridLines(lines, {2, 1}, rect, {100, 50}, Edition::kStandard, 0), want);
  // A live view's lines are stored with the region of interest offset added.
  EXPECT_EQ(ManualGridLines({{GridLine::kVertical, 30, 0}}, {2, 1}, rect, {100, 50}, Edition::kStandard, 0, {10, 5}),
            (std::vector<GridScreenLine>{{true, 50}}));
}

// A spacing of 0 means that no lines are drawn; it is the answer for every record that gives no
// usable distance.
TEST(ManualGrid, DividedSpacings) {
  struct Case {
    const char* what;
    GridLine line;
    Edition edition;
    double resolution;
    double spacing;
  };
  // The length is in metres, so the spacing in pixels is length times resolution: 1e-4 * 3e5 = 30.
  // The same record gives 1.5 pixels at 1.5e4 and 40000 at 4e8, and both are refused.
  const GridLine byLength{GridLine::kDivided | GridLine::kByLength, 0, 1e-4};
  const Case cases[] = {
      {"pixels", {GridLine::kDivided, 25, 0}, Edition::kStandard, 0, 25},
      {"100 um at 3e5 px/m", byLength, Edition::kStandard, 3e5, 30},
      {"1.5 pixels: too fine", byLength, Edition::kStandard, 1.5e4, 0},
      {"uncalibrated", byLength, Edition::kStandard, 0, 0},
      {"too coarse", byLength, Edition::kStandard, 4e8, 0},
      // Lengths do not count in the astronomy edition; the record's spacing of 0
      // must not loop for ever.
      {"astronomy length record", byLength, Edition::kAstronomy, 3e5, 0},
      {"spacing of 1", {GridLine::kDivided, 1, 0}, Edition::kStandard, 0, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(DividedSpacing(c.line, c.edition, c.resolution), c.spacing) << c.what;
  // Fractional spacings round each line, halves away from zero.
  GridLine quarter = byLength;
  quarter.length = 2.5e-6;  // 2.5 pixels at 1e6 px/m
  // Columns come from 2.5, 5 and 7.5, which round to 3, 5 and 8; the next, 10, equals the width
  // and is left out. The row at 2.5 is still below the height of 3 and comes out as 3.
  EXPECT_EQ(ManualGridLines({quarter}, {1, 1}, {0, 0, 10, 3}, {10, 3}, Edition::kStandard, 1e6),
            (std::vector<GridScreenLine>{{true, 3}, {true, 5}, {true, 8}, {false, 3}}));
}

// A marker's number is its place among the markers shown, not its place in the record list, so
// both functions must skip the same records. If they differed, an action on a marker would reach
// the wrong line.
TEST(GridMarkers, PositionsAndIndicesCountTheSameRecords) {
  const std::vector<GridLine> lines{{GridLine::kVertical, 30, 0}, {0, 40, 0}, {GridLine::kVertical, 200, 0},
                                    {GridLine::kVertical | GridLine::kDivided, 25, 0}};
  // Each marker is position * zoom + 10 - 4: 30 * 2 + 6 = 66 and 25 * 2 + 6 = 56. The divided
  // record has a marker at its spacing, and the line at 200 is dropped because the picture ends at
  // 100.
  EXPECT_EQ(GridMarkers(lines, true, {2, 1}, 10, 100, 4), (std::vector<int>{66, 56}));
  EXPECT_EQ(GridMarkers(lines, false, {2, 1}, 10, 100, 0), (std::vector<int>{90}));
  EXPECT_EQ(GridMarkerToLineIndex(lines, 0, true, 100), 0);
  EXPECT_EQ(GridMarkerToLineIndex(lines, 1, true, 100), 3) << "the line beyond the picture has no marker";
  // Only two vertical markers exist, so number 2 has no record and gives -1, as does a negative
  // number.
  EXPECT_EQ(GridMarkerToLineIndex(lines, 2, true, 100), -1);
  EXPECT_EQ(GridMarkerToLineIndex(lines, 0, false, 100), 1);
  EXPECT_EQ(GridMarkerToLineIndex(lines, -1, false, 100), -1);
}

// Index -1 stands for a new line and any other index for an existing one. Inside the picture a
// drop adds or moves, outside it discards; the return value tells whether the list changed. A
// moved line keeps its place in the list.
TEST(GuideLines, DropsAddMoveAndRemove) {
  const std::vector<GridLine> start{{GridLine::kVertical, 30, 0}, {0, 40, 0}};
  struct Case {
    const char* what;
    int index;
    bool vertical, inside;
    bool changed;
    std::vector<GridLine> after;
  };
  const Case cases[] = {
      {"new vertical outside: nothing", -1, true, false, false, start},
      {"new vertical inside: appended", -1, true, true, true, {start[0], start[1], {GridLine::kVertical, 77, 0}}},
      {"new horizontal inside", -1, false, true, true, {start[0], start[1], {0, 77, 0}}},
      {"existing horizontal inside: moved", 1, false, true, true, {start[0], {0, 77, 0}}},
      {"existing vertical outside: removed", 0, true, false, true, {start[1]}},
      {"index past the list", 5, true, true, false, start},
  };
  for (const Case& c : cases) {
    // DropGuideLine edits the list in place, so each case starts from a fresh copy.
    std::vector<GridLine> lines = start;
    EXPECT_EQ(DropGuideLine(lines, c.index, c.vertical, 77, c.inside), c.changed) << c.what;
    EXPECT_EQ(lines, c.after) << c.what;
  }
}

// The painted grid: each line one pixel wide on its column or row, in the grid colour.
TEST(GridPicture, LinesLieOnTheirPixelsInTheGridColour) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read back.
    QPainter painter(&image);
    // Antialiasing is on deliberately: a line placed between two pixel columns would be blended
    // over both, and the exact colour comparisons below would fail.
    painter.setRenderHint(QPainter::Antialiasing);
    const RECT rect{5, 5, 55, 35};
    // These positions are already screen positions, so 20 stays column 20 and 12 stays row 12.
    DrawGridLines(painter, GridPen{0x00FF00, 0, 0}, rect, {{true, 20}, {false, 12}});
    // Automatic offsets count from the rectangle's left edge instead: 5 + 30 gives column 35.
    DrawAutoGrid(painter, GridPen{0xFF0000, 0, 0}, rect, GridOffsets{{30}, {}});
  }
  // Collects every column with exactly this colour, so a line that is too wide, shifted or blended
  // shows up as a different list.
  auto columnOf = [&](QRgb colour, int y) {
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) xs.push_back(x);
    return xs;
  };
  EXPECT_EQ(columnOf(qRgb(0, 255, 0), 25), std::vector<int>{20});
  // Green reads the same in either byte order; this colour is the one that proves red is the low
  // byte.
  EXPECT_EQ(columnOf(qRgb(0, 0, 255), 25), std::vector<int>{35}) << "0x00BBGGRR: blue";
  std::vector<int> rows;
  // Column 40 is clear of both vertical lines, at 20 and 35, so green here can only come from the
  // horizontal one.
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(40, y) == qRgb(0, 255, 0)) rows.push_back(y);
  EXPECT_EQ(rows, std::vector<int>{12});
  // Row 12 holds the horizontal line, but column 2 lies left of the rectangle, which starts at 5.
  EXPECT_EQ(image.pixel(2, 12), qRgb(255, 255, 255)) << "lines stay inside the picture rectangle";
}

// A live view whose video has the full sensor size of 2000 x 1000, with pixelScale in pixels per
// metre. Everything else keeps its default, and the tests change just the fields they are about.
LiveGeometry Live(double pixelScale) {
  LiveGeometry g;
  g.sensorWidth = g.videoWidth = 2000;
  g.sensorHeight = g.videoHeight = 1000;
  g.pixelScale = pixelScale;
  return g;
}

// Each case after the first takes away one condition: the length unit, the standard edition, the
// scale or the video size. Losing a single one is enough to make the view uncalibrated.
TEST(LiveGrid, CalibratedOnlyWithAUnitASizeAndAScale) {
  struct Case {
    const char* what;
    LiveGeometry g;
    Edition edition;
    RulerUnit unit;
    bool uncalibrated;
  };
  LiveGeometry noVideo = Live(3e5);
  noVideo.videoHeight = 0;
  const Case cases[] = {
      {"calibrated", Live(3e5), Edition::kStandard, kMillimetres, false},
      {"pixels current", Live(3e5), Edition::kStandard, kPixels, true},
      {"astronomy", Live(3e5), Edition::kAstronomy, kMillimetres, true},
      {"no scale", Live(0), Edition::kStandard, kMillimetres, true},
      {"no video size", noVideo, Edition::kStandard, kMillimetres, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLiveUncalibrated(c.g, c.edition, c.unit), c.uncalibrated) << c.what;
}

TEST(LiveGrid, LinesOnEveryMajorRulerTick) {
  // 300 px/mm: the live ruler's major step is 0.5 mm, 150 pixels at 1:1.
  const RulerStep step = GetLiveRulerTick(Live(3e5), kMillimetres, false);
  // The step is value times ten to the exponent: 5 * 10^-1 = 0.5 mm.
  EXPECT_EQ(step.exponent, -1);
  EXPECT_EQ(step.value, 5);
  EXPECT_EQ(LiveAutoGridOffsets(Live(3e5), Edition::kStandard, kMillimetres, 500, 200).xs, Steps(150, 150, 500));
  // Pixels: every 10 x the tick step of the live zoom.
  EXPECT_EQ(LiveAutoGridOffsets(Live(3e5), Edition::kStandard, kPixels, 500, 200).xs, Steps(100, 100, 500));
  LiveGeometry half = Live(0);
  half.zoomView = 1;
  half.zoomPicture = 2;
  // Half size: a tick step of 50, lines every 500 picture pixels, 250 apart.
  EXPECT_EQ(LiveAutoGridOffsets(half, Edition::kStandard, kPixels, 500, 600).ys, Steps(250, 250, 600));
  // Without a video width there is nothing to scale by, and the result is empty even though a
  // target size of 500 x 200 is given.
  LiveGeometry none = Live(3e5);
  none.videoWidth = 0;
  EXPECT_TRUE(LiveAutoGridOffsets(none, Edition::kStandard, kPixels, 500, 200).xs.empty());
  // The region of interest offset, turned with the picture.
  LiveGeometry roi = Live(0);
  roi.roiOn = true;
  roi.roiX = 100;
  roi.roiY = 40;
  EXPECT_EQ(LiveLineOffset(roi), (ViewPoint{100, 40}));
  // A quarter turn swaps the two parts of the offset, as the sensor's x direction now runs down
  // the screen.
  roi.rotation = 90;
  EXPECT_EQ(LiveLineOffset(roi), (ViewPoint{40, 100}));
  // The stored position stays at 100 and 40 but no longer counts once the region is switched off.
  roi.roiOn = false;
  EXPECT_EQ(LiveLineOffset(roi), (ViewPoint{0, 0}));
}

// ---- Burning the grid into pictures ----

TEST(GridMerge, AutoGridAtOneToOneLiesWhereTheViewDrawsIt) {
  // At 1:1 the lines are 100 apart, which gives columns 100 and 200 and one row, 100 from the top.
  Dib picture = Blank(250, 150, 24);
  ASSERT_TRUE(MergeAutoGridIntoPicture(picture, {1, 1}, 0, kPixels, 0x0000FF));
  for (int x = 0; x < 250; ++x) {
    const bool onColumn = x == 100 || x == 200;
    for (int storedRow : {0, 75, 149}) {
      // Rows are stored bottom up, so the row 100 below the top of a picture 150 high is stored as
      // row 49. It is checked by itself after the loop.
      const bool onRow = storedRow == 149 - 100;  // the first row 100 rows below the top
      EXPECT_EQ(Byte(picture, x, storedRow, 2), onColumn || onRow ? 255 : 0) << x << "," << storedRow;
      EXPECT_EQ(Byte(picture, x, storedRow, 0), 0);
    }
  }
  EXPECT_EQ(Byte(picture, 7, 49, 2), 255) << "a horizontal line spans the whole width";
}

TEST(GridMerge, DeepPicturesTakeTheColourShiftedToTheirBits) {
  // These forms hold three samples of 16 and of 12 bits. The 8-bit colour is shifted up to fill
  // them: 255 << 8 = 65280 and 255 << 4 = 4080.
  for (int bits : {48, 36}) {
    Dib picture = Blank(120, 20, bits);
    ASSERT_TRUE(MergeGridLineIntoPicture(picture, 100, true, 0x0000FF)) << bits;
    const uint16_t red = uint16_t(255 << (bits / 3 - 8));
    EXPECT_EQ(Sample(picture, 100, 3, 2), red) << bits;
    EXPECT_EQ(Sample(picture, 100, 3, 1), 0) << bits;
    EXPECT_EQ(Sample(picture, 100, 3, 0), 0) << bits;
    // The neighbouring column stays black, so the write is exactly one pixel wide.
    EXPECT_EQ(Sample(picture, 99, 3, 2), 0) << bits;
  }
  EXPECT_EQ(uint16_t(255 << 8), 65280);
}

TEST(GridMerge, NothingOutsideThePictureOrOfOtherForms) {
  Dib picture = Blank(50, 40, 24);
  // A copy of the pixels shows that the refused calls below leave the picture untouched, besides
  // returning false.
  const std::vector<uint8_t> before = fixtures::Pixels(picture);
  EXPECT_FALSE(MergeGridLineIntoPicture(picture, 50, true, 0xFFFFFF)) << "at the width";
  EXPECT_FALSE(MergeGridLineIntoPicture(picture, 40, false, 0xFFFFFF)) << "at the height";
  EXPECT_FALSE(MergeGridLineIntoPicture(picture, 0, true, 0xFFFFFF)) << "position 0";
  EXPECT_FALSE(MergeManualGridIntoPicture(picture, {{GridLine::kVertical, 60, 0}}, {}, Edition::kStandard, 0, 0xFF));
  EXPECT_FALSE(MergeAutoGridIntoPicture(picture, {1, 1}, 0, kPixels, 0xFF)) << "spacing beyond the picture";
  const GridLine fine{GridLine::kDivided | GridLine::kByLength, 0, 1e-4};
  EXPECT_FALSE(MergeManualGridIntoPicture(picture, {fine}, {}, Edition::kStandard, 1.5e4, 0xFF)) << "1.5 pixels";
  EXPECT_EQ(fixtures::Pixels(picture), before);
  // An 8-bit picture is refused even with position 10 well inside it: a colour can only be written
  // to 24-bit and deep pictures.
  Dib grey = Blank(50, 40, 8);
  EXPECT_FALSE(MergeGridLineIntoPicture(grey, 10, true, 0xFF));
  EXPECT_FALSE(PictureTakesGrid(grey));
}

TEST(GridMerge, ManualAndDividedLinesWithTheSizeRatio) {
  Dib picture = Blank(40, 30, 24);
  const std::vector<GridLine> lines{{GridLine::kVertical, 5, 0}, {0, 3, 0},
                                    {GridLine::kDivided | GridLine::kByLength, 0, 1e-4}};
  // The full size's 2e5 px/m is 1e5 at half size: 100 um is 10 pixels.
  ASSERT_TRUE(MergeManualGridIntoPicture(picture, lines, {2048, 1024}, Edition::kStandard, 2e5, 0x00FF00));
  // The single lines give column 5 and row 3; the divided record gives 10, 20 and 30, and 10 and
  // 20. Its next positions, 40 and 30, equal the width and the height and are left out.
  std::vector<int> columns, rows;
  // Stored row 14 is 15 from the top and carries no horizontal line, so only the vertical ones are
  // found.
  for (int x = 0; x < 40; ++x)
    if (Byte(picture, x, 14, 1) == 255) columns.push_back(x);
  // Column 39 carries no vertical line. The index 29 - y turns a distance from the top into a
  // stored row.
  for (int y = 0; y < 30; ++y)
    if (Byte(picture, 39, 29 - y, 1) == 255) rows.push_back(y);
  EXPECT_EQ(columns, (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(rows, (std::vector<int>{3, 10, 20}));
}

TEST(GridMerge, CapturedPicturesCarryTheLiveGrid) {
  // Mode 1: the live automatic grid at 300 px/mm, every 0.5 mm.
  Dib picture = Blank(400, 200, 24);
  ASSERT_TRUE(MergeGridIntoCapture(picture, kAutoGrid, {}, Live(3e5), Edition::kStandard, kMillimetres, 0xFF));
  EXPECT_EQ(Byte(picture, 150, 10, 2), 255);
  EXPECT_EQ(Byte(picture, 300, 10, 2), 255);
  EXPECT_EQ(Byte(picture, 100, 10, 2), 0);
  EXPECT_EQ(Byte(picture, 10, 199 - 150, 2), 255) << "rows from the top";
  // Mode 2: a line dropped at sensor x 130 with the region of interest at 100.
  LiveGeometry roi = Live(0);
  roi.roiOn = true;
  roi.roiX = 100;
  Dib captured = Blank(400, 200, 24);
  ASSERT_TRUE(MergeGridIntoCapture(captured, kManualGrid, {{GridLine::kVertical, 130, 0}}, roi, Edition::kStandard,
                                   kPixels, 0xFF));
  // The captured picture starts at sensor column 100, so the line appears at 130 - 100 = 30 and
  // not at 130.
  EXPECT_EQ(Byte(captured, 30, 5, 2), 255);
  EXPECT_EQ(Byte(captured, 130, 5, 2), 0);
  // Mode 3 by length: the sensor's 2e5 px/m over 2000 pixels is 1e5 at 1000.
  Dib small = Blank(1000, 20, 24);
  LiveGeometry scaled = Live(2e5);
  ASSERT_TRUE(MergeGridIntoCapture(small, kDividedGrid, {{GridLine::kDivided | GridLine::kByLength, 0, 1e-4}}, scaled,
                                   Edition::kStandard, kMillimetres, 0xFF));
  // The spacing is 1e-4 * 1e5 = 10 pixels, so column 10 is drawn; without the scaling to the
  // picture's size it would be 20.
  EXPECT_EQ(Byte(small, 10, 0, 2), 255);
  EXPECT_EQ(Byte(small, 15, 0, 2), 0);
  Dib untouched = Blank(50, 50, 24);
  // With the grid switched off nothing is drawn, although the list holds a line that would fit.
  EXPECT_FALSE(MergeGridIntoCapture(untouched, kNoGrid, {{GridLine::kVertical, 10, 0}}, roi, Edition::kStandard,
                                    kPixels, 0xFF));
}

}  // namespace
}  // namespace kestrix

/*
 * Runs the segmentation on small synthetic pictures whose object areas and centres are known
 * beforehand, and compares objects, drawing and return codes with them. A typical test builds a
 * picture, opens a Handle on it, runs Segment and reads the result with Objects. Drawing goes into
 * the caller's picture, so a test that needs the input later saves its bytes or builds a second
 * picture. The Handle options are positional: scene, outline style, hole filling, border cleaning.
 * Centres and sampled positions count rows from the top, but regions, splits and lines count them
 * from the bottom.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "pixwork/pixwork.h"
#include "segm_engine.h"
#include "segm_test_pictures.h"

namespace {

using namespace segm_test;
using pixwork_test::Picture;

// Each expected shape matched by centre with one object of the class.
void ExpectShapes(const std::vector<SegmObject>& objects, int cls, const std::vector<segm_test::Shape>& shapes,
                  const std::vector<int>& areas) {
  // The class is filtered out first, so that the count below concerns this class alone and other
  // classes may have objects too.
  std::vector<SegmObject> mine;
  for (const SegmObject& o : objects) {
    if (o.classIndex == cls) mine.push_back(o);
  }
  ASSERT_EQ(mine.size(), shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    // The tolerance has to stay below the spacing of the shapes, or the search could stop at a
    // neighbour. areas runs parallel to shapes and needs an entry for each of them.
    const auto at = std::find_if(mine.begin(), mine.end(), [&](const SegmObject& o) {
      return std::abs(o.centreX - shapes[i].cx) < 1.5 && std::abs(o.centreY - shapes[i].cy) < 1.5;
    });
    ASSERT_NE(at, mine.end()) << "shape " << i;
    EXPECT_EQ(at->area, areas[i]) << "shape " << i;
  }
}

std::vector<int> AreasOf(const std::vector<segm_test::Shape>& shapes) {
  // For shapes whose expected area is their own; the hole-filling test passes different areas for
  // the same centres.
  std::vector<int> a;
  for (const auto& s : shapes) a.push_back(s.area);
  return a;
}

// ---- classes ----

TEST(SegmClasses, RgbRangesFindTheDiscsWithTheirLatticeAreasAndCentres) {
  ClassesPicture c;
  Handle h(c.picture);
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(Segment(h.h, c.picture, {kRedClass}), 0);
  const auto objects = Objects(h.h);
  ASSERT_EQ(objects.size(), 25u);
  for (const auto& d : c.discs) {
    const auto at = std::find_if(objects.begin(), objects.end(), [&](const SegmObject& o) {
      return std::abs(o.centreX - d.cx) < 0.01 && std::abs(o.centreY - d.cy) < 0.01;
    });
    ASSERT_NE(at, objects.end()) << d.cx << "," << d.cy;
    EXPECT_EQ(at->area, d.area);
    EXPECT_EQ(at->classIndex, 0);
    // The integer division gives the rounded grey level of pure red: (76245 + 500) / 1000 = 76.
    // The pixels of a disc are all alike, so the mean is 76 as well.
    EXPECT_NEAR(at->meanIntensity, (299 * 255 + 500) / 1000, 1e-9);
  }
  // Ids count from 1 in the order of the objects' first pixels.
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i].id, int32_t(i) + 1);
  EXPECT_LT(objects[0].centreY, objects[24].centreY);
  EXPECT_LT(objects[0].centreX, objects[1].centreX);
}

TEST(SegmClasses, SquaresHaveArea81AndPerimeter32) {
  ClassesPicture c;
  Handle h(c.picture);
  ASSERT_EQ(Segment(h.h, c.picture, {kBlueClass}), 0);
  const auto objects = Objects(h.h);
  ASSERT_EQ(objects.size(), 12u);
  for (const SegmObject& o : objects) {
    EXPECT_EQ(o.area, 81);
    // The outline runs through the centres of the boundary pixels: a 9 x 9 square has four sides
    // of 8, so 32 and not 36.
    EXPECT_DOUBLE_EQ(o.perimeter, 32);
    EXPECT_NEAR(o.equivalentDiameter, std::sqrt(4 * 81 / M_PI), 1e-4);
    // Follows from the two values above: 4 * pi * 81 / 1024 is about 0.994, slightly under the 1
    // of an ideal circle.
    EXPECT_NEAR(o.circularity, 4 * M_PI * 81 / (32.0 * 32.0), 1e-4);
  }
}

TEST(SegmClasses, ColourCubesIncludeAndExclude) {
  ClassesPicture c;
  Handle h(c.picture);
  // Minimum and maximum for R, G and B, then 1 for a cube that excludes. Yellow at 180, 180, 0
  // lies in both cubes and is dropped; at 230, 230, 0 it lies only in the first and stays.
  const SegmColorCube cubes[] = {{150, 255, 150, 255, 0, 50, 0}, {150, 200, 150, 200, 0, 50, 1}};
  SegmClassParam cube = Method(2);
  cube.cubeCount = 2;
  cube.cubes = cubes;
  ASSERT_EQ(Segment(h.h, c.picture, {cube}), 0);
  ExpectShapes(Objects(h.h), 0, c.ringBrightHalves, AreasOf(c.ringBrightHalves));

  // Only excluding cubes take nothing.
  cube.cubeCount = 1;
  cube.cubes = cubes + 1;
  ASSERT_EQ(Segment(h.h, c.picture, {cube}), 0);
  EXPECT_TRUE(Objects(h.h).empty());
}

TEST(SegmClasses, HsvRangesSelectTheHueOfBlue) {
  ClassesPicture c;
  Handle h(c.picture);
  // V, S, H in the places of R, G, B; blue's hue 240 degrees is 170 of 255.
  ASSERT_EQ(Segment(h.h, c.picture, {Ranges(1, 0, 255, 200, 255, 165, 175)}), 0);
  ExpectShapes(Objects(h.h), 0, c.squares, AreasOf(c.squares));
}

TEST(SegmClasses, DisabledClassesKeepTheirIndexAndEarlierClassesClaimFirst) {
  ClassesPicture c;
  Handle h(c.picture);
  SegmClassParam off = kRedClass;
  off.enable = 0;
  // The disabled class still occupies index 0, so the blue squares must report class 1.
  ASSERT_EQ(Segment(h.h, c.picture, {off, kBlueClass}), 0);
  auto objects = Objects(h.h);
  ASSERT_EQ(objects.size(), 12u);
  for (const auto& o : objects) EXPECT_EQ(o.classIndex, 1);

  // The second range also matches the discs, whose red is 255. Only the order of the classes keeps
  // them in class 0.
  ASSERT_EQ(Segment(h.h, c.picture, {kRedClass, Ranges(0, 100, 255, 0, 255, 0, 255)}), 0);
  objects = Objects(h.h);
  ExpectShapes(objects, 0, c.discs, AreasOf(c.discs));
  for (const auto& o : objects) {
    if (o.classIndex == 1) {  // the second class has the grey and yellow, never the discs
      for (const auto& d : c.discs) EXPECT_FALSE(std::abs(o.centreX - d.cx) < 1 && std::abs(o.centreY - d.cy) < 1);
    }
  }
}

// ---- Otsu ----

TEST(SegmOtsu, DarkAndBrightFindTheirDiscsWithAThresholdBetweenTheModes) {
  struct Case {
    unsigned level;
    int method;
  };
  // The background is at 120. Discs at 60 are darker and need method 4, which takes the dark side;
  // discs at 190 need method 5, which takes the bright side.
  for (const Case k : {Case{60, 4}, Case{190, 5}}) {
    OtsuPicture o(k.level);
    Picture& p = o.picture;
    const std::vector<segm_test::Shape>& discs = o.discs;
    Handle h(p);
    ASSERT_EQ(Segment(h.h, p, {Method(k.method)}), 0);
    ExpectShapes(Objects(h.h), 0, discs, AreasOf(discs));
    // Rows come first: the mask must have the 120 x 200 size of the grey picture.
    cv::Mat all = cv::Mat::ones(120, 200, CV_8U);
    const int t = pixwork::segm::OtsuThreshold(h.engine().Grey(), all, 255);
    // The threshold must keep 5 levels from both modes: 65 to 114 for discs at 60, 125 to 184 for
    // discs at 190.
    EXPECT_GE(t, std::min(k.level, 120u) + 5);
    EXPECT_LT(t, std::max(k.level, 120u) - 5);
  }
}

// ---- watershed and scene 1 ----


TEST(SegmWatershed, TouchingPairsSplitInSceneOneAndStayWholeInSceneZero) {
  struct Case {
    int scene, method;
    size_t objects;
  };
  const SegmClassParam white = Ranges(0, 200, 255, 200, 255, 200, 255);
  // The same ten pairs in three settings: scene 1 splits a range class, scene 0 leaves it whole,
  // and method 3 splits even in scene 0. Method -1 stands for the white range class.
  for (const Case k : {Case{1, -1, 20}, Case{0, -1, 10}, Case{0, 3, 20}}) {
    Pairs pairs;
    Handle h(pairs.picture, {k.scene, 0, 0, 0});
    ASSERT_EQ(Segment(h.h, pairs.picture, {k.method < 0 ? white : Method(k.method)}), 0);
    const auto objects = Objects(h.h);
    ASSERT_EQ(objects.size(), k.objects) << "scene " << k.scene << " method " << k.method;
    // Whole pairs have no object per disc, so there is nothing to compare with the single discs.
    if (k.objects != 20) continue;
    for (size_t i = 0; i < pairs.discs.size(); ++i) {
      const auto at = std::find_if(objects.begin(), objects.end(), [&](const SegmObject& o) {
        // A share is not a full disc, so its centre may lie almost 4 pixels from the disc's in x,
        // but less than 1 in y.
        return std::abs(o.centreX - pairs.discs[i].cx) < 4 && std::abs(o.centreY - pairs.discs[i].cy) < 1;
      });
      ASSERT_NE(at, objects.end()) << i;
      // Where exactly the cut falls is left open by 3 %: a share of 200 pixels may come out as 194
      // to 206.
      EXPECT_NEAR(at->area, pairs.shares[i], 0.03 * pairs.shares[i]) << i;
    }
  }
}

// ---- holes, borders, limits ----

TEST(SegmOptions, FilledHolesMakeTheRingsFullDiscs) {
  ClassesPicture c;
  Handle h(c.picture, {0, 0, 1, 0});
  // The range from 150 takes both the dark and the bright yellow, so each ring is closed. With one
  // half missing there would be no enclosed hole to fill.
  ASSERT_EQ(Segment(h.h, c.picture, {Ranges(0, 150, 255, 150, 255, 0, 50)}), 0);
  ExpectShapes(Objects(h.h), 0, c.rings, c.ringFull);
}

TEST(SegmOptions, CleanBordersDropObjectsCutByThePictureAndByTheRegion) {
  Picture p(100, 60, 24);
  segm_test::Fill(p, segm_test::kGrey);
  // Discs cut by the left and the bottom edge, one whole in the middle, one that the
  // region below cuts.
  for (auto [cx, cy] : {std::pair{2, 30}, std::pair{50, 57}, std::pair{50, 25}, std::pair{85, 25}})
    segm_test::ForDisc(100, 60, cx, cy, 6, [&](int x, int y) { SetRgb(p, x, y, segm_test::kRed); });
  Handle h(p, {0, 0, 0, 1});
  ASSERT_EQ(Segment(h.h, p, {kRedClass}), 0);
  auto objects = Objects(h.h);
  // The disc at x 85 reaches 91 and so is whole within 100 columns. It remains here and is lost
  // only once the region ends at 89.
  ASSERT_EQ(objects.size(), 2u);
  // The region x 0..89, rows from the bottom 10..59 (displayed rows 1..50) cuts the disc
  // at x 85.
  EXPECT_NE(pxop_segm_roi(h.h, p.header(), 0, 10, 90, 59), 0);
  // No Segment call in between: changing the region has already run the classes again.
  objects = Objects(h.h);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_FLOAT_EQ(objects[0].centreX, 50);
  EXPECT_FLOAT_EQ(objects[0].centreY, 25);
}

TEST(SegmOptions, AreaAndPerimeterLimitsInAnyOrder) {
  ClassesPicture c;
  // Low green with any red and blue takes the 25 red discs of area 113 and the 12 blue squares of
  // area 81 in one class, so that only the limits can tell them apart.
  const SegmClassParam saturated = Ranges(0, 0, 255, 0, 50, 0, 255);
  struct Case {
    double minArea, maxArea, minPerimeter, maxPerimeter;
    size_t count;
    double area;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Area 100 to 200 keeps the discs; perimeter 30 to 35 keeps the squares at 32, as a disc has
  // about 38.6. A NaN bound sets no limit, so the last case has only the upper area of 100.
  const Case cases[] = {
      {100, 200, 0, 1e30, 25, 113}, {200, 100, 0, 1e30, 25, 113},  // reversed
      {0, 1e30, 30, 35, 12, 81},    {0, 1e30, 35, 30, 12, 81},    {nan, 100, nan, nan, 12, 81},
  };
  Handle h(c.picture);
  for (const Case& k : cases) {
    SegmClassLimits l = kNoLimits;
    l.smallestArea = k.minArea, l.largestArea = k.maxArea;
    l.smallestPerimeter = k.minPerimeter, l.largestPerimeter = k.maxPerimeter;
    // The picture still carries the previous drawing, yet the areas stay exact: the engine works
    // on the input it took when the handle was opened, not on the pixels passed here.
    ASSERT_EQ(Segment(h.h, c.picture, {saturated}, {l}), 0);
    const auto objects = Objects(h.h);
    ASSERT_EQ(objects.size(), k.count) << k.minArea << " " << k.maxArea << " " << k.minPerimeter;
    for (const auto& o : objects) EXPECT_EQ(o.area, k.area);
  }
  // A disc of radius 6 has a perimeter near 38.6.
  ASSERT_EQ(Segment(h.h, c.picture, {kRedClass}), 0);
  EXPECT_NEAR(Objects(h.h)[0].perimeter, 38.6, 1.0);
}

TEST(SegmScenes, AreaFractionsGiveOneRegionPerEnabledClass) {
  ClassesPicture c;
  Handle h(c.picture, {2, 0, 0, 0});
  SegmClassParam off = kBlueClass;
  off.enable = 0;
  // The disabled class in the middle leaves a gap in the ids, which are the class index plus 1:
  // the regions are 1 and 3.
  ASSERT_EQ(Segment(h.h, c.picture, {kRedClass, off, kBlueClass}), 0);
  double total = 0;
  auto regions = Objects(h.h, &total);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].id, 1);
  EXPECT_EQ(regions[0].classIndex, 0);
  // A region sums up its whole class: 25 discs of 113 pixels are 2825.
  EXPECT_EQ(regions[0].area, 25 * 113);
  EXPECT_EQ(regions[1].id, 3);
  EXPECT_EQ(regions[1].area, 12 * 81);
  EXPECT_EQ(regions[1].perimeter, 0);
  // The total is the number of pixels examined, not the sum of the regions; it is what a fraction
  // is divided by.
  EXPECT_EQ(total, 400 * 300);
  // The region of interest: x 0..199, displayed rows 0..149.
  ASSERT_NE(pxop_segm_roi(h.h, c.picture.header(), 0, 150, 200, 300), 0);
  regions = Objects(h.h, &total);
  EXPECT_EQ(total, 200 * 150);
  ClassesPicture drawn;  // the rendering blended the regions into c's picture
  // Counted from the pixels, because the region may cut through discs. Red 255 with green 0 tells
  // a disc from yellow.
  int red = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) red += drawn.picture.get(x, y, 2) == 255 && drawn.picture.get(x, y, 1) == 0;
  ASSERT_FALSE(regions.empty());
  EXPECT_EQ(regions[0].area, red);
  EXPECT_EQ(pxop_segm_roi(h.h, c.picture.header(), 0, 150, 200, 300), 0);  // unchanged
}

// ---- rendering ----

TEST(SegmRendering, OutlineFillAndNoneOverTheInput) {
  for (int style : {0, 1, 2}) {
    ClassesPicture c;
    // Saved before the first run; Segment overwrites these bytes.
    const std::vector<uint8_t> input = c.picture.bytes;
    Picture expected = c.picture;
    // Reads the live picture, so the loop that builds the expected picture has to finish before
    // Segment draws into it. Points outside count as not red, which makes pixels at the picture's
    // edge boundary pixels.
    const auto red = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < 400 && y < 300 && c.picture.get(x, y, 2) == 255 && c.picture.get(x, y, 1) == 0;
    };
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        if (!red(x, y)) continue;
        const bool boundary = !red(x - 1, y) || !red(x + 1, y) || !red(x, y - 1) || !red(x, y + 1);
        if (style == 0 && boundary) SetRgb(expected, x, y, {10, 20, 30});
        // The mean of input and class colour, halves rounded up: 133, 10 and 15 for pure red under
        // 10, 20, 30.
        if (style == 1) SetRgb(expected, x, y, {(255 + 10 + 1) / 2, (0 + 20 + 1) / 2, (0 + 30 + 1) / 2});
      }
    Handle h(c.picture, {0, style, 0, 0});
    ASSERT_EQ(Segment(h.h, c.picture, {kRedClass}, {Colour(10, 20, 30)}), 0);
    EXPECT_TRUE(c.picture.bytes == expected.bytes) << "style " << style;
    const std::vector<uint8_t> full = c.picture.bytes;

    // A preview, then the last full run again; the input back byte for byte.
    ASSERT_EQ(pxop_segm_render(h.h, c.picture.header(), &kBlueClass, &kNoLimits), 0);
    // Style 2 draws nothing, so there the preview and the full run both look like the input.
    if (style != 2) {
      EXPECT_FALSE(c.picture.bytes == full);
    }
    ASSERT_EQ(pxop_segm_outimg(h.h, c.picture.header()), 0);
    EXPECT_TRUE(c.picture.bytes == full);
    // Reads the stored result, which a preview must not replace: the discs and not the 12 squares.
    EXPECT_EQ(Objects(h.h).size(), 25u);  // the preview left the result
    ASSERT_EQ(pxop_segm_inimg(h.h, c.picture.header()), 0);
    EXPECT_TRUE(c.picture.bytes == input);
  }
}

TEST(SegmRendering, TheInputComesBackByteForByteInEveryFormAndRowOrder) {
  for (const bool topDown : {false, true}) {
    for (const uint16_t bits : {uint16_t(24), uint16_t(36), uint16_t(48)}) {
      Picture p(13, 9, bits, topDown);
      pixwork_test::FillRandom(p, bits);
      // Applies to the 36-bit form only, whose samples end at 4095. The value must come back as
      // 65535, so the input has to be kept unclamped.
      if (p.deep() && bits != 48) p.set(3, 4, 1, 65535);  // above the form's largest sample
      const std::vector<uint8_t> input = p.bytes;
      Handle h(p, {0, 1, 0, 0});
      ASSERT_NE(h.h, nullptr);
      // The range takes every pixel; the upper bound is clamped to the form's own maximum.
      ASSERT_EQ(Segment(h.h, p, {Ranges(0, 0, 65535, 0, 65535, 0, 65535)}), 0);
      // Shows that the fill did change the picture; otherwise the comparison after the restore
      // would prove nothing.
      EXPECT_FALSE(p.bytes == input);
      ASSERT_EQ(pxop_segm_inimg(h.h, p.header()), 0);
      EXPECT_TRUE(p.bytes == input) << bits << (topDown ? " top-down" : "");
    }
  }
}

TEST(SegmRendering, DeletingAClassKeepsTheOthersWithoutRunningAgain) {
  Picture p(100, 20, 24);
  segm_test::Fill(p, {0, 0, 0});
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
  std::vector<SegmClassParam> params;
  for (int i = 0; i < 5; ++i) {
    // Two 5 x 5 squares per colour, with 5 empty columns between neighbours, so that nothing
    // touches and five classes give ten objects.
    for (int y = 5; y < 10; ++y)
      for (int x = 0; x < 5; ++x) {
        SetRgb(p, 20 * i + x, y, colours[i]);
        SetRgb(p, 20 * i + 10 + x, y + 5, colours[i]);
      }
    const Rgb k = colours[i];
    // Minimum and maximum are equal, so a class takes exactly one colour and no pixel is claimed
    // twice.
    params.push_back(Ranges(0, int(k.r), int(k.r), int(k.g), int(k.g), int(k.b), int(k.b)));
  }
  Handle h(p, {0, 1, 0, 0});
  ASSERT_EQ(Segment(h.h, p, params), 0);
  const auto before = Objects(h.h);
  ASSERT_EQ(before.size(), 10u);
  // Taken before the deletion, which must work on the existing result and leave this counter
  // alone.
  const int runs = h.engine().RunCount();
  ASSERT_EQ(pxop_segm_del(h.h, p.header(), 2), 0);
  EXPECT_EQ(h.engine().RunCount(), runs);
  const auto after = Objects(h.h);
  ASSERT_EQ(after.size(), 8u);
  for (const SegmObject& o : after) {
    const auto was = std::find_if(before.begin(), before.end(), [&](const SegmObject& b) { return b.id == o.id; });
    ASSERT_NE(was, before.end());
    EXPECT_NE(was->classIndex, 2);
    // Ids stay as they were, while classes behind the deleted one move up a place: 3 becomes 2 and
    // 4 becomes 3.
    EXPECT_EQ(o.classIndex, was->classIndex < 2 ? was->classIndex : was->classIndex - 1);
  }
  // The deleted class's squares show the input again.
  EXPECT_EQ(p.get(40, 5, 0), 255u);
  EXPECT_EQ(p.get(40, 5, 2), 0u);
  // Indices now end at 3, so the index that was the last one before is refused.
  EXPECT_EQ(pxop_segm_del(h.h, p.header(), 4), kInvalid);  // four classes are left
}

// ---- coordinates ----

TEST(SegmCoordinates, PositionsTopDownRegionsSplitsAndLinesBottomUp) {
  Picture p(20, 20, 24);
  segm_test::Fill(p, {0, 0, 0});
  // One white pixel at the top and a red block at the bottom make a flipped row order show up in
  // the values read.
  SetRgb(p, 0, 0, {255, 255, 255});
  for (int y = 17; y < 20; ++y)
    for (int x = 0; x < 10; ++x) SetRgb(p, x, y, segm_test::kRed);
  Handle h(p);
  int32_t v[3];
  ASSERT_EQ(pxop_segm_pos(h.h, 1, 0, 0, 0, v), 0);
  EXPECT_EQ(v[0], 255);
  EXPECT_EQ(v[2], 255);
  ASSERT_EQ(pxop_segm_pos(h.h, 1, 0, 19, 0, v), 0);
  EXPECT_EQ(v[0], 255);
  EXPECT_EQ(v[2], 0);

  // The region (0, 0, 10, 10) is the bottom-left corner: the red block is inside.
  EXPECT_NE(pxop_segm_roi(h.h, p.header(), 0, 0, 10, 10), 0);
  ASSERT_EQ(Segment(h.h, p, {kRedClass}), 0);
  double total = 0;
  auto objects = Objects(h.h, &total);
  // The region's upper bounds are exclusive: 0 to 10 on both axes is 10 x 10 pixels.
  EXPECT_EQ(total, 100);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].area, 30);

  // A split from (0, 0) to (9, 0) cuts the bottom row.
  const PxopPoint line[] = {{0, 0}, {9, 0}};
  ASSERT_EQ(pxop_segm_split_add(h.h, p.header(), line, 2, 5), 0);
  objects = Objects(h.h);
  ASSERT_EQ(objects.size(), 1u);
  // The new split takes effect without another Segment call. Row 0 from the bottom is displayed
  // row 19, so 10 of the 30 pixels go and rows 17 and 18 remain, with their centre at 17.5.
  EXPECT_EQ(objects[0].area, 20);
  EXPECT_FLOAT_EQ(objects[0].centreY, 17.5f);

  // pxop_line draws the bottom row, y from the bottom.
  ASSERT_EQ(pxop_segm_inimg(h.h, p.header()), 0);
  ASSERT_EQ(pxop_line(p.header(), 0, 0, 9, 0, 0x00FF0000u, 1, 0), 0);  // blue
  // The colour is packed as 0x00BBGGRR, so 0x00FF0000 sets channel 0, blue. The row above must
  // stay untouched.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.get(x, 19, 0), 255u);
  EXPECT_EQ(p.get(0, 18, 0), 0u);
}

TEST(SegmCoordinates, LinesAreEightConnectedAndClipped) {
  Picture p(8, 8, 48, true);
  // Both ends lie outside, and clipping leaves the diagonal of the 8 x 8 picture. Eight-connected
  // steps set one pixel per row, 8 in all; corner pixels as in the cuts would make it 15.
  ASSERT_EQ(pxop_line(p.header(), -5, -5, 20, 20, 0x0000FFu, 0, 0), 0);
  int set = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) set += p.get(x, y, 2) != 0;
  EXPECT_EQ(set, 8);
  EXPECT_EQ(p.get(0, 7, 2), 65535u);  // the bottom-left corner, red scaled to 16 bits
  EXPECT_EQ(pxop_line(p.header(), 0, 0, 1, 1, 0, 1, 1), kInvalid);
  EXPECT_EQ(pxop_line(p.header(), 0, 0, 1, 1, 0, 2, 0), kInvalid);
}

TEST(SegmPosition, WindowMeansClippedToThePictureAndOutsidePoints) {
  Picture p(30, 20, 24);
  pixwork_test::FillRandom(p, 3);
  Handle h(p);
  struct Case {
    int x, y, window;
  };
  // Window w covers 2w + 1 pixels a side. At the corner 0,0 window 2 keeps 3 x 3 pixels, at 29,19
  // window 1 keeps 2 x 2, and at 28,1 window 2 keeps 4 x 4.
  for (const Case k : {Case{5, 5, 0}, Case{5, 5, 1}, Case{5, 5, 2}, Case{0, 0, 2}, Case{29, 19, 1}, Case{28, 1, 2}}) {
    int32_t v[3];
    ASSERT_EQ(pxop_segm_pos(h.h, 1, k.x, k.y, k.window, v), 0);
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      int n = 0;
      for (int y = k.y - k.window; y <= k.y + k.window; ++y)
        for (int x = k.x - k.window; x <= k.x + k.window; ++x)
          if (x >= 0 && y >= 0 && x < 30 && y < 20) sum += p.get(x, y, 2 - c), ++n;
      // The sum is divided by the pixels inside the picture, not by the full window, and halves
      // round up. Results come as R, G, B while the picture stores B, G, R, hence 2 - c above.
      EXPECT_EQ(v[c], int(std::floor(sum / n + 0.5))) << k.x << "," << k.y << " w" << k.window << " c" << c;
    }
  }
  int32_t v[3] = {0, 0, 0};
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{30, 0}, std::pair{0, 20}}) {
    // A centre outside is no error: the call returns 0 and gives -1 for each channel, even though
    // the window around -1,0 would still reach into the picture.
    ASSERT_EQ(pxop_segm_pos(h.h, 1, x, y, 1, v), 0);
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[1], -1);
    EXPECT_EQ(v[2], -1);
  }
  Picture red(4, 4, 24);
  segm_test::Fill(red, segm_test::kRed);
  Handle r(red);
  ASSERT_EQ(pxop_segm_pos(r.h, 0, 1, 1, 0, v), 0);
  EXPECT_EQ(v[0], 255);  // V
  EXPECT_EQ(v[1], 255);  // S
  EXPECT_EQ(v[2], 0);    // H
}

TEST(SegmHistogram, CountsPerChannelAndUpperValues) {
  for (uint16_t bits : {uint16_t(24), uint16_t(36)}) {
    Picture p(37, 23, bits);
    pixwork_test::FillRandom(p, bits);
    // Keep the top levels of green empty, so its upper value is below the maximum.
    const unsigned cap = p.maximum() / 2;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) p.set(x, y, 1, std::min(p.get(x, y, 1), cap));
    Handle h(p);
    const size_t levels = p.maximum() + 1;
    EXPECT_EQ(levels, bits == 24 ? 256u : 4096u);
    // Three blocks of one bin per level, in the order R, G, B, and one extra entry whose 7 must
    // survive.
    std::vector<uint32_t> bins(3 * levels + 1, 7);
    int32_t upper[3];
    ASSERT_EQ(pxop_segm_histogram_rgb(h.h, bins.data(), upper), 0);
    EXPECT_EQ(bins.back(), 7u);  // nothing past the three blocks
    for (int c = 0; c < 3; ++c) {
      std::vector<uint32_t> mine(levels, 0);
      unsigned top = 0;
      for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) ++mine[p.get(x, y, 2 - c)], top = std::max(top, p.get(x, y, 2 - c));
      EXPECT_TRUE(std::equal(mine.begin(), mine.end(), bins.begin() + std::ptrdiff_t(c * levels))) << c;
      // The upper value is the highest level that occurs, not the largest the form allows.
      EXPECT_EQ(upper[c], int32_t(top));
    }
    EXPECT_LE(upper[1], int32_t(cap));
    ASSERT_EQ(pxop_segm_histogram_hsv(h.h, bins.data(), upper), 0);
    uint64_t n = 0;
    for (size_t i = 0; i < levels; ++i) n += bins[i];
    // The first block counts each pixel once, 851 in all. The bins are not cleared in between, so
    // the call must overwrite the counts of the RGB run.
    EXPECT_EQ(n, 37u * 23u);
  }
}

// ---- splits ----

struct Dumbbell {
  // Two discs of radius 9 joined by a bar 3 pixels high: one object until a cut goes through the
  // bar.
  Picture picture{64, 40, 24};
  Dumbbell() {
    segm_test::Fill(picture, {0, 0, 0});
    for (int cx : {16, 48}) segm_test::ForDisc(64, 40, cx, 20, 9, [&](int x, int y) { SetRgb(picture, x, y, segm_test::kRed); });
    for (int y = 19; y <= 21; ++y)
      for (int x = 16; x <= 48; ++x) SetRgb(picture, x, y, segm_test::kRed);
  }
};

TEST(SegmSplits, AddUndoRedoAndDelete) {
  Dumbbell d;
  Handle h(d.picture);
  // An entry without points is accepted before the first run. It gives undo a state to go back to
  // in which nothing is cut.
  ASSERT_EQ(pxop_segm_split_add(h.h, d.picture.header(), nullptr, 0, 1), 0);  // the start mark
  ASSERT_EQ(Segment(h.h, d.picture, {kRedClass}), 0);
  EXPECT_EQ(Objects(h.h).size(), 1u);
  // Rows 30 to 10 from the bottom are displayed rows 9 to 29, so the line crosses the bar at rows
  // 19 to 21 and misses both discs.
  const PxopPoint across[] = {{32, 30}, {32, 10}};
  ASSERT_EQ(pxop_segm_split_add(h.h, d.picture.header(), across, 2, 2), 0);
  EXPECT_EQ(Objects(h.h).size(), 2u);
  // The id names the state to go to, not a step: 1 leaves only the start mark, and 2 below brings
  // the cut back without its points being passed again.
  ASSERT_EQ(pxop_segm_split_uid(h.h, d.picture.header(), 1, 0), 0);
  EXPECT_EQ(Objects(h.h).size(), 1u);
  ASSERT_EQ(pxop_segm_split_uid(h.h, d.picture.header(), 2, 0), 0);
  EXPECT_EQ(Objects(h.h).size(), 2u);

  // Unknown ids change nothing.
  const std::vector<uint8_t> shown = d.picture.bytes;
  EXPECT_EQ(pxop_segm_split_uid(h.h, d.picture.header(), 99, 0), kInvalid);
  EXPECT_EQ(pxop_segm_split_del(h.h, d.picture.header(), 99), kInvalid);
  EXPECT_EQ(pxop_segm_split_del(h.h, d.picture.header(), 1), kInvalid);  // the start mark stays
  EXPECT_EQ(Objects(h.h).size(), 2u);
  EXPECT_TRUE(d.picture.bytes == shown);

  ASSERT_EQ(pxop_segm_split_del(h.h, d.picture.header(), 2), 0);
  EXPECT_EQ(Objects(h.h).size(), 1u);

  // Back to the start, then a new split: the undone one is gone.
  ASSERT_EQ(pxop_segm_split_add(h.h, d.picture.header(), across, 2, 3), 0);
  ASSERT_EQ(pxop_segm_split_uid(h.h, d.picture.header(), 1, 0), 0);
  // Two pixels in the black corner, which touch no object. One object afterwards therefore means
  // that cut 3 is really gone, and its id is refused.
  const PxopPoint elsewhere[] = {{0, 0}, {1, 0}};
  ASSERT_EQ(pxop_segm_split_add(h.h, d.picture.header(), elsewhere, 2, 4), 0);
  EXPECT_EQ(Objects(h.h).size(), 1u);
  EXPECT_EQ(pxop_segm_split_uid(h.h, d.picture.header(), 3, 0), kInvalid);
}

TEST(SegmSplits, DiagonalCutsLeaveNoEightConnectedLeak) {
  Picture p(30, 30, 24);
  segm_test::Fill(p, segm_test::kRed);
  Handle h(p);
  // Without corner pixels, the pixels on either side of the diagonal, such as 1,0 and 0,1, would
  // touch at their corners and the halves would be labelled as one object.
  const PxopPoint diagonal[] = {{0, 0}, {29, 29}};
  ASSERT_EQ(pxop_segm_split_add(h.h, p.header(), diagonal, 2, 1), 0);
  ASSERT_EQ(Segment(h.h, p, {kRedClass}), 0);
  EXPECT_EQ(Objects(h.h).size(), 2u);
}

// ---- deep pictures ----

TEST(SegmDeep, FortyEightBitsGiveTheSameObjectsAndSixteenBitColours) {
  ClassesPicture narrow;
  // The samples are those of the narrow picture times 256, and so are the bounds below: 200
  // becomes 51200. Upper bounds of 255 become 65535, the top of the form.
  ClassesPicture deep(256, 48);
  Handle a(narrow.picture), b(deep.picture);
  const SegmClassParam scaled = Ranges(0, 200 * 256, 65535, 0, 50 * 256, 0, 50 * 256);
  ASSERT_EQ(Segment(a.h, narrow.picture, {kRedClass, kBlueClass}), 0);
  ASSERT_EQ(Segment(b.h, deep.picture, {scaled, Ranges(0, 0, 50 * 256, 0, 50 * 256, 200 * 256, 65535)},
                {Colour(65535, 0, 0), Colour(0, 0, 65535)}),
            0);
  const auto x = Objects(a.h), y = Objects(b.h);
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].area, y[i].area);
    EXPECT_EQ(x[i].classIndex, y[i].classIndex);
    EXPECT_FLOAT_EQ(x[i].centreX, y[i].centreX);
    // The narrow mean comes from grey levels already rounded to 8 bits, so the two may differ by
    // one such level, which is 256 here.
    EXPECT_NEAR(x[i].meanIntensity * 256, y[i].meanIntensity, 256);
  }
  // The top pixel of the first disc is a boundary pixel in the class colour.
  EXPECT_EQ(deep.picture.get(15, 9, 2), 65535u);
}

// ---- determinism ----

TEST(SegmDeterminism, TheResultDoesNotDependOnOpenCvsThreadCount) {
  std::vector<std::vector<SegmObject>> results;
  std::vector<std::vector<uint8_t>> shown;
  for (int threads : {1, 4}) {
    pxop_init(nullptr, nullptr, threads);
    ClassesPicture c;
    // Scene 1 and hole filling bring the splitting and the filling into the comparison, not just
    // the labelling.
    Handle h(c.picture, {1, 0, 1, 0});
    ASSERT_EQ(Segment(h.h, c.picture, {kRedClass, kBlueClass, Method(3)}), 0);
    results.push_back(Objects(h.h));
    shown.push_back(c.picture.bytes);
  }
  // Otherwise the 4 threads of the last pass would remain the last setting given.
  pxop_init(nullptr, nullptr, 0);
  ASSERT_EQ(results[0].size(), results[1].size());
  // Compares bytes, so the floating-point measures must agree to the last bit. The sizes have to
  // be equal first, as the length is taken from the first result only.
  EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(SegmObject)), 0);
  EXPECT_TRUE(shown[0] == shown[1]);
}

// ---- bad input ----

TEST(SegmBadInput, RefusedRecordsAndPicturesChangeNothing) {
  ClassesPicture c;
  Handle h(c.picture);
  // A good run first, so that there are a drawing and 25 objects which the refused calls could
  // damage.
  ASSERT_EQ(Segment(h.h, c.picture, {kRedClass}), 0);
  const std::vector<uint8_t> shown = c.picture.bytes;
  const SegmColorCube one{0, 255, 0, 255, 0, 255, 0};
  SegmClassParam huge = Method(2);
  huge.cubeCount = 1000001;
  huge.cubes = &one;  // never read past its single entry
  SegmClassParam missing = Method(2);
  missing.cubeCount = 3;
  const SegmClassParam unknown = Method(6);
  for (const SegmClassParam& bad : {huge, missing, unknown}) {
    // The bad class comes after a valid one: all classes must be checked before the first is
    // applied, or the blue squares would replace the discs.
    EXPECT_EQ(Segment(h.h, c.picture, {kBlueClass, bad}), kInvalid);
    EXPECT_EQ(pxop_segm_render(h.h, c.picture.header(), &bad, &kNoLimits), kInvalid);
  }
  EXPECT_EQ(pxop_segm_pro(h.h, c.picture.header(), 1, nullptr, nullptr), kInvalid);
  Picture other(401, 300, 24);
  // One column wider than the picture the handle was opened on.
  EXPECT_EQ(Segment(h.h, other, {kBlueClass}), kInvalid);
  EXPECT_EQ(pxop_segm_pro(nullptr, c.picture.header(), 0, nullptr, nullptr), kInvalid);
  EXPECT_TRUE(c.picture.bytes == shown);
  EXPECT_EQ(Objects(h.h).size(), 25u);

  // Ranges beyond the sample range and reversed are clamped and ordered; negative cube
  // counts are no cubes.
  ASSERT_EQ(Segment(h.h, c.picture, {Ranges(0, 9999, 200, 50, -40, 50, -7)}), 0);
  // Red 9999 and 200 become 200 to 255, and 50 with -40 or -7 becomes 0 to 50, which again selects
  // the 25 red discs.
  EXPECT_EQ(Objects(h.h).size(), 25u);
  SegmClassParam negative = Method(2);
  negative.cubeCount = -5;
  ASSERT_EQ(Segment(h.h, c.picture, {negative}), 0);
  EXPECT_TRUE(Objects(h.h).empty());
  ASSERT_EQ(Segment(h.h, c.picture, {}), 0);
  double total = 0;
  // An empty class list is a valid run: it clears the objects but still reports the full picture
  // as the total.
  EXPECT_TRUE(Objects(h.h, &total).empty());
  EXPECT_EQ(total, 400 * 300);

  for (uint16_t bits : {uint16_t(8), uint16_t(32), uint16_t(4)}) {
    Picture p(10, 10, bits);
    // These bit depths are refused when the handle is opened, which is reported by a null handle.
    EXPECT_EQ(pxop_segm_init(p.header(), nullptr), nullptr) << bits;
  }
  EXPECT_EQ(pxop_segm_init(nullptr, nullptr), nullptr);
  pxop_segm_fini(nullptr);
}

}  // namespace

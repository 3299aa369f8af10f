// The 3D surface's model without OpenGL: sampling, cells, colours, lighting, normals
// and the axes.
#include "surface_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_vector_forms.h"
#include "viewer_globals.h"

namespace {

using kestrix::Dib;
namespace fx = kestrix::fixtures;

// A grey picture whose every byte of column x is `value(x, y)`.
template <class F>
Dib GreyPicture(int width, int height, F value) {
  Dib dib = fx::Rgb24Filled(width, height, 0, 0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) fx::SetByte(dib, x, y, c, uint8_t(value(x, y)));
  return dib;
}

void ExpectVec(SurfaceVec got, SurfaceVec want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST(SurfaceMesh, CellsStopAtTheLastWholeCellForQuadsAndTriangles) {
  const Dib picture = fx::Rgb24Filled(205, 205, 10, 20, 30);
  SurfaceModel model(picture);
  for (const int kind : {kMeshQuads, kMeshTriangles}) {
    model.settings.meshKind = kind;
    SurfaceMesh mesh;
    model.BuildMesh(mesh);
    ASSERT_EQ(mesh.columns, 21);
    ASSERT_EQ(mesh.rows, 21);
    const size_t perCell = kind == kMeshQuads ? 4 : 6;
    ASSERT_EQ(mesh.cellIndices.size() % perCell, 0u);
    std::set<int> startColumns, startRows;
    // Replays the drawing: each cell row from its lower grid row.
    for (int j = 0; j + 1 < mesh.rows; ++j)
      for (size_t k = 0; k < mesh.cellIndices.size(); k += perCell) {
        const uint32_t first = mesh.cellIndices[k];
        const SurfaceVec corner = mesh.Position(int(first % uint32_t(mesh.columns)), j + int(first) / mesh.columns);
        startColumns.insert(int(corner.x));
        startRows.insert(int(-corner.z));
        // Corners (x, y), (x + c, y) then the upper row.
        EXPECT_EQ(mesh.cellIndices[k + 1], first + 1);
        EXPECT_EQ(mesh.cellIndices[k + 2], kind == kMeshQuads ? first + 1 + uint32_t(mesh.columns)
                                                              : first + uint32_t(mesh.columns));
      }
    EXPECT_EQ(*startColumns.begin(), 0);
    EXPECT_EQ(*startColumns.rbegin(), 190) << "no cell starts at 200";
    EXPECT_EQ(startColumns.size(), 20u);
    EXPECT_EQ(*startRows.rbegin(), 190);
    EXPECT_EQ(startRows.size(), 20u);
  }
  model.settings.meshKind = kMeshLineStrips;
  SurfaceMesh lines;
  model.BuildMesh(lines);
  EXPECT_TRUE(lines.cellIndices.empty()) << "line strips run through every sampled column";
  EXPECT_EQ(lines.columns, 21);
}

TEST(SurfaceMesh, VerticesSampleThePixelsOnTheStepGrid) {
  Dib picture = fx::Rgb24Filled(23, 17, 0, 0, 0);
  fx::Noise(picture, 5);
  SurfaceModel model(picture);
  model.settings.columnStep = 3;
  model.settings.rowStep = 2;
  SurfaceMesh mesh;
  model.BuildMesh(mesh);
  ASSERT_EQ(mesh.columns, 8);  // 0, 3, ..., 21
  ASSERT_EQ(mesh.rows, 9);     // 0, 2, ..., 16
  for (int j = 0; j < mesh.rows; ++j)
    for (int i = 0; i < mesh.columns; ++i) {
      const int x = i * 3, y = j * 2;
      const uint8_t b = fx::Byte(picture, x, y, 0), g = fx::Byte(picture, x, y, 1), r = fx::Byte(picture, x, y, 2);
      const size_t v = size_t(j * mesh.columns + i);
      ASSERT_EQ(mesh.heights[v], SurfaceHeight(r, g, b)) << x << "," << y;
      ASSERT_EQ(mesh.colours[v * 3 + 0], r);
      ASSERT_EQ(mesh.colours[v * 3 + 1], g);
      ASSERT_EQ(mesh.colours[v * 3 + 2], b);
      const SurfaceVec p = mesh.Position(i, j);
      ASSERT_EQ(p.x, float(x));
      ASSERT_EQ(p.z, -float(y)) << "row 0, the bottom row, lies at depth 0";
    }
}

TEST(SurfaceMesh, HeightIsTheLuminanceRoundedHalfUp) {
  struct Case {
    uint8_t r, g, b;
    int height;
  } cases[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29},
               {0, 1, 0, 1}};  // 0.587 reaches 1 only with the half
  for (const Case& c : cases) EXPECT_EQ(SurfaceHeight(c.r, c.g, c.b), c.height) << int(c.r);
}

TEST(SurfaceMesh, MeshOfEveryPixelKeepsTheDoubleFormsHeightsAtEveryHalf) {
  // The mesh takes heights in integers and falls back to the double form where the
  // luminance sits on a half, which the double rounding puts either side. A picture of
  // every such colour, each followed by a neighbour off the half, in chunks of several
  // lengths.
  std::vector<std::array<uint8_t, 3>> colours;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b)
        if ((587 * g + 299 * r + 114 * b + 500) % 1000 == 0) {
          colours.push_back({uint8_t(b), uint8_t(g), uint8_t(r)});
          colours.push_back({uint8_t(b), uint8_t(g ^ 1), uint8_t(r)});
        }
  const int width = 601, height = int(colours.size() + width - 1) / width;
  Dib picture = fx::Rgb24Filled(width, height, 7, 7, 7);
  for (size_t k = 0; k < colours.size(); ++k)
    for (int c = 0; c < 3; ++c) fx::SetByte(picture, int(k % width), int(k / width), c, colours[k][size_t(c)]);
  for (const bool avx2 : {true, false}) {
    kestrix::vector_forms::AllowAvx2(avx2);
    SurfaceModel model(picture);
    model.settings.columnStep = model.settings.rowStep = 1;
    SurfaceMesh mesh;
    model.BuildMesh(mesh);
    int wrong = 0, wrongColours = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t v = size_t(y) * size_t(width) + size_t(x);
        const uint8_t b = fx::Byte(picture, x, y, 0), g = fx::Byte(picture, x, y, 1), r = fx::Byte(picture, x, y, 2);
        wrong += mesh.heights[v] != SurfaceHeight(r, g, b);
        // Unlit, every vertex shows its pixel, red first.
        wrongColours += mesh.colours[3 * v] != r || mesh.colours[3 * v + 1] != g || mesh.colours[3 * v + 2] != b;
      }
    EXPECT_EQ(wrong, 0) << (avx2 ? "AVX2 allowed" : "baseline");
    EXPECT_EQ(wrongColours, 0) << (avx2 ? "AVX2 allowed" : "baseline");
  }
  kestrix::vector_forms::AllowAvx2(true);
}

TEST(SurfaceMesh, BandsChangeAtWholeByteValuesAndIgnoreLighting) {
  const SurfaceVec grey{0.2f, 0.2f, 0.2f}, blue{0, 0.2f, 0.7f}, teal{0, 0.6f, 0.5f}, red{1, 0, 0}, yellow{1, 1, 0};
  const struct {
    int largest;
    SurfaceVec colour;
  } cases[] = {{0, grey}, {63, grey}, {64, blue}, {84, blue}, {85, teal}, {127, teal},
               {128, red}, {191, red}, {192, yellow}, {255, yellow}};
  for (const auto& c : cases) ExpectVec(BandColour(c.largest), c.colour, 0, std::to_string(c.largest).c_str());

  // The largest channel counts: blue 128 over red and green 10 is the red band, lit
  // or not.
  const Dib picture = fx::Rgb24Filled(3, 3, 128, 10, 10);
  SurfaceModel model(picture);
  model.settings.trueColour = false;
  model.settings.lighting = true;
  model.settings.columnStep = model.settings.rowStep = 1;
  SurfaceMesh mesh;
  model.BuildMesh(mesh);
  for (size_t v = 0; v < 9; ++v) {
    EXPECT_EQ(mesh.colours[v * 3 + 0], 255);
    EXPECT_EQ(mesh.colours[v * 3 + 1], 0);
    EXPECT_EQ(mesh.colours[v * 3 + 2], 0);
  }
}

TEST(SurfaceMesh, FlatGreyLitFromStraightAboveIs0706ForEveryKind) {
  // Grey 128 everywhere, light and eye straight above the middle vertex of a 3 x 3
  // grid: diffuse 1, specular 1, 0.8 b + b + lum = 2.8 x 128/255 per channel.
  const Dib picture = fx::Rgb24Filled(21, 21, 128, 128, 128);
  const float expected = 2.8f * (128.0f / 255) * (128.0f / 255);
  for (const int kind : {kMeshLineStrips, kMeshQuads, kMeshTriangles}) {
    SurfaceModel model(picture);
    model.settings.meshKind = kind;
    model.settings.lighting = true;
    model.light = model.eye = SurfaceVec{10, 128 + 500, -10};
    SurfaceMesh mesh;
    model.BuildMesh(mesh);
    ASSERT_EQ(mesh.columns, 3);
    ExpectVec(GridNormal(mesh, 1, 1), {0, 1, 0}, 1e-6f, "flat normal");
    const SurfaceLight light = model.Light();
    const SurfaceVec colour = VertexColour(128, 128, 128, true, &light, mesh.Position(1, 1), GridNormal(mesh, 1, 1));
    ExpectVec(colour, {expected, expected, expected}, 1e-5f, "lit grey");
    EXPECT_NEAR(expected, 0.706f, 0.0005f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh.colours[4 * 3 + size_t(c)], 180) << "kind " << kind;
  }
}

TEST(SurfaceMesh, NormalOfASlopeRisingTowardsHigherColumns) {
  // Height x at column x: one unit per pixel. Every ring leans the same way.
  const Dib picture = GreyPicture(7, 7, [](int x, int) { return x; });
  for (const int kind : {kMeshTriangles, kMeshQuads, kMeshLineStrips}) {
    SurfaceModel model(picture);
    model.settings.meshKind = kind;
    model.settings.columnStep = model.settings.rowStep = 1;
    SurfaceMesh mesh;
    model.BuildMesh(mesh);
    ExpectVec(GridNormal(mesh, 3, 3), {-0.70710678f, 0.70710678f, 0}, 1e-5f, "slope");
  }
  // At the border the missing neighbour is the vertex itself: the normal still faces
  // up and stays finite.
  SurfaceModel model(picture);
  model.settings.columnStep = model.settings.rowStep = 1;
  SurfaceMesh mesh;
  model.BuildMesh(mesh);
  const SurfaceVec corner = GridNormal(mesh, 0, 0);
  EXPECT_GT(corner.y, 0);
  EXPECT_NEAR(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z, 1.0f, 1e-5f);
}

TEST(SurfaceMesh, LitColoursOfEveryVertexFollowTheRingNormals) {
  // The builder writes the inner vertices' ring sums out; every vertex must get what
  // the ring with its border substitutions gives.
  Dib picture = fx::Rgb24Filled(41, 29, 0, 0, 0);
  fx::Noise(picture, 11);
  const struct {
    int columnStep, rowStep;
  } steps[] = {{1, 1}, {3, 2}, {10, 10}};
  // Both compiled forms of the inner span (AVX2 where the processor has it, and the
  // baseline), and the scalar road an exponent other than 1 takes.
  for (const bool avx2 : {true, false})
  for (const float shininess : {1.0f, 0.7f})
  for (const int kind : {kMeshLineStrips, kMeshQuads, kMeshTriangles})
    for (const auto& step : steps) {
      kestrix::vector_forms::AllowAvx2(avx2);
      SurfaceModel model(picture);
      model.settings.meshKind = kind;
      model.settings.lighting = true;
      model.settings.shininess = shininess;
      model.settings.columnStep = step.columnStep;
      model.settings.rowStep = step.rowStep;
      model.light = {5, 300, -40};
      model.eye = {30, 200, 10};
      SurfaceMesh mesh;
      model.BuildMesh(mesh);
      const SurfaceLight light = model.Light();
      for (int j = 0; j < mesh.rows; ++j)
        for (int i = 0; i < mesh.columns; ++i) {
          const int x = i * step.columnStep, y = j * step.rowStep;
          const SurfaceVec want = VertexColour(fx::Byte(picture, x, y, 2), fx::Byte(picture, x, y, 1),
                                               fx::Byte(picture, x, y, 0), true, &light, mesh.Position(i, j),
                                               GridNormal(mesh, i, j));
          const size_t v = size_t(j * mesh.columns + i) * 3;
          const float got[] = {float(mesh.colours[v]), float(mesh.colours[v + 1]), float(mesh.colours[v + 2])};
          const float expected[] = {want.x, want.y, want.z};
          for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(got[ch], float(uint8_t(std::clamp(expected[ch], 0.0f, 1.0f) * 255.0f + 0.5f)))
                << "kind " << kind << " steps " << step.columnStep << "," << step.rowStep << " vertex " << i << ","
                << j << (avx2 ? " (AVX2 allowed)" : " (baseline)") << " exponent " << shininess;
        }
    }
  kestrix::vector_forms::AllowAvx2(true);
}

TEST(SurfaceMesh, ALargeMeshBuiltInBandsOfRowsGivesEveryVertexItsOwnHeightAndColour) {
  // Large enough to be built in bands side by side, with an odd row count that the
  // bands share unevenly: every vertex, the band edges among them, gets what the ring
  // of its own neighbours gives.
  Dib picture = fx::Rgb24Filled(640, 481, 0, 0, 0);
  fx::Noise(picture, 5);
  for (const int kind : {kMeshQuads, kMeshTriangles}) {
    SurfaceModel model(picture);
    model.settings.meshKind = kind;
    model.settings.lighting = true;
    model.settings.columnStep = model.settings.rowStep = 1;
    model.light = {320, 300, -240};
    model.eye = {100, 400, 10};
    SurfaceMesh mesh;
    model.BuildMesh(mesh);
    ASSERT_GE(size_t(mesh.columns) * size_t(mesh.rows), size_t(1) << 18);
    const SurfaceLight light = model.Light();
    int wrongHeights = 0, wrongColours = 0;
    for (int j = 0; j < mesh.rows; ++j)
      for (int i = 0; i < mesh.columns; ++i) {
        const uint8_t b = fx::Byte(picture, i, j, 0), g = fx::Byte(picture, i, j, 1), r = fx::Byte(picture, i, j, 2);
        const size_t v = size_t(j) * size_t(mesh.columns) + size_t(i);
        wrongHeights += mesh.heights[v] != SurfaceHeight(r, g, b);
        const SurfaceVec want = VertexColour(r, g, b, true, &light, mesh.Position(i, j), GridNormal(mesh, i, j));
        const float expected[] = {want.x, want.y, want.z};
        for (int ch = 0; ch < 3; ++ch)
          wrongColours += mesh.colours[3 * v + size_t(ch)] !=
                          uint8_t(std::clamp(expected[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    EXPECT_EQ(wrongHeights, 0) << "kind " << kind;
    EXPECT_EQ(wrongColours, 0) << "kind " << kind;
  }
}

TEST(SurfaceMesh, ModelStatisticsAndScales) {
  Dib picture = fx::Rgb24Filled(30, 20, 40, 50, 60);
  fx::SetByte(picture, 29, 19, 0, 7);    // not on the 10-pixel grid: no effect on the peak
  fx::SetByte(picture, 10, 10, 1, 250);  // on it
  SurfaceModel model(picture);
  EXPECT_EQ(model.MinimumByte(), 7);
  EXPECT_EQ(model.MaximumByte(), 250);
  EXPECT_EQ(model.PeakLuminance(), SurfaceHeight(60, 250, 40));
  const SurfaceVec s = model.Scales();
  EXPECT_FLOAT_EQ(s.x, 0.1f / 30);
  EXPECT_FLOAT_EQ(s.y, 0.1f / (243 * 2.0f));
  EXPECT_FLOAT_EQ(s.z, 0.1f / 20);
  ExpectVec(model.light, {15, float(model.PeakLuminance()), 10}, 0, "light over the middle");
}

TEST(SurfaceMesh, ResetReturnsToTheStartAnglesAtTheNextPaint) {
  const Dib picture = fx::Rgb24Filled(256, 192, 1, 2, 3);
  SurfaceModel model(picture);
  ASSERT_TRUE(model.BeginPaint(640, 480));
  EXPECT_EQ(model.turn, 10);
  EXPECT_EQ(model.tilt, -44);
  EXPECT_EQ(model.viewportWidth, 8192);
  EXPECT_EQ(model.viewportHeight, 6144);
  EXPECT_EQ(model.viewportX, -3776);
  EXPECT_EQ(model.viewportY, -2832);
  EXPECT_FALSE(model.BeginPaint(640, 480)) << "the angles are applied once";
  EXPECT_EQ(model.turn, 10);

  model.turn = 57;
  model.tilt = -80;
  model.panX = 9;
  model.settings.scale = 0.7f;
  model.settings.meshKind = kMeshTriangles;
  model.settings.lighting = model.settings.axesShown = true;
  model.light.x = 1;
  model.glyphsMade = true;
  model.Reset();
  EXPECT_EQ(model.turn, 0);
  EXPECT_EQ(model.panX, 0);
  EXPECT_FALSE(model.glyphsMade) << "the glyphs are made again on the next paint";
  EXPECT_EQ(model.settings.scale, 0.1f);
  EXPECT_EQ(model.settings.meshKind, kMeshQuads);
  EXPECT_FALSE(model.settings.lighting);
  EXPECT_FALSE(model.settings.axesShown);
  EXPECT_EQ(model.light.x, 128);
  ASSERT_TRUE(model.BeginPaint(640, 480));
  EXPECT_EQ(model.turn, 10);
  EXPECT_EQ(model.tilt, -44);
}

TEST(SurfaceAxes, UnitIsATenthOfTheLargerSideToItsFirstDigit) {
  const struct {
    int width, height, unit;
  } cases[] = {{4370, 100, 400}, {100, 4370, 400}, {1000, 999, 100}, {999, 10, 90}, {256, 192, 20},
               {100, 100, 10},  {50, 50, 5},      {9, 5, 1},        {0, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(AxisUnit(c.width, c.height), c.unit) << c.width << " x " << c.height;
}

int CountTicks(const std::vector<AxisTick>& ticks, float length) {
  int n = 0;
  for (const AxisTick& t : ticks) n += t.length == length;
  return n;
}

TEST(SurfaceAxes, TicksOfLargeSmallAndFlatPicturesEnd) {
  // 4370 pixels in units of 400: long at 0..4000, medium at 200..4200, short every 40
  // but not on the hundreds of 200.
  const std::vector<AxisTick> large = AxisTicks(4370, 400, 14, 7, 3);
  EXPECT_EQ(CountTicks(large, 14), 11);
  EXPECT_EQ(CountTicks(large, 7), 11);
  EXPECT_EQ(CountTicks(large, 3), 110 - 22);
  for (const AxisTick& t : large) {
    EXPECT_LE(t.at, 4370);
    if (t.length == 3) {
      EXPECT_NE(t.at % 200, 0) << t.at;
    }
  }
  // A 50-pixel side has a unit of 5 whose tenth is 0 and a 5-pixel side a unit of 0:
  // the steps are at least 1, so the loops end.
  const std::vector<AxisTick> small = AxisTicks(50, AxisUnit(50, 50), 14, 7, 3);
  EXPECT_EQ(CountTicks(small, 14), 11);
  EXPECT_EQ(CountTicks(small, 7), 10);
  EXPECT_EQ(CountTicks(small, 3), 25);
  const std::vector<AxisTick> tiny = AxisTicks(5, AxisUnit(5, 5), 14, 7, 3);
  EXPECT_EQ(CountTicks(tiny, 14), 6);

  // A flat picture: the height range counts as 1.
  const Dib flat = fx::Rgb24Filled(50, 50, 77, 77, 77);
  SurfaceModel model(flat);
  const SurfaceVec s = model.Scales();
  EXPECT_TRUE(std::isfinite(s.y));
  EXPECT_FLOAT_EQ(s.y, 0.1f / 2);
  const AxisDrawing x = LengthAxis(Globals().AxisGlyphs, 50, AxisUnit(50, 50), 'X');
  EXPECT_EQ(x.ticks.size(), 46u);
}

TEST(SurfaceAxes, ValueAxisRunsFrom0To255WhateverThePicture) {
  const AxisDrawing y = ValueAxis(Globals().AxisGlyphs, 400);
  EXPECT_EQ(y.band[0], 0);
  EXPECT_EQ(y.band[2], 255);
  EXPECT_EQ(y.band[3], 100);
  EXPECT_EQ(CountTicks(y.ticks, 100), 6);  // 0, 50, ..., 250
  EXPECT_EQ(CountTicks(y.ticks, 50), 5);   // 25, 75, ..., 225
  EXPECT_EQ(CountTicks(y.ticks, 25), 41);  // every 5 but the multiples of 25
  std::vector<int> textures;
  for (const GlyphQuad& q : y.labels) textures.push_back(q.texture);
  EXPECT_EQ(textures, (std::vector<int>{12, 2, 1, 1, 3, 1, 1})) << "Y, 100, 200";
}

TEST(SurfaceAxes, LabelsAreLaidOutFromTheGlyphMetrics) {
  const auto& glyphs = Globals().AxisGlyphs;
  // Unit 400: horizontal scale 40 / 17, vertical 9.8 / 32.
  const AxisDrawing x = LengthAxis(glyphs, 4370, 400, 'X');
  const float hs = 40.0f / 17, vs = 9.8f / 32;
  ASSERT_FALSE(x.labels.empty());
  const GlyphQuad label = x.labels[0];
  EXPECT_EQ(label.texture, 11);
  EXPECT_FLOAT_EQ(label.left, 3 * 17 * hs);
  EXPECT_FLOAT_EQ(label.right, 3 * 17 * hs + 17 * hs);
  EXPECT_FLOAT_EQ(label.bottom, -30.0f);
  EXPECT_FLOAT_EQ(label.top, -30.0f + 32 * vs);
  // 800, 1600, 2400, 3200, 4000 below 4370: 3 + 4 x 4 digits.
  EXPECT_EQ(x.labels.size(), 1u + 3 + 4 * 4);
  // "800" starts one X width left of 800; "0" sits 18 x 0.8 pixels of pen further.
  const GlyphQuad eight = x.labels[1], zero = x.labels[2];
  EXPECT_EQ(eight.texture, 9);
  EXPECT_FLOAT_EQ(eight.left, 800 - 17 * hs + 1 * hs);
  EXPECT_FLOAT_EQ(zero.left, 800 - 17 * hs + 18 * hs * 0.8f + 1 * hs);
  // "0" is 33 high with its origin 32 up: it reaches one row below the baseline.
  EXPECT_FLOAT_EQ(zero.bottom, -30.0f - 1 * vs);
  EXPECT_TRUE(LabelQuads(glyphs, "?", 0, 0, 1, 1).empty());
}

}  // namespace

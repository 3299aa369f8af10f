#include "camsim/shared_pictures.h"

#include <gtest/gtest.h>

namespace camsim {
namespace {

TEST(SharedPictures, APatternIsEncodedOncePerGeometryAndFrame) {
  const FrameGeometry g{33, 7, PixelEncoding::kRaw12Packed, 12};
  const auto first = SharedPattern(g, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, EncodePattern(g, 2));
  EXPECT_EQ(SharedPattern(g, 2), first);  // the same bytes, not encoded again
  const auto other_frame = SharedPattern(g, 3);
  EXPECT_NE(other_frame, first);
  EXPECT_EQ(*other_frame, EncodePattern(g, 3));
  const FrameGeometry deeper{33, 7, PixelEncoding::kRaw16, 12};
  EXPECT_EQ(*SharedPattern(deeper, 2), EncodePattern(deeper, 2));
}

TEST(SharedPictures, ACleanChartIsSharedAcrossNoiseButNotAcrossLightMosaicOrWindow) {
  const FrameGeometry g{64, 48, PixelEncoding::kRaw16, 12};
  ChartLayout layout;
  layout.level = 0.5f;
  const auto first = SharedCleanChart(g, layout, {});
  EXPECT_EQ(*first, EncodeCleanChart(g, layout));
  ChartLayout noisy = layout;
  noisy.noise = 0.01f;
  EXPECT_EQ(SharedCleanChart(g, noisy, {}), first);

  ChartLayout brighter = layout;
  brighter.level = 0.75f;
  ChartLayout mosaic = layout;
  mosaic.cfa = 0x47524247;  // "GBRG"
  const ChartWindow window{8, 6, 128, 96};
  EXPECT_EQ(*SharedCleanChart(g, brighter, {}), EncodeCleanChart(g, brighter));
  EXPECT_EQ(*SharedCleanChart(g, mosaic, {}), EncodeCleanChart(g, mosaic));
  EXPECT_EQ(*SharedCleanChart(g, layout, window), EncodeCleanChart(g, layout, window));
  EXPECT_NE(*SharedCleanChart(g, brighter, {}), *first);
  EXPECT_NE(*SharedCleanChart(g, layout, window), *first);
}

}  // namespace
}  // namespace camsim

#include "camsim/test_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "camsim/frame_encode.h"

namespace camsim {
namespace {

constexpr uint32_t kRggb = 0x42474752, kBggr = 0x52474742, kGrbg = 0x47425247, kGbrg = 0x47524247;

// The frame built sample by sample from ChartSample, sharing no row copying or noise
// loop with the encoder: what every encoded chart must equal byte for byte.
std::vector<uint8_t> SampleBySample(const FrameGeometry& g, const ChartLayout& layout, uint64_t frame) {
  const bool raw = g.encoding != PixelEncoding::kRgb888;
  return EncodeSamples(g, [&](uint32_t x, uint32_t y, uint32_t channel, uint8_t bits) {
    uint32_t c = channel;
    if (raw && !layout.mono && layout.cfa == kComplementaryMosaic) {
      // Rows of cyan + magenta | yellow + green (3, 4) at 0 and 3, of cyan + green |
      // yellow + magenta (5, 6) at 1 and 2, every four rows.
      const bool second_kind = y % 4 == 1 || y % 4 == 2;
      c = (second_kind ? 5 : 3) + (x & 1);
    } else if (raw && !layout.mono) {
      const char cell = char(layout.cfa >> (8 * (2 * (x & 1) + (y & 1))));
      c = cell == 'R' ? 0 : cell == 'B' ? 2 : 1;
    }
    return ChartSample(layout, x, y, c, g.width, g.height, frame, bits);
  });
}

std::string Describe(const FrameGeometry& g, const ChartLayout& l) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + " encoding " + std::to_string(int(g.encoding)) +
         " bits " + std::to_string(g.bits) + (l.mono ? " mono" : " cfa " + std::string(reinterpret_cast<const char*>(&l.cfa), 4)) +
         " level " + std::to_string(l.level) + " noise " + std::to_string(l.noise);
}

TEST(TestChart, EveryEncodingEqualsTheChartSampleBySample) {
  // Sizes small and odd (half pixel pairs, the vertical ramp's columns at odd places)
  // and one big enough for every feature to span many rows.
  const uint32_t sizes[][2] = {{7, 5}, {33, 17}, {101, 77}, {320, 240}};
  const FrameGeometry encodings[] = {
      {0, 0, PixelEncoding::kRaw8, 8},         {0, 0, PixelEncoding::kRaw16, 12},
      {0, 0, PixelEncoding::kRaw16, 16},       {0, 0, PixelEncoding::kRaw16Rotated, 14},
      {0, 0, PixelEncoding::kRaw12Packed, 12}, {0, 0, PixelEncoding::kRgb888, 8},
  };
  struct Layout {
    bool mono;
    uint32_t cfa;
    float level, noise;
  };
  const Layout layouts[] = {
      {false, kRggb, 1, 0},    {false, kBggr, 1, 0.01f}, {false, kGrbg, 0.5f, 0.01f}, {false, kGbrg, 3, 0.01f},
      {true, kRggb, 1, 0.01f}, {true, kRggb, 2, 0},      {false, kRggb, 1, 0.15f},
      {false, kComplementaryMosaic, 2, 0.01f},
  };
  for (const auto& size : sizes) {
    for (FrameGeometry g : encodings) {
      g.width = size[0];
      g.height = size[1];
      for (const Layout& l : layouts) {
        const ChartLayout layout{.mono = l.mono, .cfa = l.cfa, .level = l.level, .noise = l.noise};
        for (uint64_t frame : {uint64_t{0}, uint64_t{1}, uint64_t{1} << 33}) {
          SCOPED_TRACE(Describe(g, layout) + " frame " + std::to_string(frame));
          const std::vector<uint8_t> want = SampleBySample(g, layout, frame);
          // The vector form where the processor has one, and the plain form.
          for (bool plain : {false, true}) {
            SetPlainChartNoiseForTesting(plain);
            EXPECT_EQ(EncodeChart(g, layout, frame), want) << (plain ? "plain" : "vector");
            // A stream adds each frame's noise to its one clean rendering.
            std::vector<uint8_t> staged = EncodeCleanChart(g, layout);
            AddChartNoise(g, layout, frame, staged);
            EXPECT_EQ(staged, want) << (plain ? "plain" : "vector");
          }
          SetPlainChartNoiseForTesting(false);
        }
      }
    }
  }
}

TEST(TestChart, NoiseIsUnbiasedOfTheAskedSpreadAndDiffersBetweenFrames) {
  const FrameGeometry g{400, 300, PixelEncoding::kRaw16, 16};
  const ChartLayout layout{.mono = true, .noise = 0.01f};
  const std::vector<uint8_t> clean = EncodeCleanChart(g, layout);
  const std::vector<uint8_t> f0 = EncodeChart(g, layout, 0), f1 = EncodeChart(g, layout, 1);
  EXPECT_NE(f0, f1);
  // The ground below the ramps (rows 0.66-0.94 of the height, columns 0.05-0.85) is flat.
  double sum = 0, squares = 0;
  size_t n = 0;
  const auto at = [&](const std::vector<uint8_t>& v, size_t x, size_t y) {
    const size_t i = 2 * (y * g.width + x);
    return double(v[i] | v[i + 1] << 8);
  };
  for (size_t y = 200; y < 280; ++y) {
    for (size_t x = 20; x < 340; ++x) {
      ASSERT_NEAR(at(clean, x, y), kChartGround * 65535.0, 1) << x << "," << y;
      const double d = at(f0, x, y) - at(clean, x, y);
      sum += d;
      squares += d * d;
      ++n;
    }
  }
  const double mean = sum / double(n), spread = std::sqrt(squares / double(n) - mean * mean);
  EXPECT_LT(std::fabs(mean), 0.05 * 655.35) << mean;
  EXPECT_NEAR(spread, 655.35, 0.1 * 655.35);
}

TEST(TestChart, ExposureScalesTheLightUntilTheSensorSaturates) {
  const FrameGeometry g{160, 120, PixelEncoding::kRaw8, 8};
  const auto mean_of = [&](float level) {
    const std::vector<uint8_t> v = EncodeCleanChart(g, ChartLayout{.mono = true, .level = level});
    double sum = 0;
    for (uint8_t b : v) sum += b;
    return sum / double(v.size());
  };
  const auto sample = [&](float level, float fx, float fy) {
    const std::vector<uint8_t> v = EncodeCleanChart(g, ChartLayout{.mono = true, .level = level});
    return v[ChartY(fy, g.height) * g.width + ChartX(fx, g.width)];
  };
  // The ground (a quarter of full scale) doubles with the light, white clips at once.
  EXPECT_NEAR(sample(1, 0.5f, 0.97f), 64, 1);
  EXPECT_NEAR(sample(2, 0.5f, 0.97f), 128, 1);
  EXPECT_NEAR(sample(0.5f, 0.5f, 0.97f), 32, 1);
  EXPECT_EQ(sample(4, 0.5f, 0.97f), 255);
  EXPECT_EQ(sample(1, 0.07f, 0.2f), 255);  // the marker's stem
  EXPECT_NEAR(sample(0.5f, 0.07f, 0.2f), 128, 1);
  EXPECT_NEAR(mean_of(0.5f) * 2, mean_of(1), 1.0);
  EXPECT_LT(mean_of(2), 2 * mean_of(1) - 5);  // the bright features saturate
}

TEST(TestChart, YuvCarriesTheLumaOfGreyAndTheChromaOfColour) {
  const FrameGeometry rgb{120, 90, PixelEncoding::kRgb888, 8};
  const std::vector<uint8_t> reference = EncodeCleanChart(rgb, ChartLayout{});
  for (PixelEncoding e : {PixelEncoding::kUyvy, PixelEncoding::kVuyy}) {
    const FrameGeometry g{120, 90, e, 8};
    const std::vector<uint8_t> v = EncodeCleanChart(g, ChartLayout{});
    const bool uyvy = e == PixelEncoding::kUyvy;
    for (uint32_t y = 0; y < g.height; ++y) {
      for (uint32_t x = 0; x < g.width; x += 2) {
        const uint8_t* p = v.data() + (size_t(y) * g.width + x) * 2;
        const uint8_t* c = reference.data() + (size_t(y) * g.width + x) * 3;
        // UYVY: U, luma 0, V, luma 1; VUYY: V, U, luma 1, luma 0.
        const int luma = uyvy ? p[1] : p[3], cb = uyvy ? p[0] : p[1], cr = uyvy ? p[2] : p[0];
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + (uyvy ? " UYVY" : " VUYY"));
        if (c[0] == c[1] && c[1] == c[2]) {
          EXPECT_NEAR(luma, c[0], 1);
          EXPECT_NEAR(cb, 128, 1);
          EXPECT_NEAR(cr, 128, 1);
        } else if (c[0] == 255 && c[1] == 0 && c[2] == 0) {  // the red patch
          EXPECT_GT(cr, 200);
          EXPECT_LT(cb, 110);
        } else if (c[0] == 0 && c[1] == 0 && c[2] == 255) {  // the blue patch
          EXPECT_GT(cb, 200);
          EXPECT_LT(cr, 140);
        }
      }
    }
  }
}

}  // namespace
}  // namespace camsim

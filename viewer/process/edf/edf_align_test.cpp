// Colour equalisation and frame alignment of the pyramid stacker, on the calling
// thread: series with known transforms between their frames.
#include "edf_stacker.h"
#include "edf_stacker_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using edf_test::Rows;
using edf_test::StackerFixture;

constexpr double kPi = 3.14159265358979;

// A smooth picture with detail at several scales, larger than the frames cut from it.
Rows Picture(int32_t width, int32_t height) { return edf_test::Blurred(edf_test::Texture(width, height, 77), width, height, 2); }

// Frame pixel q is the picture at c + s^k x M(k x angle)(q - c) + shift_k + offset,
// bilinear, with c the stacker's buffer centre in frame coordinates: frame k then
// differs from frame k - 1 by (shift, scale, angle) as the registration measures it.
struct KnownSeries {
  // Frame size in pixels and the number of frames. The frame centre sits inside a larger padded
  // buffer, so a change of size also moves the point about which scale and rotation act.
  int32_t width, height, count;
  // A step of the identity is dx = dy = 0, scale = 1.0 and angle = 0. The values describe one
  // frame against its predecessor, so frame k carries k steps.
  double dx, dy, scale, angle;  // per frame; angle in radians

  std::vector<Rows> Frames() const {
    // The centre is taken with the same integer halving of the padded size as the cost and
    // resampling code. With another centre, scale or rotation would show up as an extra shift and
    // the expected dx and dy would no longer hold.
    const int32_t pw = PaddedSize(width), ph = PaddedSize(height);
    const int32_t margin = std::min((pw - width) / 2, (ph - height) / 2);
    const double cx = pw / 2 - margin, cy = ph / 2 - margin;
    // The picture extends 80 pixels beyond the frame on every side. The sampling below has no
    // bounds check, so the accumulated shift, growth and rotation of the last frame must stay
    // within this border.
    const int32_t border = 80;
    const int32_t big_w = width + 2 * border, big_h = height + 2 * border;
    const Rows picture = Picture(big_w, big_h);
    std::vector<Rows> frames;
    for (int32_t k = 0; k < count; ++k) {
      const double s = std::pow(scale, k);
      // Each step scales the shifts that came before it, so they add up as a geometric series:
      // with scale 1.01 and dx = 2, frame 2 is displaced by 2 x (1 + 1.01) = 4.02 pixels.
      double sum = 0;  // 1 + s + ... + s^(k-1)
      for (int32_t m = 0; m < k; ++m) sum += std::pow(scale, m);
      const double a = -k * angle;
      // Frame 0 has s = 1, a = 0 and sum = 0, so its samples fall on whole pixels and it is an
      // exact cut of the picture.
      frames.push_back(edf_test::MakeRows(width, height, [&](int x, int y) {
        const double o = (x - cx) * s, r = (y - cy) * s;
        const double sx = cx + o * std::cos(a) + r * std::sin(a) + dx * sum + border;
        const double sy = cy - o * std::sin(a) + r * std::cos(a) + dy * sum + border;
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        std::array<int, 3> v{};
        for (int c = 0; c < 3; ++c) {
          auto at = [&](int px, int py) {
            return double(picture[size_t(py) * EdfStride(big_w) + 3 * size_t(px) + size_t(c)]);
          };
          v[size_t(c)] = int(std::lround((1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0) +
                                         (1 - fx) * fy * at(x0, y0 + 1) + fx * fy * at(x0 + 1, y0 + 1)));
        }
        return v;
      }));
    }
    return frames;
  }
};

// Mean absolute difference of two frames' interiors without a border of `border`.
double MeanDifference(const Rows& a, const Rows& b, int32_t width, int32_t height, int32_t border) {
  // The average is over bytes, three to a pixel, hence the factor 3 in the column bounds. The
  // border must be less than half of either side, or n stays 0.
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = border; y < height - border; ++y) {
    for (int32_t x = 3 * border; x < 3 * (width - border); ++x) {
      const size_t i = size_t(y) * EdfStride(width) + size_t(x);
      sum += std::abs(int(a[i]) - int(b[i]));
      ++n;
    }
  }
  return sum / double(n);
}

// Equal colour sums give a gain of exactly 64/64, so equalisation changes no byte. The search
// leaves its start only for a strictly lower cost, which is why the scale can be compared exactly,
// and an identity transform skips the resampling.
TEST(EdfAlignment, IdenticalFramesKeepEveryTransformAndAreNotResampled) {
  StackerFixture f;
  const Rows frame = Picture(96, 80);
  ASSERT_TRUE(f.Load({frame, frame, frame}, 96, 80));
  f.stacker.AlignFrames(1, 100);
  ASSERT_EQ(f.stacker.transforms().size(), 3u);
  for (const auto& t : f.stacker.transforms()) {
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.scale, 1.0f);
  }
  EXPECT_TRUE(f.stacker.resampled().empty());
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.Interior(i), frame);
}

TEST(EdfAlignment, AShiftOfThreePixelsIsFoundAndEarlierFramesMoveOntoTheLast) {
  StackerFixture f;
  const KnownSeries series{128, 96, 2, 3, 0, 1.0, 0};
  const std::vector<Rows> frames = series.Frames();
  ASSERT_GT(MeanDifference(frames[0], frames[1], 128, 96, 8), 4.0) << "the frames differ before";
  ASSERT_TRUE(f.Load(frames, 128, 96));
  f.stacker.AlignShiftScale();
  // Pixel q of frame 1 shows what frame 0 has at q + 3, so a reference column i is found at column
  // i - 3 of the candidate, which the cost expresses as x = +3. Frame 0 is then resampled with x =
  // -3.
  EXPECT_EQ(f.stacker.transforms()[1].x, 3);
  EXPECT_EQ(f.stacker.transforms()[1].y, 0);
  EXPECT_EQ(f.stacker.resampled(), std::vector<int32_t>{0});
  // The columns at the right edge would need source pixels beyond the frame and are clamped, so 8
  // pixels are left out on each side.
  EXPECT_LT(MeanDifference(f.Interior(0), frames[1], 128, 96, 8), 0.5);
  EXPECT_EQ(f.Interior(1), frames[1]) << "the last frame stays as it is";
}

TEST(EdfAlignment, ShiftsBeyondAnEighthOfTheLevelAndScalesBeyondFivePercentAreNeverChosen) {
  StackerFixture f;
  const Rows frame = Picture(96, 80);
  ASSERT_TRUE(f.Load({frame, frame}, 96, 80));
  const uint32_t* words = f.stacker.Acquire<uint32_t>(0);
  const EdfStacker::AlignLevel level{words, f.stacker.padded_width(), f.stacker.padded_height()};
  const int32_t n = level.width, h = level.height;
  // Must equal the constant of the same name in the alignment code, which is local to that file.
  constexpr int64_t kOutside = int64_t(1) << 60;
  // The limits are inclusive: exactly an eighth of each side together with 1.05 still gets a real
  // cost, and one pixel more does not.
  EXPECT_LT(f.stacker.ShiftScaleCost(level, level, n / 8, h / 8, 1.05f), kOutside);
  EXPECT_EQ(f.stacker.ShiftScaleCost(level, level, n / 8 + 1, 0, 1.0f), kOutside);
  EXPECT_EQ(f.stacker.ShiftScaleCost(level, level, 0, -(h / 8) - 1, 1.0f), kOutside);
  EXPECT_EQ(f.stacker.ShiftScaleCost(level, level, 0, 0, 0.94f), kOutside);
  EXPECT_EQ(f.stacker.CircleCost(level, level, n / 8 + 1, 0, 1.0f), kOutside);
  EXPECT_LT(f.stacker.ShiftScaleCost(level, level, 0, 0, 1.0f), f.stacker.ShiftScaleCost(level, level, 1, 0, 1.0f));
  f.running.store(0);
  EXPECT_EQ(f.stacker.ShiftScaleCost(level, level, 0, 0, 1.0f), kOutside) << "a cancelled job stops searching";
}

TEST(EdfAlignment, ACancelledJobLeavesItsFramesAsTheyWere) {
  for (const int32_t alignment : {1, 2}) {
    StackerFixture f;
    const std::vector<Rows> frames = KnownSeries{128, 96, 3, 3, 1, 1.0, 0}.Frames();
    ASSERT_TRUE(f.Load(frames, 128, 96));
    // Cleared before the call, so equalisation only reads its colour sums and returns before it
    // writes a pixel, and neither alignment is started.
    f.running.store(0);
    f.stacker.AlignFrames(alignment, 100);
    EXPECT_TRUE(f.stacker.resampled().empty()) << "alignment " << alignment;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.Interior(i), frames[size_t(i)]) << "alignment " << alignment;
    EXPECT_EQ(f.log.Finals(), 0) << "the job reports the cancel itself";
  }
}

TEST(EdfAlignment, TheFirstAngleStepOfOneDegreeIsAboutTwoHundredthsOfARadian) {
  // 100 x 7.284 / 36000 = 0.02023.
  EXPECT_NEAR(EdfFirstAngleStep(100), 0.0202, 0.00005);
}

TEST(EdfColourEqualisation, ABrighterFrameComesBackAndSaturatedPixelsKeepTheirHue) {
  const Rows last = edf_test::MakeRows(64, 48, [](int x, int y) {
    return std::array<int, 3>{20 + (x * 3 + y) % 100, 30 + (x + 2 * y) % 90, 10 + (x * y) % 110};
  });
  Rows bright = last;
  // The channels of the last frame reach at most 119, so doubling gives at most 238 and does not
  // wrap in a byte.
  for (uint8_t& v : bright) v = uint8_t(2 * v);
  StackerFixture twice;
  ASSERT_TRUE(twice.Load({bright, last}, 64, 48));
  twice.stacker.EqualiseColour();
  const Rows back = twice.Interior(0);
  for (size_t i = 0; i < back.size(); ++i) ASSERT_LE(std::abs(int(back[i]) - int(last[i])), 1) << i;
  EXPECT_EQ(twice.Interior(1), last) << "the last frame is the reference";

  // Half as bright as the last, with one pixel that a gain of about 2 saturates.
  Rows dim = edf_test::Flat(64, 48, 25, 50, 100);
  uint8_t* odd = dim.data() + 5 * EdfStride(64) + 3 * 7;
  odd[0] = 40, odd[1] = 80, odd[2] = 160;  // blue, green, red
  StackerFixture half;
  ASSERT_TRUE(half.Load({dim, edf_test::Flat(64, 48, 50, 100, 200)}, 64, 48));
  half.stacker.EqualiseColour();
  // The odd pixel lowers each gain from 128/64 to 127/64, so the flat colour 25, 50, 100 becomes
  // 49, 99, 198.
  const Rows after = half.Interior(0);
  // The odd pixel is in the sums too: the gains are a little below 2.
  EXPECT_NEAR(after[0], 50, 2);
  EXPECT_NEAR(after[1], 100, 2);
  EXPECT_NEAR(after[2], 200, 2);
  const uint8_t* p = after.data() + 5 * EdfStride(64) + 3 * 7;
  // At 127/64 the odd pixel scales to red 317, green 158 and blue 79. Dividing by the largest
  // gives 255, 158 x 255 / 317 = 127 and 79 x 255 / 317 = 63.
  EXPECT_EQ(p[2], 255) << "red would pass 255";
  EXPECT_NEAR(p[1], 255 / 2, 1) << "green keeps its share of red";
  EXPECT_NEAR(p[0], 255 / 4, 1) << "blue keeps its share of red";
}

struct RegistrationCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  KnownSeries series;
  int32_t alignment;
};

class EdfRegistration : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(EdfRegistration, FindsTheKnownTransformOfEveryFrame) {
  const RegistrationCase& c = GetParam();
  StackerFixture f;
  const std::vector<Rows> frames = c.series.Frames();
  ASSERT_TRUE(f.Load(frames, c.series.width, c.series.height));
  f.stacker.AlignFrames(c.alignment, 100);
  for (int32_t k = 1; k < c.series.count; ++k) {
    const EdfStacker::Transform& t = f.stacker.transforms()[size_t(k)];
    // Found shifts are whole pixels, so with a whole dx this tolerance demands the exact value.
    EXPECT_NEAR(t.x, c.series.dx, 0.5) << "frame " << k;
    EXPECT_NEAR(t.y, c.series.dy, 0.5) << "frame " << k;
    EXPECT_NEAR(t.scale, c.series.scale, 0.002) << "frame " << k;
    EXPECT_NEAR(t.angle * 180 / kPi, c.series.angle * 180 / kPi, 0.05) << "frame " << k;
  }
  // Every earlier frame now matches the last one away from the borders.
  const int32_t last = c.series.count - 1;
  for (int32_t k = 0; k < last; ++k) {
    // Wider than the largest accumulated shift, 2 x 12 = 24 pixels, so that edge pixels without a
    // true source are not counted.
    EXPECT_LT(MeanDifference(f.Interior(k), frames[size_t(last)], c.series.width, c.series.height, 40), 3.0)
        << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    KnownSeries, EdfRegistration,
    ::testing::Values(RegistrationCase{"shifts", {256, 192, 3, 12, -7, 1.0, 0}, 1},
                      // The scale steps by 2 / (the larger side): 1,000 pixels resolve 0.002.
                      RegistrationCase{"shift_and_scale", {1000, 750, 3, 2, -1, 1.01, 0}, 1},
                      RegistrationCase{"rotation", {1000, 750, 3, 4, 3, 1.0, 0.3 * kPi / 180}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

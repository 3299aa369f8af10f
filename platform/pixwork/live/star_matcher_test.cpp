// The star detector and the triangle matcher on synthetic star fields of known stars.
#include "pixwork/live/star_matcher.h"
#include "pixwork/live/live_stack_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace pixwork_live_test;
using pixwork::live::FindStars;
using pixwork::live::MatchStars;
using pixwork::live::Similarity;
using pixwork::live::Star;

const cv::Size kSize(480, 360);
constexpr double kBackground = 30;
constexpr double kNoise = 3;

// The detected star nearest to `p`, and its distance.
double NearestDistance(const std::vector<Star>& found, cv::Point2d p) {
  // An empty list answers 1e9, so a detector that finds nothing fails the distance check.
  double best = 1e9;
  for (const Star& s : found) best = std::min(best, std::hypot(s.position.x - p.x, s.position.y - p.y));
  return best;
}

TEST(StarDetector, FindsTheBrightestStarsAtTheirCentroidsAtEveryDepth) {
  const std::vector<FieldStar> field = RandomStars(kSize, 40, 11);
  for (const int bits : {8, 12, 16}) {
    SCOPED_TRACE(bits);
    const std::vector<Star> found = FindStars(StarFieldGrey(kSize, field, kBackground, kNoise, 12, bits));
    ASSERT_EQ(found.size(), 30u) << "the 30 brightest of 40";
    for (size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].flux, found[i].flux);
    std::vector<FieldStar> bright = field;
    std::sort(bright.begin(), bright.end(), [](const FieldStar& a, const FieldStar& b) { return a.peak > b.peak; });
    // Peak orders the field but measured flux orders the result, so stars near the cut at 30 can
    // swap places; checking 25 leaves a margin of five ranks.
    for (size_t i = 0; i < 25; ++i) {
      EXPECT_LT(NearestDistance(found, bright[i].position), 0.1) << "star at " << bright[i].position;
    }
  }
}

struct BrightShape {
  const char* name;
  std::vector<cv::Point> pixels;  // offsets from a corner of empty sky
  size_t stars;
};

TEST(StarDetector, AStarNeedsThreeConnectedPixelsSoHotPixelsAndNoiseAreNone) {
  // Background 30, noise 3: the threshold is near 45; the shapes' pixels are at 5 x that.
  const std::vector<FieldStar> four{{{100.3, 100.6}, 120}, {{300.5, 250.2}, 90}, {{200.8, 300.1}, 150}, {{400.1, 150.7}, 70}};
  const cv::Mat sky = StarFieldGrey(kSize, four, kBackground, kNoise, 22);
  ASSERT_EQ(FindStars(sky).size(), 4u);
  // The arms of the V and the U are separate in the upper rows and meet only in the last, through
  // diagonal neighbours. Left unmerged, the V would be groups of two pixels and one, and no star.
  // The two bars have an empty row between them and must stay two.
  const std::vector<BrightShape> shapes{
      {"hot pixels", {{0, 0}, {40, 30}, {80, 2}}, 0},
      {"two side by side", {{0, 0}, {1, 0}}, 0},
      {"two on a diagonal", {{0, 0}, {1, 1}}, 0},
      {"an L of three", {{0, 0}, {1, 0}, {0, 1}}, 1},
      {"three on a diagonal", {{0, 0}, {1, 1}, {2, 2}}, 1},
      {"a V joined below", {{0, 0}, {2, 0}, {1, 1}}, 1},
      {"a U joined below", {{0, 0}, {0, 1}, {3, 0}, {3, 1}, {1, 2}, {2, 2}}, 1},
      {"two bars apart", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}}, 2},
  };
  for (const BrightShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Copying a cv::Mat shares its pixels, so without the clone each shape would stay in the sky
    // for the next ones.
    cv::Mat frame = sky.clone();
    const cv::Point at(20, 20);  // far from the four stars
    for (const cv::Point p : shape.pixels) frame.at<uint8_t>(at + p) = 225;
    EXPECT_EQ(FindStars(frame).size(), 4 + shape.stars);
  }
  EXPECT_TRUE(FindStars(StarFieldGrey(kSize, {}, kBackground, kNoise, 23)).empty()) << "noise alone";
  // A flat frame has a median absolute deviation of exactly 0, so this one and the deep one leave
  // the detector no spread to measure.
  EXPECT_TRUE(FindStars(cv::Mat(kSize, CV_8U, cv::Scalar(0))).empty()) << "a black frame";
  EXPECT_TRUE(FindStars(cv::Mat(kSize, CV_16U, cv::Scalar(4000))).empty()) << "a flat deep frame";
}

TEST(StarMatcher, RecoversATurnAndShiftWithinAFifthOfAPixel) {
  const std::vector<FieldStar> field = RandomStars(kSize, 60, 31);
  // This takes reference coordinates to frame coordinates, while MatchStars answers the opposite
  // direction: hence the expected angle of -0.5, and the match applied after the truth must return
  // each corner.
  const Similarity truth = TurnAndShift(0.5, {3.2, -1.7}, {kSize.width / 2.0, kSize.height / 2.0});
  const std::vector<Star> reference = FindStars(StarFieldGrey(kSize, field, kBackground, kNoise, 32));
  // The camera turned and moved: the frame shows each star at truth(reference position).
  const std::vector<Star> frame = FindStars(StarFieldGrey(kSize, Moved(field, truth), kBackground, kNoise, 33));
  const auto match = MatchStars(frame, reference);
  ASSERT_TRUE(match.has_value());
  EXPECT_GE(match->matched, 20u);
  EXPECT_LT(match->rms, 0.15);
  EXPECT_NEAR(match->toReference.AngleDegrees(), -0.5, 0.02);
  // The error is an affine function of the position, so its length is greatest at a corner and
  // these four checks bound it over the whole frame. The corners lie about 299 pixels from the
  // centre, where a turn error of 0.02 degrees alone moves a point by about 0.1 pixel.
  for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(kSize.width - 1, 0),
                                   cv::Point2d(0, kSize.height - 1), cv::Point2d(kSize.width - 1, kSize.height - 1)}) {
    const cv::Point2d error = match->toReference.Apply(truth.Apply(corner)) - corner;
    EXPECT_LT(std::hypot(error.x, error.y), 0.2) << "at " << corner;
  }
}

TEST(StarMatcher, FindsNoTransformBetweenDifferentFieldsOrTooFewStars) {
  const std::vector<Star> reference = FindStars(StarFieldGrey(kSize, RandomStars(kSize, 60, 41), kBackground, kNoise, 42));
  const std::vector<Star> other = FindStars(StarFieldGrey(kSize, RandomStars(kSize, 60, 43), kBackground, kNoise, 44));
  // With 30 stars in both lists, a chance alignment would need 10 matches, a third of the shorter
  // list.
  EXPECT_FALSE(MatchStars(other, reference).has_value());
  EXPECT_FALSE(MatchStars({reference.begin(), reference.begin() + 2}, reference).has_value());
  EXPECT_FALSE(MatchStars({}, reference).has_value());
  // Five stars of the reference, shifted: found.
  std::vector<Star> five(reference.begin(), reference.begin() + 5);
  // The positions are shifted directly, not drawn and detected again, so the answer is the
  // opposite shift and the 1e-9 bounds only have to absorb rounding.
  for (Star& s : five) s.position += cv::Point2d(-4.5, 2.25);
  const auto match = MatchStars(five, reference);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->matched, 5u);
  EXPECT_NEAR(match->toReference.tx, 4.5, 1e-9);
  EXPECT_NEAR(match->toReference.ty, -2.25, 1e-9);
}

TEST(StarMatcher, SparseFieldsMatchThemselvesButNotEachOther) {
  // Three stars of one sparse field line up with three of another by chance now and
  // then; a match of 6 stars or more needs a fourth.
  const Similarity move = TurnAndShift(0.7, {4.3, -2.9}, {kSize.width / 2.0, kSize.height / 2.0});
  int unrelated = 0;
  for (uint64_t seed = 0; seed < 40; ++seed) {
    // Seeds 300 to 339 and 900 to 939 do not overlap. A third of 8 stars is below 3, so the
    // minimum of four is what rejects chance triples.
    const std::vector<FieldStar> field = RandomStars(kSize, 8, 300 + seed);
    const std::vector<Star> reference = FindStars(StarFieldGrey(kSize, field, kBackground, kNoise, 2 * seed));
    const std::vector<Star> moved = FindStars(StarFieldGrey(kSize, Moved(field, move), kBackground, kNoise, 2 * seed + 1));
    const std::vector<Star> other = FindStars(StarFieldGrey(kSize, RandomStars(kSize, 8, 900 + seed), kBackground, kNoise, 7));
    EXPECT_TRUE(MatchStars(moved, reference).has_value()) << "seed " << seed;
    unrelated += MatchStars(other, reference).has_value() ? 1 : 0;
  }
  EXPECT_EQ(unrelated, 0);
}

TEST(StarMatcher, AMirroredFieldIsNoSimilarity) {
  const std::vector<Star> reference = FindStars(StarFieldGrey(kSize, RandomStars(kSize, 60, 51), kBackground, kNoise, 52));
  std::vector<Star> mirrored = reference;
  // The mirror keeps all distances, so triangles keep their side ratios and only their turn
  // reverses. No a and b can express it: a Similarity's determinant is a * a + b * b, never
  // negative, while a reflection's is -1.
  for (Star& s : mirrored) s.position.x = kSize.width - 1 - s.position.x;
  EXPECT_FALSE(MatchStars(mirrored, reference).has_value());
}

}  // namespace

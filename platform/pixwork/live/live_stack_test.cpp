// Live frame stacking on synthetic planets and star fields whose answers are known.
#include "pixwork/live/live_stack.h"
#include "pixwork/live/live_stack_test_support.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace {

using namespace pixwork_live_test;
using pixwork::live::Similarity;

// A running stacker on the virtual clock, fed frames the test keeps alive.
class Stacker {
 public:
  // Count and alignment are set before the start, so they already hold for the first frame. A
  // constructor cannot use ASSERT, hence the EXPECT on the handle.
  Stacker(int32_t mode, int32_t type, int32_t number, bool align)
      : stacker_(pixwork_livestack_new(mode, type, &StackLog::OnResult, &log_)) {
    EXPECT_NE(stacker_, nullptr);
    pixwork_livestack_setnum(stacker_, number);
    pixwork_livestack_setalign(stacker_, align ? 1 : 0);
    pixwork_livestack_start(stacker_);
  }
  // Deleting joins the stacker's thread while the log, the records and the clock still exist,
  // since members are destroyed only after this body.
  ~Stacker() { pixwork_livestack_delete(stacker_); }

  // Adds the frame (top-down picture) and lets the stacker take it before returning:
  // virtual time moves only once the stacker's thread waits for its next frame.
  void Add(const cv::Mat& picture, int bits = 8) {
    frames_.push_back(HookFrameOf(picture, bits));
    records_.push_back(RecordOf(frames_.back()));
    // Frames are numbered from 1. The time stamp is 1000 times that number and the value is the
    // number itself, so an event can be traced to its frame by any of the three arguments.
    const int64_t n = int64_t(records_.size());
    pixwork_livestack_add(stacker_, &records_.back(), 1000 * n, intptr_t(n));
    // Without this pause a long run of adds could overflow the stacker's queue of four, which
    // drops the oldest frame and would upset the batch counts.
    win::SleepMs(1);
  }
  // The record of the k-th frame added, from 1.
  const pixwork_frame* Record(size_t k) const { return &records_[k - 1]; }

  void* handle() const { return stacker_; }
  StackLog& log() { return log_; }

 private:
  // Declared first, so the virtual clock is in place before the stacker's thread starts and goes
  // away last.
  win::VirtualClockScope clock_;
  StackLog log_;
  void* stacker_;
  // Deques, because push_back leaves references to existing elements valid. The tests compare
  // record addresses long after later frames were added; a vector would move its elements as it
  // grows.
  std::deque<HookFrame> frames_;
  std::deque<pixwork_frame> records_;
};

// --- planets -----------------------------------------------------------------------

const cv::Size kPlanetSize(256, 192);
const cv::Point2d kPlanetCentre(128, 96);
constexpr double kRadius = 45;

cv::Mat PlanetAt(cv::Point2d shift, double noise, uint64_t seed) {
  return Planet(kPlanetSize, kPlanetCentre + shift, kRadius, noise, seed);
}

// The spread of `picture` about the noise-free planet at `shift`, away from the frame's
// borders and the disc's rim, in the worst colour channel.
double NoiseAbout(const cv::Mat& picture, cv::Point2d shift) {
  cv::Mat clean;
  PlanetAt(shift, 0, 0).convertTo(clean, CV_64FC3);
  // Floating point keeps negative differences; an 8-bit subtraction would clip them to zero and
  // make the noise look smaller.
  cv::Mat difference;
  picture.convertTo(difference, CV_64FC3);
  difference -= clean;
  cv::Mat mask(kPlanetSize, CV_8U, cv::Scalar(0));
  // The 8-pixel margin leaves out the edge strips that a shifted frame cannot cover. The largest
  // shift against a batch's reference in the averaging test is 7.5 pixels, from x = -4.4 to 3.1.
  mask(cv::Rect(8, 8, kPlanetSize.width - 16, kPlanetSize.height - 16)) = 255;
  // A ring around the rim is masked out, since a subpixel misplacement there gives large
  // differences that are not noise.
  cv::circle(mask, kPlanetCentre + shift, int(kRadius), cv::Scalar(0), 7);
  cv::Scalar mean;
  cv::Scalar deviation;
  // The deviation is taken about the mean, so an even brightness offset does not count as noise.
  cv::meanStdDev(difference, mean, deviation, mask);
  return std::max({deviation[0], deviation[1], deviation[2]});
}

double Distance(cv::Point2d a, cv::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Nine frames in batches of three. The first frame of each batch sits at a different shift, so a
// stack laid onto the wrong frame shows up as a displaced disc.
TEST(LiveStackPlanet, AveragesAlignedBatchesOfThreeIntoQuieterFramesAtTheReferencePosition) {
  const std::array<cv::Point2d, 9> shifts{{{0, 0},
                                           {2.5, -1.25},
                                           {-3.75, 2},
                                           {4.2, 1.6},
                                           {-1.5, -3.3},
                                           {0.7, 3.9},
                                           {-4.4, -0.6},
                                           {3.1, -2.8},
                                           {-2.2, 2.7}}};
  Stacker s(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_PLANET, 3, true);
  std::vector<cv::Mat> frames;
  // Each frame gets its own seed: averaging lowers noise only when it is independent from frame to
  // frame.
  for (size_t i = 0; i < shifts.size(); ++i) frames.push_back(PlanetAt(shifts[i], 10, 100 + i));
  // Checks the measure itself, since the limit on the stacked noise means little unless a single
  // frame measures close to 10.
  EXPECT_GT(NoiseAbout(frames[0], shifts[0]), 9.0) << "a single frame is as noisy as made";
  for (const cv::Mat& f : frames) s.Add(f);

  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(events.size(), 3u);
  for (size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    const StackEvent& e = events[b];
    EXPECT_EQ(e.kind, PIXWORK_LIVESTACK_STACKED);
    // Batches complete at frames 3, 6 and 9, so batch b ends at record 3b + 3.
    EXPECT_EQ(e.frame, s.Record(3 * b + 3)) << "the frame that completed the batch";
    EXPECT_EQ(e.timestamp, int64_t(1000 * (3 * b + 3)));
    EXPECT_EQ(e.value, intptr_t(3 * b + 3));
    EXPECT_EQ(e.described.width, kPlanetSize.width);
    EXPECT_EQ(e.described.height, kPlanetSize.height);
    EXPECT_EQ(e.described.stride, s.Record(1)->stride);
    EXPECT_EQ(e.described.bits, 8);
    EXPECT_EQ(e.described.channels, 3);
    // The batch's first frame is its reference. In the second batch that is x = 4.2, while a plain
    // average of the three discs would lie near x = 1.1 and miss the half-pixel limit.
    const cv::Point2d reference = shifts[3 * b];
    EXPECT_LT(Distance(DiscCentre(e.stacked), DiscCentre(PlanetAt(reference, 0, 0))), 0.5);
    // Averaging three independent frames of noise 10 gives about 10 / sqrt(3) = 5.8, and 7 leaves
    // some room above that.
    EXPECT_LT(NoiseAbout(e.stacked, reference), 7.0);
  }
}

TEST(LiveStackPlanet, AFrameWithoutThePlanetCannotBeAligned) {
  // With two frames a batch, the planetless frame must be left out without counting: frame 1 is
  // the reference and frame 3, not frame 2, completes the batch.
  Stacker s(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_PLANET, 2, true);
  s.Add(PlanetAt({0, 0}, 10, 1));
  s.Add(Planet(kPlanetSize, kPlanetCentre, 0, 10, 3));  // clouds: the sky's noise alone
  s.Add(PlanetAt({2, 1}, 10, 2));
  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(s.log().Kinds(), (std::vector<int32_t>{PIXWORK_LIVESTACK_NOT_ALIGNED, PIXWORK_LIVESTACK_STACKED}));
  EXPECT_EQ(events[0].frame, s.Record(2));
  EXPECT_EQ(events[0].described.rows, nullptr) << "no description with a failure";
  // The disc stays at frame 1's position although frame 3 was shifted by (2, 1).
  EXPECT_LT(Distance(DiscCentre(events[1].stacked), DiscCentre(PlanetAt({0, 0}, 0, 0))), 0.5);
}

TEST(LiveStackPlanet, AlignmentSwitchedWhileRunningTakesEffectOnTheNextFrame) {
  Stacker s(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_PLANET, 3, false);
  // From the stacker's thread, in its callback: alignment on and off by turns.
  bool align = true;
  // Runs inside the result callback, where calling a setter is allowed because no stacker lock is
  // held. The first event switches alignment off and the second switches it on again.
  s.log().then = [&](const StackEvent&) {
    align = !align;
    pixwork_livestack_setalign(s.handle(), align ? 1 : 0);
  };
  const cv::Point2d moved(6, 0);
  s.Add(PlanetAt({0, 0}, 0, 0));
  // Switched on after the batch's reference came in unaligned.
  pixwork_livestack_setalign(s.handle(), 1);
  // The stacker keeps the reference's grey picture even while alignment is off, so this frame can
  // still be laid onto a reference taken before the switch.
  s.Add(PlanetAt(moved, 0, 0));
  s.Add(PlanetAt(moved, 0, 0));
  // The callback switched it off: the next batch is stacked as the frames come.
  for (int i = 0; i < 3; ++i) s.Add(PlanetAt(i == 0 ? cv::Point2d() : moved, 0, 0));
  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(events.size(), 2u);
  const cv::Point2d centre = DiscCentre(PlanetAt({0, 0}, 0, 0));
  // Both moved frames were laid back onto the first, so the disc has not moved.
  EXPECT_LT(Distance(DiscCentre(events[0].stacked), centre), 0.5);
  // Unaligned discs at x offsets 0, 6 and 6 average to an offset of 4, which is two thirds of the
  // move.
  EXPECT_LT(Distance(DiscCentre(events[1].stacked), centre + moved * (2.0 / 3.0)), 0.5);
}

// --- combining -----------------------------------------------------------------------

struct CombineCase {
  const char* name;
  int32_t mode;
  // Above 8 the frames are built with 16-bit samples; the value is also the significant depth that
  // sets the additive limit.
  int bits;
  std::array<int, 3> left;   // the three frames' levels in the left half
  std::array<int, 3> right;  // and in the right half
  int expectLeft;
  int expectRight;
};

class LiveStackCombine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(LiveStackCombine, AddsClampedToTheSampleMaximumOrAveragesRounded) {
  const CombineCase c = GetParam();
  // Alignment is off, since flat halves that never move offer nothing to align and only the
  // arithmetic is tested.
  Stacker s(c.mode, PIXWORK_LIVESTACK_PLANET, 3, false);
  const int type = c.bits > 8 ? CV_16UC3 : CV_8UC3;
  for (size_t i = 0; i < 3; ++i) {
    cv::Mat f(24, 10, type, cv::Scalar::all(c.left[i]));
    // Two levels in one frame let a single case cover a clamped and an unclamped sum, or rounding
    // up and rounding down.
    f.colRange(5, 10) = cv::Scalar::all(c.right[i]);
    s.Add(f, c.bits);
  }
  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].described.bits, c.bits);
  EXPECT_EQ(events[0].described.stride, s.Record(1)->stride);
  cv::Mat expected(24, 10, type, cv::Scalar::all(c.expectLeft));
  expected.colRange(5, 10) = cv::Scalar::all(c.expectRight);
  EXPECT_EQ(cv::norm(events[0].stacked, expected, cv::NORM_INF), 0.0);
}

// Worked values: 3 * 100 = 300 clamps to 255, and 3 * 3000 = 9000 clamps to 4095, the 12-bit
// maximum, not to that of the 16-bit container. For averages, 32 / 3 = 10.67 rounds to 11 and 31 /
// 3 = 10.33 to 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveStackCombine,
    ::testing::Values(
        CombineCase{"Additive8", PIXWORK_LIVESTACK_ADDITIVE, 8, {100, 100, 100}, {50, 50, 50}, 255, 150},
        CombineCase{"Additive16", PIXWORK_LIVESTACK_ADDITIVE, 16, {30000, 30000, 30000}, {10000, 10000, 10000},
                    65535, 30000},
        CombineCase{"Additive12", PIXWORK_LIVESTACK_ADDITIVE, 12, {3000, 3000, 3000}, {1000, 1000, 1000}, 4095,
                    3000},
        CombineCase{"Average8", PIXWORK_LIVESTACK_AVERAGE, 8, {10, 11, 11}, {10, 10, 11}, 11, 10},
        CombineCase{"Average16", PIXWORK_LIVESTACK_AVERAGE, 16, {60000, 60001, 60001}, {1, 2, 2}, 60001, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiveStack, CountsOutsideOneToNinetyNineAreRefusedAndKeepTheCount) {
  Stacker s(PIXWORK_LIVESTACK_ADDITIVE, PIXWORK_LIVESTACK_PLANET, 2, false);
  // Both neighbours of the range, 0 and 100, are refused along with values further out.
  for (const int32_t n : {0, 100, -1, 1000}) EXPECT_EQ(pixwork_livestack_setnum(s.handle(), n), -1) << n;
  // Samples of level 1 make an additive stack's level equal to the number of frames in it.
  const cv::Mat frame(8, 8, CV_8UC3, cv::Scalar::all(1));
  for (int i = 0; i < 4; ++i) s.Add(frame);
  EXPECT_EQ(s.log().Events().size(), 2u) << "still 2 a batch";
  // Both ends of the range are accepted. No frame is added before the count becomes 50, so neither
  // value completes a batch.
  for (const int32_t n : {1, 99}) EXPECT_EQ(pixwork_livestack_setnum(s.handle(), n), 0) << n;
  EXPECT_EQ(pixwork_livestack_setnum(s.handle(), 50), 0);
  // The 49th frame must not complete the batch; the one after the check does.
  for (int i = 0; i < 49; ++i) s.Add(frame);
  EXPECT_EQ(s.log().Events().size(), 2u);
  s.Add(frame);
  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(events.size(), 3u);
  // Level 50 shows that all fifty frames of the batch were summed, and none left over from earlier
  // batches.
  EXPECT_EQ(events[2].stacked.at<cv::Vec3b>(0, 0), cv::Vec3b(50, 50, 50));
  EXPECT_EQ(pixwork_livestack_setnum(nullptr, 5), -1);
}

// --- deep sky ------------------------------------------------------------------------

const cv::Size kFieldSize(400, 300);
constexpr double kSkyLevel = 30;
constexpr double kSkyNoise = 3;

// Passes the field's centre along with the turn and the shift, so tests give only those two.
Similarity TurnAndShift(double degrees, cv::Point2d shift) {
  return pixwork_live_test::TurnAndShift(degrees, shift, {kFieldSize.width / 2.0, kFieldSize.height / 2.0});
}

TEST(LiveStackDeepSky, LaysATurnedAndShiftedFieldOntoTheReferenceStars) {
  const std::vector<FieldStar> field = RandomStars(kFieldSize, 60, 7);
  Stacker s(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_DEEP_SKY, 2, true);
  s.Add(StarField(kFieldSize, field, kSkyLevel, kSkyNoise, 1));
  // A turn of half a degree moves a corner star, 250 pixels from the centre, by about 2.2 pixels.
  // A translation alone could not lay this frame onto the reference.
  s.Add(StarField(kFieldSize, Moved(field, TurnAndShift(0.5, {3.2, -1.7})), kSkyLevel, kSkyNoise, 2));
  const std::vector<StackEvent> events = s.log().Events();
  ASSERT_EQ(s.log().Kinds(), (std::vector<int32_t>{PIXWORK_LIVESTACK_STACKED}));
  cv::Mat grey;
  cv::cvtColor(events[0].stacked, grey, cv::COLOR_BGR2GRAY);
  // The stacked picture goes through the stacker's own star finder, so positions are compared at
  // subpixel precision.
  const std::vector<pixwork::live::Star> stacked = pixwork::live::FindStars(grey);
  ASSERT_EQ(stacked.size(), 30u) << "no doubled stars";
  for (const pixwork::live::Star& star : stacked) {
    double nearest = 1e9;
    // Compared with the unmoved field, which is the first frame's. A second frame laid down
    // wrongly would pull the averaged stars away from these positions or double them.
    for (const FieldStar& f : field) nearest = std::min(nearest, Distance(star.position, f.position));
    EXPECT_LT(nearest, 0.2) << "star at " << star.position;
  }
}

// One run of nine frames goes through each event kind. Every batch takes two frames, so a left-out
// frame that was wrongly counted would complete a batch too early and shift the events after it.
TEST(LiveStackDeepSky, FramesOfFewStarsOrAnotherFieldAreLeftOutAndAFormatChangeRestartsTheBatch) {
  const std::vector<FieldStar> field = RandomStars(kFieldSize, 60, 17);
  // Three stars are below the minimum of five that deep-sky alignment needs.
  const std::vector<FieldStar> three(field.begin(), field.begin() + 3);
  const cv::Size smaller(320, 240);
  const std::vector<FieldStar> small = RandomStars(smaller, 40, 19);
  const auto sky = [](cv::Size size, const std::vector<FieldStar>& stars, uint64_t seed, int bits = 8) {
    return StarField(size, stars, kSkyLevel, kSkyNoise, seed, bits);
  };
  Stacker s(PIXWORK_LIVESTACK_ADDITIVE, PIXWORK_LIVESTACK_DEEP_SKY, 2, true);
  // Refused as a reference, it leaves the batch empty, so the next frame gets its turn as the
  // reference.
  s.Add(sky(kFieldSize, three, 1));                            // 1: a reference of 3 stars
  s.Add(sky(kFieldSize, field, 2));                            // 2: the batch's reference
  s.Add(sky(kFieldSize, three, 3));                            // 3: 3 stars
  // This one has plenty of stars, so it passes the star count and fails only when matched against
  // the reference.
  s.Add(sky(kFieldSize, RandomStars(kFieldSize, 60, 18), 4));  // 4: another field
  s.Add(sky(kFieldSize, Moved(field, TurnAndShift(-0.3, {-2, 1.5})), 5));  // 5: completes it
  s.Add(sky(kFieldSize, field, 6));                            // 6: a new batch's reference
  // The batch begun by frame 6 is dropped without a stacked event. Frame 7 itself is not lost: it
  // becomes the reference of the new batch.
  s.Add(sky(smaller, small, 7));                               // 7: another size: restarts
  s.Add(sky(smaller, Moved(small, TurnAndShift(0.2, {1, 1})), 8));  // 8: completes it
  // Same size as before, so only the depth triggers the restart. The batch it begins is never
  // completed and is dropped when the stacker is deleted.
  s.Add(sky(smaller, small, 9, 16), 16);                       // 9: another depth: restarts
  const std::vector<StackEvent> events = s.log().Events();
  // Pairs of event kind and frame number, counted from 1. Frames 2 and 6 are missing because a
  // frame accepted as a reference reports nothing until its batch ends.
  const std::vector<std::pair<int32_t, size_t>> expected{{PIXWORK_LIVESTACK_FEW_STARS, 1},
                                                         {PIXWORK_LIVESTACK_FEW_STARS, 3},
                                                         {PIXWORK_LIVESTACK_NOT_ALIGNED, 4},
                                                         {PIXWORK_LIVESTACK_STACKED, 5},
                                                         {PIXWORK_LIVESTACK_FORMAT_CHANGED, 7},
                                                         {PIXWORK_LIVESTACK_STACKED, 8},
                                                         {PIXWORK_LIVESTACK_FORMAT_CHANGED, 9}};
  // Fatal on a mismatch, because the loop and the checks after it index the events by position.
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].first) << "event " << i;
    EXPECT_EQ(events[i].frame, s.Record(expected[i].second)) << "event " << i;
  }
  // Events 3 and 5 are the two completed batches, by frames 5 and 8, one on each side of the size
  // change.
  EXPECT_EQ(events[3].stacked.size(), kFieldSize);
  EXPECT_EQ(events[5].stacked.size(), smaller) << "stacked in buffers of the new size";
  EXPECT_EQ(events[5].described.stride, s.Record(7)->stride);
}

}  // namespace

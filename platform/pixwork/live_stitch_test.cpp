// The live stitcher's placement, canvas, region read-out and result, on crops of a
// synthetic specimen whose true offsets are known.
#include "pixwork/live_stitch.h"
#include "pixwork/live_stitch_test_support.h"
#include "pixwork/pixwork.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace pixwork_stitch_test;
using pixwork_live_test::HookFrame;
using pixwork_live_test::HookFrameOf;

// Positions in these tests count from the canvas's lower left pixel. The canvas starts four frames
// wide and high, here 2560 x 1920, and the first frame's lower left corner goes to (2w, 2h), here
// (1280, 960). Specimen points count downwards, so a camera move of +30 in y lowers the canvas y
// by 30.
const cv::Size kFrame(640, 480);

// Built on first use and shared by the tests. A crop taken as `BigSpecimen()(rect)` is a view on
// these same pixels, so writing into one would change the ground truth for every test that runs
// after it.
const cv::Mat& BigSpecimen() {
  static const cv::Mat specimen = Specimen(cv::Size(4000, 3000), 7);
  return specimen;
}

// A started stitcher recording its callbacks, deleted at the end.
struct StitchRun {
  // The stitcher is given this member's address as its callback context. The destructor body
  // deletes the stitcher before the members go, so the recorder outlives it.
  Recorder recorder;
  void* stitcher = nullptr;
  explicit StitchRun(bool globalShutter = true, int32_t background = 0, uint64_t budget = 0, cv::Size frame = kFrame) {
    stitcher = pixwork_stitch_new(globalShutter, frame.width, frame.height, background, &Recorder::OnProgress,
                                  &Recorder::OnState, &recorder);
    // The budget is set before the start, so it is known before the first frame can ask for a
    // larger canvas.
    pixwork_stitch_setbudget(stitcher, budget);
    pixwork_stitch_start(stitcher);
  }
  ~StitchRun() { pixwork_stitch_delete(stitcher); }
  // The crop has the size of `kFrame` whatever size the run was created with. Tests with another
  // frame size therefore call CropAt and FeedAndWait themselves.
  bool Feed(const cv::Mat& specimen, cv::Point corner) {
    HookFrame f = CropAt(specimen, corner, kFrame);
    return FeedAndWait(stitcher, f, recorder);
  }
  // Bottom-up canvas pixels of a rectangle at 1:1, top-down.
  cv::Mat Read(cv::Rect r) {
    // Rows in a 24-bit DIB are padded to a multiple of four bytes: 10 pixels take 30 bytes but a
    // stride of 32. The buffer is therefore laid out in bytes, and its step is passed on when it
    // is viewed as pixels below.
    cv::Mat rows(r.height, int(dib_layout::Stride(r.width, 24)), CV_8U);
    // A refused read gives an empty matrix, so a caller that goes on to index or crop the result
    // has to check for that first.
    if (pixwork_stitch_readdata(stitcher, rows.data, r.width, r.height, r.x, r.y, r.width, r.height) != 0) return {};
    cv::Mat out;
    // The flip does two jobs: it puts the canvas's upper row first, so row 0 of the result is
    // canvas row r.y + r.height - 1, and it copies the pixels into a matrix that owns them. The
    // inner header merely points into `rows`, which is gone after the return.
    cv::flip(cv::Mat(r.height, r.width, CV_8UC3, rows.data, rows.step[0]), out, 0);
    return out;
  }
};

double PsnrInside(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  // Squaring has to happen in floats, since an 8-bit product saturates at 255 and a difference of
  // 20 already squares to 400.
  diff.convertTo(diff, CV_32FC3);
  diff = diff.mul(diff);
  // Despite its name this is the mean squared error: the masked mean of each channel, added up and
  // divided by the three channels. The 30 dB asked for below allows about 65, or roughly 8 levels
  // per pixel. Identical pictures would divide by zero and get 1e9 instead.
  const double sum = cv::sum(cv::mean(diff, mask))[0] / 3.0;
  return sum == 0 ? 1e9 : 10.0 * std::log10(255.0 * 255.0 / sum);
}

TEST(LiveStitch, APathOverTheSpecimenPlacesEveryCropAtItsOffsetAndTheCroppedResultIsTheSpecimen) {
  win::VirtualClockScope clock;
  const cv::Mat& specimen = BigSpecimen();
  // Right, down, diagonally, and back over covered ground; beyond the first canvas on
  // the right and at the bottom.
  const std::vector<cv::Point> path = PathOf({400, 300}, {{{150, 0}, 10},
                                                          {{0, 110}, 8},
                                                          {{150, 110}, 5},
                                                          {{-150, -110}, 5},
                                                          {{0, -110}, 8},
                                                          {{-150, 0}, 5}});
  StitchRun run;
  int32_t originX = 2 * kFrame.width;
  int32_t originY = 2 * kFrame.height;  // the first frame's bottom row, from the canvas bottom
  // Seeded with the starting canvas size, so that growth is also noticed if it comes with the very
  // first report.
  Progress previous{.canvasWidth = 4 * kFrame.width, .canvasHeight = 4 * kFrame.height};
  for (size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(run.Feed(specimen, path[i]));
    const Progress p = run.recorder.Last();
    EXPECT_EQ(p.placed, int32_t(i + 1));
    EXPECT_EQ(p.changed, 1);
    EXPECT_EQ(p.finished, 0);
    EXPECT_EQ(p.match, PIXWORK_STITCH_MATCHED) << p.score;
    // A canvas grown on the left or at the bottom moves every coordinate by 2w or 2h.
    const cv::Point moved(p.x - (path[i].x - path[0].x), p.y + (path[i].y - path[0].y));
    // `moved` is the reported position with the known path taken out, so it stays at (1280, 960)
    // until the origin shifts. Growth on the right or at the top changes the canvas size but no
    // coordinate, hence the second condition: the origin is moved on only if the position jumped
    // by 2w or 2h as well. Growth at the bottom takes originY from 960 to 1920.
    if (p.canvasWidth != previous.canvasWidth && std::abs(moved.x - originX - 2 * kFrame.width) <= 1) {
      originX += 2 * kFrame.width;
    }
    if (p.canvasHeight != previous.canvasHeight && std::abs(moved.y - originY - 2 * kFrame.height) <= 1) {
      originY += 2 * kFrame.height;
    }
    // The tolerance is one pixel against the first frame, not against the previous one, so small
    // errors of single matches may not add up along the path.
    EXPECT_LE(std::abs(moved.x - originX), 1);
    EXPECT_LE(std::abs(moved.y - originY), 1);
    EXPECT_GE(p.canvasWidth, previous.canvasWidth);
    EXPECT_GE(p.canvasHeight, previous.canvasHeight);
    previous = p;
  }
  EXPECT_GT(previous.canvasWidth, 4 * kFrame.width);
  EXPECT_EQ(originY, 4 * kFrame.height) << "grown once at the bottom";
  const std::vector<int32_t> states = run.recorder.States();
  ASSERT_FALSE(states.empty());
  // Half of the reports say GROWING and the last says RUNNING, which fits a pair of reports for
  // each growth. A growth left without its RUNNING report would upset the count or the last state.
  EXPECT_EQ(std::count(states.begin(), states.end(), PIXWORK_STITCH_GROWING), std::ptrdiff_t(states.size() / 2));
  EXPECT_EQ(states.back(), PIXWORK_STITCH_RUNNING);

  // The second argument asks to keep the picture, the third to crop it to the covered ground. The
  // returned block belongs to the caller and is released with std::free.
  BITMAPINFOHEADER* result = pixwork_stitch_stop(run.stitcher, true, true);
  ASSERT_NE(result, nullptr);
  cv::Rect united;
  cv::Mat covered = cv::Mat::zeros(specimen.size(), CV_8U);
  for (const cv::Point& c : path) {
    // `united` is the bounding box the cropped result should have, while `covered` marks the
    // pixels some frame really reached. The path leaves corners of the box unvisited; they hold
    // background and would spoil the comparison without the mask.
    united = united.empty() ? cv::Rect(c, kFrame) : (united | cv::Rect(c, kFrame));
    covered(cv::Rect(c, kFrame)) = 255;
  }
  EXPECT_EQ(result->biWidth, united.width);
  EXPECT_EQ(result->biHeight, united.height);
  EXPECT_EQ(result->biBitCount, 24);
  const cv::Mat picture = TopDownOf(result);
  EXPECT_GE(PsnrInside(picture, specimen(united), covered(united)), 30.0);
  std::free(result);
  // Stopping sends one more report, marked finished, and its canvas size is that of the cropped
  // picture rather than of the working canvas.
  const Progress last = run.recorder.Last();
  EXPECT_EQ(last.finished, 1);
  EXPECT_EQ(last.canvasWidth, united.width);
  EXPECT_EQ(pixwork_stitch_stop(run.stitcher, true, true), nullptr) << "stopped once";
}

TEST(LiveStitch, FramesWiderThan640PixelsAreMatchedOnCopiesReducedByPowersOfTwo) {
  struct Case {
    cv::Size frame;
    int reduction;
  };
  // The reduction is the smallest power of two that brings the width to 640 or less: 1280 / 2 is
  // 640, while 1920 / 2 is still 960 and so needs 4, giving 480.
  for (const Case c : {Case{{1280, 720}, 2}, Case{{1920, 1080}, 4}}) {
    SCOPED_TRACE(c.frame);
    win::VirtualClockScope clock;
    StitchRun run(true, 0, 0, c.frame);
    const std::vector<cv::Point> path = PathOf({100, 100}, {{{c.frame.width / 5, c.frame.height / 7}, 3}});
    // Iterates by reference because the index is recovered below as the distance of `corner` from
    // the start of the vector; with a copy that subtraction would be meaningless.
    for (const cv::Point& corner : path) {
      HookFrame f = CropAt(BigSpecimen(), corner, c.frame);
      ASSERT_TRUE(FeedAndWait(run.stitcher, f, run.recorder));
      const Progress p = run.recorder.Last();
      EXPECT_EQ(p.placed, int32_t(&corner - path.data() + 1));
      // A shift found on the reduced copy is good to the reduction, and adds up.
      const int tolerance = c.reduction * int(&corner - path.data());
      EXPECT_LE(std::abs(p.x - (2 * c.frame.width + corner.x - 100)), tolerance);
      EXPECT_LE(std::abs(p.y - (2 * c.frame.height - (corner.y - 100))), tolerance);
    }
  }
}

// The position is compared exactly, at full size and on the reduced copy alike, since even a
// one-pixel error would make a resting picture creep. The first frame has nothing before it to
// match and is still held to a full score.
TEST(LiveStitch, AStillSceneLandsOnTheFirstFrameWithAFullScore) {
  win::VirtualClockScope clock;
  for (const cv::Size frame : {kFrame, cv::Size(1920, 1080)}) {
    SCOPED_TRACE(frame);
    StitchRun run(false, 0, 0, frame);
    for (int i = 0; i < 3; ++i) {
      HookFrame f = CropAt(BigSpecimen(), {300, 300}, frame);
      ASSERT_TRUE(FeedAndWait(run.stitcher, f, run.recorder));
      const Progress p = run.recorder.Last();
      EXPECT_EQ(cv::Point(p.x, p.y), cv::Point(2 * frame.width, 2 * frame.height));
      EXPECT_EQ(p.match, PIXWORK_STITCH_MATCHED);
      EXPECT_GE(p.score, 0.9995f) << "shown as 100.0 %";
    }
  }
}

// The placement and score are cv::phaseCorrelate's of the two frames as the stitcher
// reduces them (bottom-up rows, area-reduced, grey, Hanning-windowed floats), though
// the stitcher reduces in one pass and keeps each frame's spectrum for the next match
// instead. The scores agree to float precision: a grey level rounded differently shows.
cv::Mat WindowedReduction(const cv::Mat& crop, int reduction) {
  cv::Mat upright;
  cv::flip(crop, upright, 0);
  cv::Mat small;
  cv::resize(upright, small, crop.size() / reduction, 0, 0, cv::INTER_AREA);
  cv::Mat grey;
  cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
  grey.convertTo(grey, CV_32F);
  cv::Mat window;
  cv::createHanningWindow(window, grey.size(), CV_32F);
  return grey.mul(window);
}

TEST(LiveStitch, APlacementIsThePhaseCorrelationOfTheReducedPair) {
  struct Case {
    cv::Size frame;
    int reduction;
    std::vector<cv::Point> moves;
  };
  for (const Case& c : {Case{kFrame, 1, {{37, -23}, {-5, 11}, {120, 90}}},
                        Case{cv::Size(1280, 720), 2, {{-61, 33}, {201, -7}}},
                        Case{cv::Size(1920, 1080), 4, {{123, 45}, {-250, -61}, {3, 2}}}}) {
    SCOPED_TRACE(c.frame);
    win::VirtualClockScope clock;
    StitchRun run(true, 0, 0, c.frame);
    cv::Point corner(1000, 1000);
    cv::Mat previous = BigSpecimen()(cv::Rect(corner, c.frame));
    HookFrame first = CropAt(BigSpecimen(), corner, c.frame);
    ASSERT_TRUE(FeedAndWait(run.stitcher, first, run.recorder));
    cv::Point at(2 * c.frame.width, 2 * c.frame.height);
    for (const cv::Point move : c.moves) {
      SCOPED_TRACE(move);
      corner += move;
      const cv::Mat crop = BigSpecimen()(cv::Rect(corner, c.frame));
      double response = 0;
      const cv::Point2d shift = cv::phaseCorrelate(WindowedReduction(previous, c.reduction),
                                                   WindowedReduction(crop, c.reduction), cv::noArray(), &response);
      // The content shifts against the camera, hence the subtraction. For the first move (37, -23)
      // the shift is about (-37, -23) in bottom-up rows, taking `at` from (1280, 960) to (1317,
      // 983). Scaling comes before rounding: at reduction 4 a shift of -0.75 means 3 pixels, but
      // rounded first it would become 4.
      at -= cv::Point(int(std::lround(shift.x * c.reduction)), int(std::lround(shift.y * c.reduction)));
      HookFrame f = CropAt(BigSpecimen(), corner, c.frame);
      ASSERT_TRUE(FeedAndWait(run.stitcher, f, run.recorder));
      const Progress p = run.recorder.Last();
      EXPECT_EQ(cv::Point(p.x, p.y), at);
      // The response of phaseCorrelate can come out slightly above 1 through rounding, while the
      // reported score is capped there.
      EXPECT_NEAR(p.score, std::min(response, 1.0), 1e-5);
      // Each frame is matched against the one before it, not against the first. The assignment
      // shares the specimen's pixels and copies nothing.
      previous = crop;
    }
  }
}

// The frame 40 pixels right and 30 down of the first, faded into an unrelated part of
// the specimen, lightly noisy.
cv::Mat FadedCrop(double share, int noise) {
  cv::Mat mix;
  cv::addWeighted(BigSpecimen()(cv::Rect(cv::Point(1040, 1030), kFrame)), share,
                  BigSpecimen()(cv::Rect(cv::Point(3000, 2000), kFrame)), 1 - share, 0, mix);
  cv::Mat grain(kFrame, CV_16SC3);
  // The upper bound of a uniform fill is exclusive, so noise + 1 makes the range symmetric: 40
  // gives -40 to 40, and 0 gives no grain at all. Signed 16-bit values keep the negative grain
  // until the conversion back saturates to 0..255. The fixed seed repeats the same grain in every
  // run.
  cv::RNG(5).fill(grain, cv::RNG::UNIFORM, -noise, noise + 1);
  cv::Mat wide;
  mix.convertTo(wide, CV_16SC3);
  wide += grain;
  wide.convertTo(mix, CV_8UC3);
  return mix;
}

TEST(LiveStitch, TheMatchStateFollowsTheScoreWhichStaysAFraction) {
  struct Case {
    double share;
    int noise;
    int32_t match;
    int32_t placed;
  };
  // The shares bracket the limits between the states without fixing them: one half still matches,
  // 0.2 and 0.15 are weak, 0.05 is lost. A weak frame is placed like a matched one; a lost one
  // leaves the count at the first frame.
  for (const Case c : {Case{1.0, 40, PIXWORK_STITCH_MATCHED, 2}, Case{0.5, 0, PIXWORK_STITCH_MATCHED, 2},
                       Case{0.2, 0, PIXWORK_STITCH_WEAK, 2}, Case{0.15, 0, PIXWORK_STITCH_WEAK, 2},
                       Case{0.05, 0, PIXWORK_STITCH_LOST, 1}}) {
    SCOPED_TRACE(c.share);
    win::VirtualClockScope clock;
    StitchRun run;
    ASSERT_TRUE(run.Feed(BigSpecimen(), {1000, 1000}));
    HookFrame f = HookFrameOf(FadedCrop(c.share, c.noise), 8);
    ASSERT_TRUE(FeedAndWait(run.stitcher, f, run.recorder));
    const Progress p = run.recorder.Last();
    EXPECT_EQ(p.match, c.match) << p.score;
    EXPECT_EQ(p.placed, c.placed);
    EXPECT_GT(p.score, 0.f);
    EXPECT_LE(p.score, 1.f);
    // A placed frame has to land at (1320, 930), 40 right and 30 down of the first, weak score or
    // not. A lost frame has no position of its own to check.
    if (c.placed == 2) {
      EXPECT_EQ(cv::Point(p.x, p.y), cv::Point(2 * kFrame.width + 40, 2 * kFrame.height - 30));
    }
  }
}

TEST(LiveStitch, ANoiseFrameIsLostAndTheNextGoodFrameIsFoundAgainAgainstTheCanvas) {
  win::VirtualClockScope clock;
  const cv::Mat& specimen = BigSpecimen();
  StitchRun run;
  ASSERT_TRUE(run.Feed(specimen, {1000, 1000}));
  ASSERT_TRUE(run.Feed(specimen, {1100, 1050}));
  const Progress placed = run.recorder.Last();

  cv::Mat noise(kFrame, CV_8UC3);
  cv::RNG(99).fill(noise, cv::RNG::UNIFORM, 0, 256);
  HookFrame n = HookFrameOf(noise, 8);
  ASSERT_TRUE(FeedAndWait(run.stitcher, n, run.recorder));
  const Progress lost = run.recorder.Last();
  EXPECT_EQ(lost.match, PIXWORK_STITCH_LOST);
  EXPECT_LT(lost.score, 0.1f);
  EXPECT_EQ(lost.placed, 2);
  EXPECT_EQ(lost.changed, 0);
  EXPECT_EQ(cv::Point(lost.x, lost.y), cv::Point(placed.x, placed.y)) << "shown where the last frame was placed";

  // The frame just before this one was noise, so a match against it could not succeed. The
  // expected position is counted from the last placed frame: from (1100, 1050) to (1180, 1020) is
  // 80 right and 30 up, hence y + 30 on the canvas.
  ASSERT_TRUE(run.Feed(specimen, {1180, 1020}));
  const Progress found = run.recorder.Last();
  EXPECT_EQ(found.match, PIXWORK_STITCH_FOUND_AGAIN);
  EXPECT_EQ(found.placed, 3);
  EXPECT_LE(std::abs(found.x - (placed.x + 80)), 1);
  EXPECT_LE(std::abs(found.y - (placed.y + 30)), 1);
  // Being found again is a state of one frame; the next one is matched in the ordinary way.
  ASSERT_TRUE(run.Feed(specimen, {1200, 1000}));
  EXPECT_EQ(run.recorder.Last().match, PIXWORK_STITCH_MATCHED);
}

TEST(LiveStitch, ARollingShutterFrameThatJumpedMoreThanAQuarterFrameIsReportedButNotWritten) {
  struct Case {
    bool globalShutter;
    int32_t placed;
    int32_t changed;
  };
  // 240 pixels, beyond the quarter frame of 160 but still leaving 400 columns of overlap to match
  // on. The global shutter case makes the same jump and is written, so the refusal comes from the
  // shutter and not from a failed match.
  const int jump = kFrame.width * 3 / 8;
  for (const Case c : {Case{false, 1, 0}, Case{true, 2, 1}}) {
    SCOPED_TRACE(c.globalShutter);
    win::VirtualClockScope clock;
    StitchRun run(c.globalShutter, 1);
    ASSERT_TRUE(run.Feed(BigSpecimen(), {1000, 1000}));
    ASSERT_TRUE(run.Feed(BigSpecimen(), {1000 + jump, 1000}));
    const Progress p = run.recorder.Last();
    EXPECT_EQ(p.placed, c.placed);
    EXPECT_EQ(p.changed, c.changed);
    EXPECT_LE(std::abs(p.x - (2 * kFrame.width + jump)), 1) << "reported where it is";
    // The strip right of the first frame, canvas columns 1920 to 2159, which the second frame
    // alone can cover. Background 1 is plain white, so the strip stays white exactly if that frame
    // was not written. The reshape to one channel is needed because countNonZero takes no colour
    // matrix.
    const cv::Mat right = run.Read(cv::Rect(3 * kFrame.width, 2 * kFrame.height, jump, kFrame.height));
    const bool white = cv::countNonZero(right.reshape(1) != 255) == 0;
    EXPECT_EQ(white, !c.globalShutter) << "the skewed frame left the canvas as it was";
  }
}

TEST(LiveStitch, WhereTheCanvasWasCoveredTheNewFrameFadesInOverItsEdgeAndWinsInside) {
  win::VirtualClockScope clock;
  StitchRun run;
  ASSERT_TRUE(run.Feed(BigSpecimen(), {1000, 1000}));
  // The same place 20 levels brighter, 100 pixels to the right.
  const cv::Mat brighter = BigSpecimen()(cv::Rect(cv::Point(1100, 1000), kFrame)) + cv::Scalar::all(20);
  HookFrame b = HookFrameOf(brighter, 8);
  ASSERT_TRUE(FeedAndWait(run.stitcher, b, run.recorder));
  ASSERT_EQ(run.recorder.Last().placed, 2);
  // One row through the middle, top-down, from the second frame's left edge on.
  const int left = 2 * kFrame.width + 100;
  const cv::Mat row = run.Read(cv::Rect(left, 2 * kFrame.height + kFrame.height / 2, kFrame.width, 1));
  // Canvas row 2h + 240 counts from the bottom, which is row 480 - 1 - 240 = 239 of the crop seen
  // from the top. That far from the upper and lower edges the column alone decides the fade.
  const cv::Mat first = BigSpecimen()(cv::Rect(1100, 1000 + kFrame.height / 2 - 1, kFrame.width, 1));
  cv::Mat gain;
  cv::absdiff(row, first, gain);
  // 480 / 16 = 30 columns here. With the weight (edge + 1) * 256 / 31, column 0 gets 8 of 256 and
  // gains 0.6 of the 20 levels, column 15 gets 132 and gains 10, and column 30 gets the full 20.
  const int feather = std::min(kFrame.height / 16, 32);
  EXPECT_LE(gain.at<cv::Vec3b>(0, 0)[1], 1) << "the edge keeps the covered canvas";
  EXPECT_NEAR(gain.at<cv::Vec3b>(0, feather / 2)[1], 10, 1) << "half way";
  EXPECT_EQ(gain.at<cv::Vec3b>(0, feather)[1], 20) << "inside the feather the new frame";
  // The last 100 columns of the second frame, beyond the first frame's right edge at 1920. They
  // include the frame's own right, upper and lower edges, where a fade applied without regard to
  // coverage would mix in background.
  const cv::Mat uncovered = run.Read(cv::Rect(3 * kFrame.width, 2 * kFrame.height, 100, kFrame.height));
  const cv::Mat fresh = brighter(cv::Rect(kFrame.width - 100, 0, 100, kFrame.height));
  EXPECT_EQ(cv::norm(uncovered, fresh, cv::NORM_INF), 0.0) << "no fade where nothing was";
}

// Every pixel of a frame written partly over covered ground: over the covered part the
// frame's weight rises across the feather from its edge (the smaller of its row's and
// its column's), over the rest the frame is copied, also where one run of pixels holds
// both.
TEST(LiveStitch, EveryPixelOfAnOverlapIsTheFeatheredBlendOfFrameAndCanvas) {
  win::VirtualClockScope clock;
  StitchRun run;
  ASSERT_TRUE(run.Feed(BigSpecimen(), {1000, 1000}));
  const cv::Rect first(2 * kFrame.width, 2 * kFrame.height, kFrame.width, kFrame.height);
  // Up and to the right: the frame's left and lower parts lie over the first frame.
  const cv::Point corner(1101, 923);
  const cv::Rect second(first.x + 101, first.y + 77, kFrame.width, kFrame.height);
  const cv::Mat before = run.Read(second);
  ASSERT_TRUE(run.Feed(BigSpecimen(), corner));
  const Progress p = run.recorder.Last();
  // Has to be exact: `before` was read at the place where the frame was expected, and a landing
  // one pixel off would compare every pixel with the wrong ground.
  ASSERT_EQ(cv::Point(p.x, p.y), second.tl());
  const cv::Mat after = run.Read(second);
  const cv::Mat frame = BigSpecimen()(cv::Rect(corner, kFrame));
  const int feather = std::min(kFrame.height / 16, 32);
  // Integer division on purpose of an exact comparison: with a feather of 30 the edges 0, 15 and
  // 29 weigh 8, 132 and 247, and from 30 on the frame counts in full.
  const auto weight = [&](int edge) { return edge < feather ? (edge + 1) * 256 / (feather + 1) : 256; };
  int mismatches = 0;
  int blended = 0;
  for (int row = 0; row < kFrame.height; ++row) {
    // Top-down rows: canvas row `second.y + kFrame.height - 1 - row`.
    const bool overFirstRow = second.y + kFrame.height - 1 - row < first.br().y;
    for (int x = 0; x < kFrame.width; ++x) {
      const bool covered = overFirstRow && second.x + x < first.br().x;
      const int a = covered ? std::min(weight(std::min(row, kFrame.height - 1 - row)),
                                       weight(std::min(x, kFrame.width - 1 - x)))
                            : 256;
      blended += a < 256;
      for (int c = 0; c < 3; ++c) {
        // The 128 rounds the shift by 8 to the nearest level. A weight of 256 drops `before` and
        // gives back the frame's value unchanged, so the background that `before` holds outside
        // the first frame does not matter.
        const int expected =
            (before.at<cv::Vec3b>(row, x)[c] * (256 - a) + frame.at<cv::Vec3b>(row, x)[c] * a + 128) >> 8;
        mismatches += after.at<cv::Vec3b>(row, x)[c] != expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The lower band alone is 30 rows of 539 covered columns, 16170 pixels; the left band has to
  // bring the count above that.
  EXPECT_GT(blended, feather * (kFrame.width - 101)) << "the band over the first frame was blended";
}

// A loop left, down, right and up that grows the canvas on the left (and goes on past
// it) and at the bottom, closes over its own start and leaves a hole inside, then a
// frame half over the hole, on a black canvas (the frames have no black pixel, so what
// is black was not covered): every pixel each frame wrote is the feathered blend where
// the canvas was covered and the frame where not. The hole's rows hold two covered
// stretches with the hole between, the growth moved everything covered so far, and
// ground is crossed again and again.
TEST(LiveStitch, AlongALoopThatGrowsTheCanvasEveryFrameBlendsOnlyOverWhatWasCovered) {
  win::VirtualClockScope clock;
  // Lifting every channel to at least 1 keeps coverage readable from the pixels to the end: the
  // two weights add up to 256, so a blend of values of 1 or more is again 1 or more and cannot
  // turn black.
  const cv::Mat specimen = cv::max(BigSpecimen(), cv::Scalar::all(1));
  const std::vector<cv::Point> path =
      PathOf({1600, 1000},
             {{{-200, 0}, 6}, {{0, 150}, 5}, {{200, 0}, 6}, {{0, -150}, 5}, {{-200, 150}, 1}});
  StitchRun run(true, 2);
  ASSERT_TRUE(run.Feed(specimen, path[0]));
  const int feather = std::min(kFrame.height / 16, 32);
  const auto weight = [&](int edge) {
    return edge < feather ? (edge + 1) * 256 / (feather + 1) : 256;
  };
  constexpr int kMargin = 4;
  int checked = 0;
  int mismatches = 0;
  int blended = 0;      // feathered pixels over covered ground
  int freshInBand = 0;  // feathered pixels over uncovered ground: copied
  int lastBlended = 0;
  int lastFreshInBand = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    const Progress previous = run.recorder.Last();
    // Where it should land, bottom-up, with some room for the match.
    const cv::Rect canvas(0, 0, previous.canvasWidth, previous.canvasHeight);
    const cv::Point step = path[i] - path[i - 1];
    // Down in the specimen is a lower canvas y, hence the minus on step.y. The rectangle is cut to
    // the canvas because a read reaching outside is refused as a whole.
    const cv::Rect room = cv::Rect(previous.x + step.x - kMargin, previous.y - step.y - kMargin,
                                   kFrame.width + 2 * kMargin, kFrame.height + 2 * kMargin) &
                          canvas;
    const cv::Mat around = run.Read(room);
    ASSERT_FALSE(around.empty());
    ASSERT_TRUE(run.Feed(specimen, path[i]));
    const Progress p = run.recorder.Last();
    ASSERT_EQ(p.placed, int32_t(i + 1));
    // A grown canvas moved the ground under the frame; `around` no longer shows it.
    if (p.canvasWidth != previous.canvasWidth || p.canvasHeight != previous.canvasHeight) continue;
    const cv::Rect placed(p.x, p.y, kFrame.width, kFrame.height);
    // The frame must lie wholly inside what was read beforehand, or the crop of `around` below
    // would run out of the matrix.
    ASSERT_EQ(placed & room, placed);
    // `around` is top-down: canvas row room.y + room.height - 1 is its row 0.
    const cv::Mat before = around(
        cv::Rect(placed.x - room.x, room.br().y - placed.br().y, kFrame.width, kFrame.height));
    const cv::Mat after = run.Read(placed);
    const cv::Mat frame = specimen(cv::Rect(path[i], kFrame));
    ++checked;
    // Reset for each checked frame, so that after the loop they describe the last one, which is
    // the frame half over the hole.
    lastBlended = lastFreshInBand = 0;
    for (int row = 0; row < kFrame.height; ++row) {
      const auto* b = before.ptr<cv::Vec3b>(row);
      const auto* a = after.ptr<cv::Vec3b>(row);
      const auto* f = frame.ptr<cv::Vec3b>(row);
      for (int x = 0; x < kFrame.width; ++x) {
        const bool covered = b[x] != cv::Vec3b(0, 0, 0);
        // `band` is the weight the position in the frame would give, `w` the one expected after
        // looking at the ground. They differ on uncovered pixels near an edge, and those are
        // counted apart to prove that the case occurred.
        const int band = std::min(weight(std::min(row, kFrame.height - 1 - row)),
                                  weight(std::min(x, kFrame.width - 1 - x)));
        const int w = covered ? band : 256;
        lastBlended += w < 256;
        lastFreshInBand += !covered && band < 256;
        for (int c = 0; c < 3; ++c) {
          mismatches += a[x][c] != ((b[x][c] * (256 - w) + f[x][c] * w + 128) >> 8);
        }
      }
    }
    blended += lastBlended;
    freshInBand += lastFreshInBand;
  }
  EXPECT_EQ(mismatches, 0);
  // 24 frames less three is 21. The count also guards the `continue` above, which could otherwise
  // skip frames unnoticed.
  EXPECT_EQ(checked, int(path.size()) - 3) << "all but the first and the two that grew the canvas";
  const Progress last = run.recorder.Last();
  EXPECT_EQ(last.canvasWidth, 6 * kFrame.width);
  EXPECT_EQ(last.canvasHeight, 6 * kFrame.height);
  EXPECT_GT(blended, 0);
  EXPECT_GT(freshInBand, 0);
  EXPECT_GT(lastBlended, 0) << "the last frame's edge crosses covered ground";
  EXPECT_GT(lastFreshInBand, 0) << "and the hole";
}

// The reduced grey copy the frames are matched on, against OpenCV's area resampling and
// grey conversion of the same rows: every level, for each reduction, widths whose rows
// end inside a vector, rows with padding, saturated blocks and random ones (halves
// included, which the two roundings treat differently).
TEST(LiveStitch, TheReducedGreyCopyIsAreaResamplingThenGreyToTheLastLevel) {
  cv::RNG rng(11);
  for (const int reduction : {2, 4, 8, 16}) {
    for (const cv::Size blocks : {cv::Size(1, 1), cv::Size(5, 3), cv::Size(37, 4), cv::Size(120, 2)}) {
      const cv::Size size(blocks.width * reduction, blocks.height * reduction);
      SCOPED_TRACE(testing::Message() << reduction << " " << size);
      for (const bool saturated : {false, true}) {
        // Seven extra pixels make the step larger than the row. `rows` is a view, so in the
        // saturated case the block becomes 255 while the padding keeps its random values, and any
        // padding read by mistake would darken the result. A saturated 16 x 16 block sums to 65280
        // per channel, close to the top of 16 bits.
        cv::Mat padded(size.height, size.width + 7, CV_8UC3);
        rng.fill(padded, cv::RNG::UNIFORM, 0, 256);
        cv::Mat rows = padded(cv::Rect(cv::Point(), size));
        if (saturated) rows.setTo(cv::Scalar::all(255));
        cv::Mat small;
        cv::resize(rows, small, blocks, 0, 0, cv::INTER_AREA);
        cv::Mat expected;
        cv::cvtColor(small, expected, cv::COLOR_BGR2GRAY);
        // Three spare columns filled with 0xCD stand behind each row, so a write past the end of
        // the row shows up below.
        cv::Mat grey(blocks.height, blocks.width + 3, CV_8U, cv::Scalar(0xCD));
        pixwork::live::ReduceToGrey(rows.data, rows.step[0], size.width, size.height, reduction, grey.data,
                                    grey.step[0]);
        EXPECT_EQ(cv::norm(grey(cv::Rect(cv::Point(), blocks)), expected, cv::NORM_INF), 0.0);
        EXPECT_EQ(cv::countNonZero(grey(cv::Rect(blocks.width, 0, 3, blocks.height)) != 0xCD), 0)
            << "nothing written past a row";
      }
    }
  }
}

TEST(LiveStitch, ACanvasPastItsBudgetStopsGrowingOnceAndFramesAreClippedToIt) {
  win::VirtualClockScope clock;
  const uint64_t firstCanvas = uint64_t(4 * kFrame.width) * uint64_t(4 * kFrame.height) * 4;
  // The budget is a quarter above the first canvas, while widening it from four frames to six
  // would take half as much again. The first growth is therefore already refused.
  StitchRun run(true, 0, firstCanvas + firstCanvas / 4);
  // The last frame starts at 1280 + 1200 = 2480, 80 columns before the canvas edge at 2560. Frames
  // from i = 5 on reach over the edge and are clipped, yet each still counts as placed.
  for (int i = 0; i <= 8; ++i) ASSERT_TRUE(run.Feed(BigSpecimen(), {400 + 150 * i, 300}));
  const Progress p = run.recorder.Last();
  EXPECT_EQ(p.canvasWidth, 4 * kFrame.width);
  EXPECT_EQ(p.placed, 9);
  EXPECT_EQ(run.recorder.States(), (std::vector<int32_t>{PIXWORK_STITCH_CANVAS_LIMIT}));
  BITMAPINFOHEADER* result = pixwork_stitch_stop(run.stitcher, true, true);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->biWidth, 4 * kFrame.width - 2 * kFrame.width) << "from the first frame to the canvas edge";
  std::free(result);
}

TEST(LiveStitch, RunningOutOfMemoryReportsItOnceAndKeepsTheCanvasSoFarForStop) {
  win::VirtualClockScope clock;
  StitchRun run;
  ASSERT_TRUE(run.Feed(BigSpecimen(), {1000, 1000}));
  // Makes the next frame fail as if memory had run out. The frame after it is refused as well,
  // without a second report, and stopping still hands out the first frame pixel for pixel.
  pixwork::live::FailNextStitchFrameForTest(run.stitcher);
  EXPECT_FALSE(run.Feed(BigSpecimen(), {1050, 1000}));
  EXPECT_FALSE(run.Feed(BigSpecimen(), {1100, 1000})) << "no frame is taken after it";
  EXPECT_EQ(run.recorder.States(), (std::vector<int32_t>{PIXWORK_STITCH_NO_MEMORY}));
  EXPECT_EQ(run.recorder.Last().placed, 1);
  BITMAPINFOHEADER* result = pixwork_stitch_stop(run.stitcher, true, true);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(cv::norm(TopDownOf(result), BigSpecimen()(cv::Rect(cv::Point(1000, 1000), kFrame)), cv::NORM_INF), 0.0);
  std::free(result);
}

TEST(LiveStitch, StopWithoutKeepOrWithoutAPlacedFrameAnswersNothing) {
  win::VirtualClockScope clock;
  {
    StitchRun run;
    ASSERT_TRUE(run.Feed(BigSpecimen(), {0, 0}));
    // Discarding still sends the finished report, but with the size of the uncropped canvas, since
    // no picture was cut out.
    EXPECT_EQ(pixwork_stitch_stop(run.stitcher, false, true), nullptr);
    EXPECT_EQ(run.recorder.Last().finished, 1);
    EXPECT_EQ(run.recorder.Last().canvasWidth, 4 * kFrame.width);
  }
  {
    StitchRun run;
    EXPECT_EQ(pixwork_stitch_stop(run.stitcher, true, false), nullptr);
  }
  {
    StitchRun run;
    ASSERT_TRUE(run.Feed(BigSpecimen(), {0, 0}));
    BITMAPINFOHEADER* whole = pixwork_stitch_stop(run.stitcher, true, false);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->biWidth, 4 * kFrame.width) << "without auto-crop the whole canvas";
    EXPECT_EQ(whole->biHeight, 4 * kFrame.height);
    std::free(whole);
  }
}

TEST(LiveStitch, TheRegionReadOutResamplesByAreaWhenReducingAndByNearestPixelWhenEnlarging) {
  win::VirtualClockScope clock;
  StitchRun run;
  ASSERT_TRUE(run.Feed(BigSpecimen(), {500, 500}));
  ASSERT_TRUE(run.Feed(BigSpecimen(), {650, 560}));
  // Over the placed frames and into the checker background.
  const cv::Rect region(2 * kFrame.width - 100, 2 * kFrame.height - 150, 900, 700);
  const cv::Mat full = run.Read(region);
  ASSERT_FALSE(full.empty());
  struct Case {
    cv::Size size;
    int interpolation;
  };
  // Area resampling is expected when both sides shrink, including the uneven 700 to 233. The last
  // case enlarges the width and shrinks the height, and counts as enlarging.
  for (const Case c : {Case{{450, 350}, cv::INTER_AREA}, Case{{300, 233}, cv::INTER_AREA},
                       Case{{1800, 1400}, cv::INTER_NEAREST}, Case{{1000, 600}, cv::INTER_NEAREST}}) {
    SCOPED_TRACE(c.size);
    cv::Mat rows(c.size.height, int(dib_layout::Stride(c.size.width, 24)), CV_8U);
    ASSERT_EQ(pixwork_stitch_readdata(run.stitcher, rows.data, c.size.width, c.size.height, region.x, region.y,
                                      region.width, region.height),
              0);
    cv::Mat got;
    cv::flip(cv::Mat(c.size, CV_8UC3, rows.data, rows.step[0]), got, 0);
    // The expected picture is resampled in bottom-up order, as the canvas is stored. With uneven
    // ratios the choice of source rows depends on the end they are counted from, so resizing the
    // upright picture could pick neighbouring rows.
    cv::Mat fullBottomUp;
    cv::flip(full, fullBottomUp, 0);
    cv::Mat expected;
    cv::resize(fullBottomUp, expected, c.size, 0, 0, c.interpolation);
    cv::flip(expected, expected, 0);
    EXPECT_LE(cv::norm(got, expected, cv::NORM_INF), 1.0);
  }
  const cv::Mat firstFrame = run.Read(cv::Rect(2 * kFrame.width, 2 * kFrame.height, 100, 100));
  // A canvas rectangle starting at the frame's lower left corner shows the last 100 rows of the
  // crop, specimen rows 880 to 979.
  const cv::Mat specimenCorner = BigSpecimen()(cv::Rect(500, 500 + kFrame.height - 100, 100, 100));
  EXPECT_EQ(cv::norm(firstFrame, specimenCorner, cv::NORM_INF), 0.0) << "the first frame's lower left corner";

  std::vector<uint8_t> rows(size_t(dib_layout::Stride(10, 24)) * 10, 0xAB);
  // Each rectangle breaks one rule: one pixel out on the left, below, on the right (2551 + 10 =
  // 2561) and above, then an empty width. None is clipped to fit; the read fails and leaves the
  // buffer's 0xAB bytes alone.
  for (const cv::Rect r : {cv::Rect(-1, 0, 10, 10), cv::Rect(0, -1, 10, 10), cv::Rect(4 * kFrame.width - 9, 0, 10, 10),
                           cv::Rect(0, 4 * kFrame.height - 9, 10, 10), cv::Rect(0, 0, 0, 10)}) {
    EXPECT_EQ(pixwork_stitch_readdata(run.stitcher, rows.data(), 10, 10, r.x, r.y, r.width, r.height), -1) << r;
  }
  EXPECT_EQ(pixwork_stitch_readdata(run.stitcher, nullptr, 10, 10, 0, 0, 10, 10), -1);
  EXPECT_EQ(pixwork_stitch_readdata(run.stitcher, rows.data(), 0, 10, 0, 0, 10, 10), -1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0xAB), std::ptrdiff_t(rows.size()));
  pixwork_stitch_stop(run.stitcher, false, false);
  EXPECT_EQ(pixwork_stitch_readdata(run.stitcher, rows.data(), 10, 10, 0, 0, 10, 10), -1) << "stopped";
}

TEST(LiveStitch, ARegionPartIsRenderedInPlaceInsideALargerPictureAndNothingAroundIt) {
  win::VirtualClockScope clock;
  StitchRun run;
  ASSERT_TRUE(run.Feed(BigSpecimen(), {500, 500}));
  const cv::Rect part(2 * kFrame.width - 30, 2 * kFrame.height - 20, 200, 160);
  const cv::Size size(80, 64);
  std::vector<uint8_t> alone(size_t(dib_layout::Stride(size.width, 24)) * size_t(size.height));
  ASSERT_EQ(pixwork_stitch_readdata(run.stitcher, alone.data(), size.width, size.height, part.x, part.y, part.width,
                                    part.height),
            0);
  // The part at column 7, row 5 of a 100 x 90 picture whose rows are padded.
  constexpr int32_t kStride = 100 * 3 + 13;
  constexpr uint8_t kUntouched = 0xAB;
  std::vector<uint8_t> picture(size_t(kStride) * 90, kUntouched);
  uint8_t* at = picture.data() + 5 * kStride + 7 * 3;
  ASSERT_EQ(pixwork_stitch_readrows(run.stitcher, at, kStride, size.width, size.height, part.x, part.y, part.width,
                                    part.height),
            0);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < kStride; ++x) {
      const bool inside = y >= 5 && y < 5 + size.height && x >= 7 * 3 && x < (7 + size.width) * 3;
      // The part starts at byte 5 * 313 + 21 = 1586, 21 being the 7 columns in bytes. Both buffers
      // hold their rows in the same order, so rows compare directly; any other byte, row padding
      // included, must keep its fill value.
      const uint8_t expected = inside ? alone[size_t(y - 5) * dib_layout::Stride(size.width, 24) + size_t(x - 21)]
                                      : kUntouched;
      ASSERT_EQ(picture[size_t(y) * kStride + size_t(x)], expected) << "row " << y << ", byte " << x;
    }
  }
  // 80 pixels need 240 bytes, and 239 is refused.
  EXPECT_EQ(pixwork_stitch_readrows(run.stitcher, at, size.width * 3 - 1, size.width, size.height, part.x, part.y,
                                    part.width, part.height),
            -1)
      << "rows shorter than the width";
}

TEST(LiveStitch, TheBackgroundIsACheckerOfSixteenPixelSquaresWhiteOrBlack) {
  win::VirtualClockScope clock;
  cv::Mat checker(64, 64, CV_8UC3);
  for (int y = 0; y < 64; ++y) {
    // The pattern is defined from the lower left corner, while Read returns the upper row first,
    // hence row 63 - y. The parity of the two square numbers picks grey or white, so the corner
    // square itself is white.
    for (int x = 0; x < 64; ++x) checker.at<cv::Vec3b>(63 - y, x) = cv::Vec3b::all(((x / 16 + y / 16) & 1) ? 0xC0 : 0xFF);
  }
  struct Case {
    int32_t background;
    cv::Mat expected;
  };
  // Values other than 1 and 2 fall back to the checker, as 7 shows. No frame is fed here: the
  // canvas can be read with its background as soon as the stitcher has started.
  for (const Case& c : {Case{0, checker}, Case{1, cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(255))},
                        Case{2, cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(0))},
                        Case{7, checker}}) {
    SCOPED_TRACE(c.background);
    StitchRun run(true, c.background);
    // Squares are anchored at the first frame's corner (2w, 2h), a multiple of 32.
    EXPECT_EQ(cv::norm(run.Read(cv::Rect(0, 0, 64, 64)), c.expected, cv::NORM_INF), 0.0);
  }
  // Frames of 200 x 150 moving down grow the canvas by 300 rows at the bottom, which
  // is no multiple of the squares: they stay where they were against the first frame.
  const cv::Size small(200, 150);
  StitchRun run(true, 0, 0, small);
  for (int i = 0; i <= 8; ++i) {
    HookFrame f = CropAt(BigSpecimen(), {1000, 1000 + 30 * i}, small);
    ASSERT_TRUE(FeedAndWait(run.stitcher, f, run.recorder));
  }
  ASSERT_EQ(run.recorder.Last().canvasHeight, 4 * small.height + 2 * small.height);
  const cv::Mat corner = run.Read(cv::Rect(0, 0, 64, 64));
  // Floor and not integer division, because the distances from the first frame are negative here:
  // division would put both -15..-1 and 0..15 into square 0. For canvas pixel (0, 0) the distances
  // -400 and -600 give squares -25 and -38, together -63, which is odd and so grey.
  const auto squareOf = [](int a) { return int(std::floor(a / 16.0)); };
  const cv::Point first(2 * small.width, 2 * small.height + 2 * small.height);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int squares = squareOf(x - first.x) + squareOf(y - first.y);
      ASSERT_EQ(corner.at<cv::Vec3b>(63 - y, x)[0], (squares & 1) ? 0xC0 : 0xFF) << x << "," << y;
    }
  }
}

TEST(LiveStitch, FramesOfOtherSizesAreRefusedOnceAndDeepFramesLandAsEightBitPixels) {
  win::VirtualClockScope clock;
  StitchRun run;
  const cv::Mat crop = BigSpecimen()(cv::Rect(cv::Point(800, 800), kFrame));
  cv::Mat deep;
  // Times 16 spreads 8-bit levels over the 12-bit range, 255 becoming 4080. Brought back to 8 bits
  // each level is hit exactly, so the canvas can be compared without tolerance.
  crop.convertTo(deep, CV_16UC3, 16.0);
  HookFrame twelveBits = HookFrameOf(deep, 12);
  ASSERT_TRUE(FeedAndWait(run.stitcher, twelveBits, run.recorder));
  EXPECT_EQ(cv::norm(run.Read(cv::Rect(2 * kFrame.width, 2 * kFrame.height, kFrame.width, kFrame.height)), crop,
                     cv::NORM_INF),
            0.0);

  HookFrame wider = HookFrameOf(BigSpecimen()(cv::Rect(800, 800, 700, 480)), 8);
  for (int i = 0; i < 2; ++i) {
    // Pushed directly because FeedAndWait expects a report, and here the point is that none comes.
    StitchPushFrame(run.stitcher, wider.data(), 700, 480, 8, 0);
    EXPECT_NE(run.recorder.reported.Wait(1000), WAIT_OBJECT_0) << "no report of a refused frame";
  }
  // A refused frame does not end the run: the next one of the right size is placed as the second.
  ASSERT_TRUE(run.Feed(BigSpecimen(), {820, 800}));
  EXPECT_EQ(run.recorder.States(), (std::vector<int32_t>{PIXWORK_STITCH_FAILED})) << "reported once";
  EXPECT_EQ(run.recorder.Last().placed, 2);

  EXPECT_EQ(pixwork_stitch_new(true, 0, 480, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(pixwork_stitch_new(true, 640, 8193, 0, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace

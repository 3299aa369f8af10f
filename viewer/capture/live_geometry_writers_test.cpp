/*
 * Exercises the zoom clamp, the rectangle mapping, the geometry writers and the calibration scale,
 * mostly through a LiveRig whose camera, engine and view record their calls in one shared log. A
 * writer runs on rig.Link(), then the test compares the record in rig.g and the logged calls, so a
 * changed call order fails just as a wrong value does. State carries over between the steps of a
 * test: the record, the camera and the source keep what earlier steps left, and the log is cleared
 * before a new sequence is expected. The mapping tests work on a bare LiveGeometry and compare
 * with corners turned one by one or with values worked out by hand.
 */
#include "capture/live_geometry_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/live_geometry_test_rig.h"

namespace kestrix {
namespace {

using namespace testing_rig;

TEST(LiveZoomClamp, StaysWithinOneToSixteenAndTwentyToOne) {
  struct Case {
    int32_t picture, view, wantPicture, wantView;
  };
  // Both limits are inclusive: 1:16 and 20:1 pass unchanged, while 21:1 already falls back to
  // 20:1. A ratio inside the limits, such as 3:7, keeps both of its terms.
  for (const Case& c : {Case{1, 100, 1, 16}, Case{100, 1, 20, 1}, Case{1, 16, 1, 16}, Case{20, 1, 20, 1},
                        Case{3, 7, 3, 7}, Case{21, 1, 20, 1}}) {
    const LiveZoom z = ClampLiveZoom(c.picture, c.view);
    EXPECT_EQ(z.picture, c.wantPicture) << c.picture << ":" << c.view;
    EXPECT_EQ(z.view, c.wantView) << c.picture << ":" << c.view;
  }
}

// Corner points turned one at a time: flip in the camera's frame, then a
// clockwise quarter turn maps (x, y) to (H - y, x). The bounding box of the
// turned corners is the displayed rectangle.
LiveRectF TurnCorners(const LiveRectF& r, bool hflip, bool vflip, int rotation, double w, double h) {
  double xs[2] = {r.left, r.right};
  double ys[2] = {r.top, r.bottom};
  // Start values beyond any picture coordinate, so the first corner replaces all four.
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  // All four corners are needed, because a flip or turn changes which of them ends up at the top
  // left.
  for (double x0 : xs) {
    for (double y0 : ys) {
      double x = hflip ? w - x0 : x0;
      double y = vflip ? h - y0 : y0;
      double cw = w, ch = h;
      // In a 640 x 480 picture (10, 20) becomes (460, 10) after one turn. The picture is then 480
      // x 640, so the second turn subtracts from 640 and gives (630, 460). Without the swap of the
      // extents it would subtract from 480 again.
      for (int turn = 0; turn < rotation / 90; ++turn) {
        // Both new coordinates come from the old pair, so neither may be overwritten before the
        // other is computed.
        const double nx = ch - y;
        const double ny = x;
        x = nx, y = ny;
        std::swap(cw, ch);
      }
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  return {minX, minY, maxX, maxY};
}

TEST(MapLiveRect, MatchesTurnedCornersAndReturnsUnderEveryOrientation) {
  for (bool roi : {false, true}) {
    LiveGeometry g;
    g.videoWidth = 640;
    g.videoHeight = 480;
    if (roi) {
      g.roiOn = true;
      g.roiWidth = 300;
      g.roiHeight = 200;
      g.roiX = 40;
      g.roiY = 20;
    }
    // With a region on, flips and turns happen within the region's 300 x 200 picture. The region's
    // offset (40, 20) does not enter the mapping.
    const double w = roi ? 300 : 640;
    const double h = roi ? 200 : 480;
    const LiveRectF in{10, 20, 110, 70};
    for (int rotation : {0, 90, 180, 270}) {
      for (int flips = 0; flips < 4; ++flips) {
        const LiveOrientation o{(flips & 1) != 0, (flips & 2) != 0, rotation};
        // The rotation is held in the record as well as in the orientation; both are set so that
        // they describe the same displayed picture.
        g.rotation = rotation;
        const LiveRectF shown = MapLiveRect(g, o, in, 0);
        const std::string what = "rotation " + std::to_string(rotation) + " flips " + std::to_string(flips) +
                                 (roi ? " region" : "");
        // Exact comparison of doubles holds here because the inputs are whole numbers and the
        // expected corners come from sums and differences alone.
        EXPECT_EQ(shown, TurnCorners(in, o.horizontalFlip, o.verticalFlip, rotation, w, h)) << what;
        // Direction 1 must bring the displayed rectangle back to the very one that went in, so the
        // flips and the turn are undone in reverse order.
        EXPECT_EQ(MapLiveRect(g, o, shown, 1), in) << what;
      }
    }
  }
}

TEST(MapLiveRect, CameraToViewOverEveryFlipAndRotation) {
  struct Case {
    int rotation;
    bool hflip, vflip;
    LiveRectF want;
  };
  // A 640 x 480 picture; the rectangle (10, 20)-(110, 70) worked out by hand.
  const Case cases[] = {
      {0, false, false, {10, 20, 110, 70}},     {0, true, false, {530, 20, 630, 70}},
      {0, false, true, {10, 410, 110, 460}},    {0, true, true, {530, 410, 630, 460}},
      {90, false, false, {410, 10, 460, 110}},  {90, true, false, {410, 530, 460, 630}},
      {90, false, true, {20, 10, 70, 110}},     {90, true, true, {20, 530, 70, 630}},
      {180, false, false, {530, 410, 630, 460}}, {180, true, false, {10, 410, 110, 460}},
      {180, false, true, {530, 20, 630, 70}},   {180, true, true, {10, 20, 110, 70}},
      {270, false, false, {20, 530, 70, 630}},  {270, true, false, {20, 10, 70, 110}},
      {270, false, true, {410, 530, 460, 630}}, {270, true, true, {410, 10, 460, 110}},
  };
  LiveGeometry g;
  g.videoWidth = 640;
  g.videoHeight = 480;
  const LiveRectF in{10, 20, 110, 70};
  // The flip comes before the turn. For 90 with a horizontal flip, x 10..110 becomes 530..630,
  // then y 20..70 becomes the new x as 480 - y, 410..460, which gives (410, 530)-(460, 630). Both
  // flips together equal a half turn, so 180 with both returns the input.
  for (const Case& c : cases) {
    g.rotation = c.rotation;
    const LiveOrientation o{c.hflip, c.vflip, c.rotation};
    EXPECT_EQ(MapLiveRect(g, o, in, 0), c.want) << c.rotation << " h" << c.hflip << " v" << c.vflip;
  }
}

TEST(MapLiveRect, UnknownRotationTurnsNothing) {
  LiveGeometry g;
  g.videoWidth = 100;
  g.videoHeight = 50;
  const LiveRectF in{1, 2, 3, 4};
  EXPECT_EQ(MapLiveRect(g, {false, false, 45}, in, 0), in);
  // The flip still applies when the angle is ignored: 100 - 3 = 97 and 100 - 1 = 99.
  EXPECT_EQ(MapLiveRect(g, {true, false, 45}, in, 0), (LiveRectF{97, 2, 99, 4}));
}

TEST(MapLiveOrientation, ComesFromEachKindOfSource) {
  LiveRig rig;
  rig.camera.hflip = 1;
  rig.camera.options[kOptionRotation] = 270;
  LiveOrientation o = ReadMapOrientation(rig.Link());
  EXPECT_TRUE(o.horizontalFlip);
  EXPECT_FALSE(o.verticalFlip);
  EXPECT_EQ(o.rotation, 270);

  // An engine device of family 1 reports its flips as properties 3 and 4, a
  // HIS device as 2 and 3; neither rotates.
  rig.source.kind = kSourceCaptureDevice;
  rig.source.subKind = 1;
  rig.engine.properties = {{3, 0}, {4, 1}};
  o = ReadMapOrientation(rig.Link());
  EXPECT_FALSE(o.horizontalFlip);
  EXPECT_TRUE(o.verticalFlip);
  // The camera option still holds 270, so the zero shows that this kind does not take its rotation
  // from there.
  EXPECT_EQ(o.rotation, 0);
  rig.source.subKind = 2;
  rig.source.engineLevel = 5;
  // Property 3 changes its meaning with the family: horizontal flip for family 1, vertical flip
  // here.
  rig.engine.properties = {{2, 1}, {3, 0}};
  o = ReadMapOrientation(rig.Link());
  EXPECT_TRUE(o.horizontalFlip);
  EXPECT_FALSE(o.verticalFlip);

  // A Varnix camera only with its readable-flip flag.
  rig.source.kind = kSourceVarnix;
  // The comma operator stores 1 for id 36 and 0 for any other id, then returns S_OK. The vertical
  // flip is thus the one that can read as set.
  rig.source.varnixGetPara = [](int32_t id, int32_t* v) { return *v = (id == 36), S_OK; };
  EXPECT_FALSE(ReadMapOrientation(rig.Link()).verticalFlip);
  rig.source.varnixFlags = 0x800;
  EXPECT_TRUE(ReadMapOrientation(rig.Link()).verticalFlip);

  rig.source.kind = kSourceVideoFile;
  o = ReadMapOrientation(rig.Link());
  EXPECT_FALSE(o.horizontalFlip || o.verticalFlip || o.rotation != 0);
}

TEST(LiveRoiSelection, EvenEdgesAndTheMinimumSize) {
  LiveRig rig;
  // 1.0 .. 8.5 becomes 0..8: not wider than 8, refused with the text.
  SetLiveRoi(rig.Link(), true, {1.0, 1.0, 8.5, 8.5});
  // The refusal comes before any other call: the view keeps its state and neither engine nor
  // camera hears of the selection.
  EXPECT_EQ(rig.log, CallLog{"error ids_roitosmall"});
  EXPECT_FALSE(rig.g.roiOn);

  // 0 .. 9 becomes 0..10 and reaches the camera.
  rig.log.clear();
  // A camera whose current region cannot be read still receives the new one.
  rig.camera.roiReadable = false;
  SetLiveRoi(rig.Link(), true, {0.0, 0.0, 9.0, 9.0});
  EXPECT_TRUE(rig.g.roiOn);
  EXPECT_EQ(rig.g.roiWidth, 10);
  EXPECT_EQ(rig.g.roiHeight, 10);
  // The view drops its old state first, the engine learns the size before the camera gets the
  // region, and areas and layout follow once both are in place.
  EXPECT_EQ(rig.log, (CallLog{"reset view", "put_size 10 10", "put_Roi 0 0 10 10", "load areas", "layout"}));

  // Other cameras need more than 32.
  rig.source.kind = kSourceCaptureDevice;
  // The limit is exclusive: a right edge of 31 cannot round past 32, while 33 goes up to 34 and
  // passes.
  EXPECT_FALSE(SelectionToSensorRoi(rig.Link(), {0, 0, 31, 100}).has_value());
  EXPECT_TRUE(SelectionToSensorRoi(rig.Link(), {0, 0, 33, 100}).has_value());
  // A coordinate that cannot be a pixel is refused, not truncated.
  EXPECT_FALSE(SelectionToSensorRoi(rig.Link(), {0, 0, 1e300, 100}).has_value());
}

TEST(LiveRoiSelection, UndoesRotationRegionAndFlips) {
  struct Case {
    const char* what;
    int32_t rotation;
    int32_t hflip, vflip;
    bool roi;
    LiveRectF selection;
    RECT want;
  };
  // Video 1000 x 600; the region, when on, is 400 x 300 at (100, 50).
  const Case cases[] = {
      {"plain", 0, 0, 0, false, {10, 20, 110, 220}, {10, 20, 110, 220}},
      {"rotated 90", 90, 0, 0, false, {10, 20, 110, 220}, {20, 490, 220, 590}},
      {"rotated 180", 180, 0, 0, false, {10, 20, 110, 220}, {890, 380, 990, 580}},
      {"rotated 270", 270, 0, 0, false, {10, 20, 110, 220}, {780, 10, 980, 110}},
      {"horizontal flip", 0, 1, 0, false, {10, 20, 110, 220}, {890, 20, 990, 220}},
      {"region", 0, 0, 0, true, {10, 20, 110, 220}, {110, 70, 210, 270}},
      // Mirrored offset: 1000 - 400 - 100 = 500, then flipped back.
      {"region flipped", 0, 1, 0, true, {10, 20, 110, 220}, {390, 70, 490, 270}},
      {"region flipped vertically", 0, 0, 1, true, {10, 20, 110, 220}, {110, 130, 210, 330}},
  };
  // Rotated by 90, the displayed picture is 600 wide: the camera's x is the displayed y, 20..220,
  // and its y is 600 minus the displayed x, 490..590. For the flipped region the selection starts
  // at 500 + 10 = 510 and ends at 610, and flipping back in 1000 gives 390..490.
  for (const Case& c : cases) {
    LiveRig rig;
    rig.g.rotation = c.rotation;
    rig.camera.hflip = c.hflip;
    rig.camera.vflip = c.vflip;
    if (c.roi) SetLiveRoiValues(rig.g, 400, 300, 100, 50);
    const std::optional<RECT> r = SelectionToSensorRoi(rig.Link(), c.selection);
    // Stops the test here, since the next check dereferences the optional.
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ((std::vector<int32_t>{r->left, r->top, r->right, r->bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.what;
  }
}

TEST(LiveRoiApply, WholeVideoTurnsTheRegionOffAndSameRegionDoesNothing) {
  LiveRig rig;
  SetLiveRoiValues(rig.g, 400, 300, 100, 50);
  rig.camera.roi = {100, 50, 400, 300};
  // The rectangle holds edges, not sizes: (100, 50)-(500, 350) is the 400 x 300 region that both
  // record and camera already have.
  ApplyLiveRoi(rig.Link(), {100, 50, 500, 350});
  EXPECT_TRUE(rig.log.empty()) << "the camera already has this region";

  ApplyLiveRoi(rig.Link(), {0, 0, 1000, 600});
  EXPECT_FALSE(rig.g.roiOn);
  // A region covering the whole video is kept as off with zeroed fields, although the camera is
  // sent the full 1000 x 600.
  EXPECT_EQ(rig.g.roiWidth + rig.g.roiHeight + rig.g.roiX + rig.g.roiY, 0);
  EXPECT_EQ(rig.log, (CallLog{"reset view", "put_size 1000 600", "put_Roi 0 0 1000 600", "load areas", "layout"}));

  // An engine device gets the region through the engine, without a size.
  rig.log.clear();
  rig.source.kind = kSourceCaptureDevice;
  ApplyLiveRoi(rig.Link(), {100, 50, 500, 350});
  EXPECT_EQ(rig.log, (CallLog{"reset view", "put_roi 100 50 400 300", "load areas", "layout"}));
  // A video file has no region.
  rig.log.clear();
  rig.source.kind = kSourceVideoFile;
  ApplyLiveRoi(rig.Link(), {0, 0, 100, 100});
  SetLiveRoi(rig.Link(), false, {});
  EXPECT_TRUE(rig.log.empty());
}

TEST(LiveRoiOff, ClearsTheRegionOnceAndTellsTheSizeOnlyWhenItChanged) {
  LiveRig rig;
  SetLiveRoi(rig.Link(), false, {});
  EXPECT_TRUE(rig.log.empty()) << "already off";

  // The offset of 2 keeps this from counting as the whole video, so the region is on while the
  // live size is already 1000 x 600. Turning it off therefore changes no size and put_size stays
  // out of the log.
  SetLiveRoiValues(rig.g, 1000, 600, 0, 2);  // a region of the video's size, offset
  SetLiveRoi(rig.Link(), false, {});
  // Turning the region off sends the camera four zeros, unlike ApplyLiveRoi, which sends the full
  // rectangle.
  EXPECT_EQ(rig.log, (CallLog{"reset view", "put_Roi 0 0 0 0", "load areas", "layout"}));
  EXPECT_FALSE(rig.g.roiOn);
}

TEST(LiveBinning, DigitalBinningWritesTheOptionAndTheNewSize) {
  LiveRig rig;
  SetLiveBinning(rig.Link(), 1, false);
  EXPECT_TRUE(rig.log.empty()) << "the camera already bins by 1";

  // The factor sits below bit 0x80: the record takes 3, while the camera option gets the whole
  // value, 3 + 128 = 131.
  SetLiveBinning(rig.Link(), 3 | 0x80, false);
  EXPECT_EQ(rig.g.digitalBin, 3);
  // 1000 / 3 is 333, brought down to the even 332; 600 / 3 is 200 already. The calibration uses
  // the factor itself, 3000 / 1000, and not the rounded width.
  EXPECT_EQ(GetLiveWidth(rig.g), 332);
  EXPECT_EQ(rig.log, (CallLog{"zoom to context", "reset view", "put_size 332 200", "put_Option 23 131",
                              "load areas", "layer resolution 3000 1000", "layout", "scale"}));

  // Forced with a factor of 0 (the refresh's value of a camera that never
  // binned): counts as none, so no reader divides by it.
  rig.log.clear();
  SetLiveBinning(rig.Link(), 0, true);
  EXPECT_EQ(rig.g.digitalBin, 1);
  EXPECT_TRUE(rig.Logged("put_size 1000 600"));
  // The option receives the 0 as passed; the change to 1 concerns the record and the sizes derived
  // from it.
  EXPECT_TRUE(rig.Logged("put_Option 23 0"));

  // A camera whose option cannot be read is left alone.
  rig.log.clear();
  rig.camera.options.erase(kOptionDigitalBinning);
  SetLiveBinning(rig.Link(), 2, false);
  EXPECT_TRUE(rig.log.empty());
}

TEST(LiveRotation, SizeFollowsOnlyWhenTheShownSizeChanges) {
  LiveRig rig;
  SetLiveRotation(rig.Link(), 90, false);
  EXPECT_EQ(rig.g.rotation, 90);
  // A quarter turn swaps 1000 x 600 to 600 x 1000. Rotation leaves the scale alone, so no zoom,
  // layer resolution or scale call appears.
  EXPECT_EQ(rig.log, (CallLog{"reset view", "put_size 600 1000", "put_Option 24 90", "load areas", "layout"}));
  // 90 -> 270 keeps the shown size: no new size for the engine.
  rig.log.clear();
  SetLiveRotation(rig.Link(), 270, false);
  EXPECT_EQ(rig.Count("put_size"), 0u);
  EXPECT_TRUE(rig.Logged("put_Option 24 270"));
  // Rotation with a region: the live width is the region's height.
  SetLiveRoiValues(rig.g, 400, 300, 0, 0);
  EXPECT_EQ(GetLiveWidth(rig.g), 300);
  // An angle the camera cannot turn by is refused.
  rig.log.clear();
  // Force does not override the check of the angle; the record keeps 270.
  SetLiveRotation(rig.Link(), 45, true);
  EXPECT_TRUE(rig.log.empty());
  EXPECT_EQ(rig.g.rotation, 270);
}

TEST(LiveEngineBinning, TakesEffectOnlyAfterTheEngineAccepts) {
  LiveRig rig;
  rig.engine.acceptBin = false;
  OnSetBinning(rig.Link(), 2, 2);
  // The focus is taken even after a refusal, but the record and the view stay untouched.
  EXPECT_EQ(rig.log, (CallLog{"put_bin 2", "focus"}));
  EXPECT_EQ(rig.g.engineBinX, 1);

  rig.log.clear();
  rig.engine.acceptBin = true;
  OnSetBinning(rig.Link(), 2, 3);
  EXPECT_EQ(rig.g.engineBinX, 2);
  EXPECT_EQ(rig.g.engineBinY, 3);
  // The engine gets a single factor, x; y is merely recorded. The engine is asked first, because
  // everything after put_bin relies on the new factor. The layer resolution follows x as well: 2
  // gives 2000 / 1000.
  EXPECT_EQ(rig.log, (CallLog{"put_bin 2", "zoom to context", "reset view", "load areas", "layer resolution 2000 1000",
                              "layout", "scale", "release device", "focus"}));

  // No engine handle: nothing but the focus.
  rig.log.clear();
  rig.source.engine = nullptr;
  OnSetBinning(rig.Link(), 4, 4);
  // The factor accepted in the step before stays in force.
  EXPECT_EQ(rig.g.engineBinX, 2);
  EXPECT_EQ(rig.log.back(), "focus");
}

TEST(LiveResolution, TakesEffectOnlyAfterTheEngineAccepts) {
  LiveRig rig;
  // The camera already runs index 0: the engine is not asked.
  OnSetResolution(rig.Link(), 0, 0);
  EXPECT_EQ(rig.log, CallLog{"focus"});

  rig.log.clear();
  rig.engine.acceptEsize = false;
  // The camera holds a region the record does not know yet, which shows whether the writer reads
  // it back: not after a refusal, but after an accepted change.
  rig.camera.roi = {0, 0, 500, 300};
  OnSetResolution(rig.Link(), 1, 0);
  EXPECT_EQ(rig.log, (CallLog{"put_esize 1 0", "focus"}));
  EXPECT_FALSE(rig.g.roiOn);

  // Accepted: the camera's region is read again.
  rig.log.clear();
  rig.engine.acceptEsize = true;
  OnSetResolution(rig.Link(), 1, 0);
  EXPECT_EQ(rig.log, (CallLog{"put_esize 1 0", "release device", "focus"}));
  EXPECT_TRUE(rig.g.roiOn);
  EXPECT_EQ(rig.g.roiWidth, 500);

  // Still resolution: the ratio of the current still index.
  rig.log.clear();
  rig.engine.still[0] = 2000;
  rig.engine.still[1] = 1200;
  rig.camera.stillResolutions = 2;
  rig.camera.stillIndex = 1;
  OnSetResolution(rig.Link(), 1, 1);
  EXPECT_EQ(rig.g.stillWidth, 2000);
  EXPECT_EQ(rig.g.stillRatioNum, 2);
  EXPECT_EQ(rig.g.stillRatioDen, 1);
  // A still resolution changes the scale but not the live picture, so the drawing device is kept.
  EXPECT_EQ(rig.log, (CallLog{"put_esize 1 1", "scale", "focus"}));

  // A video file takes only the focus; a Varnix camera reads its object again.
  rig.log.clear();
  rig.source.kind = kSourceVideoFile;
  OnSetResolution(rig.Link(), 2, 0);
  EXPECT_EQ(rig.log, CallLog{"focus"});
  rig.log.clear();
  rig.source.kind = kSourceVarnix;
  OnSetResolution(rig.Link(), 2, 0);
  // The camera object is read again after the engine has switched and before the drawing device is
  // released.
  EXPECT_EQ(rig.log, (CallLog{"put_esize 2 0", "reread varnix", "release device", "focus"}));
}

TEST(LiveScale, RatioOrSensorSizesAndNoneForAZeroVideo) {
  LiveGeometry g;
  g.sensorWidth = 4000;
  g.videoWidth = 1000;
  g.digitalBin = 2;
  g.engineBinX = 3;
  // Sensor width times both binning factors over the video width: 4000 * 2 * 3 = 24000 over 1000.
  EXPECT_EQ(LiveScaleFor(g).numerator, 24000);
  EXPECT_EQ(LiveScaleFor(g).denominator, 1000);
  g.ratioNum = 2;
  g.ratioDen = 1;
  // A known ratio takes the place of the widths: 2 * 2 * 3 = 12 over 1.
  EXPECT_EQ(LiveScaleFor(g).numerator, 12);
  EXPECT_EQ(LiveScaleFor(g).denominator, 1);
  g.ratioNum = g.ratioDen = 0;
  g.videoWidth = 0;
  // Without a ratio the video width is the denominator, so a zero width comes back as 0 and a
  // caller must test for it before dividing.
  EXPECT_EQ(LiveScaleFor(g).denominator, 0);
}

}  // namespace
}  // namespace kestrix

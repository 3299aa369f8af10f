// The live picture's calibration: the geometry's pixel scale, the engine's scale bar
// with its labels, and the tick spacing under the bar.
#include "capture/live_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screen_dpi.h"

namespace kestrix {
namespace {

LiveScaleUnit Millimetres(bool blank = false) { return {RulerUnit{3, 1000}, "mm", blank}; }

// A 4000 x 3000 sensor shown at half size (ratio 2 : 1), 1,000,000 pixels per metre.
LiveGeometry HalfSizeCamera() {
  LiveGeometry g;
  g.sensorWidth = 4000;
  g.sensorHeight = 3000;
  g.videoWidth = 2000;
  g.videoHeight = 1500;
  g.ratioNum = 2;
  g.ratioDen = 1;
  g.pixelScale = 1e6;
  return g;
}

class LiveCalibration : public ::testing::Test {
 protected:
  void SetUp() override {
    CacheScreenDpi();
    ASSERT_EQ(ScreenDpiY, 96) << "the expected steps are those of a 96 DPI screen";
  }
};

TEST_F(LiveCalibration, LabelsMoveLargeMantissasIntoTheExponent) {
  struct Case {
    int64_t mantissa;
    int exponent;
    bool blank;
    const char* label;
  };
  const Case cases[] = {
      {5, -1, false, "5/10(mm)"}, {2, -3, true, "2/1000(mm)"}, {20, 0, true, "20 mm"}, {20, 0, false, "20mm"},
      {50, -2, false, "5/10(mm)"}, {5, 2, false, "500mm"},    {1, 0, true, "1 mm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LiveScaleLabel(c.mantissa, c.exponent, Millimetres(c.blank)), c.label) << c.mantissa << "e" << c.exponent;
}

TEST_F(LiveCalibration, NoBarWhereTheLivePictureIsNotCalibrated) {
  struct Case {
    const char* what;
    Edition edition;
    LiveScaleUnit unit;
    void (*change)(LiveGeometry&);
  };
  const Case cases[] = {
      {"astronomy edition", Edition::kAstronomy, Millimetres(), [](LiveGeometry&) {}},
      {"the pixel unit", Edition::kStandard, LiveScaleUnit{RulerUnit{0, 0}, "px", false}, [](LiveGeometry&) {}},
      {"no sensor size", Edition::kStandard, Millimetres(), [](LiveGeometry& g) { g.sensorWidth = 0; }},
      {"no video size", Edition::kStandard, Millimetres(), [](LiveGeometry& g) { g.videoHeight = 0; }},
      {"no calibration", Edition::kStandard, Millimetres(), [](LiveGeometry& g) { g.pixelScale = 0; }},
      {"a negative calibration", Edition::kStandard, Millimetres(), [](LiveGeometry& g) { g.pixelScale = -5; }},
  };
  for (const Case& c : cases) {
    LiveGeometry g = HalfSizeCamera();
    g.stillWidth = g.maxStillWidth = 4000;
    g.stillHeight = g.maxStillHeight = 3000;
    c.change(g);
    EXPECT_EQ(ComputeLiveScaleBar(g, c.edition, c.unit), LiveScaleBar{}) << c.what;
  }
}

TEST_F(LiveCalibration, BarLengthsAndLabelsFollowTheGeometry) {
  // Worked by hand at 96 DPI: the bar aims at 180 screen pixels widened by the
  // height's factor (1500 / 768), rounded down to 1, 2 or 5 times a power of ten.
  struct Case {
    const char* what;
    void (*change)(LiveGeometry&);
    double video;
    const char* videoLabel;
    int32_t still;
    const char* stillLabel;
  };
  const Case cases[] = {
      // 0.36 mm on the screen widened to 0.70: 0.5 mm is 500 sensor, 250 live pixels.
      {"ratio 2 : 1, no still sizes", [](LiveGeometry&) {}, 250, "5/10(mm)", 0, ""},
      // The sizes stand in for the unknown ratio (4000 : 2000).
      {"ratio from the sizes",
       [](LiveGeometry& g) {
         g.ratioNum = 0;
         g.ratioDen = 0;
       },
       250, "5/10(mm)", 0, ""},
      // Still at half the full size: 0.36 mm gives a step of 0.2 mm, 200 sensor and
      // 100 still pixels.
      {"still sizes",
       [](LiveGeometry& g) {
         g.maxStillWidth = 4000;
         g.maxStillHeight = 3000;
         g.stillWidth = 2000;
         g.stillHeight = 1500;
       },
       250, "5/10(mm)", 100, "2/10(mm)"},
      // Digital binning 2 halves the live pixels per metre: 0.72 mm widened to 1.41:
      // 1 mm, 1000 sensor pixels, 250 live pixels.
      {"binned", [](LiveGeometry& g) { g.digitalBin = 2; }, 250, "1mm", 0, ""},
      // A 768-row video is not widened: 0.36 mm gives 0.2 mm, 200 sensor, 100 live pixels.
      {"short video", [](LiveGeometry& g) { g.videoHeight = 768; }, 100, "2/10(mm)", 0, ""},
  };
  for (const Case& c : cases) {
    LiveGeometry g = HalfSizeCamera();
    c.change(g);
    const LiveScaleBar bar = ComputeLiveScaleBar(g, Edition::kStandard, Millimetres());
    EXPECT_NEAR(bar.videoLength, c.video, 1e-9) << c.what;
    EXPECT_EQ(bar.videoLabel, c.videoLabel) << c.what;
    EXPECT_EQ(bar.stillLength, c.still) << c.what;
    EXPECT_EQ(bar.stillLabel, c.stillLabel) << c.what;
  }
}

TEST_F(LiveCalibration, TickSpacingIsATenthOfTheRulerStepOrTheZoomStep) {
  LiveGeometry g = HalfSizeCamera();
  // Calibrated at 1 : 1: the ruler labels every 0.2 mm (0.36 mm rounded down), a tick
  // every 0.02 mm: 20 sensor pixels, 10 live pixels.
  EXPECT_NEAR(LiveTickSpacing(g, Edition::kStandard, Millimetres().unit), 10, 1e-9);
  // Shown at 1 : 2 the screen holds twice as many millimetres: 0.5 mm labels, ticks
  // of 0.05 mm = 50 sensor = 25 live pixels, 12.5 on the screen.
  g.zoomPicture = 2;
  EXPECT_NEAR(LiveTickSpacing(g, Edition::kStandard, Millimetres().unit), 12.5, 1e-9);
  // The pixel unit counts pixels by the zoom step whatever the calibration: at 1 : 2
  // a tick every 50 picture pixels, 25 on the screen.
  EXPECT_NEAR(LiveTickSpacing(g, Edition::kStandard, RulerUnit{0, 0}), 25, 1e-9);
  EXPECT_NEAR(LiveTickSpacing(g, Edition::kAstronomy, Millimetres().unit), 25, 1e-9);
}

TEST_F(LiveCalibration, UpdateHandsTheEngineBarTickAndName) {
  struct Call {
    double video;
    std::string videoLabel;
    int32_t still;
    std::string stillLabel, name;
  };
  std::vector<Call> scales;
  std::vector<double> ticks;
  LiveScaleCalls calls;
  calls.setScale = [&](double v, const std::string& vl, int32_t s, const std::string& sl, const std::string& n) {
    scales.push_back({v, vl, s, sl, n});
  };
  calls.setTick = [&](double spacing) { ticks.push_back(spacing); };
  LiveGeometry g = HalfSizeCamera();
  UpdateLiveScale(g, Edition::kStandard, Millimetres(true), "10X", calls);
  ASSERT_EQ(scales.size(), 1u);
  EXPECT_NEAR(scales[0].video, 250, 1e-9);
  EXPECT_EQ(scales[0].videoLabel, "5/10(mm)");
  EXPECT_EQ(scales[0].still, 0);
  EXPECT_EQ(scales[0].name, "10X");
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_NEAR(ticks[0], 10, 1e-9);
  // Without a calibration the bar goes (zero length) and the ticks count pixels.
  g.pixelScale = 0;
  UpdateLiveScale(g, Edition::kStandard, Millimetres(true), "", calls);
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales[1].video, 0);
  EXPECT_EQ(scales[1].videoLabel, "");
  EXPECT_NEAR(ticks[1], 10, 1e-9) << "CalcTickStep at 1 : 1 is 10";
}

TEST_F(LiveCalibration, ApplyFillsThePixelScaleOnlyWithSizes) {
  LiveCalibrationSource source;
  source.pixelScale = [] { return 2e6; };
  std::vector<std::pair<int, int>> asked;
  source.pixelScaleForSize = [&](int size, int reference) {
    asked.emplace_back(size, reference);
    return 2e6 * reference / size;
  };
  source.name = [] { return std::string("10X"); };

  LiveGeometry none;
  none.pixelScale = 7;  // a previous camera's
  LiveLayerCalibration layer = ApplyLiveCalibration(none, Edition::kStandard, source);
  EXPECT_EQ(none.pixelScale, 0) << "no sizes: no scale";

  LiveGeometry g = HalfSizeCamera();
  g.pixelScale = 0;
  g.engineBinX = 2;
  layer = ApplyLiveCalibration(g, Edition::kStandard, source);
  EXPECT_EQ(g.pixelScale, 2e6);
  ASSERT_TRUE(layer.apply);
  // Ratio 2 : 1 times the engine's binning 2: the layer sees a quarter of the pixels.
  ASSERT_EQ(asked.back(), std::make_pair(4, 1));
  EXPECT_EQ(layer.resolution, 5e5);
  EXPECT_EQ(layer.name, "10X");

  // The sizes stand in for an unknown ratio.
  g.ratioNum = 0;
  g.ratioDen = 0;
  layer = ApplyLiveCalibration(g, Edition::kStandard, source);
  EXPECT_EQ(asked.back(), std::make_pair(8000, 2000));

  // No calibration: the scale stays 0; the astronomy edition leaves the layers alone.
  source.pixelScale = [] { return 0.0; };
  layer = ApplyLiveCalibration(g, Edition::kAstronomy, source);
  EXPECT_EQ(g.pixelScale, 0);
  EXPECT_FALSE(layer.apply);
  source.pixelScale = [] { return std::nan(""); };
  ApplyLiveCalibration(g, Edition::kStandard, source);
  EXPECT_EQ(g.pixelScale, 0) << "a calibration that is not a number counts as none";
}

}  // namespace
}  // namespace kestrix

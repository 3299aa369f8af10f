/*
 * Checks how ApplyCaptureOverlays chooses between a measurement block, burning in and doing
 * nothing, and when it merges the grid. FakeView supplies the hooks and counts their calls, so a
 * test can compare the pixels and also see whether the user would have been asked. The pictures
 * are tiny filled bitmaps in which one changed pixel is enough to reveal a burn-in or a grid.
 */
#include "capture/capture_overlays.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

// A live view with two objects and a calibration, recording what the capture asks.
struct FakeView {
  int objects = 2;
  double resolution = 5000;
  std::optional<OverlayOptions> dialogAnswer = OverlayOptions{150, 2};
  std::vector<std::pair<int, bool>> dialogAsks;  // height, shown
  int draws = 0;
  int gridMerges = 0;

  // The hooks capture this view by pointer, so it has to stay in place for as long as the inputs
  // are used.
  CaptureOverlayInputs Inputs(int captureWithMeasurement) {
    CaptureOverlayInputs in;
    in.captureWithMeasurement = captureWithMeasurement;
    in.container.layerCount = 1;
    in.container.objectCount = objects;
    in.container.resolution = resolution;
    in.container.unitName = "mm";
    in.container.unitRatioPositive = true;
    // Size and fill letter differ between the two forms, so the returned block shows which was
    // requested: 64 times 'O' with objects, 16 times 'C' for the calibration alone.
    in.container.serializedSize = [](bool withObjects) { return withObjects ? 64u : 16u; };
    in.container.serialize = [](bool withObjects, std::span<uint8_t> block) {
      std::fill(block.begin(), block.end(), withObjects ? 'O' : 'C');
      return true;
    };
    in.exportOptions = [this](int height, bool show) {
      dialogAsks.emplace_back(height, show);
      return dialogAnswer;
    };
    in.draw = [this](QPainter& painter, const OverlayOptions&) {
      ++draws;
      // One red pixel at the top left is the whole overlay, enough to make the rendered copy
      // differ from the original.
      painter.fillRect(QRect(0, 0, 1, 1), QColor(255, 0, 0));
    };
    in.mergeGrid = [this](Dib& picture) {
      ++gridMerges;
      fixtures::SetByte(picture, 1, 1, 1, 0xEE);
      return true;
    };
    return in;
  }
};

// Builds the block that FakeView would serialize, for comparing whole vectors.
std::vector<uint8_t> Block(char form, size_t size) { return std::vector<uint8_t>(size, uint8_t(form)); }

TEST(ApplyCaptureOverlays, TheMeasurementSettingChoosesBlockOrBurnIn) {
  struct Case {
    const char* name;
    int setting;
    Edition edition;
    bool resized;
    std::vector<uint8_t> block;
    bool burnt;
  };
  const Case cases[] = {
      {"1: the objects as the block", 1, Edition::kStandard, false, Block('O', 64), false},
      {"2: the calibration alone", 2, Edition::kStandard, false, Block('C', 16), false},
      {"0: burnt into the picture, no block", 0, Edition::kStandard, false, {}, true},
      {"a still does not take the view's measurements", 1, Edition::kStandard, true, {}, false},
      {"a still is not burnt either", 0, Edition::kStandard, true, {}, false},
      {"astronomy edition", 1, Edition::kAstronomy, false, {}, false},
  };
  for (const Case& c : cases) {
    FakeView view;
    CaptureOverlayInputs in = view.Inputs(c.setting);
    in.edition = c.edition;
    Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
    const std::vector<uint8_t> before = fixtures::Pixels(picture);
    EXPECT_EQ(ApplyCaptureOverlays(picture, c.resized, in), c.block) << c.name;
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture.bitCount(), 24) << c.name;
    // Checked in both directions: the pixels must change when burnt in and must be identical
    // otherwise.
    EXPECT_EQ(fixtures::Pixels(picture) != before, c.burnt) << c.name;
    if (c.burnt) {
      // The top-left pixel is the last stored row's first.
      EXPECT_EQ(fixtures::Byte(picture, 0, 2, 2), 255) << c.name;
      // The options are requested exactly once, with the picture's height of 3 and the dialog
      // shown, which is the default.
      EXPECT_EQ(view.dialogAsks, (std::vector<std::pair<int, bool>>{{3, true}})) << c.name;
    } else {
      EXPECT_TRUE(view.dialogAsks.empty()) << c.name;
    }
  }
}

TEST(ApplyCaptureOverlays, BurnInNeedsBytesObjectsAndTheUsersConsent) {
  {
    // A 48-bit picture is never burnt: its samples stay, and no block is sent.
    FakeView view;
    Dib deep = fixtures::Blank(4, 3, 48);
    fixtures::Noise(deep, 5);
    const std::vector<uint8_t> before = fixtures::Pixels(deep);
    EXPECT_TRUE(ApplyCaptureOverlays(deep, false, view.Inputs(0)).empty());
    EXPECT_EQ(deep.bitCount(), 48);
    EXPECT_EQ(fixtures::Pixels(deep), before);
    EXPECT_TRUE(view.dialogAsks.empty());
    EXPECT_EQ(view.draws, 0);
  }
  {
    // Cancelling the export options keeps the picture as it was.
    FakeView view;
    // An empty answer is how the options hook reports that the user cancelled.
    view.dialogAnswer.reset();
    Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
    const std::vector<uint8_t> before = fixtures::Pixels(picture);
    EXPECT_TRUE(ApplyCaptureOverlays(picture, false, view.Inputs(0)).empty());
    EXPECT_EQ(fixtures::Pixels(picture), before);
    EXPECT_EQ(view.draws, 0);
  }
  {
    // "ShowDlg" 0: the stored options, the dialog never shown.
    FakeView view;
    CaptureOverlayInputs in = view.Inputs(0);
    in.showExportOptions = false;
    Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
    ApplyCaptureOverlays(picture, false, in);
    // The hook is still called, now with `show` false, because it also delivers the stored
    // options.
    EXPECT_EQ(view.dialogAsks, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(view.draws, 1);
  }
  {
    // No objects: nothing to burn, nothing asked.
    FakeView view;
    view.objects = 0;
    Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
    ApplyCaptureOverlays(picture, false, view.Inputs(0));
    EXPECT_TRUE(view.dialogAsks.empty());
  }
}

// The four combinations show that the grid follows its own setting and ignores `resized`, unlike
// the measurements.
TEST(ApplyCaptureOverlays, TheGridOnlyWhenAskedAndForStillsToo) {
  for (const bool withGrid : {false, true}) {
    for (const bool resized : {false, true}) {
      FakeView view;
      CaptureOverlayInputs in = view.Inputs(1);
      in.captureWithGrid = withGrid;
      Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
      ApplyCaptureOverlays(picture, resized, in);
      EXPECT_EQ(view.gridMerges, withGrid ? 1 : 0) << withGrid << resized;
      // The fill is 10, 20, 30, so the middle sample reads 20 until the merge overwrites it with
      // 0xEE.
      EXPECT_EQ(fixtures::Byte(picture, 1, 1, 1), withGrid ? 0xEE : 20) << withGrid << resized;
    }
  }
  // Without the hook the grid setting burns nothing in.
  FakeView view;
  CaptureOverlayInputs in = view.Inputs(1);
  in.captureWithGrid = true;
  // Assigning null empties the std::function; calling it in that state would throw, so the hook
  // must be tested first.
  in.mergeGrid = nullptr;
  Dib picture = fixtures::Rgb24Filled(4, 3, 10, 20, 30);
  const std::vector<uint8_t> before = fixtures::Pixels(picture);
  ApplyCaptureOverlays(picture, false, in);
  EXPECT_EQ(fixtures::Pixels(picture), before);
}

}  // namespace
}  // namespace kestrix

/*
 * Runs the block makers against a fake container and works out from the returned bytes which form
 * they asked for. FakeContainer hands out a view whose callbacks lead back to it, and FormOf
 * compares a block with the sizes that same fake holds. Two tests walk tables of cases for the
 * choice of form, one checks allocation and failure, and the last checks the calibration maker,
 * which needs no container view.
 */
#include "view/measurement_block.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrix {
namespace {

// A container whose two forms have different sizes and contents, so a block shows
// which form went in and whether it was allocated at the size the container named.
struct FakeContainer {
  uint32_t withObjectsSize = 300;
  uint32_t calibrationSize = 90;  // more than the unit name's 2 x length + 59
  bool fails = false;
  // Stays empty until serialize is called, so a value here also proves that the call took place.
  std::optional<size_t> handedSize;

  MeasurementContainerView View(int layers, int objects, double resolution, std::string unit = "mm") {
    MeasurementContainerView v;
    v.layerCount = layers;
    v.objectCount = objects;
    v.resolution = resolution;
    v.unitName = std::move(unit);
    v.unitRatioPositive = true;
    // Both callbacks capture the fake itself, so it must outlive the view. In return, a size or
    // failure flag changed after View() takes effect at the next call.
    v.serializedSize = [this](bool withObjects) { return withObjects ? withObjectsSize : calibrationSize; };
    v.serialize = [this](bool withObjects, std::span<uint8_t> block) {
      handedSize = block.size();
      if (fails) return false;
      // The container writes exactly the size it answered: a smaller block would overrun.
      const size_t need = withObjects ? withObjectsSize : calibrationSize;
      EXPECT_GE(block.size(), need);
      // The second bound keeps a block that is too small from being overrun, after the expectation
      // above has already reported it.
      for (size_t i = 0; i < need && i < block.size(); ++i) block[i] = withObjects ? 'O' : 'C';
      return true;
    };
    return v;
  }
};

enum class Form { kNone, kObjects, kCalibration };

Form FormOf(const std::vector<uint8_t>& block, const FakeContainer& c) {
  if (block.empty()) return Form::kNone;
  // Size, first byte and last byte must all agree: 300 bytes from 'O' to 'O' is the objects form.
  // A block allocated for one form but filled with the other matches neither test and ends in the
  // failure below.
  if (block.size() == c.withObjectsSize && block.front() == 'O' && block.back() == 'O') return Form::kObjects;
  if (block.size() == c.calibrationSize && block.front() == 'C' && block.back() == 'C') return Form::kCalibration;
  ADD_FAILURE() << "a block of " << block.size() << " bytes that is neither form";
  return Form::kNone;
}

TEST(SerializeMeasurements, ObjectsThenCalibrationThenNothing) {
  struct Case {
    const char* name;
    Edition edition;
    bool withObjects;
    int objects;
    double resolution;
    const char* unit;
    bool unitRatio;
    Form want;
  };
  // The first row has no resolution and no unit, which shows that objects need no calibration. The
  // later rows take away one condition of the calibration form at a time.
  const Case cases[] = {
      {"objects asked and present", Edition::kStandard, true, 3, 0, "", true, Form::kObjects},
      {"objects asked, none: the calibration", Edition::kStandard, true, 0, 5000, "mm", true, Form::kCalibration},
      {"without objects: the calibration alone", Edition::kStandard, false, 3, 5000, "mm", true, Form::kCalibration},
      {"a resolution at the epsilon is no calibration", Edition::kStandard, false, 3, 2.220446049250313e-16, "mm",
       true, Form::kNone},
      {"no unit name", Edition::kStandard, false, 0, 5000, "", true, Form::kNone},
      {"the current unit has no ratio", Edition::kStandard, false, 0, 5000, "mm", false, Form::kNone},
      {"nothing and no calibration", Edition::kStandard, true, 0, 0, "mm", true, Form::kNone},
      {"astronomy edition", Edition::kAstronomy, true, 3, 5000, "mm", true, Form::kNone},
  };
  for (const Case& c : cases) {
    FakeContainer fake;
    MeasurementContainerView view = fake.View(1, c.objects, c.resolution, c.unit);
    // View() sets the ratio positive, so the case's own value has to be put in afterwards.
    view.unitRatioPositive = c.unitRatio;
    EXPECT_EQ(FormOf(SerializeMeasurements(c.edition, view, c.withObjects), fake), c.want) << c.name;
  }
}

TEST(FillMeasurementBlock, SaveAndCaptureForms) {
  struct Case {
    const char* name;
    bool capture;
    int captureWithMeasurement;
    int layers;
    double resolution;
    Form want;
  };
  // The save rows expect the objects form even with no layers and a calibration alone, because a
  // save does not look at captureWithMeasurement. Among the captures, only the value 1 brings the
  // objects; 0 and 2 both give the calibration.
  const Case cases[] = {
      {"save with layers", false, 0, 1, 0, Form::kObjects},
      {"save of a calibration alone", false, 0, 0, 5000, Form::kObjects},
      {"save of nothing", false, 1, 0, 0, Form::kNone},
      {"capture with objects", true, 1, 2, 5000, Form::kObjects},
      {"capture burning the objects in: calibration only", true, 0, 2, 5000, Form::kCalibration},
      {"capture asking for the calibration", true, 2, 2, 5000, Form::kCalibration},
      {"capture of nothing", true, 0, 0, 0, Form::kNone},
  };
  for (const Case& c : cases) {
    FakeContainer fake;
    // Two objects for each layer, so a row without layers has no objects either.
    const MeasurementContainerView view = fake.View(c.layers, c.layers * 2, c.resolution);
    EXPECT_EQ(FormOf(FillMeasurementBlock(Edition::kStandard, view, c.capture, c.captureWithMeasurement), fake),
              c.want)
        << c.name;
  }
  FakeContainer fake;
  // Layer, object and calibration are all present here, so the edition alone empties the block.
  EXPECT_TRUE(FillMeasurementBlock(Edition::kAstronomy, fake.View(1, 1, 5000), false, 1).empty());
}

TEST(MeasurementBlocks, AreAllocatedAtTheContainersSizeAndDroppedOnFailure) {
  // A long unit name: the calibration form is larger than any fixed formula would give.
  FakeContainer fake;
  fake.calibrationSize = 4000;
  // By the 2 x length + 59 estimate, 40 characters would give 139 bytes; the container's answer of
  // 4000 has to win.
  const MeasurementContainerView view = fake.View(1, 0, 5000, std::string(40, 'u'));
  EXPECT_EQ(FormOf(FillMeasurementBlock(Edition::kStandard, view, true, 2), fake), Form::kCalibration);
  EXPECT_EQ(fake.handedSize, 4000u);
  EXPECT_EQ(FormOf(SerializeMeasurements(Edition::kStandard, view, false), fake), Form::kCalibration);
  EXPECT_EQ(fake.handedSize, 4000u);

  fake.fails = true;
  // The container still names a size, so a block is allocated and then dropped when serialize
  // returns false.
  EXPECT_TRUE(FillMeasurementBlock(Edition::kStandard, view, false, 1).empty());
  EXPECT_TRUE(SerializeMeasurements(Edition::kStandard, view, false).empty());
  fake.fails = false;
  // A size of 0 ends the attempt before serialize is reached.
  fake.calibrationSize = 0;  // the container cannot serialise
  EXPECT_TRUE(SerializeMeasurements(Edition::kStandard, view, false).empty());
}

TEST(MakeCalibrationBlock, OnlyAboveTheEpsilonAndWithAContainer) {
  std::vector<double> asked;
  const auto serialize = [&asked](double resolution) {
    asked.push_back(resolution);
    return std::vector<uint8_t>(12, 'C');
  };
  EXPECT_EQ(MakeCalibrationBlock(4000, serialize), std::vector<uint8_t>(12, 'C'));
  EXPECT_TRUE(MakeCalibrationBlock(2.220446049250313e-16, serialize).empty());
  EXPECT_TRUE(MakeCalibrationBlock(0, serialize).empty());
  EXPECT_TRUE(MakeCalibrationBlock(4000, nullptr).empty());
  // One entry proves that the refused resolutions never reached the serialiser.
  EXPECT_EQ(asked, std::vector<double>{4000});
}

}  // namespace
}  // namespace kestrix

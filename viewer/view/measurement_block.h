#pragma once
// The measurement block a saved or captured picture carries: the layer container's
// serialised image with its objects, or with its calibration alone. Every block is
// exactly as large as the container says that form needs, so the serialiser never
// writes past it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "imaging/edition.h"

namespace kestrix {

// What the block makers read of a view's layer container.
struct MeasurementContainerView {
  int layerCount = 0;
  int objectCount = 0;  // in all layers
  double resolution = 0;  // pixels per metre
  std::string unitName;   // the container's calibration unit
  bool unitRatioPositive = false;  // the units table's current unit has a positive ratio
  // The serialised size of the form (with or without objects); 0: cannot be serialised.
  std::function<uint32_t(bool withObjects)> serializedSize{};
  // Writes the form into `block`, which is as large as `serializedSize` answered.
  std::function<bool(bool withObjects, std::span<uint8_t> block)> serialize{};
};

// "Settings" "CaptureWithMeasurement": the objects travel with a capture (1), only
// the calibration (other values but 0), or they are burnt into the picture (0).
inline constexpr int kCaptureBlockWithObjects = 1;

// The view's block: with objects while any layer holds one, else the calibration
// alone for a calibrated container with a unit; empty otherwise and in the
// astronomy edition, or when serialising fails.
std::vector<uint8_t> SerializeMeasurements(Edition edition, const MeasurementContainerView& container,
                                           bool withObjects);

// The block of a save (`capture` false) or of a capture, whose form follows
// `captureWithMeasurement`: nothing for a container without layers and calibration.
std::vector<uint8_t> FillMeasurementBlock(Edition edition, const MeasurementContainerView& container, bool capture,
                                          int captureWithMeasurement);

// The size FillMeasurementBlock's block of a save would have, without serialising.
uint32_t MeasurementBlockSize(Edition edition, const MeasurementContainerView& container);

// The block of a calibration alone, for a picture without a view of its own:
// `serializeCalibration` serialises a temporary container holding the resolution.
// Empty for a resolution at or below the double epsilon, or without the container.
std::vector<uint8_t> MakeCalibrationBlock(double resolution,
                                          const std::function<std::vector<uint8_t>(double)>& serializeCalibration);

}  // namespace kestrix

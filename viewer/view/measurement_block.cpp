/*
 * Turns a container's measurements into the bytes a picture carries, choosing between the form
 * with objects and the form with the calibration alone. SerializeMeasurements and
 * FillMeasurementBlock choose by different rules, then share Serialized, which asks for the size,
 * allocates that much and lets the container write. An empty vector answers both for nothing to
 * carry and for a failure, so a caller cannot tell the two apart.
 */
#include "view/measurement_block.h"

#include <limits>

namespace kestrix {

namespace {

std::vector<uint8_t> Serialized(const MeasurementContainerView& container, bool withObjects) {
  if (!container.serializedSize || !container.serialize) return {};
  const uint32_t size = container.serializedSize(withObjects);
  if (size == 0) return {};
  std::vector<uint8_t> block(size);
  if (!container.serialize(withObjects, block)) return {};
  return block;
}

bool Calibrated(const MeasurementContainerView& container) {
  return container.resolution > std::numeric_limits<double>::epsilon();
}

}  // namespace

std::vector<uint8_t> SerializeMeasurements(Edition edition, const MeasurementContainerView& container,
                                           bool withObjects) {
  if (edition == Edition::kAstronomy) return {};
  // A request for objects from a container that has none falls through to the calibration.
  if (withObjects && container.objectCount > 0) return Serialized(container, true);
  if (Calibrated(container) && container.unitRatioPositive && !container.unitName.empty())
    return Serialized(container, false);
  return {};
}

std::vector<uint8_t> FillMeasurementBlock(Edition edition, const MeasurementContainerView& container, bool capture,
                                          int captureWithMeasurement) {
  if (edition == Edition::kAstronomy) return {};
  // Either a layer or a calibration is enough: no layers at 5000 pixels per metre still gives a
  // block.
  if (container.layerCount <= 0 && !Calibrated(container)) return {};
  const bool withObjects = !capture || captureWithMeasurement == kCaptureBlockWithObjects;
  return Serialized(container, withObjects);
}

uint32_t MeasurementBlockSize(Edition edition, const MeasurementContainerView& container) {
  if (edition == Edition::kAstronomy || !container.serializedSize) return 0;
  if (container.layerCount <= 0 && !Calibrated(container)) return 0;
  return container.serializedSize(true);
}

std::vector<uint8_t> MakeCalibrationBlock(double resolution,
                                          const std::function<std::vector<uint8_t>(double)>& serializeCalibration) {
  if (resolution <= std::numeric_limits<double>::epsilon() || !serializeCalibration) return {};
  return serializeCalibration(resolution);
}

}  // namespace kestrix

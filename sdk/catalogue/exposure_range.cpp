#include "catalogue/exposure_range.h"

namespace ostrel {

ExposureEntry ExposureRangeOf(const ModelRecord& record, uint32_t resolution) {
  const uint32_t rows = record.info.preview < kMaxResolutions ? record.info.preview : kMaxResolutions;
  if (record.expotab != nullptr && resolution < rows) return record.expotab[resolution];
  return {record.expomin, record.expomax, record.defexpo};
}

}  // namespace ostrel

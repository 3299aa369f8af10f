#include "catalogue/exposure_range.h"

namespace ostrel {

ExposureEntry ExposureRangeOf(const ModelRecord& record, uint32_t resolution) {
  // Records with a table leave their single range at 0, so a resolution beyond the
  // preview ones (a still size, a bad index) takes the table's first row, never that.
  if (record.expotab != nullptr) {
    const uint32_t rows = record.info.preview < kMaxResolutions ? record.info.preview : kMaxResolutions;
    return record.expotab[resolution < rows ? resolution : 0];
  }
  return {record.expomin, record.expomax, record.defexpo};
}

}  // namespace ostrel

// The exposure range of one resolution of a model: the one place every reader (the
// pipeline base, the frame road, the exports) takes it from.
#pragma once

#include <cstdint>

#include "catalogue/model_record.h"

namespace ostrel {

// The record's per-resolution row when it has a table (row 0 when `resolution` is not
// one of its preview resolutions); otherwise the record's single range.
ExposureEntry ExposureRangeOf(const ModelRecord& record, uint32_t resolution);

}  // namespace ostrel

// The derivation that completes a record once its values are stored: resolutions
// into the public information, largest size, frame-buffer and USB block sizes,
// highest bit depth, flag fix-ups, defect slots and the legacy block.
#pragma once

#include "catalogue/model_record.h"

namespace ostrel {

// Completes `record` in place. `hdr`: the model offers one of the HDR pixel formats
// (14 to 18), which raises the bit depth to 16 and keeps bit 35 from adding bit 26.
// Reads the derived fields as they stand (a preset `framesize` or `blocksize` is
// kept), so they start at zero for a new record.
//
// Refuses (answers false, writes an error line, leaves `record` unspecified) when
// `info.preview` exceeds 16, when resolutions are announced without a table, or when
// the frame-buffer size does not fit 32 bits; the caller then does not register it.
[[nodiscard]] bool CompleteModelInfo(ModelRecord& record, bool hdr);

}  // namespace ostrel

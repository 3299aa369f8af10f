// Flat-field, dark-field and fixed-pattern correction: the learning runs that
// accumulate frames, the tables computed at a run's end, and their application to raw
// (Bayer or grey) frames and to RGB-input images.
//
// Threads: accumulation and table building run on the pipeline thread under the
// correction's mutex (FfcMutex, DfcMutex, FpncMutex); setters, run starts and file
// import/export take the same mutex on callers' threads. A frame takes the tables it
// applies once, under the mutex, and applies them without it (tables are immutable
// sets). Callbacks run after the mutex is released.
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

enum class PlCorrection { kFlat, kDark, kPattern };

// The layout of the frame a correction sees.
struct PlCorrectionFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Pattern = 0;   // Bayer pattern of the frame (raw colour frames)
  bool Mono = false;     // one channel: monochrome raw frames
  bool Rgb = false;      // RGB-input image: OutChannels samples, rows padded to 4
};

// Starts a run (the pipeline base's start operation): a frame count of 0 becomes 1,
// the accumulated count and an existing accumulator are cleared, the run flag is set.
// E_UNEXPECTED for no pipeline.
HRESULT PL_StartCorrectionRun(Pipeline* p, PlCorrection which);

// Adds one frame to the correction's run when one is in progress; at the run's end
// builds the tables. A frame of another size than the run's first aborts the run.
void AccumulateCorrection(Pipeline& p, PlCorrection which, const PlCorrectionFrame& f, const void* samples);

// The tables to apply to a frame of this layout, or null (off, not ready, or learnt
// at another geometry).
std::shared_ptr<const PlCorrectionTables> CorrectionToApply(Pipeline& p, PlCorrection which,
                                                            const PlCorrectionFrame& f);

// Applies the three corrections in order (flat field, dark field with the dark-pixel
// repair, fixed pattern), each with its own run first, as the frame drivers do.
// `samples`: 8-bit or 16-bit samples by the pipeline's form; RGB images are 8-bit.
void RunCorrections(Pipeline& p, const PlCorrectionFrame& f, void* samples, const PlFrameHeader* info);

}  // namespace ostrel

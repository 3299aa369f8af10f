#pragma once
// The view's scaled copy of the visible part of its picture: which copy a bit
// count gets (none, the whole picture converted, or a copy at the displayed
// size), sized in 64 bits against the memory budget, and the copy itself.

#include <cstdint>

#include "imaging/dib.h"

namespace kestrix {

enum class CacheForm {
  kNone,           // draw the picture itself
  kWholeConverted, // the whole picture in a drawable form; draw S of it
  kScaledCopy,     // S resampled to the displayed size; draw all of it
};

struct ScaledCachePlan {
  CacheForm form = CacheForm::kNone;
  int bitCount = 0;  // of the cache: 24 or 8
};

// The decision alone. `sourceWidth` x `sourceHeight` is S, `width` x `height`
// the destination size, `imageInterp` the interpolation setting (0: no copies).
ScaledCachePlan PlanScaledCache(int pictureBitCount, int sourceWidth, int sourceHeight, int width, int height,
                                int imageInterp, uint64_t budget);

// Bytes of a packed bitmap (40-byte header, full colour table, padded rows).
uint64_t PackedDibBytes(uint64_t width, uint64_t height, int bitCount);

// An 8-bit picture whose 256 colours are the identity grey ramp.
bool IsGrayPaletteDib(const Dib& dib) noexcept;

struct ScaledCache {
  Dib picture;
  RECT source;         // S (picture pixels, y from the top) this cache was made for
  bool whole = false;  // the picture covers the whole source picture (draw S of it)
  bool valid() const { return !picture.empty(); }
};

// Makes the cache for S (y from the top, inside the picture) at width x height.
// An invalid result means: draw the picture itself.
ScaledCache BuildScaledCache(const Dib& picture, const RECT& source, int width, int height, int imageInterp,
                             uint64_t budget);

// S of `picture` resampled into `target` (allocated at the wanted size and
// form). Palette forms are sampled here: nearest for colour palettes, the
// resampler's interpolation on the values of a grey ramp. Answers < 0 on failure.
int ResamplePart(const Dib& picture, const RECT& source, Dib& target, int imageInterp);

}  // namespace kestrix

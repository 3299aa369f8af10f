// Live frame stacking: frames of a running camera, added while the preview runs, are
// stacked on the stacker's own thread in batches of n; each batch gives one picture of
// the frame's format with less noise (average) or more signal (additive).
//
// Batches: the first accepted frame of a batch is its reference. With alignment on,
// every further frame is laid onto it: planet (type 1) by the translation that phase
// correlation (Hanning window, the frame matcher's translation step) finds between the
// whole frames; deep sky (type 2) by the similarity that matches its stars to the
// reference's (star_matcher.h). Frames are resampled bilinearly. Additive (mode 1): the
// sum of the batch, clamped to the samples' maximum; average (mode 2): the rounded mean.
//
// Frames enter through pixwork_livestack_add with the frame path's three arguments: a
// pixwork_frame record (rows bottom-up, its own stride, 24 or 48 bits a pixel, `bits`
// significant), a time stamp and the caller's value. They are copied into a bounded
// queue of 4 frames (the oldest dropped when full), so the caller never waits for
// stacking; the three arguments come back unchanged in the callback of that frame
// (the record pointer is only handed back, never read after add returned).
#pragma once

#include "pixwork/pixwork_frame.h"

#include <cstdint>

// Event kinds of the result callback.
inline constexpr int32_t PIXWORK_LIVESTACK_STACKED = 0;         // a batch is complete: `stacked` describes it
inline constexpr int32_t PIXWORK_LIVESTACK_FORMAT_CHANGED = 1;  // the batch restarts at this frame
inline constexpr int32_t PIXWORK_LIVESTACK_FEW_STARS = 2;       // deep sky, aligning: under 5 stars; left out
inline constexpr int32_t PIXWORK_LIVESTACK_NOT_ALIGNED = 3;     // no transform found; left out

inline constexpr int32_t PIXWORK_LIVESTACK_ADDITIVE = 1;
inline constexpr int32_t PIXWORK_LIVESTACK_AVERAGE = 2;
inline constexpr int32_t PIXWORK_LIVESTACK_PLANET = 1;
inline constexpr int32_t PIXWORK_LIVESTACK_DEEP_SKY = 2;

// Called on the stacker's thread, without any stacker lock held (it may call the
// setters): (context, the three arguments of the frame that completed a batch or
// failed, event kind, the stacked frame for kind 0 or null). `stacked` and its rows
// belong to the stacker and are valid during the call; it has the frame's format.
using PixworkLivestackResult = void (*)(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value,
                                        int32_t kind, const pixwork_frame* stacked);

// A new stacker, or null for a mode other than 1 or 2, a type other than 1 or 2, or no
// memory. Alignment is on and a batch is 10 frames until set otherwise.
void* pixwork_livestack_new(int32_t mode, int32_t type, PixworkLivestackResult result, void* context);
// From any thread at any time; both take effect from the next frame taken. setnum
// refuses counts outside 1..99 and keeps the previous one: 0 when taken, -1 refused.
void pixwork_livestack_setalign(void* stacker, int32_t on);
int32_t pixwork_livestack_setnum(void* stacker, int32_t n);
// Starts the stacker's thread and accepts frames from then on. Once per stacker.
void pixwork_livestack_start(void* stacker);
// Copies the frame into the queue (ignored before start, after stop, for a null
// stacker or record and for a record of no valid format).
void pixwork_livestack_add(void* stacker, const pixwork_frame* frame, int64_t timestamp, intptr_t value);
// Stops accepting frames and joins the stacker's thread after the frame in progress;
// a partial batch is dropped. When it returns, no callback runs and none will. From a
// callback it only ends the thread after that callback.
void pixwork_livestack_stop(void* stacker);
// Stops when needed and frees the stacker; null is a no-op. Never from a callback.
void pixwork_livestack_delete(void* stacker);

namespace pixwork::live {
// Tests: while held, the stacker's thread takes no frame from its queue.
void HoldLivestackForTest(void* stacker, bool held);
}  // namespace pixwork::live

// Live focus stacking: frames of a running camera, pushed while the user turns the
// focus, fused on the engine's own thread into one picture that is sharp everywhere.
//
// Modes: 0 selection (per pixel the frame of the highest focus measure; the choice is
// smoothed by a 5 x 5 majority before the colours are taken), 1 weighted (running mean
// weighted by the focus measure to the fourth power), 2 fast selection (the choice
// made on a 4x reduced frame and enlarged). The focus measure is the Gaussian-smoothed (sigma 2)
// squared Laplacian of Y. -1 and -2 are modes 1 and 2 delivering 32-bit pixels (fourth
// byte 0); 0..2 deliver 24-bit pixels. Every frame is first aligned onto the run's
// first frame in whole pixels, by the frame matcher's translation step against the
// last fused frame (shifts added up), and skipped when it cannot be aligned. Frames of 16-bit samples fuse at their depth and give results
// scaled down by their significant bits.
//
// Frames enter through EdfPushFrame (the `edfFeed` of pxop_init): (engine, rows
// bottom-up with the bitmap stride, width, height, bits per sample 8..16, 0). The first
// frame after start fixes the run's size and depth; later frames of another one are
// dropped and reported once with error code 3.
#pragma once

#include <cstdint>

// Called on the engine's thread after each fused frame: (context, width, height,
// frames fused so far). No engine lock is held: it may call pixwork_edf_readdata.
using PixworkEdfResult = void (*)(void* context, int32_t width, int32_t height, int32_t framesFused);
// Called on the engine's thread: 2 no memory (the engine then fuses no more), 3 a frame
// of another size or depth than the run's first.
using PixworkEdfError = void (*)(void* context, int32_t code);

inline constexpr int32_t PIXWORK_EDF_NO_MEMORY = 2;
inline constexpr int32_t PIXWORK_EDF_FORMAT_CHANGED = 3;

// A new engine, or null for a mode outside -2..2 or no memory. Callbacks may be null.
void* pixwork_edf_new(int32_t mode, PixworkEdfResult result, PixworkEdfError error, void* context);
// Starts the engine's thread and accepts frames from then on. Once per engine: a
// stopped engine stays stopped.
void pixwork_edf_start(void* engine);
// Stops accepting frames and joins the engine's thread after the frame in progress.
// When it returns, no callback of this engine runs and none will. From a callback it
// only ends the thread after that callback.
void pixwork_edf_stop(void* engine);
// Stops when needed and frees the engine; null is a no-op. Never from a callback.
void pixwork_edf_delete(void* engine);
// Copies the newest result into `rows` (bottom-up rows of the run's first frame's size,
// `stride` bytes apart, 24 or 32 bits a pixel as the mode gives), from any thread, also
// during fusion. 0 when copied; -1, with nothing written, for a null engine or rows, a
// stride below the row's bytes, or no result yet.
int32_t pixwork_edf_readdata(void* engine, void* rows, int32_t stride);
// The frame entry: copies the frame into the engine's one-slot input (replacing one not
// yet fused, so the caller never waits for fusion) and wakes the engine's thread.
// Ignored before start, after stop, for a null engine or rows and for invalid sizes.
void EdfPushFrame(void* engine, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved);

namespace pixwork::live {
// Tests: while held, the engine's thread takes no frame from its input.
void HoldEdfForTest(void* engine, bool held);
// Tests: no frame waits and none is being fused (its result callback has returned).
bool EdfIdleForTest(void* engine);
// Tests: the next frame the engine takes runs out of memory.
void FailNextEdfFrameForTest(void* engine);
}  // namespace pixwork::live

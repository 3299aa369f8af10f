// Live stitching: frames of a running camera, fed while the user moves the specimen,
// placed into one growing canvas on the stitcher's own thread.
//
// Placement: each frame is matched against the previous placed frame by phase
// correlation on grey copies reduced by powers of two to at most 640 pixels wide; the
// correlation peak is the match score. Score 0.3 and above places the frame (match 1),
// 0.1 and above places it too (match 2), below that it is not placed (match 3) and the
// next frame is matched against the canvas at the last placed position instead; the
// first frame placed again then reports match 4. Shifts add up in whole full-size
// pixels. The frame is written over the canvas with a feathered edge where the canvas
// was covered already (over min(w, h) / 16 pixels, at most 32; the frame's interior
// wins). A rolling-shutter camera (the global-shutter flag clear) skews the rows of a
// fast-moving frame: a frame that moved by more than a quarter of its width or height
// since the previous frame is matched and reported but not written.
//
// Canvas: 24-bit, bottom-up as a bitmap (all y values count from the canvas bottom),
// 4w x 4h at first with the first frame at (2w, 2h), filled with the background (0 a
// checker of 16-pixel squares, 1 white, 2 black). A frame that comes within half a
// frame of an edge grows the canvas by 2w or 2h on that side (state 3 while it grows,
// then 0; the canvas coordinates of everything move with it). The canvas costs 4 bytes
// a pixel (the pixels and their covered mark); it grows no further past 32768 pixels a
// side or the memory budget (state 4, reported once; frames are then clipped to it).
// Running out of memory gives state 2 and the stitcher places no more frames; a frame
// of another size than the stitcher's gives state 1 once and is not placed.
//
// Threads and ownership: the feed (StitchPushFrame, the `stitchFeed` of pxop_init)
// runs on the capture engine's thread: it copies the frame into a one-frame mailbox
// (the newest wins, replaced frames are counted) and returns at once, so the engine
// never waits for matching. One worker thread, started by start and joined by stop or
// delete, owns the matching state, places frames and runs both callbacks, holding no
// lock around them. The canvas is guarded by one mutex: the worker writes under it,
// readdata and stop take it. New, start, stop, setbudget and delete run on the owner's
// thread, never from a callback; readdata on any thread. The stitcher owns its canvas;
// the block stop answers belongs to the caller (free()).
#pragma once

#include "rastio/dib_layout.h"

#include <cstdint>

// Match states of the progress callback.
inline constexpr int32_t PIXWORK_STITCH_MATCHED = 1;     // placed, score >= 0.3
inline constexpr int32_t PIXWORK_STITCH_WEAK = 2;        // placed, score >= 0.1
inline constexpr int32_t PIXWORK_STITCH_LOST = 3;        // not placed
inline constexpr int32_t PIXWORK_STITCH_FOUND_AGAIN = 4; // the first placed after a loss

// Codes of the state callback.
inline constexpr int32_t PIXWORK_STITCH_RUNNING = 0;
inline constexpr int32_t PIXWORK_STITCH_FAILED = 1;
inline constexpr int32_t PIXWORK_STITCH_NO_MEMORY = 2;
inline constexpr int32_t PIXWORK_STITCH_GROWING = 3;
inline constexpr int32_t PIXWORK_STITCH_CANVAS_LIMIT = 4;

// Largest canvas side.
inline constexpr int32_t PIXWORK_STITCH_MAX_SIDE = 32768;

// After each frame on the worker, and once from stop with `finished` 1: (context, 0,
// 0, canvas width, canvas height, 0, 0, frames placed, frame x, frame y from the
// canvas bottom, match state, score 0..1, content changed, finished).
using PixworkStitchProgress = void (*)(void* context, int32_t, int32_t, int32_t canvasWidth, int32_t canvasHeight,
                                       int32_t, int32_t, int32_t framesPlaced, int32_t frameX, int32_t frameY,
                                       int32_t match, float score, int32_t contentChanged, int32_t finished);
// On the worker: (context, code) with the codes above.
using PixworkStitchState = void (*)(void* context, int32_t code);

// A new stitcher for frames of width x height (1..8192, so that the first canvas fits),
// background 0..2 (other values read as the checker), or null for other sizes or no
// memory. Callbacks may be null.
void* pixwork_stitch_new(bool globalShutter, int32_t frameWidth, int32_t frameHeight, int32_t background,
                         PixworkStitchProgress progress, PixworkStitchState state, void* context);
// The memory budget of the canvas in bytes (the program's image memory budget), before
// start; 0 restores the default of 4 GiB.
void pixwork_stitch_setbudget(void* stitcher, uint64_t bytes);
// Starts the worker and accepts frames from then on. Once: a stopped stitcher stays
// stopped.
void pixwork_stitch_start(void* stitcher);
// The frame entry: (stitcher, rows bottom-up with the bitmap stride, width, height,
// bits per sample 8..16, 0); three samples a pixel, two bytes each above 8 bits.
// Ignored before start, during and after stop, for a null stitcher or rows and for
// invalid sizes.
void StitchPushFrame(void* stitcher, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved);
// Renders the canvas rectangle (left, bottom counted from the canvas bottom, width,
// height) into `rows`: bottom-up 24-bit rows of width x height with the bitmap stride,
// by area resampling when neither side grows, else by the nearest pixel. 0 when
// rendered; -1, with nothing written, for a null stitcher or rows, a size below 1, a
// rectangle not inside the canvas, or a stopped stitcher.
int32_t pixwork_stitch_readdata(void* stitcher, void* rows, int32_t width, int32_t height, int32_t left,
                                int32_t bottom, int32_t sourceWidth, int32_t sourceHeight);
// The same into rows `stride` bytes apart (at least 3 x width), so that a part of a
// larger picture can be rendered again in place; -1 also for a shorter stride.
int32_t pixwork_stitch_readrows(void* stitcher, void* rows, int32_t stride, int32_t width, int32_t height,
                                int32_t left, int32_t bottom, int32_t sourceWidth, int32_t sourceHeight);
// Stops accepting frames, joins the worker after the frame in progress and releases
// the canvas. With keep, answers the canvas as a 24-bit block from pxop_init's
// allocation function, cropped to the bounding box of the placed frames with auto-crop;
// null without keep, when no frame was placed, on a second stop or without memory.
// Then reports the finished progress (the answer's size, without one the canvas's).
BITMAPINFOHEADER* pixwork_stitch_stop(void* stitcher, bool keep, bool autoCrop);
// Stops when needed and frees the stitcher; null is a no-op.
void pixwork_stitch_delete(void* stitcher);

namespace pixwork::live {
// Frames the mailbox replaced before the worker took them, since start.
uint64_t ReplacedStitchFrames(void* stitcher);
// The grey copy of 8-bit blue-green-red rows reduced by `reduction` (a power of two,
// 2..16, that divides width and height): `out` gets height / reduction rows of width /
// reduction grey levels, `outStride` bytes apart. Equal to OpenCV's area resampling of
// the colour rows followed by its grey conversion, to the last level.
void ReduceToGrey(const uint8_t* rows, size_t stride, int32_t width, int32_t height, int32_t reduction,
                  uint8_t* out, size_t outStride);
// Tests: while held, the worker takes no frame from its mailbox.
void HoldStitchForTest(void* stitcher, bool held);
// Tests: the next frame the worker takes runs out of memory.
void FailNextStitchFrameForTest(void* stitcher);
}  // namespace pixwork::live

// The focus-stacking engine: one job thread for the program's whole run that fuses a
// series of frames taken at different focus positions into one picture sharp
// everywhere. Jobs are frames in memory or image files; progress, the request for the
// result buffer, the result and failures come back through the submitter's callback,
// on the job thread. Qt-free: the progress dialog calls these plain functions.
//
// Ownership and locks (stated once, here):
// - One process-wide command block `EdfJob`, written by the submitting thread and
//   copied by the job thread, both under the engine lock (a std::mutex guarding the
//   block and nothing else). The job thread works on its copy only.
// - Two auto-reset events: the start event wakes the job thread; the idle event (set
//   while no command is in flight) hands the right to fill the block to exactly one
//   waiting submitter, canceller or stopper at a time.
// - The running flag: set when a command is handed over, cleared by edf_cancel and
//   edf_engine_stop to ask the job to stop, cleared by the job thread when a command
//   is done; read without the lock by the job (and the workers of a pyramid job),
//   which end with code -4 at their next poll.
// - Frame rows, paths and the result buffer belong to the submitter and must stay
//   valid until the job's final callback; after it the engine touches none of them.
// - Every wait goes through the clock of platform/win, so tests run on virtual time.
#pragma once

#include <cstddef>
#include <cstdint>

// The six option words of a job; their meaning depends on the method:
//   word   methods 0 and 1        method 2                  method 3
//   0      output gain % 10..240  automatic reference 0/1   depth-map recovery 1..5
//   1      detail gain % 10..240  -                         island removal 1..9
//   2      background gain %      -                         low-pass filter 100..400
//   3      -                      -                         high-pass filter 600..900
//   4      -                      -                         contrast 1..9
//   5      maximum rotation of alignment 2, tenths of a degree 1..100 (all methods)
struct EdfOptions {
  int32_t word[6];
};

// (first, width, height, user, code) -> buffer. `first` is null, the result buffer or
// a frame index, as the code says; the answer is read only for code 1000.
using EdfCallback = void* (*)(uintptr_t first, uint32_t width, uint32_t height, uint64_t user, int32_t code);

// Callback codes. 0..100 with a null `first` are progress in percent.
inline constexpr int32_t kEdfDone = 0;            // final: first = the result, width, height
inline constexpr int32_t kEdfAskResult = 1000;    // files: answer a buffer of 40 + height x stride bytes, or null
inline constexpr int32_t kEdfFrameTaken = 1001;   // first = index of a frame in memory the stacker took in
inline constexpr int32_t kEdfNoMatch = -1;        // no frame besides the reference was matched (method 2)
inline constexpr int32_t kEdfNotRunnable = -2;    // a method this engine does not have, or arguments it cannot use
inline constexpr int32_t kEdfNoMemory = -3;       // out of memory, no job thread, or the result buffer refused
inline constexpr int32_t kEdfCancelled = -4;      // the running flag was cleared
inline constexpr int32_t kEdfOpenFailed = -8;     // first = index of the file that did not open
inline constexpr int32_t kEdfSizeDiffers = -9;    // first = index of the file whose size differs from the first's
inline constexpr int32_t kEdfNot24Bit = -10;      // a file is not 24-bit colour
inline constexpr int32_t kEdfTooManyFrames = -11; // a count of 0 or above the limit (512; 256 for method 3)

// Commands of the block.
inline constexpr int32_t kEdfQuit = 0;
inline constexpr int32_t kEdfNoOp = 1;
inline constexpr int32_t kEdfStackImages = 256;
inline constexpr int32_t kEdfStackFiles = 257;

inline constexpr size_t kEdfMaxFrames = 512;
// The depth map of method 3 keeps the frame number in 8 bits.
inline constexpr size_t kEdfMaxDepthMapFrames = 256;

// The command block. `mode`: bits 0-7 the method (0, 1, 2, 3), bits 8-11 the alignment
// (0 none, 1 shift + scale, 2 shift + scale + rotation), other bits ignored.
struct EdfJob {
  int32_t command;
  uint64_t user;                     // handed back as every callback's `user`
  int32_t width;                     // images: frame size; files: 0
  int32_t height;
  int32_t mode;
  EdfOptions options;
  EdfCallback callback;
  const void* frames[kEdfMaxFrames]; // images: first byte of each frame's rows; files: UTF-8 paths
  uint8_t* result;                   // images: the caller's result rows; files: null
  uint64_t count;                    // 1..512
};

// Frames and results are 24-bit rows B, G, R, laid out as in a bitmap, each row padded
// to 4 bytes.
constexpr size_t EdfStride(int64_t width) { return size_t((width * 24 + 31) / 32 * 4); }

// Called once at program start: FFTW's planner made thread-safe and, with more than
// one processor, its threads; the command block, events and lock; the job thread (a
// failure to start it is kept in mind: every submission then ends at once with -3).
void edf_engine_start();
// Called once at exit: stops the running job (-4), ends the job thread, releases
// FFTW's threads. Returns at once when there is no job thread.
void edf_engine_stop();

// Stacks `count` frames of width x height in memory into `result` (height x stride
// bytes). Waits while another job runs. A count of 0 or above the limit, null frames
// or result, or a size below 1 end at once, on the calling thread, with one final
// callback (-11, or -2) and nothing is handed over. `options` is copied (null: zeros);
// a null callback, which could hear nothing, submits nothing.
void edf_submit_images(const uint8_t* const* frames, uint64_t count, int32_t width, int32_t height, int32_t mode,
                       const EdfOptions* options, uint8_t* result, EdfCallback callback, uint64_t user);
// Stacks `count` image files of one size (24-bit colour); the result goes into the
// buffer that code 1000 answers, as a packed bitmap (the first file's 40-byte header,
// then the rows). The paths are not copied: they must stay valid until the job ends.
void edf_submit_files(const char* const* paths, uint64_t count, int32_t mode, const EdfOptions* options,
                      EdfCallback callback, uint64_t user);
// Ends the running job (-4, if one runs) and returns with the engine idle.
void edf_cancel();

// Test settings, read by edf_engine_start (and by the worker rule of the pyramid
// methods): the processor count to assume (0: the machine's), and a job thread that
// cannot be created.
void edf_set_processor_count(uint32_t count);
void edf_set_job_thread_refused(bool refused);
// The processor count in force: the setting, else the machine's online processors.
uint32_t edf_processor_count();

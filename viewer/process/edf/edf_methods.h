// What a stacking method gets from the job thread, and the table through which the
// job thread finds the method of a job.
//
// Adding a method: write its two runs (frames in memory, image files) over `EdfRun`
// and give it a row of `kEdfMethods` in edf_engine.cpp. A run reports through
// `EdfRun::report` and ends with exactly one final report (Done or Fail); it polls
// `EdfRun::Running()` between stages and inside long loops and ends with -4 when it
// is clear. An exception leaving a run ends the job with -3 (no memory) or -2.
//
// The pyramid stacker's methods 0, 1 and 3 take the same road: a row each, whose runs
// build the stacker (marked for the depth map for method 3) on the job thread and hand
// it to edf_run_pyramid_images / edf_run_pyramid_files, which load, align, decompose
// frame by frame, fuse and write the result with the job's progress and its checks of
// the running flag between the steps. The stacker's workers read `EdfRun::running`
// and take their number from `edf_processor_count()`.
#pragma once

#include "edf_engine.h"
#include "edf_pixwork_calls.h"
#include "rastio/dib_layout.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The callbacks of one job. After the final one (Done or Fail) every further report
// is dropped, so a job never reports after its end whatever its steps do.
class EdfReport {
 public:
  EdfReport(EdfCallback callback, uint64_t user) : callback_(callback), user_(user) {}

  void Progress(int32_t percent);
  void FrameTaken(uint64_t index);
  // Code 1000: the buffer for the result bitmap of width x height, or null.
  uint8_t* AskResultBuffer(int32_t width, int32_t height);
  void Done(const void* result, int32_t width, int32_t height);
  void Fail(int32_t code, uintptr_t first = 0);
  bool Ended() const { return ended_; }

 private:
  void* Call(uintptr_t first, uint32_t width, uint32_t height, int32_t code);

  EdfCallback callback_;
  uint64_t user_;
  bool ended_ = false;
};

// Where a method polls the running flag (tests watch the polls to cancel at a stage).
enum class EdfStage : uint8_t { kFrame, kTransform, kSharpness, kSmoothing, kAccumulation };

// One job as a method runs it, on the job thread.
struct EdfRun {
  const std::atomic<int32_t>& running;
  EdfReport& report;
  EdfPixworkCalls calls;  // read once when the job started
  // Tests only: called at every poll, before the flag is read.
  void (*watch)(EdfStage stage, void* context) = nullptr;
  void* watch_context = nullptr;

  bool Running() const { return running.load(std::memory_order_relaxed) != 0; }
  // Polls the flag; reports -4 when it is clear. True while the job may go on.
  bool GoOn(EdfStage stage) {
    if (watch) watch(stage, watch_context);
    if (Running()) return true;
    report.Fail(kEdfCancelled);
    return false;
  }
};

// A method's runs of the two kinds of job, on the job thread's copy of the block.
struct EdfMethodRow {
  int32_t method;
  void (*images)(const EdfJob& job, EdfRun& run);
  void (*files)(const EdfJob& job, EdfRun& run);
};

// The pyramid stacker's steps as a job runs them. A step that fails has reported its
// code (-3; loading also -4, -8, -9, -10) and answers false; the job then ends.
class EdfPyramidSteps {
 public:
  // Loading reports its own progress (and 1001 per frame in memory).
  virtual bool LoadImages(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height) = 0;
  virtual bool LoadFiles(const char* const* paths, int32_t count) = 0;
  // alignment 1 shift + scale, 2 with rotation up to `max_angle` hundredths of a degree.
  virtual void AlignFrames(int32_t alignment, int32_t max_angle) = 0;
  virtual bool PreparePyramid() = 0;
  // The method's per-frame step: selecting (methods 0, 3) or accumulating (method 1).
  virtual bool StackFrame(int32_t frame) = 0;
  // The method's fusion with the job's option words.
  virtual bool Fuse(const EdfOptions& options) = 0;
  // The fused W x H pixels as 24-bit rows of the bitmap stride.
  virtual bool WriteResult(uint8_t* rows) = 0;
  // After loading: the frame size, and the first file's 40-byte header (file jobs).
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual const BITMAPINFOHEADER& FirstFileHeader() const = 0;

 protected:
  ~EdfPyramidSteps() = default;
};

// An image file opened by Rastio (a packed bitmap), freed with Rastio_Free.
struct EdfRastioFree {
  void operator()(BITMAPINFOHEADER* dib) const;
};
using EdfOpenedBitmap = std::unique_ptr<BITMAPINFOHEADER, EdfRastioFree>;
// Opens a file by its UTF-8 path with a zeroed scratch record; null when it fails.
EdfOpenedBitmap edf_open_image_file(const void* path);

// A pyramid job of frames in memory, into the job's result rows.
void edf_run_pyramid_images(const EdfJob& job, EdfRun& run, EdfPyramidSteps& stacker);
// A pyramid job of image files, into the buffer the callback answers to code 1000.
void edf_run_pyramid_files(const EdfJob& job, EdfRun& run, EdfPyramidSteps& stacker);

// The simple method: every frame aligned to frames[0] by the matcher, weighted by its
// high-boost energy and averaged, the mean sharpened once more. Writes height rows
// of the bitmap stride into `destination`. `span` is the share of the progress this
// step covers (100 for frames in memory, 90 for files). True on success (the caller
// reports the result); false after the failure has been reported.
bool edf_align_fuse(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height, uint8_t* destination,
                    EdfRun& run, int32_t span);

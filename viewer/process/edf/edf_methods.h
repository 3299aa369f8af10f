// What a stacking method gets from the job thread, and the table through which the
// job thread finds the method of a job.
//
// Adding a method: write its two runs (frames in memory, image files) over `EdfRun`
// and give it a row of `kEdfMethods` in edf_engine.cpp. A run reports through
// `EdfRun::report` and ends with exactly one final report (Done or Fail); it polls
// `EdfRun::Running()` between stages and inside long loops and ends with -4 when it
// is clear. An exception leaving a run ends the job with -3 (no memory) or -2. The
// pyramid stacker's methods 0, 1 and 3 take the same road: a row each, whose runs
// build the stacker on the job thread, load, align, decompose and fuse, and whose
// workers read `EdfRun::running` and `edf_processor_count()`.
#pragma once

#include "edf_engine.h"
#include "edf_pixwork_calls.h"

#include <atomic>
#include <cstdint>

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

// The simple method: every frame aligned to frames[0] by the matcher, weighted by its
// high-boost energy and averaged, the mean sharpened once more. Writes height rows
// of the bitmap stride into `destination`. `span` is the share of the progress this
// step covers (100 for frames in memory, 90 for files). True on success (the caller
// reports the result); false after the failure has been reported.
bool edf_align_fuse(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height, uint8_t* destination,
                    EdfRun& run, int32_t span);

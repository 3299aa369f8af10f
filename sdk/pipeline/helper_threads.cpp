/*
 * Splits the rows of one frame between the driving thread and up to three waiting helper threads.
 * PL_Start creates the threads and their events; RunFrameBands stores the job and the bands in the
 * pipeline, sets the work events, runs the last share itself and waits for the done event.
 * HelperLoop runs its share and counts itself in ThreadsDone, and the helper that completes the
 * count sets DoneEvent. The job is stored before the work events are set and cleared after the
 * wait, so the events order each hand-over.
 */
#include "pipeline/helper_threads.h"

#include <exception>
#include <system_error>

#include "base/log/trace_log.h"
#include "pipeline/band_road.h"
#include "catalogue/model_record.h"
#include "win/clock.h"

namespace ostrel {

namespace {

template <typename S>
void RunBandOf(Pipeline& p, const PlBandJob& job, S* start, int32_t first_row, int32_t rows,
               int32_t (*counts)[256]) {
  // The branch not taken is discarded at compile time, so each stage function meets only its own
  // sample type.
  if constexpr (sizeof(S) == 1) {
    RunBandStages8(p, job, start, first_row, rows, counts);
  } else {
    RunBandStages16(p, job, start, first_row, rows, counts);
  }
}

template <typename S>
uint32_t HelperLoop(PlThreadParam* param) {
  OSTREL_TRACE("%s: <--", "threadBottom");
  Pipeline& p = *param->Owner;
  const uint32_t i = param->Index;
  while (p.Running.load() != 0) {
    // The event resets itself, so one Set gives one pass. Running is read again after the wait
    // because a stop also wakes the helper.
    p.WorkEvent[i]->Wait(INFINITE);
    if (p.Running.load() != 0 && p.BandJob != nullptr) {
      try {
        if (p.BandJob->Road != nullptr) {
          RunRoadPart(p, *p.BandJob, i, p.HelperCounts[i]);
        } else {
          const uint32_t rows = p.BandRows[i];
          RunBandOf<S>(p, *p.BandJob, static_cast<S*>(p.BandStart[i]), int32_t(i * rows), int32_t(rows),
                       p.HelperCounts[i]);
        }
      } catch (const std::exception& e) {
        // A failed stage leaves its band as it is; the frame and the process go on.
        OSTREL_TRACE_ERROR("%s: %s", "threadBottom", e.what());
      }
    }
    // Counted also when PL_Stop woke us, so nobody waits for this helper.
    if (p.ThreadsDone.fetch_add(1) + 1 == p.ThreadCount.load() && p.DoneEvent) p.DoneEvent->Set();
  }
  OSTREL_TRACE("%s: -->", "threadBottom");
  return 0;
}

template <typename S>
uint32_t RunFrameBands(Pipeline& p, const PlBandJob& job, S* dest, size_t row, int32_t (*own)[256]) {
  const int32_t h = job.Height;
  const uint32_t n = p.ThreadHandle[0].joinable() ? p.ThreadCount.load() : 0;
  // The road's parts: helper i takes part i, this thread the last.
  PlRoad* road = job.Road;
  if (road != nullptr) SplitRoad(p, *road, n + 1);
  if (n == 0) {
    if (road != nullptr) RunRoadPart(p, job, 0, own); else RunBandOf<S>(p, job, dest, 0, h, own);
    return 0;
  }
  p.BandJob = &job;
  p.BandGrey = job.Grey ? 1 : 0;
  // With 45 rows and 3 helpers u is 11: the helpers take rows 0 to 32 and this thread 33 to 44,
  // remainder included. With fewer than n + 1 rows u is 0 and this thread runs them all.
  const uint32_t u = uint32_t(h) / (n + 1);
  for (uint32_t i = 0; i < n; ++i) {
    p.BandRows[i] = u;
    p.BandStart[i] = road == nullptr ? dest + size_t(i) * u * row : nullptr;
  }
  for (uint32_t i = 0; i < n; ++i) p.WorkEvent[i]->Set();
  const uint32_t first = n * u;
  if (road != nullptr) {
    RunRoadPart(p, job, n, own);
  } else {
    RunBandOf<S>(p, job, dest + size_t(first) * row, int32_t(first), h - int32_t(first), own);
  }
  // job belongs to the caller, so the helpers must be done with it before this function returns.
  p.DoneEvent->Wait(INFINITE);
  p.ThreadsDone.store(0);
  p.BandJob = nullptr;
  return n;
}

}  // namespace

bool PlStartStdThread(std::thread& handle, uint32_t (*entry)(PlThreadParam*), PlThreadParam* param) {
  try {
    handle = std::thread(entry, param);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

uint32_t PL_Start(Pipeline* p, uint32_t logical_cpus, PlThreadStarter starter) {
  if (p == nullptr || p->Running.load() != 0) return 0;
  // hardware_concurrency may answer 0 when it cannot tell, which then counts as fewer than 4 and
  // starts no helper.
  if (logical_cpus == 0) logical_cpus = std::thread::hardware_concurrency();
  if (PlIsMono(*p) || PlHasIsp(*p) || p->MultiThread == 0 || logical_cpus < 4) return 0;
  const uint32_t wanted = logical_cpus < 8 ? 1 : 3;
  // Must come before the first thread starts, since a helper that finds Running at 0 leaves its
  // loop at once.
  p->Running.store(1);
  p->ThreadsDone.store(0);
  p->ThreadCount.store(0);
  p->DoneEvent = std::make_unique<win::Event>(win::Event::ResetMode::kAuto);
  uint32_t (*entry)(PlThreadParam*) = p->Form16 ? &threadBottom16 : &threadBottom;
  for (uint32_t k = 0; k < wanted; ++k) {
    // If the second of three starts fails, the third reuses index 1 and the count ends at 2,
    // leaving no gap.
    const uint32_t i = p->ThreadCount.load();
    p->ThreadParam[i] = {p, i};
    p->WorkEvent[i] = std::make_unique<win::Event>(win::Event::ResetMode::kAuto);
    if (starter(p->ThreadHandle[i], entry, &p->ThreadParam[i])) {
      p->ThreadCount.store(i + 1);
    } else {
      p->WorkEvent[i].reset();
      p->ThreadParam[i] = {};
    }
  }
  OSTREL_TRACE("%s: thread = %u", "PL_Start", p->ThreadCount.load());
  if (p->ThreadCount.load() == 0) {
    p->Running.store(0);
    p->DoneEvent.reset();
  }
  return p->ThreadCount.load();
}

uint32_t threadBottom(PlThreadParam* param) { return HelperLoop<uint8_t>(param); }
uint32_t threadBottom16(PlThreadParam* param) { return HelperLoop<uint16_t>(param); }

uint32_t RunFrameBands8(Pipeline& p, const PlBandJob& job, uint8_t* dest, size_t row_samples,
                        int32_t (*own)[256]) {
  return RunFrameBands(p, job, dest, row_samples, own);
}
uint32_t RunFrameBands16(Pipeline& p, const PlBandJob& job, uint16_t* dest, size_t row_samples,
                         int32_t (*own)[256]) {
  return RunFrameBands(p, job, dest, row_samples, own);
}

}  // namespace ostrel

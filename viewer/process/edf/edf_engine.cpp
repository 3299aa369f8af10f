#include "edf_engine.h"

#include "edf_kernels.h"
#include "edf_methods.h"
#include "rastio/dib_layout.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "win/event.h"
#include "win/no_destructor.h"
#include "win/thread.h"

#include <fftw3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

struct EdfEngineState {
  std::mutex lock;  // guards job and alive
  EdfJob job{};
  bool alive = false;  // a job thread runs; under lock, mirrored in has_thread
  win::Event start{win::Event::ResetMode::kAuto, false};
  win::Event idle{win::Event::ResetMode::kAuto, true};
  std::atomic<int32_t> running{0};
  std::atomic<bool> has_thread{false};
  // Touched only by edf_engine_start and edf_engine_stop (program start and exit).
  std::unique_ptr<win::Thread> thread;
  bool fftw_threads = false;
};

EdfEngineState& Engine() {
  static win::NoDestructor<EdfEngineState> state;
  return *state;
}

std::atomic<uint32_t> g_edf_processors{0};
std::atomic<bool> g_edf_refuse_thread{false};

// The job thread runs only jobs: it lowers its own priority once, 5 nice steps below
// the process's (raising it back later would need a privilege). Best effort.
void LowerJobThreadPriority() {
  errno = 0;
  const int process_nice = getpriority(PRIO_PROCESS, id_t(getpid()));
  if (process_nice == -1 && errno != 0) return;
  (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), std::min(process_nice + 5, 19));
}

// ---- the simple method's two jobs ----

void ChooseReference(std::vector<const uint8_t*>& frames, int32_t width, int32_t height, const EdfRun& run) {
  const int r = run.calls.entropy(frames.data(), int(frames.size()), width, height);
  if (r > 0 && size_t(r) < frames.size()) std::swap(frames[0], frames[size_t(r)]);
}

void StackImagesSimple(const EdfJob& job, EdfRun& run) {
  std::vector<const uint8_t*> frames(job.count);
  for (size_t i = 0; i < job.count; ++i) frames[i] = static_cast<const uint8_t*>(job.frames[i]);
  if (job.options.word[0] != 0) ChooseReference(frames, job.width, job.height, run);
  if (edf_align_fuse(frames.data(), int32_t(job.count), job.width, job.height, job.result, run, 100)) {
    run.report.Done(job.result, job.width, job.height);
  }
}

void StackFilesSimple(const EdfJob& job, EdfRun& run) {
  const size_t count = job.count;
  std::vector<EdfOpenedBitmap> opened;  // every bitmap stays open until the job ends
  std::vector<const uint8_t*> frames;
  BITMAPINFOHEADER first{};
  for (size_t i = 0; i < count; ++i) {
    EdfOpenedBitmap dib = edf_open_image_file(job.frames[i]);
    if (!dib) return run.report.Fail(kEdfOpenFailed, i);
    const BITMAPINFOHEADER header = dib_layout::HeaderOf(dib.get());
    const dib_layout::Layout layout = dib_layout::LayoutOf(header);
    if (header.biBitCount != 24 || !layout.valid) return run.report.Fail(kEdfNot24Bit);
    if (i == 0) {
      first = header;
    } else if (header.biWidth != first.biWidth || header.biHeight != first.biHeight) {
      return run.report.Fail(kEdfSizeDiffers, i);
    }
    if (!run.GoOn(EdfStage::kFrame)) return;
    run.report.Progress(int32_t(10 * (i + 1) / count));
    frames.push_back(reinterpret_cast<const uint8_t*>(dib.get()) + layout.pixelOffset);
    opened.push_back(std::move(dib));
  }
  const int32_t width = first.biWidth;
  const int32_t height = first.biHeight;
  uint8_t* buffer = run.report.AskResultBuffer(width, height);
  if (buffer == nullptr) return run.report.Fail(kEdfNoMemory);
  // The result is a packed bitmap with a 40-byte header, as code 1000 announced.
  first.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(buffer, &first, sizeof first);
  if (job.options.word[0] != 0) ChooseReference(frames, width, height, run);
  if (edf_align_fuse(frames.data(), int32_t(count), width, height, buffer + sizeof first, run, 90)) {
    run.report.Done(buffer, width, height);
  }
}

// The stages after loading that both kinds of pyramid job share: colour equalisation
// and alignment when asked for (progress base 30, else 20), the per-frame steps up to
// 95 percent, the fusion; false once the job has ended.
bool RunPyramidStages(const EdfJob& job, EdfRun& run, EdfPyramidSteps& stacker) {
  if (!run.GoOn(EdfStage::kFrame)) return false;
  run.report.Progress(20);
  int32_t base = 20;
  if (const int32_t alignment = (job.mode >> 8) & 0xF) {
    stacker.AlignFrames(alignment, job.options.word[5] * 10);
    // An alignment without memory has reported -3.
    if (run.report.Ended() || !run.GoOn(EdfStage::kFrame)) return false;
    run.report.Progress(30);
    base = 30;
  }
  if (!stacker.PreparePyramid()) return false;
  const int64_t count = int64_t(job.count);
  for (int64_t i = 0; i < count; ++i) {
    if (!stacker.StackFrame(int32_t(i)) || !run.GoOn(EdfStage::kFrame)) return false;
    run.report.Progress(int32_t(base + (95 - base) * i / count));
  }
  if (!stacker.Fuse(job.options) || !run.GoOn(EdfStage::kFrame)) return false;
  run.report.Progress(100);
  return true;
}

// The pyramid methods: a stacker for the job, on the job thread's stack.
template <const EdfStacker::Method& kMethod, bool kDepthMap>
void StackImagesPyramid(const EdfJob& job, EdfRun& run) {
  EdfStacker stacker(kDepthMap, run, kMethod);
  edf_run_pyramid_images(job, run, stacker);
}
template <const EdfStacker::Method& kMethod, bool kDepthMap>
void StackFilesPyramid(const EdfJob& job, EdfRun& run) {
  EdfStacker stacker(kDepthMap, run, kMethod);
  edf_run_pyramid_files(job, run, stacker);
}

// The methods the engine has; a job of a method without a row ends with -2.
constexpr EdfMethodRow kEdfMethods[] = {
    {.method = 0,
     .images = StackImagesPyramid<kEdfSelectedFusion, false>,
     .files = StackFilesPyramid<kEdfSelectedFusion, false>},
    {.method = 1,
     .images = StackImagesPyramid<kEdfWeightedFusion, false>,
     .files = StackFilesPyramid<kEdfWeightedFusion, false>},
    {.method = 2, .images = StackImagesSimple, .files = StackFilesSimple},
    {.method = 3,
     .images = StackImagesPyramid<kEdfDepthMapFusion, true>,
     .files = StackFilesPyramid<kEdfDepthMapFusion, true>},
};

void RunJob(const EdfJob& job, const std::atomic<int32_t>& running) {
  EdfReport report(job.callback, job.user);
  EdfRun run{running, report, edf_pixwork_calls()};
  try {
    const int32_t method = job.mode & 0xFF;
    const auto row = std::find_if(std::begin(kEdfMethods), std::end(kEdfMethods),
                                  [method](const EdfMethodRow& r) { return r.method == method; });
    if (row == std::end(kEdfMethods)) return report.Fail(kEdfNotRunnable);
    (job.command == kEdfStackImages ? row->images : row->files)(job, run);
  } catch (const std::bad_alloc&) {
    report.Fail(kEdfNoMemory);
  } catch (...) {
    report.Fail(kEdfNotRunnable);
  }
  // Every job ends with exactly one final callback, also one whose run forgot it.
  report.Fail(kEdfNotRunnable);
}

uint32_t edf_job_thread() {
  LowerJobThreadPriority();
  EdfEngineState& e = Engine();
  for (;;) {
    e.start.Wait(INFINITE);
    // The block may be refilled as soon as the idle event is set: work on a copy.
    EdfJob job;
    {
      std::lock_guard<std::mutex> hold(e.lock);
      job = e.job;
    }
    if (job.command == kEdfQuit) {
      e.idle.Set();
      return 0;
    }
    if (job.command == kEdfStackImages || job.command == kEdfStackFiles) RunJob(job, e.running);
    e.running.store(0);
    e.idle.Set();
  }
}

// Waits for the right to fill the block. False (with the right passed on) when the
// job thread is gone, so no command is handed to a thread that will never run it.
bool TakeIdle(EdfEngineState& e) {
  if (!e.has_thread.load()) return false;
  e.idle.Wait(INFINITE);
  bool alive;
  {
    std::lock_guard<std::mutex> hold(e.lock);
    alive = e.alive;
  }
  if (!alive) e.idle.Set();
  return alive;
}

void HandOver(EdfEngineState& e, int32_t command) {
  {
    std::lock_guard<std::mutex> hold(e.lock);
    e.job.command = command;
  }
  e.running.store(1);
  e.start.Set();
}

// The code that refuses a job before anything is handed over, or 0.
template <class Entry>
int32_t Refusal(int32_t command, const Entry* const* frames, uint64_t count, int32_t width, int32_t height,
                int32_t mode, const uint8_t* result) {
  const uint64_t limit = (mode & 0xFF) == 3 ? kEdfMaxDepthMapFrames : kEdfMaxFrames;
  if (count == 0 || count > limit) return kEdfTooManyFrames;
  if (frames == nullptr) return kEdfNotRunnable;
  if (command == kEdfStackImages) {
    if (width < 1 || height < 1 || result == nullptr) return kEdfNotRunnable;
    if (std::find(frames, frames + count, nullptr) != frames + count) return kEdfNotRunnable;
  }
  return 0;
}

template <class Entry>
void Submit(int32_t command, const Entry* const* frames, uint64_t count, int32_t width, int32_t height, int32_t mode,
            const EdfOptions* options, uint8_t* result, EdfCallback callback, uint64_t user) {
  if (callback == nullptr) return;  // nobody could hear of the job
  if (const int32_t code = Refusal(command, frames, count, width, height, mode, result)) {
    callback(0, 0, 0, user, code);
    return;
  }
  EdfEngineState& e = Engine();
  if (!TakeIdle(e)) {
    callback(0, 0, 0, user, kEdfNoMemory);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(e.lock);
    EdfJob& job = e.job;
    job.callback = callback;
    job.user = user;
    job.command = command;
    for (uint64_t i = 0; i < count; ++i) job.frames[i] = frames[i];
    job.result = result;
    job.mode = mode;
    job.count = count;
    job.width = width;
    job.height = height;
    job.options = options ? *options : EdfOptions{};
  }
  e.running.store(1);
  e.start.Set();
}

}  // namespace

// ---- the pyramid jobs ----

void edf_run_pyramid_images(const EdfJob& job, EdfRun& run, EdfPyramidSteps& stacker) {
  std::vector<const uint8_t*> frames(job.count);
  for (size_t i = 0; i < job.count; ++i) frames[i] = static_cast<const uint8_t*>(job.frames[i]);
  if (!stacker.LoadImages(frames.data(), int32_t(job.count), job.width, job.height)) return;
  if (!RunPyramidStages(job, run, stacker) || !stacker.WriteResult(job.result)) return;
  run.report.Done(job.result, job.width, job.height);
}

void edf_run_pyramid_files(const EdfJob& job, EdfRun& run, EdfPyramidSteps& stacker) {
  std::vector<const char*> paths(job.count);
  for (size_t i = 0; i < job.count; ++i) paths[i] = static_cast<const char*>(job.frames[i]);
  if (!stacker.LoadFiles(paths.data(), int32_t(job.count)) || !RunPyramidStages(job, run, stacker)) return;
  const int32_t width = stacker.Width();
  const int32_t height = stacker.Height();
  uint8_t* buffer = run.report.AskResultBuffer(width, height);
  if (buffer == nullptr) return run.report.Fail(kEdfNoMemory);
  BITMAPINFOHEADER header = stacker.FirstFileHeader();
  header.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(buffer, &header, sizeof header);
  if (!stacker.WriteResult(buffer + sizeof header)) return;
  run.report.Done(buffer, width, height);
}

// ---- files ----

void EdfRastioFree::operator()(BITMAPINFOHEADER* dib) const { Rastio_Free(dib); }

EdfOpenedBitmap edf_open_image_file(const void* path) {
  if (path == nullptr) return nullptr;
  ImageInfo scratch{};
  return EdfOpenedBitmap(Rastio_Open(static_cast<const char*>(path), &scratch));
}

// ---- EdfReport ----

void* EdfReport::Call(uintptr_t first, uint32_t width, uint32_t height, int32_t code) {
  return callback_(first, width, height, user_, code);
}

void EdfReport::Progress(int32_t percent) {
  if (!ended_) Call(0, 0, 0, percent);
}

void EdfReport::FrameTaken(uint64_t index) {
  if (!ended_) Call(uintptr_t(index), 0, 0, kEdfFrameTaken);
}

uint8_t* EdfReport::AskResultBuffer(int32_t width, int32_t height) {
  if (ended_) return nullptr;
  return static_cast<uint8_t*>(Call(0, uint32_t(width), uint32_t(height), kEdfAskResult));
}

void EdfReport::Done(const void* result, int32_t width, int32_t height) {
  if (ended_) return;
  ended_ = true;  // before the call: a callback that throws still ended the job
  Call(reinterpret_cast<uintptr_t>(result), uint32_t(width), uint32_t(height), kEdfDone);
}

void EdfReport::Fail(int32_t code, uintptr_t first) {
  if (ended_) return;
  ended_ = true;
  Call(first, 0, 0, code);
}

// ---- the engine ----

void edf_engine_start() {
  EdfEngineState& e = Engine();
  if (e.thread) return;
  // pixwork's live engines may plan on other threads at the same time.
  fftwf_make_planner_thread_safe();
  const uint32_t processors = edf_processor_count();
  if (processors > 1 && !e.fftw_threads && fftwf_init_threads() != 0) {
    e.fftw_threads = true;
    fftwf_plan_with_nthreads(int(processors));
  }
  {
    std::lock_guard<std::mutex> hold(e.lock);
    e.job = EdfJob{};
    e.job.command = kEdfNoOp;
    e.alive = false;
  }
  e.start.Reset();
  e.idle.Set();
  e.running.store(0);
  if (g_edf_refuse_thread.load()) return;
  auto thread = std::make_unique<win::Thread>();
  if (!thread->Start(edf_job_thread, win::ThreadOptions::Suspended().WithName("edf-job"))) return;
  {
    std::lock_guard<std::mutex> hold(e.lock);
    e.alive = true;
  }
  e.has_thread.store(true);
  thread->Resume();
  e.thread = std::move(thread);
}

void edf_engine_stop() {
  EdfEngineState& e = Engine();
  if (e.thread) {
    e.running.store(0);
    e.idle.Wait(INFINITE);
    {
      std::lock_guard<std::mutex> hold(e.lock);
      e.alive = false;
      e.job.command = kEdfQuit;
    }
    e.has_thread.store(false);
    e.running.store(1);
    e.start.Set();
    e.thread->Join(INFINITE);
    e.thread.reset();
  }
  if (e.fftw_threads) {
    fftwf_cleanup_threads();
    e.fftw_threads = false;
  }
}

void edf_submit_images(const uint8_t* const* frames, uint64_t count, int32_t width, int32_t height, int32_t mode,
                       const EdfOptions* options, uint8_t* result, EdfCallback callback, uint64_t user) {
  Submit(kEdfStackImages, frames, count, width, height, mode, options, result, callback, user);
}

void edf_submit_files(const char* const* paths, uint64_t count, int32_t mode, const EdfOptions* options,
                      EdfCallback callback, uint64_t user) {
  Submit(kEdfStackFiles, paths, count, 0, 0, mode, options, nullptr, callback, user);
}

void edf_cancel() {
  EdfEngineState& e = Engine();
  e.running.store(0);
  // Two no-op exchanges: after the second hand-over the engine is idle again as soon
  // as the job thread has answered it.
  for (int exchange = 0; exchange < 2; ++exchange) {
    if (!TakeIdle(e)) return;
    HandOver(e, kEdfNoOp);
  }
}

void edf_set_processor_count(uint32_t count) { g_edf_processors.store(count); }

void edf_set_job_thread_refused(bool refused) { g_edf_refuse_thread.store(refused); }

uint32_t edf_processor_count() {
  if (const uint32_t set = g_edf_processors.load()) return set;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? uint32_t(online) : 1u;
}

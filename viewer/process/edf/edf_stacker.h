// The working object of the pyramid methods 0, 1 and 3: the job's geometry (frames
// padded to transform-friendly sizes with mirrored margins, the table of pyramid
// levels), a pool of equally sized 32-bit work buffers addressed by slot numbers, the
// worker threads of large jobs, the fusion parameters and the FFT filter's state.
//
// Ownership and threads (stated once, here):
// - The job thread creates one stacker per job on its own stack and owns it; the
//   stacker owns every pool buffer, its worker threads and their events, and the FFT
//   plans, and releases them all in its destructor (also after failure or cancel).
// - Workers touch only the buffers and the argument record handed to them for one
//   step, and only between their start and done events; rows are interleaved (first
//   row = worker index, step = worker count), so no two workers write one row. The job
//   thread waits for every participating done event before it reads the results.
// - The running flag is read by the steps between kernels, never by the kernels.
//
// Pixel word: blue in bits 0-7, green 8-15, red 16-23; bits 24-31 are read by no step.
// A frame slot holds W' x H' words, row y at word y x W'; the frame sits at (margin,
// margin). Channel planes, pyramids and maps reuse the same buffers as int32 or float.
#pragma once

#include "edf_methods.h"
#include "rastio/dib_layout.h"
#include "win/event.h"
#include "win/thread.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Slots 0-511 hold the frames (slot i = frame i); the slots after the last frame take
// the output snapshots. Work slots:
inline constexpr int32_t kEdfSlotCount = 548;
inline constexpr int32_t kEdfSlotOutput = 512;       // fused output image (pixel words)
inline constexpr int32_t kEdfSlotDepthMap = 515;     // method 3; 0x10000 (invalid) at allocation
inline constexpr int32_t kEdfSlotFftPlanes = 517;    // 517-519: the FFT filter's float planes
inline constexpr int32_t kEdfSlotAlignPyramids = 520;  // 520, 521: reference and current alignment pyramids
inline constexpr int32_t kEdfSlotAlignCopy = 522;    // alignment: the copy a frame is resampled from
inline constexpr int32_t kEdfSlotFftWindow = 523;
// Per channel (red, green, blue = + 0, 1, 2):
inline constexpr int32_t kEdfSlotSelection0 = 524;       // level-0 selection or weighted sums
inline constexpr int32_t kEdfSlotSelectionLevels = 527;  // levels 1..L, low-pass copy, labels or weight sums
inline constexpr int32_t kEdfSlotLabels0 = 530;          // level-0 labels or weight sums
inline constexpr int32_t kEdfSlotBest0 = 533;            // level-0 best activity
inline constexpr int32_t kEdfSlotBestLevels = 536;       // best activity of levels 1..L
// Temporaries of the per-frame steps.
inline constexpr int32_t kEdfSlotChannelPlane = 540;
inline constexpr int32_t kEdfSlotChannelPyramid = 541;
inline constexpr int32_t kEdfSlotScratch = 542;
inline constexpr int32_t kEdfSlotLuminance = 543;
inline constexpr int32_t kEdfSlotActivityPyramid = 544;
inline constexpr int32_t kEdfSlotTemporary = 545;
inline constexpr int32_t kEdfSlotRotated = 546;      // alignment 2: the rotated frame

inline constexpr int32_t kEdfMaxLevels = 25;
inline constexpr int32_t kEdfMaxWorkers = 4;
inline constexpr uint32_t kEdfInvalidDepth = 0x10000;
// Pool entries beyond the frames.
inline constexpr int32_t kEdfPoolSpare = 64;

// The padded side for a side n: the smallest multiple of 4 from n + 4 on that is
// 2^i x 3^j x 5^k x 7^l with i >= 2 and 3^j x 5^k x 7^l <= 32. Sides from 16,381 on
// have none up to n + 2003; the search goes on, and the next power of two always
// qualifies. 0 when the result would not fit 31 bits.
int32_t PaddedSize(int64_t n);

// Levels of the pyramids: level 0 has the interior W' x H', level 1 W'/2 x H'/2, each
// further level half of the one before (raised by one when odd) until an interior of
// 2 x 2; that is level L, and level L+1 repeats its size as the coarsest low-pass
// level. Every level has a 2-pixel border (width = interior + 4). Levels 1..L+1 are
// packed into one buffer: level 1 at 0, each next one after its predecessor.
struct EdfPyramidTable {
  std::array<int32_t, kEdfMaxLevels> offset{};
  std::array<int32_t, kEdfMaxLevels> width{};
  std::array<int32_t, kEdfMaxLevels> height{};
  int32_t levels = 0;     // L
  int32_t half_size = 0;  // words of the packed levels 1..L+1
  int32_t twice_half = 0;
};
EdfPyramidTable EdfMakePyramidTable(int32_t padded_width, int32_t padded_height);

// A worker's share of one parallel step: rows first_row, first_row + row_step, ...;
// `sum` gathers a partial result (the alignment costs) that the dispatch adds up.
struct EdfWorkerRecord {
  int32_t first_row = 0;
  int32_t row_step = 1;
  int64_t sum = 0;
};

// How a job code shares its rows among the workers.
enum class EdfSplit : uint8_t {
  kEnd,            // code 1: ends the worker threads
  kRows,           // every worker takes its interleaved rows
  kSmallTo510,     // one worker alone when the level has at most 510 rows
  kSmallToWorkers, // one worker alone when the level has no more rows than workers
};
struct EdfJobCode {
  int32_t code;
  EdfSplit split;
};
// The job codes 1..29 and their splits.
const EdfJobCode* edf_job_code(int32_t code);

class EdfStacker;
// Starts the workers the worker rule gives the loaded stacker (on the engine's
// processor count).
void edf_start_workers(EdfStacker& stacker);
// A worker thread's entry: the stacker's worker loop for worker `index`.
void edf_worker_thread(EdfStacker* stacker, int32_t index);

class EdfStacker final : public EdfPyramidSteps {
 public:
  // The method's own steps: methods 0, 1 and 3 differ only in these two.
  struct Method {
    bool (*stack_frame)(EdfStacker& stacker, int32_t frame);
    bool (*fuse)(EdfStacker& stacker, const EdfOptions& options);
  };

  // Init: FFT filter empty, fusion parameters 100, no workers, job code 0.
  EdfStacker(bool depth_map, EdfRun& run, const Method& method);
  ~EdfStacker();  // Destroy: stops the workers and frees everything
  EdfStacker(const EdfStacker&) = delete;
  EdfStacker& operator=(const EdfStacker&) = delete;

  // ---- EdfPyramidSteps ----
  bool LoadImages(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height) override;
  bool LoadFiles(const char* const* paths, int32_t count) override;
  void AlignFrames(int32_t alignment, int32_t max_angle) override;
  bool PreparePyramid() override;
  bool StackFrame(int32_t frame) override { return method_.stack_frame(*this, frame); }
  bool Fuse(const EdfOptions& options) override { return method_.fuse(*this, options); }
  bool WriteResult(uint8_t* rows) override;
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  const BITMAPINFOHEADER& FirstFileHeader() const override { return first_header_; }

  // ---- buffer pool ----
  // The slot's buffer (bound to it until the stacker ends, content kept between
  // accesses); its lock count goes up. Null when the pool has no free entry or no
  // memory: the step then reports -3 (ReportNoMemory).
  void* AcquireBuffer(int32_t slot);
  template <class T>
  T* Acquire(int32_t slot) {
    return static_cast<T*>(AcquireBuffer(slot));
  }
  void ReleaseBuffer(int32_t slot);
  void KeepBuffer(int32_t slot);  // release, and mark the content as worth keeping
  // Copies a whole buffer into `to` and keeps it. False (nothing copied) without memory.
  bool CopyBuffer(int32_t from, int32_t to);
  // Copies slot 512 into the next result slot (kept) and advances it; the snapshot's
  // slot, or -1 without memory.
  int32_t TakeSnapshot();
  // Ends the job with -3; false, for `return stacker.ReportNoMemory();`.
  bool ReportNoMemory();

  // ---- frames ----
  // Places W x H 24-bit rows of `stride` bytes into slot `frame` at (margin, margin) and
  // mirrors the margins. False when the slot cannot be acquired (not reported).
  bool PlaceFrame(int32_t frame, const uint8_t* rows, size_t stride);
  // Mirrors the margins of a frame slot about the first and last image column and row.
  void MirrorMargins(uint32_t* words) const;

  // ---- workers ----
  // The worker rule: none for 3 frames or fewer, frames below 128 on a side, less than
  // 2 x 4,194,304 words of work or one processor; else 2 or 4.
  static int32_t WorkerRule(int32_t frames, int32_t width, int32_t height, int32_t padded_width,
                            int32_t padded_height, uint32_t processors);
  // Starts `count` workers (0, 2 or 4; tests start any count up to 4). A worker that
  // cannot start ends the starting; the job goes on with those started (fewer than 2:
  // inline).
  void StartWorkers(int32_t count);
  int32_t Workers() const { return workers_; }
  // Runs `Kernel(args, record)` over `rows` rows by the rule of `code`: on the workers
  // when at least 2 run, else once on the calling thread with first row 0 and step 1.
  // Answers the sum of the records' `sum`.
  template <auto Kernel, class Args>
  int64_t Run(int32_t code, const Args& args, int32_t rows) {
    return Dispatch(
        code, [](const void* a, EdfWorkerRecord& r) { Kernel(*static_cast<const Args*>(a), r); }, &args, rows);
  }

  // ---- colour equalisation and alignment ----
  // A frame's transform against the frame before it.
  struct Transform {
    int32_t x = 0;
    int32_t y = 0;
    float scale = 1.0f;
    double angle = 0.0;  // radians, alignment 2
  };
  // One level of an alignment pyramid: pixel words, row stride = width.
  struct AlignLevel {
    const uint32_t* words = nullptr;
    int32_t width = 0;
    int32_t height = 0;
  };
  using AlignPyramid = std::vector<AlignLevel>;
  void EqualiseColour();
  // Level 0 is `level0` (W' x H'); each further level the 2 x 2 colour mean of the one
  // before, written into slot `slot`, while both sides exceed 32. Empty without memory.
  AlignPyramid BuildAlignPyramid(const uint32_t* level0, int32_t slot);
  // The cost of candidate (x, y, s) between reference level `a` and candidate level
  // `b` (same size) on the sparse grid, or inside the centred circle; 2^60 outside the
  // limits or once the running flag is clear.
  int64_t ShiftScaleCost(const AlignLevel& a, const AlignLevel& b, int32_t x, int32_t y, float s);
  int64_t CircleCost(const AlignLevel& a, const AlignLevel& b, int32_t x, int32_t y, float s);
  // The shift-and-scale search over two pyramids from the coarsest level down.
  Transform SearchShiftScale(const AlignPyramid& reference, const AlignPyramid& candidate);
  // Resamples frame `frame` in place (from a copy in a work slot): shift (x, y) and
  // scale about the buffer centre, bilinear with 11-bit weights over the image area;
  // with an angle, rotation too, bilinear in double precision with wrap-around.
  bool ResampleShiftScale(int32_t frame, int32_t x, int32_t y, float scale);
  bool ResampleRotation(int32_t frame, int32_t x, int32_t y, float scale, double angle);
  // Frame `frame` rotated about the buffer centre by `angle`, nearest pixel, wrapping
  // at the buffer edges, into slot `slot`; null without memory.
  uint32_t* RotateNearest(int32_t frame, double angle, int32_t slot);
  // Registers every frame against its predecessor and resamples the frames towards
  // the last one; returns at once when the running flag is cleared.
  void AlignShiftScale();
  void AlignRotation(int32_t max_angle);
  const std::vector<Transform>& transforms() const { return transforms_; }
  // The frames resampled by the last alignment, in order.
  const std::vector<int32_t>& resampled() const { return resampled_; }

  // ---- the job ----
  bool Running() const { return run_.Running(); }
  EdfRun& Job() { return run_; }
  bool DepthMap() const { return depth_map_; }

  // Geometry, fixed by loading (W, H the frames', W', H' the padded sides).
  int32_t frame_count() const { return frame_count_; }
  int32_t padded_width() const { return padded_width_; }
  int32_t padded_height() const { return padded_height_; }
  int32_t margin() const { return margin_; }
  size_t buffer_bytes() const { return buffer_bytes_; }
  size_t buffer_words() const { return buffer_bytes_ / 4; }
  // Filled by PreparePyramid.
  const EdfPyramidTable& levels() const { return pyramid_; }
  int32_t next_result_slot() const { return next_result_slot_; }
  // Bound work slots (frames and snapshots not counted), and the snapshots taken.
  int32_t BoundWorkSlots() const;

  // Fusion parameters in percent, 100 after construction.
  int32_t detail_gain = 100;
  int32_t output_gain = 100;
  int32_t background_gain = 100;
  int32_t levels_to_use = 100;

  // The FFT filter of the depth map (plans for W' x H' made at loading when the
  // depth-map flag is set): a rank-2 real-to-complex (FFTW_ESTIMATE) and
  // complex-to-real (FFTW_MEASURE) plan, first dimension W', second H', in place, each
  // transform row padded to H' / 2 x 2 + 2 floats.
  struct Fft {
    bool plans_exist = false;
    uint8_t one_transformed = 0, three_transformed = 0, one_loaded = 0, three_loaded = 0;
    bool window_built = false;
    float window_threshold = 0.0f;
    float window_width = 1.0f;
    int32_t plan_height = 0, plan_width = 0;
    fftwf_plan forward = nullptr;  // r2c
    fftwf_plan backward = nullptr; // c2r
  } fft;

 private:
  struct Slot {
    void* words = nullptr;
    int32_t pool = -1;
    int32_t locks = 0;
    bool kept = false;
  };
  struct PoolEntry {
    void* block = nullptr;  // from fftwf_malloc; the slot's words lie 4096 bytes in
    int32_t owner = -1;
    bool unallocated = true;
  };

  friend void edf_worker_thread(EdfStacker* stacker, int32_t index);

  bool AllocateBuffers();
  bool MakeFftPlans();
  void DestroyFftPlans();
  void FinishLoading();
  void StopWorkers();
  int64_t Dispatch(int32_t code, void (*thunk)(const void*, EdfWorkerRecord&), const void* args, int32_t rows);
  void WorkerLoop(int32_t index);

  EdfRun& run_;
  Method method_;
  bool depth_map_;

  size_t buffer_bytes_ = 0;
  int32_t pool_entries_ = 0;
  int32_t frame_count_ = 0;
  int32_t next_result_slot_ = 0;
  int32_t margin_ = 0;
  EdfPyramidTable pyramid_;
  int32_t padded_height_ = 0, padded_width_ = 0, height_ = 0, width_ = 0;
  BITMAPINFOHEADER first_header_{};

  // Worker pool. The job code and the kernel are written by the job thread before the
  // start events and read by the workers after them.
  std::array<std::unique_ptr<win::Thread>, kEdfMaxWorkers> threads_;
  std::array<std::unique_ptr<win::Event>, kEdfMaxWorkers> start_;
  std::array<std::unique_ptr<win::Event>, kEdfMaxWorkers> done_;
  int32_t workers_ = 0;
  int32_t job_code_ = 0;
  void (*kernel_)(const void*, EdfWorkerRecord&) = nullptr;
  const void* kernel_args_ = nullptr;
  std::array<EdfWorkerRecord, kEdfMaxWorkers> records_{};

  std::vector<Transform> transforms_;
  std::vector<int32_t> resampled_;
  // The alignment cost's mapped grid columns, reused by every evaluation.
  std::vector<int32_t> cost_columns_;

  std::vector<Slot> slots_ = std::vector<Slot>(kEdfSlotCount);
  std::vector<PoolEntry> pool_;
};

// The first angle step of the rotation search, radians, for a maximum angle in
// hundredths of a degree.
double EdfFirstAngleStep(int32_t max_angle);

// Tests only: method 3's complex-to-real plan made with FFTW_ESTIMATE (byte-exact runs)
// instead of FFTW_MEASURE.
void edf_set_depth_map_plans_estimate(bool estimate);

// The pyramid methods' arithmetic over plain buffers: the decomposition of a frame into
// per-channel Laplacian pyramids and a luminance activity pyramid, the per-frame
// selecting and accumulating steps, the fusions that rebuild the picture from what the
// steps kept (methods 0 and 1), and the depth-map method's stages. The stacker owns the buffers and hands them in; every kernel
// writes only the rows it is given (first row, step), so the stacker may spread one
// kernel over its workers, and reads nothing another row of the same kernel writes.
//
// Planes: int32 words, one per pixel of a level including its 2-pixel border. Level 0
// (interior W' x H') has a buffer of its own; levels 1..L+1 are packed into one buffer
// at the table's offsets, and a channel pyramid keeps the low-pass image of every
// level at `half` + offset. Channel values are colour bytes x 16; luminance is
// (blue + green + red) / 3. Frame words hold blue in bits 0-7, green 8-15, red 16-23.
#pragma once

#include "edf_stacker.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A level whose interior was raised by one to stay even: its last interior line
// carries no data of its own and is replaced by the border.
inline bool EdfWidthRaised(const EdfPyramidTable& t, int32_t k) {
  return k > 0 && t.width[size_t(k)] != (t.width[size_t(k - 1)] + 4) / 2;
}
inline bool EdfHeightRaised(const EdfPyramidTable& t, int32_t k) {
  return k > 0 && t.height[size_t(k)] != (t.height[size_t(k - 1)] + 4) / 2;
}

// Where a step runs its kernels: the stacker's workers, or inline on the calling
// thread. `rows` is the number of rows the kernel walks (first_row, first_row +
// row_step, ...); the dispatch hands a small level to one worker by the job code.
class EdfKernelRunner {
 public:
  virtual void Dispatch(int32_t code, void (*thunk)(const void*, EdfWorkerRecord&), const void* args,
                        int32_t rows) = 0;

  template <auto Kernel, class Args>
  void Run(int32_t code, const Args& args, int32_t rows) {
    Dispatch(
        code, [](const void* a, EdfWorkerRecord& r) { Kernel(*static_cast<const Args*>(a), r); }, &args, rows);
  }

 protected:
  ~EdfKernelRunner() = default;
};

// Runs every kernel once on the calling thread, first row 0 and step 1.
class EdfInlineRunner final : public EdfKernelRunner {
 public:
  void Dispatch(int32_t, void (*thunk)(const void*, EdfWorkerRecord&), const void* args, int32_t) override {
    EdfWorkerRecord record;
    thunk(args, record);
  }
};

// The stacker's workers.
class EdfStackerRunner final : public EdfKernelRunner {
 public:
  explicit EdfStackerRunner(EdfStacker& stacker) : stacker_(stacker) {}
  void Dispatch(int32_t code, void (*thunk)(const void*, EdfWorkerRecord&), const void* args, int32_t rows) override;

 private:
  EdfStacker& stacker_;
};

// The workers' job codes of the pyramid and depth-map kernels.
enum EdfKernelCode : int32_t {
  kEdfCodeExtractRed = 2,  // + channel
  kEdfCodeBoxMean = 5,
  kEdfCodeHalve = 6,
  kEdfCodeReplicate = 7,
  kEdfCodeLaplacian = 8,
  kEdfCodeSelectLevel = 9,
  kEdfCodeSelectLevel0 = 10,
  kEdfCodeAccumulateLevel = 11,
  kEdfCodeAccumulateLevel0 = 12,
  kEdfCodeLuminance = 13,
  kEdfCodeActivityHalve = 14,
  kEdfCodeActivityReplicate = 15,
  kEdfCodeActivityLaplacian = 16,
  // The depth map's hole filling and its multigrid.
  kEdfCodeFillFirst = 17,
  kEdfCodeFillWriteBack = 18,
  kEdfCodeFillBoxMean = 19,
  kEdfCodeFillFinal = 20,
  kEdfCodeFillRestrict = 21,
  kEdfCodeFillProlong = 22,
  kEdfCodeFillCrossMean = 23,
};

// The border of every level plane: its interior rows and columns are 2 .. size - 3.
inline constexpr int32_t kEdfBorder = 2;

// One level plane.
struct EdfPlane {
  int32_t* words;
  int32_t width;
  int32_t height;

  int32_t& at(int32_t x, int32_t y) const { return words[size_t(y) * size_t(width) + size_t(x)]; }
};

// Level k of a level-0 buffer (k = 0) or of a packed buffer (k >= 1).
inline EdfPlane EdfLevel(const EdfPyramidTable& t, int32_t* buffer, int32_t k) {
  const size_t i = size_t(k);
  return {k == 0 ? buffer : buffer + t.offset[i], t.width[i], t.height[i]};
}

// Fills the 2-pixel border of level k from the nearest interior line (three lines on
// the far side of a raised dimension).
void ExtendBorder(EdfPlane plane, const EdfPyramidTable& t, int32_t k);
// The outermost line takes the value of the line inside it.
void ExtendOuterBorder(EdfPlane plane);
// Each value of the coarser level's interior (and with `far_line` 1 also of its first
// border line on the right and bottom) into the 2 x 2 block of the finer plane that
// it covers, as far as that plane reaches.
void EdfReplicate(const EdfPlane& coarse, const EdfPlane& fine, int32_t far_line);

// The buffers one frame's decomposition works in (the stacker's temporaries).
struct EdfFrameScratch {
  int32_t* channel;    // level-0 channel plane
  int32_t* pyramid;    // channel levels 1..L+1, low-pass copies at half + offset
  int32_t* scratch;    // a level-0 sized plane
  int32_t* luminance;  // level-0 luminance, then level-0 activity
  int32_t* activity;   // activity of levels 1..L, low-pass luminance at L+1
};

// What one channel keeps across frames. Selecting methods: `level0` the selected
// level-0 coefficients, `levels` the selected levels 1..L (the last frame's low-pass
// images at half + offset, the labels at 2 x half + offset), `marks0` the level-0
// labels, `best0` and `best_levels` the best activities. Accumulating method: `level0`
// and `levels` the low 32 bits of the weighted sums (low-pass at half + offset, weight
// sums at 2 x half + offset), `marks0` the level-0 weight sums, `best0` and
// `best_levels` the high 32 bits of the sums.
struct EdfChannelState {
  int32_t* level0;
  int32_t* levels;
  int32_t* marks0;
  int32_t* best0;
  int32_t* best_levels;
};

// `frame` is a frame slot: W' x H' pixel words, W' a row. Channel 0 red, 1 green, 2 blue.
void EdfExtractChannel(const EdfPyramidTable& t, const uint32_t* frame, int32_t channel, int32_t* plane,
                       EdfKernelRunner& runner);
// The channel plane's Laplacian pyramid: coefficients of levels 0..L (level 0 in
// place), the low-pass level L+1 and the low-pass copies.
void BuildChannelPyramid(const EdfPyramidTable& t, const EdfFrameScratch& s, EdfKernelRunner& runner);
// The frame's squared Laplacian energy of the luminance at levels 0..L.
void BuildActivityPyramid(const EdfPyramidTable& t, const uint32_t* frame, const EdfFrameScratch& s,
                          EdfKernelRunner& runner);

// The label word of frame f.
constexpr int32_t EdfLabel(int32_t frame) { return int32_t(uint32_t(frame) << 16 | 1u); }

// Per-frame steps of frame `frame`, all three channels: the selecting step keeps per
// coefficient the frame of highest activity (strictly: on a tie the earlier frame
// stays); the accumulating step adds activity-weighted coefficients.
void StackFrameSelect(const EdfPyramidTable& t, const uint32_t* frame, int32_t index, const EdfFrameScratch& s,
                      const EdfChannelState state[3], EdfKernelRunner& runner);
void StackFrameAccumulate(const EdfPyramidTable& t, const uint32_t* frame, const EdfFrameScratch& s,
                          const EdfChannelState state[3], EdfKernelRunner& runner);

// A 64-bit weighted sum of the accumulating method from its two words.
inline int64_t EdfSum64(const int32_t* low, const int32_t* high, size_t i) {
  return int64_t(uint64_t(uint32_t(high[i])) << 32 | uint32_t(low[i]));
}

// ---- fusion ----

// The gains of the fusion, in percent, from the job's option words 0, 1, 2.
struct EdfFusionGains {
  int32_t output;
  int32_t detail;
  int32_t background;
};

// Detail gain of level k: levels 1, 2, 3 carry 11/12, 10/12, 9/12 of the deviation.
int32_t EdfDetailGain(int32_t detail, int32_t k);
// Background gain of level k of L, for the selecting (0) or the weighted (1) fusion.
int32_t EdfBackgroundGain(int32_t method, int32_t background, int32_t k, int32_t levels);

// The work planes of a fusion (the stacker's temporaries, each level-0 sized).
struct EdfFusionScratch {
  int32_t* output;    // one channel's level-0 plane
  int32_t* levels;    // levels 1..L of one channel
  int32_t* expanded;  // the replicated coarser level
  int32_t* smoothed;  // its smoothed version E
};

// Rebuild every channel from its kept state, coarsest level first, and write the
// colour words of the W' x H' interior into `out` (W' words a row). Gains outside
// 10..240 percent are taken at the nearest end. The fusions run on the job thread.
void FuseSelected(const EdfPyramidTable& t, const EdfChannelState state[3], EdfFusionGains gains,
                  const EdfFusionScratch& s, uint32_t* out);
void FuseWeighted(const EdfPyramidTable& t, const EdfChannelState state[3], EdfFusionGains gains,
                  const EdfFusionScratch& s, uint32_t* out);

// ---- the methods on the stacker's slots ----

// The slots one step works in: acquired for the step, kept after it.
class EdfSlotHold {
 public:
  explicit EdfSlotHold(EdfStacker& stacker) : stacker_(stacker) {}
  ~EdfSlotHold() {
    for (const int32_t slot : held_) stacker_.KeepBuffer(slot);
  }
  EdfSlotHold(const EdfSlotHold&) = delete;
  EdfSlotHold& operator=(const EdfSlotHold&) = delete;

  // Null (and Complete() false) when the pool has no buffer for it.
  template <class T = int32_t>
  T* Get(int32_t slot) {
    T* words = stacker_.Acquire<T>(slot);
    if (words == nullptr) {
      complete_ = false;
    } else {
      held_.push_back(slot);
    }
    return words;
  }
  bool Complete() const { return complete_; }

 private:
  EdfStacker& stacker_;
  std::vector<int32_t> held_;
  bool complete_ = true;
};

// The per-channel state of the job (slots 524-538).
std::array<EdfChannelState, 3> EdfChannelStates(EdfSlotHold& hold);

// Methods 0 (selected coefficients) and 1 (activity-weighted means): their per-frame
// step and fusion. A step without buffers ends the job with -3.
bool EdfStackFrameSelect(EdfStacker& stacker, int32_t frame);
bool EdfStackFrameAccumulate(EdfStacker& stacker, int32_t frame);
bool EdfFuseSelected(EdfStacker& stacker, const EdfOptions& options);
bool EdfFuseWeighted(EdfStacker& stacker, const EdfOptions& options);
inline constexpr EdfStacker::Method kEdfSelectedFusion{EdfStackFrameSelect, EdfFuseSelected};
inline constexpr EdfStacker::Method kEdfWeightedFusion{EdfStackFrameAccumulate, EdfFuseWeighted};

// ---- method 3: the depth map ----
//
// Depth words (W' x H', W' a row): 0x10000 invalid, else 0x20000 | frame x 256 +
// fraction (bits 8-15 the frame, 0-7 the fraction towards the next frame).

// Work planes of the depth labels: three level-0 label maps, and copies of one
// channel's selected levels and their labels.
struct EdfDepthScratch {
  int32_t* labels0[3];
  int32_t* coefficients;
  int32_t* labels;
};

// Per pixel the frame that two of the three channels agree on (red-green, then
// green-blue, then red-blue) after the labels of strong coarse coefficients have
// passed down to weaker finer ones; `recovery` 1..5 sets the threshold (16 x) and the
// levels.
void RecoverDepthMap(const EdfPyramidTable& t, const EdfChannelState state[3], int32_t recovery,
                     const EdfDepthScratch& s, uint32_t* depth);
// Two passes of 4-connected regions: of nearby frames (fewer than 3 x `island` pixels
// become invalid), then of one frame (fewer than `island`).
void RemoveIslands(uint32_t* depth, int32_t w, int32_t h, int32_t frames, int32_t island);
// Every invalid pixel gets a depth from its surroundings (a multigrid fill); with no
// valid pixel at all, every depth becomes 0. Its steps run on `runner`.
void FillDepthMap(uint32_t* depth, int32_t w, int32_t h, int32_t frames, EdfKernelRunner& runner);
// The low-pass window for the normalised distance rho from the highest frequency.
float EdfLowPassWindow(float rho, int32_t low_pass);
// The depth map low-passed in the frequency domain (`plane` and `window` are the
// filter's buffers); every pixel valid after it.
void LowPassDepthMap(const EdfStacker::Fft& fft, uint32_t* depth, int32_t w, int32_t h, int32_t frames,
                     int32_t low_pass, float* plane, float* window);
// Each pixel from the two frames around its depth; the last frame's pixels unblended;
// invalid pixels black.
void BlendByDepth(const uint32_t* depth, const uint32_t* const* frames, int32_t count, size_t pixels,
                  uint32_t* out);
// The colour words of `source` high-boosted with threshold h / 1000, into `out`.
void SharpenColour(const EdfStacker::Fft& fft, const uint32_t* source, int32_t w, int32_t h, int32_t high_pass,
                   float* const planes[3], float* window, uint32_t* out);
// The black point and scale of the contrast stretch, and the stretch in place.
struct EdfStretch {
  double black = 0;
  double scale = 0;
};
EdfStretch EdfContrastStretch(const uint32_t* pixels, size_t count, int32_t contrast);
void StretchContrast(uint32_t* pixels, size_t count, int32_t contrast);

// Method 3's fusion on the stacker's slots (after the selecting step).
bool EdfFuseDepthMap(EdfStacker& stacker, const EdfOptions& options);
inline constexpr EdfStacker::Method kEdfDepthMapFusion{EdfStackFrameSelect, EdfFuseDepthMap};

// The image pipeline of one open camera: its settings, run-time state, tables and
// the `PL_*` operations the pipeline base and the camera object call.
//
// Forms. One object type serves both forms: the 8-bit form (256-entry u8 tables,
// created by PL_New) and the 16-bit form (65536-entry u16 tables, PL_New16). `Form16`
// tells them apart; a form's tables live in `Tables8` or `Tables16`, the other stays
// empty.
//
// Ownership. The pipeline base owns the object (PL_New .. PL_Delete), shared with the
// callers that hold a PipelineRef to it while they use it. The object owns
// every table and buffer below; `UserCurve`, `UserCurve16`, `SensorLut`, `Model` and
// `Cfg` belong to the caller and outlive the pipeline.
//
// Threads and locks. Setters run on callers' threads, frames on the camera's pipeline
// thread. Every table a frame reads is an immutable set published as a shared_ptr
// (PlShared); a frame takes one snapshot (PL_Snapshot) and never sees a half-built
// table. Setters write `Settings` and rebuild tables under `BuildMutex`, so two
// setters cannot publish out of order; callbacks into the sensor side that a rebuild
// triggers run after `BuildMutex` is released. How `Settings` is read and written: see
// the member. Lock order: BuildMutex before SettingsMutex / FfcMutex / DfcMutex /
// FpncMutex / FrameMutex; no lock is held while a callback runs (except the pure
// RealExpoTime, see auto_exposure.h).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "pipeline/pl_settings.h"
#include "kernels/demosaic_ahd.h"
#include "kernels/mirror_rotation.h"
#include "kernels/pseudo_colour.h"
#include "kernels/unsharp_mask.h"
#include "win/event.h"
#include "win/hresult.h"

namespace ostrel {

struct ModelRecord;
class Implcfg;

// ---- Table types -------------------------------------------------------------------

template <typename S>
inline constexpr size_t kLutSize = sizeof(S) == 1 ? 256 : 65536;
// A per-level table of the form of sample type S. 16-bit tables always have 65536
// entries (above the bit-depth maximum they hold the maximum), so any stray sample
// indexes inside.
template <typename S>
using Lut = std::array<S, kLutSize<S>>;
// Matrix products: j x coefficient in 2^-14 units. 16-bit samples times a coefficient
// above 2 (and any sample times a stored matrix of any size) leave the 32-bit range,
// so the products and their sums are 64-bit in both forms.
template <typename S>
using MatrixEntry = int64_t;

// Tone table with the settings it was built from (the colour stage decides from them
// whether the curve is needed).
template <typename S>
struct ToneSet {
  Lut<S> ToneLut{};
  int32_t Contrast = 0;
  int32_t Gamma = 100;
  int32_t Brightness = 0;
};

// Level-range tables: 0 grey, 1..3 output sample positions 0..2.
template <typename S>
struct LevelSet {
  std::array<Lut<S>, 4> LevelLut{};
};

// Raw white-balance tables red, green, blue.
template <typename S>
struct WbSet {
  std::array<Lut<S>, 3> OutLut{};
  uint8_t WbActive = 0;
  // Multipliers that give every entry of the tables (wb_factor_rows.h), so a row can
  // be balanced by multiplying; MultiplierTop 0: none found, the tables are looked up.
  std::array<uint32_t, 3> Multiplier{};
  uint8_t Shift = 0;
  uint32_t MultiplierTop = 0;
};

// Colour matrix with hue and saturation, and the settings it was built from.
template <typename S>
struct MatrixSet {
  std::array<double, 9> HsbMatrix{};
  std::array<int32_t, 9> MatrixQ14{};
  std::array<std::array<MatrixEntry<S>, kLutSize<S>>, 9> MatrixTables{};
  int32_t Hue = 0;
  int32_t Saturation = 128;
  uint8_t MatrixActive = 0;
};

template <typename S>
struct ToneMapSet {
  Lut<S> ToneMapLut{};
};

// Vignetting tables of a Width x Height frame.
struct VignetSet {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<int32_t> Radius;  // per pixel
  std::vector<double> Factor;   // per whole radius
};

// Buffers of the band road (band_road.h), sized when a frame needs more than they
// hold, never per frame: per part (the frame thread and each helper) a band of the
// 16-bit image when a 16-bit result is narrowed without a 16-bit image of the caller's,
// and the balanced raw rows just outside each part's run of rows.
struct PlRoadBuffers {
  std::vector<uint16_t> Bands;  // zero-filled when sized: fourth samples stay 0
  std::vector<uint16_t> Edges;
  std::vector<uint8_t> Table;   // the frame's composed output table (65536 entries)
  uint32_t Sizings = 0;         // times either was sized (observed by tests)
};

// One published immutable set: writers replace the pointer, readers copy it. The
// pointer itself is guarded by a tiny lock held only for the copy (libstdc++'s
// atomic<shared_ptr> hides its lock from ThreadSanitizer).
template <typename T>
class PlShared {
 public:
  std::shared_ptr<const T> load() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ptr_;
  }
  void store(std::shared_ptr<const T> next) {
    std::shared_ptr<const T> previous;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      previous.swap(ptr_);
      ptr_ = std::move(next);
    }
    // The old set, if no frame holds it, is freed outside the lock.
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> ptr_;
};

// The published tables of one form.
template <typename S>
struct PlPublished {
  PlShared<ToneSet<S>> Tone;
  PlShared<LevelSet<S>> Level;
  PlShared<WbSet<S>> Wb;
  PlShared<MatrixSet<S>> Matrix;
  PlShared<ToneMapSet<S>> ToneMap;
};

// What one frame reads: taken once per frame by PL_Snapshot.
template <typename S>
struct PlFrameTables {
  std::shared_ptr<const ToneSet<S>> Tone;
  std::shared_ptr<const LevelSet<S>> Level;
  std::shared_ptr<const WbSet<S>> Wb;
  std::shared_ptr<const MatrixSet<S>> Matrix;
  std::shared_ptr<const ToneMapSet<S>> ToneMap;
  std::shared_ptr<const VignetSet> Vignet;
  std::shared_ptr<const PseudoColourTables> Pseudo;
};

// ---- Callbacks into the sensor side (installed by the pipeline base) ---------------

struct PlCallbacks {
  std::function<void(uint32_t event)> EventProc;                         // 0
  std::function<HRESULT(uint16_t gain)> ExpoProcBoth;                    // 1
  std::function<void(const uint32_t& temp, const uint32_t& tint)> WbTempTintDone;  // 2
  std::function<void(const int32_t* gains)> WbGainDone;                  // 3: R, G, B
  std::function<void(const uint16_t* levels)> AbbDone;                  // 4
  std::function<void()> FfcCallback;                                     // 5
  std::function<void()> DfcCallback;                                     // 6
  std::function<void()> FpncCallback;                                    // 7
  std::function<void(const double* matrix)> ColorMatrixCallback;        // 8: 9 values
  std::function<void(const int32_t* gains)> WbGainCallback;              // 9: 256 = 1.0
  std::function<void(const int16_t* levels)> BbLevelNotify;             // 10
  // 11: u8 entries when bits is 8, else u16 entries; 2^bits entries, valid during the call.
  std::function<void(const void* table, uint8_t bits)> GammaLut;
  std::function<uint32_t(uint32_t time_us)> RealExpoTime;                // 12
};

// Hooks the pipeline base sets after creation.
using PlHistogramCallback = void (*)(const float* lum, const float* red, const float* green,
                                     const float* blue, void* ctx);
using PlHistogramCallbackV2 = void (*)(const uint32_t* counts, uint32_t flags, void* ctx);
using PlDemosaicCallback = void (*)(uint32_t fourcc, int32_t width, int32_t height, const void* in,
                                    void* out, uint8_t bits, void* ctx);
using PlProcessCallback = void (*)(char stage, int32_t snap, uint32_t fourcc, int32_t width,
                                   int32_t height, const void* data, uint8_t pixel_format, void* ctx);
struct PlFrameHeader;
// The raw-frame hook: each raw frame as it enters the frame road, before any
// correction (dense samples of width x height, the frame's pixel format, 1 for a still
// frame, the frame's header or null).
using PlFrameHook = void (*)(const void* raw, int32_t width, int32_t height, uint8_t pixel_format, int32_t snap,
                             const PlFrameHeader* header, void* ctx);

struct PlExposureRange {
  uint32_t Min;
  uint32_t Max;
  uint32_t Def;
};

// Filled by the pipeline base before PL_New / PL_New16.
struct PlCreateRecord {
  PlCallbacks Callbacks;
  uint8_t PixelFormat = 0;
  uint8_t BayerPattern = 0;
  uint32_t RgbMode = 0;  // 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16, 5 RGB64
  uint8_t MultiThread = 0;
  uint8_t ColorBGR = 0;
  uint8_t UpsideDown = 0;
  uint32_t ResIndex = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Usb3 = 0;
  // Sensor capability bits.
  uint8_t IspBlackBalance = 0;  // bit 17 (models with flag 0x40000 only)
  uint8_t SoftToneCurve = 0;    // bit 2
  uint8_t IspToneBit = 0;       // bit 21 when bit 2 is clear
  uint8_t IspBrightness = 0;    // resolution bit 7
  uint8_t HasAntiShutter = 0;   // bit 8
  uint8_t IspDarkField = 0;     // bit 25
  // Second contrast formula also when the model record's lutmode is not set.
  uint8_t ContrastForm = 0;
  int32_t InitWbGain[3] = {256, 256, 256};
  double ColorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const PlExposureRange* ExposureRange = nullptr;
  const PlSettings* Settings = nullptr;  // null: load from the configuration
  const uint8_t* SensorInfo = nullptr;   // 19 bytes, may be null
  const uint8_t* SensorLut = nullptr;    // 256 entries (8-bit form)
  const uint16_t* SensorLut16 = nullptr; // 65536 entries (16-bit form)
  const ModelRecord* Model = nullptr;
  Implcfg* Cfg = nullptr;
};

// One defect of a camera's list or of a pipeline's table (14 bytes, the stored
// layout). Kinds 6 and 7 (segments): x and y are the first and last position and the
// first two offset bytes hold the segment's row (6) or column (7) as an i16.
struct DefectEntry {
  int16_t x;
  int16_t y;
  int8_t dx[4];
  int8_t dy[4];
  uint8_t kind;
  uint8_t reserved;
};
static_assert(sizeof(DefectEntry) == 14);

// A camera's defect list of one resolution. The pipeline base owns the entries (it
// builds, grows and frees them); the pipeline only reads them.
struct CameraDefectList {
  uint16_t ResIndex = 0;
  uint16_t Res = 0;
  int32_t Count = 0;
  uint8_t Still = 0;
  DefectEntry* Entries = nullptr;
};

// A list turned into frame coordinates for one region (the key). Entries are
// malloc'ed, owned by the pipeline, and hold `Capacity` records.
struct DefectTable {
  int32_t Count = 0;
  int32_t Key[4] = {};
  DefectEntry* Entries = nullptr;
  int32_t Capacity = 0;
};

// The fields of a frame's header that the frame road reads (the camera object fills it
// from its own frame header).
struct PlFrameHeader {
  uint32_t Flag = 0;          // 0x200: may feed a dark-field run on IspDarkField cameras
  uint32_t ExpoTime = 0;      // microseconds the frame was taken with
  uint16_t ExpoGain = 0;      // percent
  uint32_t Brightness[2] = {};  // camera-measured plain mean and percentile mean
};
inline constexpr uint32_t kPlFrameDarkFieldOk = 0x200;

// One frame's hand-over to the helper threads: the tables and settings every band of
// the frame uses, taken once by the frame driver (so every band sees the same ones).
struct PlBandJob;

// The tables one correction learnt or imported, for one frame geometry: `Planes` of
// Width x Height entries (1 for raw frames, 3 for RGB input: red, green, blue).
// Published whole (a frame holds the set it started with).
struct PlCorrectionTables {
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Planes = 1;
  std::vector<uint32_t> Gain;    // flat field, 4096 = 1.0
  std::vector<uint16_t> Dark;    // dark field (8-bit pipeline: values below 256)
  std::vector<std::pair<uint16_t, uint16_t>> DarkPixels;  // (column, row) of hot dark pixels
  std::vector<int32_t> Offset;   // fixed pattern
};

// A correction's learning run and its current tables, under the correction's mutex.
struct PlCorrectionRun {
  std::vector<uint32_t> Acc;     // running sums, AccPlanes x AccWidth x AccHeight
  int32_t AccWidth = 0;
  int32_t AccHeight = 0;
  uint8_t AccPlanes = 0;
  std::shared_ptr<const PlCorrectionTables> Tables;
};

class Pipeline;
struct PlThreadParam {
  Pipeline* Owner = nullptr;
  uint32_t Index = 0;
};

// ---- The pipeline object -----------------------------------------------------------

class Pipeline {
 public:
  Pipeline() = default;
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Guarded by BuildMutex and SettingsMutex together: every write holds both (BuildMutex
  // first), so a reader holding either one sees each write whole. A setter keeps its
  // PlBuild for the rebuild and takes SettingsMutex only around its stores; a writer
  // that rebuilds nothing holds a PlSettingsWrite. Builders and setters read under
  // their BuildMutex. Getters on callers' threads and auto exposure read under
  // SettingsMutex (PL_ReadSettings), which is never held across a rebuild, so a getter
  // does not wait for one. A frame copies the block under both (PL_SettingsSnapshot):
  // its settings then match the tables it snapshots. Only PL_New and PL_LoadCfg touch
  // it unlocked, before anyone else can see the pipeline.
  PlSettings Settings{};

  // Helper-thread block (PL_Start .. PL_Stop). The frame driver writes the band fields
  // and `BandJob` before it sets a helper's WorkEvent and reads them back after
  // DoneEvent; the events order those accesses. `HelperCounts[i]` belongs to helper i
  // while its band runs, to the driver after DoneEvent.
  std::atomic<uint8_t> Running{0};
  void* BandStart[3] = {};
  uint32_t BandRows[3] = {};
  std::atomic<uint32_t> ThreadsDone{0};
  uint8_t BandGrey = 0;
  std::atomic<uint32_t> ThreadCount{0};  // helpers started; indices 0..ThreadCount-1
  PlThreadParam ThreadParam[3];
  std::unique_ptr<win::Event> WorkEvent[3];
  std::thread ThreadHandle[3];
  std::unique_ptr<win::Event> DoneEvent;
  const PlBandJob* BandJob = nullptr;
  int32_t HelperCounts[3][4][256] = {};
  // The current frame's region (HasFrameRect) and reduction factor.
  bool HasFrameRect = false;
  int32_t FrameRect[4] = {};
  uint8_t FrameFactor = 0;

  PlCallbacks Callbacks;

  // Creation values.
  uint8_t Form16 = 0;
  uint8_t BitDepth = 8;
  uint8_t PixelFormat = 0;
  uint8_t SensorInfo[19] = {};
  uint8_t Usb3 = 0;
  uint8_t IspBlackBalance = 0;
  uint8_t SoftToneCurve = 0;
  uint8_t IspToneBit = 0;
  uint8_t MultiThread = 0;
  uint8_t UpsideDown = 0;
  std::atomic<uint8_t> ColorBGR{0};
  uint8_t IspBrightness = 0;
  uint8_t HasAntiShutter = 0;
  uint8_t IspDarkField = 0;
  uint8_t ContrastForm = 0;
  uint8_t MatrixActive = 0;
  std::atomic<uint8_t> AwbRequest{0};
  std::atomic<uint8_t> AbbRequest{0};
  std::atomic<uint8_t> ShowAeRect{0};
  std::atomic<uint8_t> HistogramRequest{0};
  uint8_t FfcEnable = 0, FfcRequest = 0, FfcReady = 0;  // under FfcMutex
  uint8_t DfcEnable = 0, DfcRequest = 0, DfcReady = 0;  // under DfcMutex
  uint8_t FpncEnable = 0, FpncRequest = 0, FpncReady = 0;  // under FpncMutex
  uint32_t FfcAvgCount = 0, FfcAccCount = 0;
  uint32_t DfcAvgCount = 0, DfcAccCount = 0;
  uint32_t FpncAvgCount = 0, FpncAccCount = 0;
  PlCorrectionRun FfcRun;   // under FfcMutex
  PlCorrectionRun DfcRun;   // under DfcMutex
  PlCorrectionRun FpncRun;  // under FpncMutex
  uint8_t UseIpp = 0;
  uint8_t UseSimd = 0;
  uint8_t BayerPattern = 0;
  uint32_t RgbMode = 0;
  std::atomic<uint8_t> BayerChannel[16] = {};
  uint8_t OutChannels = 3;
  const ModelRecord* Model = nullptr;
  Implcfg* Cfg = nullptr;
  uint32_t ResIndex = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::atomic<const uint8_t*> UserCurve{nullptr};
  std::atomic<const uint16_t*> UserCurve16{nullptr};
  double ColorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  // Run-time settings outside PlSettings.
  std::atomic<int32_t> UsmStrength{0};
  std::atomic<uint32_t> UsmRadius{2};
  std::atomic<uint32_t> UsmThreshold{0};
  int32_t AeRectPx[4] = {};
  int32_t AwbRectPx[4] = {};
  int32_t AbbRectPx[4] = {};
  int32_t AeMarkCount = 0;
  uint32_t AwbTick = 0;
  int32_t WbGain[3] = {256, 256, 256};
  int32_t InitWbGain[3] = {256, 256, 256};
  uint16_t CurGain = 0;
  uint16_t AeGainMin = 0;
  uint16_t AeGainMax = 0;
  uint32_t ExpoTimeMin = 0, ExpoTimeMax = 0, ExpoTimeDef = 0;
  uint32_t AeTimeMin = 0, AeTimeMax = 0;
  uint32_t CurExpoTime = 0;  // under SettingsMutex
  // Auto-exposure state, under SettingsMutex (exposure setters clear the first two).
  uint32_t AeFrameCount = 0;   // frames seen while frames still show older values
  uint32_t AeStatus = 0;       // state 0..4 of the state machine
  int32_t AeStable = -1;       // 1 after a stable evaluation, 0 after another result
  uint32_t AeOverPolicy = 0;   // 0 jump down, 1 nothing special, > 1 cap in 1/1000
  int32_t AeRefBri[4] = {};
  uint32_t AeRefTime[4] = {};
  uint32_t AeRefGain[4] = {};
  int32_t AeLastBri = 0;
  std::vector<uint32_t> AeHistogram;  // scratch of the percentile measurement
  DefectTable DefectVideo[32];  // by resolution index; frame thread only
  DefectTable DefectStill[32];

  // Locks (see the file comment).
  std::mutex BuildMutex;
  std::mutex SettingsMutex;
  std::mutex FrameMutex;
  std::mutex FfcMutex;
  std::mutex DfcMutex;
  std::mutex FpncMutex;

  // Hooks set by the pipeline base, also while frames run: the setter stores the
  // context before the function, and a frame loads the function once (then its
  // context) and calls what it loaded, so a hook removed meanwhile is never called
  // through a null pointer.
  // Bit 0 asks for one histogram (cleared by the frame that serves it), other bits for
  // one per frame; setters and the frame thread change it by atomic operations.
  std::atomic<uint32_t> HistogramRequestBits{0};
  std::atomic<PlHistogramCallback> HistogramCallback{nullptr};
  std::atomic<void*> HistogramContext{nullptr};
  std::atomic<PlHistogramCallbackV2> HistogramCallbackV2{nullptr};
  std::atomic<void*> HistogramContextV2{nullptr};
  std::atomic<PlDemosaicCallback> DemosaicCallback{nullptr};
  std::atomic<void*> DemosaicContext{nullptr};
  std::atomic<PlProcessCallback> ProcessCallback{nullptr};
  std::atomic<void*> ProcessContext{nullptr};
  // The raw-frame hook, asked for as the histogram is: bit 0 of its bits the next frame
  // only (cleared by the frame that serves it), other bits every frame, 0 none.
  std::atomic<PlFrameHook> FrameHook{nullptr};
  std::atomic<void*> FrameHookContext{nullptr};
  std::atomic<uint32_t> FrameHookBits{0};

  // Owned buffers.
  struct AlignedFree {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(256)); }
  };
  std::unique_ptr<uint8_t[], AlignedFree> IppDemosaicBuf;
  std::unique_ptr<uint8_t[], AlignedFree> IppDemosaicBuf2;
  std::unique_ptr<uint16_t[]> Work16;  // 16-bit form, 8-bit output only
  // Colour frames run their stages band by band (band_road.h) where the frame's settings
  // allow; false runs each stage over the whole frame, the form the band road is checked
  // against. Set before frames run.
  bool BandRoad = true;
  PlRoadBuffers RoadWork;  // frame thread and, during a frame, each helper its own part
  // Frame-thread work buffers, sized for the model's largest frame on first use.
  AhdWorkBuffers8 AhdWork8;
  AhdWorkBuffers16 AhdWork16;
  UsmBuffers UsmWork;
  RotateScratch RotateWork;

  // Fixed tables (filled by PL_New, read-only afterwards).
  std::array<std::vector<double>, 3> GreyWeight;  // i x 0.299, 0.587, 0.114
  std::array<int32_t, 256> YuvLumaTable{};
  // The caller's linear tables: replaced while frames run (PL_SetLinear), so a frame
  // loads each pointer once.
  std::atomic<const uint8_t*> SensorLut{nullptr};
  std::atomic<const uint16_t*> SensorLut16{nullptr};

  // Published tables (see the file comment).
  PlPublished<uint8_t> Tables8;
  PlPublished<uint16_t> Tables16;
  PlShared<VignetSet> Vignet;
  PlShared<PseudoColourTables> Pseudo;

  // Published histogram (under FrameMutex).
  float Histogram[4][256] = {};

  template <typename S>
  PlPublished<S>& Tables() {
    if constexpr (sizeof(S) == 1) return Tables8; else return Tables16;
  }
  template <typename S>
  const PlPublished<S>& Tables() const {
    if constexpr (sizeof(S) == 1) return Tables8; else return Tables16;
  }
};

// A shared reference to a pipeline: whoever holds one keeps the object alive, so a
// caller's thread may go on using the pipeline it took while the owner replaces it;
// the old object is deleted (PL_Delete, helpers stopped first) when the last
// reference goes. Converts to Pipeline* for the PL_* calls: a temporary handle lives
// to the end of the full expression, so `PL_Foo(base.pipeline(), ...)` is safe, but a
// raw pointer kept beyond it is not (clang's -Wdangling reports the plain cases).
#if defined(__clang__)
#define OSTREL_LIFETIMEBOUND [[clang::lifetimebound]]
#else
#define OSTREL_LIFETIMEBOUND
#endif
class PipelineRef {
 public:
  PipelineRef() = default;
  PipelineRef(std::nullptr_t) {}
  explicit PipelineRef(std::shared_ptr<Pipeline> p) : p_(std::move(p)) {}
  Pipeline* get() const OSTREL_LIFETIMEBOUND { return p_.get(); }
  operator Pipeline*() const OSTREL_LIFETIMEBOUND { return p_.get(); }
  Pipeline* operator->() const OSTREL_LIFETIMEBOUND { return p_.get(); }
  Pipeline& operator*() const OSTREL_LIFETIMEBOUND { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<Pipeline> p_;
};

// A rebuild in progress: holds BuildMutex; callbacks queued by the builders run after
// it is released (in queue order). Setters open one; PL_ApplySettings and the
// builders take it as an argument.
class PlBuild {
 public:
  explicit PlBuild(Pipeline& p) : lock_(p.BuildMutex) {}
  // Runs the queued callbacks; an empty callback slot throws bad_function_call from
  // here (not while unwinding another exception: then the calls are dropped).
  ~PlBuild() noexcept(false);
  PlBuild(const PlBuild&) = delete;
  PlBuild& operator=(const PlBuild&) = delete;
  void Defer(std::function<void()> call) { deferred_.push_back(std::move(call)); }

 private:
  std::unique_lock<std::mutex> lock_;
  std::vector<std::function<void()>> deferred_;
};

// Both locks a write of `Settings` holds, for a writer that rebuilds nothing (a setter
// that rebuilds holds a PlBuild and adds SettingsMutex around its stores).
class PlSettingsWrite {
 public:
  explicit PlSettingsWrite(Pipeline& p) : build_(p.BuildMutex), settings_(p.SettingsMutex) {}
  PlSettingsWrite(const PlSettingsWrite&) = delete;
  PlSettingsWrite& operator=(const PlSettingsWrite&) = delete;

 private:
  std::lock_guard<std::mutex> build_;
  std::lock_guard<std::mutex> settings_;
};

// What `read` returns from the settings, read under SettingsMutex: a getter's few
// fields, copied out. `read` only copies (no callback, no pipeline lock); the caller
// holds neither lock.
template <typename Read>
auto PL_ReadSettings(Pipeline& p, Read read) {
  std::lock_guard<std::mutex> lock(p.SettingsMutex);
  return read(std::as_const(p.Settings));
}

// The settings as they stand, copied under BuildMutex and SettingsMutex, so no rebuild
// is half done: frames read their settings from such a copy.
PlSettings PL_SettingsSnapshot(Pipeline& p);
// Stores black levels measured by a frame (as a setter would, under both locks).
void PL_StoreBlackLevels(Pipeline& p, const int16_t* levels);

// Snapshot of every table a frame reads.
template <typename S>
PlFrameTables<S> PL_Snapshot(const Pipeline& p);

// ---- Helpers about the model -----------------------------------------------------------

bool PlIsMono(const Pipeline& p);
bool PlHasIsp(const Pipeline& p);          // model flag 0x40000
bool PlHasGainRange(const Pipeline& p);    // minimum gain below maximum
bool PlCurveCapable(const Pipeline& p);    // tone mapping offered
bool PlTempTintMode(const Pipeline& p);    // white balance kept as temperature/tint
uint8_t PlMaxBitDepth(const Pipeline& p);

// Bits per sample of the 16-bit form by pixel format index 0..18.
uint8_t PlBitDepthOfFormat(uint8_t pixel_format);

// ---- Object ---------------------------------------------------------------------------

// Creates the 8-bit or the 16-bit form. Null for a non-positive size, for grey output
// modes (3, 4) on colour models, for an RgbMode above 5 and for a missing model or
// exposure range.
Pipeline* PL_New(const PlCreateRecord& record);
Pipeline* PL_New16(const PlCreateRecord& record);
// Stops, frees everything. Accepts null.
void PL_Delete(Pipeline* p);
void PL_SetByteOrder(Pipeline* p, bool bgr);
void PL_Stop(Pipeline* p);
void PL_DefectClear(Pipeline* p);
// A camera-made histogram block: 256 u64 counts, valid bit 0 of the word at 2064.
void ImportCameraHistogram(const uint8_t* block, float* h0, float* h1, float* h2, float* h3);
// The defaults a fresh pipeline of this model and configuration starts with.
void PL_GetDefaults(const Pipeline* p, PlSettings* out);

// ---- Setters -------------------------------------------------------------------------

void PL_SetAutoExpoRange(Pipeline* p, uint32_t max_time, uint32_t min_time, uint16_t max_gain,
                         uint16_t min_gain);
HRESULT PL_SetUserCurve(Pipeline* p, const uint8_t* curve, const uint16_t* curve16);
// The caller's linear tables (applied before everything else while bit 0x4 of
// SettingsMark is set); null removes one. The caller keeps them alive.
HRESULT PL_SetLinear(Pipeline* p, const uint8_t* table, const uint16_t* table16);
// Tone-mapping mode: 0 none, 1 mode 1 (bit 0x80), 2 mode 2 (bit 0x100); rebuilds when
// the bits change. Returns 1 when unchanged.
HRESULT PL_SetCurve(Pipeline* p, int32_t mode);
HRESULT PL_SetVignet(Pipeline* p, double amount, double mid_point);
HRESULT PL_SetVignetEnable(Pipeline* p, bool on);
HRESULT PL_SetHSB(Pipeline* p, const int32_t* hsb);
HRESULT PL_SetContrastGamma(Pipeline* p, int32_t contrast, int32_t gamma);
HRESULT PL_SetExpoTime(Pipeline* p, uint32_t time_us);
HRESULT PL_SetFfcStatus(Pipeline* p, uint32_t value);
HRESULT PL_SetDfcStatus(Pipeline* p, uint32_t value);
HRESULT PL_SetFpncStatus(Pipeline* p, uint32_t value);
HRESULT PL_SetUSM(Pipeline* p, uint32_t packed);
void PL_SetDefectEnable(Pipeline* p, uint8_t on);
// Takes a settings record's block as the pipeline's settings, bounded (damaged or
// foreign values become their limits or defaults), under both locks; auto exposure
// starts over. The caller applies the settings afterwards (PL_ApplySettings).
void CopyRecordSettings(Pipeline& p, const PlSettings& in);
void PL_ApplySettings(Pipeline* p, uint8_t from_record);
// The caller (already holding a build) re-derives every table.
void PL_ApplySettingsLocked(Pipeline& p, PlBuild& build, uint8_t from_record);

// Setters the camera object and the pipeline base call for single settings. Each
// answers 1 when the value is unchanged, else 0 (E_INVALIDARG where named).
HRESULT PL_SetColorMatrix(Pipeline* p, const double* matrix);  // 9 values, row by row
HRESULT PL_SetRotate(Pipeline* p, int32_t angle);              // 90, 180, 270, else 0
HRESULT PL_SetNegative(Pipeline* p, bool on);                  // Flags 0x1
// Sets (on) or clears the `bits` of MirrorDirection: 1 left-right, 2 top-bottom.
HRESULT PL_SetMirror(Pipeline* p, uint8_t bits, bool on);
HRESULT PL_SetMono(Pipeline* p, bool on);                      // kept on mono models
HRESULT PL_SetCG(Pipeline* p, uint8_t value);                  // bits 0x40 and 0x200
HRESULT PL_SetLowNoise(Pipeline* p, bool on);                  // Flags 0x4000
HRESULT PL_SetLevelRange(Pipeline* p, const uint8_t* low, const uint8_t* high);
HRESULT PL_SetBlackBalance(Pipeline* p, const uint16_t* levels);
HRESULT PL_SetWhiteBalanceTempTint(Pipeline* p, int32_t temp, int32_t tint);
// Caller-facing gains (-127..127, clamped), kept as gain + 128.
HRESULT PL_SetWhiteBalanceGain(Pipeline* p, const int32_t* gains);
HRESULT PL_SetInitWbGain(Pipeline* p, const int32_t* gains);
HRESULT PL_SetPseudoColor(Pipeline* p, int8_t enable, uint32_t start, uint32_t end);

// ---- Configuration ---------------------------------------------------------------------

// Part of creation: writes the settings without the locks, so it runs only before the
// pipeline is handed out.
void PL_LoadCfg(Pipeline* p);
void PL_SaveCfg(Pipeline* p);
void NormalizeAuxRect(uint32_t* out, const Pipeline& p, const int32_t* rect_px);

}  // namespace ostrel

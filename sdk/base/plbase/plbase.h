// PlBase: the pipeline base of every camera device part. It owns the camera's image
// pipeline (8-bit or 16-bit form, at most one at a time), rebuilds it when the pixel
// format, resolution or output options change, keeps every camera setting that must
// survive a rebuild, reads those settings at first open and writes them at close,
// and pushes them to the sensor through the Cam slots.
//
// Ownership: the pipeline, the defect-entry arrays, the raw still buffer and the
// preset list are owned here; the configuration object, the model record and the
// sensor (Cam) are not.
//
// Threads: every operation runs on the thread of the camera object's operation that
// calls it (open, start, options, close), which serialises them. The pipeline's
// settings are the exception: other callers' threads and the pipeline thread reach
// them too, so they are read and written here only under the pipeline's locks (see
// Pipeline::Settings). The pipeline object itself may be replaced (a restart for a new
// format or size) while a setter on another caller's thread uses it: everyone takes a
// PipelineRef (pipeline()), which keeps the old object alive until that user is done;
// the last reference deletes it, on whichever thread drops it. That is never one of
// the pipeline's own helper threads: they run only band kernels and never reach this
// class or hold a reference, so PL_Delete never joins the thread it runs on. The pipeline's own threads call the 13 callbacks installed by
// PlbNew; a one-shot completion is taken (exchanged out) before it is called, so it
// fires at most once. The TEC busy flag is the one guard of this class: the TEC switch
// and the camera object's temperature read take it with an atomic test-and-set.
// `m_last_exposure` and `m_last_gain` are written by the caller's thread and the
// pipeline thread; they only decide whether a push may be skipped, so they are
// relaxed atomics. The region asked for and the sensor's rectangle are changed on the
// caller's thread while a streaming camera's grab thread reads both for each frame:
// both sides hold `m_roi_lock` so a frame never pairs one region with another's
// rectangle (no device I/O under it).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/plbase/defect_storage.h"
#include "base/plbase/frame_step.h"
#include "base/plbase/preset_list.h"
#include "base/sensor/cam.h"
#include "base/usb/usb_frame_read.h"
#include "catalogue/model_record.h"
#include "pipeline/pipeline.h"

namespace ostrel {

class Implcfg;

// Model flag bits read here beyond the catalogue's own.
inline constexpr uint64_t kFlagTec = 0x20000;
inline constexpr uint64_t kFlagFan = 0x10000;
inline constexpr uint64_t kFlagTecOnOff = 0x80;
inline constexpr uint64_t kFlagIsp = 0x40000;
inline constexpr uint64_t kFlagBlackLevel = 0x400000;
inline constexpr uint64_t kFlagHighFullwell = 0x800;
inline constexpr uint64_t kFlagTriggerModes = (1ull << 19) | (1ull << 20);
inline constexpr uint64_t kFlagBandwidthMode = 1ull << 38;
inline constexpr uint64_t kFlagHeat = 1ull << 39;
inline constexpr uint64_t kFlagLowNoise = 1ull << 40;
inline constexpr uint64_t kFlagHwLevelRange = 1ull << 41;
inline constexpr uint64_t kFlagsSensorKind = 0x7;  // bits 0..2: a sensor with exposure slots
// Any of these: not a USB camera (network, GenTL, PCIe, ...).
inline constexpr uint64_t kFlagsNotUsb = (0xFull << 45) | (1ull << 51) | (1ull << 52) | (1ull << 63);
inline constexpr uint64_t kFlagsTransport = 0xFull << 45;

// Sensor capability bits (Cam slot 3) read here beyond capability.h's.
inline constexpr uint32_t kCapLowPower = 0x1000;
inline constexpr uint32_t kCapReadoutMode = 0x2000;
inline constexpr uint32_t kCapTriggerCancel = 0x1000000;
inline constexpr uint32_t kCapExpoBoth = 0x80;
inline constexpr uint32_t kCapAntiShutter = 0x100;
inline constexpr uint32_t kCapDenoise = 0x20;
inline constexpr uint32_t kCapSharpen = 0x8;
inline constexpr uint32_t kCapGlobalReset = 0x400;

inline constexpr uint32_t kAeMaxTimeDefault = 350000;
inline constexpr uint16_t kAeMaxGainDefault = 500;
inline constexpr uint16_t kAeMinGainDefault = 100;
inline constexpr uint32_t kTriggerTimeLimit = 5000000;

// The configuration block at device-storage address 0: its version byte and the
// decompressed bytes (both empty when nothing was loaded).
struct CfgBlock {
  uint8_t version = 0;
  std::vector<uint8_t> bytes;
};

class PlBase : public Preset {
 public:
  PlBase(const ModelRecord* model, Implcfg* config);
  virtual ~PlBase();
  PlBase(const PlBase&) = delete;
  PlBase& operator=(const PlBase&) = delete;

  // ---- Slots a per-model pipeline class overrides ------------------------------------
  virtual HRESULT OpenUSB(const char* device);                                 // 1
  virtual HRESULT SetSpeed(uint16_t speed, bool force);                        // 2
  virtual int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop);  // 3
  virtual void ApplyIspDefaults();                                             // 4
  virtual bool DeferDefects();                                                 // 5
  virtual void ApplyLightFrequency(uint8_t frequency);                         // 6
  virtual void OnRawDefect(const uint8_t* bytes, uint32_t length);             // 7
  virtual void FillModelInfo(uint8_t* block28);                                // 8
  virtual const char* SerialNumber();                                          // 9
  virtual HRESULT CopySerialNumber(char* out);                                 // 10

  // ---- Set-up ---------------------------------------------------------------------------
  // Creates the pipeline for the current format, carrying `carry` over when given.
  void PlbNew(const PlSettings* carry);
  // The current pipeline (the 8-bit one, else the 16-bit one), and each form alone; null
  // when there is none. The handle keeps the object alive while the caller uses it, even
  // when another thread switches the pipeline meanwhile.
  PipelineRef pipeline() const;
  PipelineRef pipeline8() const;
  PipelineRef pipeline16() const;
  bool PlbHasPerResFormats();
  // Whether the sensor reports a filled camera-side processor state (slot 64).
  bool IspStateValid();
  // The caller's hooks: kept here for every later pipeline and handed to the current
  // one. Null removes a hook. `mode` is the histogram request (bit 0 one histogram,
  // other bits one per frame).
  void PlbSetHistogram(PlHistogramCallback fn, void* ctx, uint32_t mode);
  void PlbSetHistogramV2(PlHistogramCallbackV2 fn, void* ctx);
  void PlbSetDemosaic(PlDemosaicCallback fn, void* ctx);
  void PlbSetProcess(PlProcessCallback fn, void* ctx);
  // The raw-frame hook; `mode` as the histogram request (bit 0 the next frame, other
  // bits every frame).
  void PlbSetFrameHook(PlFrameHook fn, void* ctx, uint32_t mode);
  bool IsExcluded(uint8_t format, uint8_t resolution);
  bool IsSupported(uint8_t format) const { return format < 19 && m_supported[format] != 0; }
  uint8_t ValidDefaultFormat() const;
  uint32_t BinnedWidth() const;
  uint32_t BinnedHeight() const;

  // ---- Exposure ----------------------------------------------------------------------
  HRESULT SetExpoTime(uint32_t time);
  HRESULT SetExpoGain(uint16_t gain);
  uint32_t PlbGetExpoTime();
  HRESULT ExpoProcTime(bool force);
  HRESULT ExpoProcGain(uint16_t gain, bool force);
  HRESULT ExpoProcBoth(uint16_t gain);
  HRESULT CallExpoProcTime();
  HRESULT CallExpoProcGain();
  HRESULT CallExpoProcBoth();
  HRESULT PlbSetExpoTime(uint32_t time);
  HRESULT PlbSetExpoGain(uint16_t gain);
  HRESULT SetAutoExpoEnable(int32_t on);
  HRESULT SetAutoExpoTarget(uint8_t target);
  HRESULT SetAutoExpoRange(uint32_t max_time, uint32_t min_time, uint16_t max_gain, uint16_t min_gain);
  HRESULT SetMaxAutoExpoTimeGain(uint32_t time, uint16_t gain);
  HRESULT SetMinAutoExpoTimeGain(uint32_t time, uint16_t gain);
  HRESULT SetAePercent(uint8_t percent);
  HRESULT PL_SetLightFrquency(uint8_t frequency);
  bool PlbReadModeTime(bool trigger, uint32_t& time);
  HRESULT PlbRestoreModeTime();
  HRESULT SetBandwidthLoose(uint8_t bandwidth);
  HRESULT PlbSetBandwidth(uint8_t bandwidth, bool precise);
  HRESULT SetPrecise(uint32_t value);
  uint32_t FixPrecise(uint32_t value);
  uint32_t PlbGetMaxPrecise();
  uint32_t PlbGetMinPrecise();
  // The pipeline's exposure time rounded to the light period, through the sensor.
  uint32_t RealExpoTimeOf(uint32_t time);
  // The time the sensor exposes for the pipeline's exposure time `time`: what the
  // driver is sent for it (RealExpoTimeOf) as its sensor
  // really exposes it.
  uint32_t ExposedTimeOf(uint32_t time);

  // ---- Image controls ------------------------------------------------------------------
  HRESULT SetTempTint(int32_t temperature, int32_t tint);
  HRESULT PlbSetBlackLevel(uint16_t value);
  HRESULT PlbApplyBlackLevel();
  uint16_t GetBlackLevel() const;
  uint16_t BlackLevelBound(bool deepest) const;
  uint8_t PlbGetCG() const;
  HRESULT SetCG(uint8_t value);
  HRESULT PlbCG(uint8_t value);
  bool PlbIsLowNoise() const;
  HRESULT SetLowNoise(bool on);
  HRESULT SetUSM(uint32_t packed, bool force);
  HRESULT PlbSetFanSpeed(uint16_t speed);
  HRESULT PlbSetTec(uint32_t on);
  HRESULT SetTECTarget(int32_t target);
  HRESULT SetHeat(uint16_t value);
  HRESULT SetLightSource(uint16_t value);
  HRESULT PlbGetTemperature(int16_t* out);
  // The TEC busy flag: true when taken; the holder releases it.
  bool TryTakeTecBusy() { return !m_tec_busy.test_and_set(std::memory_order_acquire); }
  void ReleaseTecBusy() { m_tec_busy.clear(std::memory_order_release); }
  void TakeTecBusy();
  HRESULT PlbSetHdrKb(uint16_t gain, uint16_t offset);
  HRESULT PlbSetHdrThreshold(uint16_t threshold);
  HRESULT SetLevelRangeV2(int16_t mode, const RoiRect* rect, const uint16_t* low, const uint16_t* high);
  HRESULT LevelRangeAuto();
  // The range the camera measured (frame trailer), kept for the next open in mode 1.
  void SaveLevelRange(const uint8_t* low, const uint8_t* high);
  // 36 bytes: sensing area, thresholds, time, gain, counts (see the member).
  HRESULT SetSelfTrigger(const uint8_t* settings);
  HRESULT SetDenoise(uint8_t value);
  HRESULT PlbSetDenoise(uint8_t value);
  HRESULT SetAntiShutter(uint8_t value);
  HRESULT SetBinSkipMode(bool skip);
  HRESULT SetLowPower(bool on);
  HRESULT SetReadoutMode(uint8_t mode);
  HRESULT SetTriggerCancelMode(uint8_t mode);
  HRESULT SetGlobalReset(bool on);
  HRESULT SetOverclock(uint8_t value);
  HRESULT SetBitRange(uint8_t value);
  HRESULT SetCDS(uint8_t value);
  void PlbSetIspRects();
  void PlbApplyIspSettings();
  bool IspCondition() const;
  void PlbApplyInitWbGain();
  void PlbApplyColorMatrix();
  int32_t PlbGetCurve() const;
  HRESULT PL_SetCurve(int32_t mode);
  HRESULT PL_SetRotate(int32_t angle);
  bool PlbIsRotated90() const;
  HRESULT PlbSetVignet(bool on);
  // 0 flat field, 1 dark field, 2 fixed pattern.
  HRESULT SetCorrectionStatus(int which, bool on);
  // Asks the pipeline to accumulate one flat-field, dark-field or fixed-pattern
  // reference (0, 1, 2): count 1 when unset, progress from 0, request raised.
  HRESULT OnceCorrection(int which);
  HRESULT OnceFfc() { return OnceCorrection(0); }
  HRESULT OnceDfc() { return OnceCorrection(1); }
  HRESULT OnceFpnc() { return OnceCorrection(2); }
  HRESULT SetFfcStatus(bool on) { return SetCorrectionStatus(0, on); }
  HRESULT SetDfcStatus(bool on) { return SetCorrectionStatus(1, on); }
  HRESULT SetFpncStatus(bool on) { return SetCorrectionStatus(2, on); }
  HRESULT GetLevelRangeV2(int16_t* mode, RoiRect* rect, uint16_t* low, uint16_t* high) const;
  void SetDefHdr(uint16_t gain, uint16_t offset, uint16_t threshold);
  bool PlbSupportsHdrFormat() const;
  bool PlbIsHighDepth() const;
  void PlbSetIspGamma(const uint16_t* table);
  // Regions kept for the sensor: false when nothing changed.
  void ClearRoi();
  bool SetRoi(const RoiRect& rect);
  bool SetRoiList(const RoiRect& first, const RoiRect* rects, uint32_t count);
  void PlbLoadBlackBalance(uint8_t format, uint16_t* out);
  void PlbSaveBlackBalance(const uint16_t* values, uint8_t format);
  void PlbSaveCurrentBlackBalance(uint8_t format);

  // ---- Device storage ------------------------------------------------------------------
  HRESULT PlbInitDefect();
  bool PlbOnReadDefect(const uint8_t* bytes, uint32_t storage_length);
  void DefectClear();
  CfgBlock LoadEEPROMCfg();
  // Compresses `bytes` into at most max_length - 5 bytes; writes nothing when that fails.
  void SaveEEPROMCfg(uint8_t version, const uint8_t* bytes, uint32_t length, uint32_t max_length);
  const CameraDefectList* defect_tables() const { return m_defects.data(); }

  // ---- Frame step ------------------------------------------------------------------------
  // The frame's bytes: samples of the effective rectangle (when the frame uses it) or
  // of width x height, then the trailer.
  uint64_t CalcFrameBytes(const PlbFrame& frame, uint32_t width, uint32_t height) const;
  // The room a read of that frame needs: packed 12-bit samples padded to 16 bytes before
  // the trailer, as the devices that pad them send it.
  uint64_t CalcTransferBytes(const PlbFrame& frame, uint32_t width, uint32_t height) const;
  void PlbPrepareFrameInfo(PlbFrame& frame);
  int32_t GrabFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop);
  // After a read: defect repair (not for RAW12PACK), then one auto-exposure step unless
  // the sensor is triggered and auto exposure in trigger mode is off.
  void PlbPrepareFrame(PlbFrame& frame);
  void PlbCorrectDefects(PlbFrame& frame);
  uint32_t DefectTableIndex(uint8_t resolution) const;
  const CameraDefectList* PlbDefectsFor(uint8_t resolution, bool shifted);
  void PlbGetFinalSize(uint32_t& width, uint32_t& height) const;
  // Reads one still frame of `still_resolution`; `image` gets it converted to `bits`
  // per pixel (raw bytes with 0), `raw_out` the raw bytes.
  PlbStillResult PlbGrabFrame(void* image, uint8_t* raw_out, uint32_t bits, win::Event* stop,
                              uint8_t still_resolution);
  PipelineRef PipelineFor(uint8_t format) const;
  // One frame of at most 8 bits through the 8-bit pipeline: monochrome (with the
  // camera's measured level range on hardware-range models), raw colour, or YUV/RGB
  // input converted to the RGB image first.
  void PlbDoPipeLine8(uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor, uint32_t flip,
                      const PlbFrameInfo& info, uint8_t format, size_t data_bytes);
  // One frame deeper than 8 bits through the 16-bit pipeline: monochrome (with the
  // camera's measured level range on hardware-range models) or raw colour, into `out`
  // or `out16` as the output format asks. False when no 16-bit pipeline serves
  // `format` (a deep frame of a model of at most 8 bits): nothing was processed.
  bool PlbDoPipeLine16(uint16_t* data, uint8_t* out, uint16_t* out16, const RoiRect* region, uint8_t factor,
                       uint32_t flip, const PlbFrameInfo& info, uint8_t format, size_t data_bytes);
  // The RGB image the pipeline's RGB processing takes, from a VUYY, UYVY or RGB888
  // frame (rows padded to 4 bytes for RGB888): the size of the region, else the binned
  // resolution, divided by a software bin factor above 1 and rounded down to even.
  // False for other formats.
  bool PlbPrepareRgbInput(uint8_t format, const uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor,
                          uint32_t& width, uint32_t& height) const;
  // The USB frame read of a model's slot 3 with this camera's read settings: the
  // frame of `frame_size` bytes into frame.data, `stop` ending the wait; -1 without
  // reading when that is more than the request's known capacity.
  int32_t PlbUsbReadFrame(CUsb& usb, PlbFrame& frame, uint32_t frame_size, uint32_t timeout_ms, win::Event* stop);
  FrameRoad m_frame_road = PipelineFrameRoad();
  // No-packet time-out (camera option), frame retries and the global SlowUsbGrab.
  FrameReadSettings m_frame_read;

  // ---- Settings records ----------------------------------------------------------------
  uint8_t* PlbDefaultRecord(uint8_t* buffer);
  uint8_t* PlbSnapshot(uint8_t* buffer);
  void PlbSanitizeRecord(uint8_t* record, uint8_t resolution);
  int32_t PlbApplyRecord(int32_t index);

  // ---- First open, resolution, pixel format, start, close ---------------------------------
  void PlbFirstOpen2();
  void InitPipeLineStep1(uint8_t resolution);
  bool PlbInit(uint8_t format, bool load_black_balance);
  void PlbSwitchPipeline(uint8_t format, bool load_black_balance, bool started);
  void PutPixelFormat(uint8_t format, bool started);
  void EpfPixelFormat(uint8_t resolution);
  void InitPipeLineStep2();
  // Stops the pipeline's helper threads. The camera object calls it at stop and close,
  // after its pipeline thread stopped (no frame may be in flight); the next
  // InitPipeLineStep2 starts them again.
  void StopHelpers();
  void FlushCfg();

  // ---- Members (documented order; what other parts set or read) ---------------------------
  const uint8_t* m_linear8 = nullptr;
  const uint16_t* m_linear16 = nullptr;
  const uint8_t* m_curve8 = nullptr;
  const uint16_t* m_curve16 = nullptr;
  const ModelRecord* m_model;
  Cam* m_sensor = nullptr;
  Implcfg* m_config;
  uint8_t m_isp_origin = 0;
  std::array<uint8_t, 19> m_supported{};
  uint8_t m_format_count = 0;
  uint8_t m_pixel_format = 0;
  uint8_t m_ae_in_trigger = 0;
  uint8_t m_bandwidth_mode = 0;
  uint8_t m_defects_loaded = 0;
  uint8_t m_high_fullwell = 0;
  uint8_t m_global_reset = 0;
  uint8_t m_low_power = 0;
  uint8_t m_readout_mode = 0;
  uint8_t m_trigger_cancel_mode = 0;
  char m_serial[32] = {};
  int32_t m_serial_length = 0;
  std::array<uint32_t, 3> m_init_wb_gain{};
  std::array<double, 9> m_color_matrix{};
  std::array<CameraDefectList, kDefectTableSlots> m_defects{};
  std::array<CameraDefectList, kDefectTableSlots> m_defects_shifted{};
  uint32_t m_expo_min = 0, m_expo_max = 0, m_expo_def = 0;
  std::function<void(uint32_t code, uint32_t a, uint32_t b)> m_event_sink;
  std::function<void()> m_exposure_changed;
  std::function<void(bool)> m_mono_changed;
  std::array<std::function<void(uint32_t, uint32_t, uint32_t)>, 3> m_further_sinks;
  // One-shot completions, taken before they are called.
  struct Completion {
    void (*fn)(int32_t a, int32_t b, void* ctx) = nullptr;
    void* ctx = nullptr;
  };
  std::atomic<Completion*> m_wb_once{nullptr};
  std::atomic<Completion*> m_wb_init{nullptr};
  std::atomic<Completion*> m_bb_once{nullptr};
  PlHistogramCallback m_histogram_fn = nullptr;
  void* m_histogram_ctx = nullptr;
  uint32_t m_histogram_mode = 0;
  PlHistogramCallbackV2 m_histogram_v2 = nullptr;
  void* m_histogram_v2_ctx = nullptr;
  PlDemosaicCallback m_demosaic_hook = nullptr;
  void* m_demosaic_ctx = nullptr;
  PlProcessCallback m_process_hook = nullptr;
  void* m_process_ctx = nullptr;
  PlFrameHook m_frame_hook = nullptr;
  void* m_frame_hook_ctx = nullptr;
  uint32_t m_frame_hook_mode = 0;
  uint8_t m_bayer = 0;
  uint8_t m_resolution = 0;
  uint32_t m_rgb_mode = 0;
  uint8_t m_bgr = 1, m_apply_init_gains = 1, m_apply_color_matrix = 1, m_multithread = 1;
  uint8_t m_upside_down = 1;
  uint8_t m_device_open = 0;
  uint8_t m_isp = 0;
  uint16_t m_black_level = 0;
  uint16_t m_fan_speed = 0;
  uint16_t m_speed = 0;
  std::atomic<uint16_t> m_last_gain{0};
  uint8_t m_denoise = 0;
  uint8_t m_bandwidth = 100;
  uint8_t m_overclock = 0, m_bit_range = 0, m_seq_timestamp_mode = 0;
  uint8_t m_cds = 0;
  uint8_t m_taillight = 1;
  // Set by the caller's thread, read by the pipeline's thread for every frame.
  std::atomic<uint32_t> m_realtime{0};
  uint32_t m_precise = 0;
  uint8_t m_usm_radius = 2, m_usm_threshold = 0;
  uint16_t m_usm_strength = 0;
  uint32_t m_tec_on = 0;
  // Read by drivers' exposure paths on the frame threads while a caller switches it.
  std::atomic<uint32_t> m_skip{0};
  uint32_t m_test_pattern = 0;
  int32_t m_tec_target = 0;
  uint16_t m_tec_voltage_max = 0;
  uint16_t m_heat = 0;
  uint16_t m_light_source = 0;
  std::atomic<uint32_t> m_last_exposure{0};
  uint32_t m_trigger_time = 0, m_video_time = 0;
  uint32_t m_ae_max_time = kAeMaxTimeDefault, m_ae_min_time = 0;
  uint16_t m_ae_max_gain = kAeMaxGainDefault, m_ae_min_gain = kAeMinGainDefault;
  int16_t m_level_range_mode = 0;
  int16_t m_level_range_saves = 0;
  RoiRect m_level_range_rect{};
  uint16_t m_def_hdr_gain = 0, m_def_hdr_offset = 0, m_def_hdr_threshold = 0;
  uint16_t m_hdr_gain = 0, m_hdr_offset = 0, m_hdr_threshold = 0;
  uint32_t m_low_power_time = 0;
  std::array<uint8_t, 36> m_self_trigger{};
  std::vector<uint32_t> m_seq_expo_times;
  std::vector<uint16_t> m_seq_gains;
  std::vector<uint64_t> m_timed_trigger;
  std::vector<int32_t> m_further_list;
  struct AlignedFree {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(256)); }
  };
  std::unique_ptr<uint8_t[], AlignedFree> m_raw_buffer;
  size_t m_raw_buffer_size = 0;

  // The sensor's binning value (1..8, bit 7 averaging), its bin method and the index
  // of its bin value in the sensor's list (slots 135, 134): kept here for the sensor
  // parts that have no member of their own for them.
  uint8_t m_binning = 1;
  uint8_t m_bin_method = 0;
  uint8_t m_bin_index = 0;
  // Logical processors counted for the pipeline helpers; the camera object sets the
  // machine's count, tests force theirs.
  uint32_t m_cpu_count = 1;
  // The region asked for (before the sensor aligned it; zero: none), and the
  // region-of-interest flag: set by SetRoi/SetRoiList, cleared by the camera object once
  // it has written the region to the sensor.
  RoiRect m_roi_requested{};
  uint8_t m_roi_set = 0;
  mutable std::mutex m_roi_lock;
  // Guards building the defect tables' shifted copies (no device I/O under it).
  std::mutex m_defect_shift_lock;
  // Helper threads running on the current pipeline (started at InitPipeLineStep2).
  uint32_t m_helpers_started = 0;

 protected:
  uint64_t Flags() const { return m_model->info.flag; }
  bool HasFlag(uint64_t bits) const { return (Flags() & bits) != 0; }
  uint32_t Caps() const { return m_sensor != nullptr ? m_sensor->GetCaps() : 0; }
  bool HasCap(uint32_t bits) const { return (Caps() & bits) != 0; }
  bool IsUsbCamera() const { return !HasFlag(kFlagsNotUsb); }
  bool HasGainRange() const { return m_model->gainmin < m_model->gainmax; }
  bool Connected() const { return m_sensor != nullptr && m_sensor->IsOpen(); }
  bool Mono() const { return HasFlag(kFlagMono); }
  bool HasSource() const;
  uint16_t ClampGain(uint16_t gain) const;
  PlCallbacks MakeCallbacks();
  // The stored matrix with its rows normalised when it is to be applied, else identity.
  void MatrixToApply(double* out) const;
  void TakeCompletion(std::atomic<Completion*>& slot, int32_t a, int32_t b);
  void Raise(uint32_t code);
  void StartHelpers();
  void DeletePipelines();
  // Puts `p8` and `p16` in place of the current pipelines in one step; the old ones go
  // when their last user lets them go (here, when nobody else holds them).
  void ReplacePipelines(std::shared_ptr<Pipeline> p8, std::shared_ptr<Pipeline> p16);
  void ReadFirstOpenKeys();
  void PushNonUsbSettings();
  void ApplyStoredLevelRange();
  // Takes over the level range a hardware-range model appended to the frame.
  void TakeHwLevelRange(Pipeline& p, const uint8_t* data, size_t data_bytes, uint32_t sample_bytes,
                        const RoiRect* region);
  HRESULT PushExposureValue(const std::function<HRESULT(Cam&)>& plain, const std::function<HRESULT(Cam&)>& step0);

 private:
  std::atomic_flag m_tec_busy = ATOMIC_FLAG_INIT;
  // The pipelines (at most one at a time). Only the pointers are guarded here, so that
  // taking a reference and replacing never race; the object's own state has its own
  // locks. Deleted by PL_Delete when the last reference goes.
  mutable std::mutex m_pipeline_lock;
  std::shared_ptr<Pipeline> m_pipeline8;
  std::shared_ptr<Pipeline> m_pipeline16;
};

// The black level of the model record in the units of its deepest format.
uint16_t ScaledDefaultBlackLevel(const ModelRecord& model, bool one_chain);
// The largest black level of the model's deepest (or lowest) depth flag.
uint16_t BlackLevelBoundOf(uint64_t flags, bool deepest);
// The binning value as stored: 1..8, or bit 7 with 1..8; otherwise the fallback.
uint8_t ReduceBinning(uint32_t value);
// A camera-side processor state is filled when it holds at least two values and one of
// them is not zero (an empty or all-zero record is a camera without that state).
bool IspStateFilled(const IspStateList& state);
// Number of helper threads the pipeline starts on `cpus` logical processors.
uint32_t HelperThreadCount(uint32_t cpus, bool mono, bool isp, bool multithread);

}  // namespace ostrel

// BaseImpl: the object behind every open camera handle. Its first base is ICam (the
// handle is an ICam*), then the secondary interfaces in their binding order, then the
// front-buffer store. A per-model handle class derives from BaseImpl first and from
// the model's device part second (impl_usb.h), and fills the five slots that follow
// ICam's 193: 193 destroy, 194 start the sensor, 195 stop it, 196 switch between
// video and still capture, 197 grab one still frame.
//
// Threads and ownership. The caller's threads run the slots; start creates up to four
// worker threads (grab, pipeline, callback, event) that Stop and Close join without a
// time limit, which is why those two refuse to run on a worker thread (0x8001010E).
// Locks, never two at once and none while a callback runs: the front-buffer list and
// counter mutexes (FrontBufferStore), `back_mutex_` with `back_cv_` (all back-buffer
// queues), `snap_mutex_` (snap queue), `event_mutex_` (event queue). The loop states
// change only by compare-and-swap; flags the loops read every pass are atomics. Every
// other member is written only while no worker thread runs. Frame blocks, front and
// back, stay with the handle from a stop to the next start and go with the close.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/camera/caller_hook.h"
#include "device/camera/caller_waits.h"
#include "device/camera/camera_interfaces.h"
#include "device/camera/camera_pipeline.h"
#include "device/camera/device_option_values.h"
#include "device/camera/front_buffer.h"
#include "device/camera/icam.h"
#include "device/camera/sequence_check.h"
#include "win/condition_variable.h"
#include "win/event.h"
#include "win/thread.h"

namespace ostrel {

namespace accessory {
class LensController;
}
class PlBase;
struct OptionContext;
struct OptionRow;

class Cam;
class CIo;
class CUsb;
class Implcfg;
struct ModelRecord;

#define OSTREL_ICAM_DEFAULT(slot, result, name, args, fallback) \
  result name args override { return fallback; }

// The 193 ICam operations with the answer of a camera that does not serve them.
class ImplBase : public ICam {
 public:
  OSTREL_ICAM_SLOTS(OSTREL_ICAM_DEFAULT)

 protected:
  ImplBase() = default;
  ~ImplBase() = default;
};

#undef OSTREL_ICAM_DEFAULT

// Loop states of the grab and pipeline loops.
enum LoopState : int32_t { kLoopStop = 0, kLoopInterrupting = 1, kLoopInterrupted = 2, kLoopRun = 3 };
const char* LoopStateName(int32_t state);

// One still request of Snap.
struct SnapRequest {
  uint64_t user = 0;
  uint32_t count = 0;
  uint8_t resolution = 0;
  uint8_t raw = 0;
};

// A finished image waiting to be pulled.
struct BackBuffer {
  uint8_t* data = nullptr;           // own block ('B'), a still block ('S'), or null
  FrontBuffer* front = nullptr;      // raw images hold their front buffer
  FrameInfo info{};
  uint8_t pixel_format = 19;
  char kind = 'B';                   // 'B' pool block, 'S' still block, 'N' raw still
  bool raw = false;
};

// The result record of slot 197.
struct StillGrabResult {
  int32_t result = -1;
  uint8_t pixel_format = 19;
  FrameInfo info{};
};
struct StillGrabArgs {
  void* image = nullptr;
  void* raw = nullptr;
  uint32_t bits = 0;
  win::Event* stop = nullptr;
  uint8_t resolution = 0;
};

// Model flag masks the camera object reads.
inline constexpr uint64_t kFlagAccessory = 0x6100000000000ULL;
inline constexpr uint64_t kFlagNetwork = 0x1E00000000000ULL;
inline constexpr uint64_t kFlagPcieGenTL = 0x8018000000000000ULL;
inline constexpr uint64_t kFlagNotUsb = 0x8019E00000000000ULL;
inline constexpr uint64_t kFlagHardwareTrigger = 0x180000ULL;
inline constexpr uint64_t kFlagSingleTrigger = 0x200000ULL;
inline constexpr uint64_t kFlagDdr = 0x2000000ULL;
inline constexpr uint64_t kFlagMonochrome = 0x10ULL;
inline constexpr uint64_t kFlagHardwareEvents = 1ULL << 42;
// A focus motor: its position is watched by the event thread in place of the event types.
inline constexpr uint64_t kFlagFocusPosition = 1ULL << 37;
inline constexpr uint64_t kFlagLens = 0x800000ULL;
inline constexpr uint64_t kFlagPreciseFrameRate = 1ULL << 38;
// Complementary-colour sensors: 8-bit (bit 32) or 12-bit (bit 33) samples.
inline constexpr uint64_t kFlagGmcy8 = 1ULL << 32;
inline constexpr uint64_t kFlagGmcy12 = 1ULL << 33;

inline constexpr HRESULT kWrongThread = int32_t(0x8001010Eu);
inline constexpr HRESULT kTimeout = int32_t(0x8001011Fu);
// Raised when a preset load restored the model's defaults.
inline constexpr uint32_t kEventPresetDefaults = 0x8001;
inline constexpr HRESULT kNotReady = E_PENDING;  // 0x8000000A: nothing to pull yet
inline constexpr uint32_t kEventPrivateFirst = 0x1000000;
inline constexpr uint32_t kEventDeviceGone = 0x8007001Fu;

// The wait of a trigger-and-pull with wait 0: `factor` percent of the exposure time,
// in milliseconds rounded to nearest, plus the addend in milliseconds; saturating just
// below INFINITE.
uint32_t TriggerSyncWaitMs(uint32_t exposure_us, uint32_t factor, uint32_t addend_ms);

class BaseImpl : public ImplBase,
                 public IStillImage,
                 public ISerialNumber,
                 public IInternal,
                 public IPreset,
                 public ImplCallback,
                 public IVersion,
                 public IST4,
                 public IUpdate,
                 public IAF,
                 public FrontBufferStore {
 public:
  // ---- IUnknown part, shared by every interface --------------------------------------
  HRESULT QueryInterface(const win::GUID& iid, void** out) override;
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 2; }

  // ---- ICam slots served here ----------------------------------------------------------
  HRESULT get_Size(int32_t* width, int32_t* height) override;
  HRESULT get_eSize(uint32_t* index) override;
  HRESULT put_ExpoCallback(ExpoCallback callback, void* ctx) override;
  uint32_t get_MaxSpeed() override;
  HRESULT put_ChromeCallback(ChromeCallback callback, void* ctx) override;
  HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) override;
  uint32_t get_ResolutionNumber() override;
  HRESULT get_Resolution(uint32_t index, int32_t* width, int32_t* height) override;
  HRESULT get_MonoMode() override;
  uint32_t get_MaxBitDepth() override;
  HRESULT get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) override;
  uint32_t get_Field() override;
  HRESULT get_FanMaxSpeed() override;
  // Slots read from the pipeline base (camera_plbase_slots.cpp); without one they
  // answer E_NOTIMPL.
  HRESULT put_Size(int32_t width, int32_t height) override;
  // Storage and configuration (camera_storage.cpp, camera_first_open.cpp).
  HRESULT rwc_Flash(uint32_t command, uint32_t position, uint32_t length, void* buffer) override;
  HRESULT export_Cfg(const char* text) override;
  HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) override;
  HRESULT get_Temperature(int16_t* temperature) override;
  HRESULT get_Fan(int16_t* speed) override;
  HRESULT get_Tec(int32_t* on) override;
  HRESULT get_TECTarget(int32_t* target) override;
  HRESULT get_FinalSize(int32_t* width, int32_t* height) override;
  HRESULT put_VignetAmountInt(int32_t value) override;
  HRESULT get_VignetAmountInt(int32_t* value) override;
  HRESULT put_VignetMidPointInt(int32_t value) override;
  HRESULT get_VignetMidPointInt(int32_t* value) override;
  HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) override;
  // The EF lens slots (lens_slots.cpp): E_NOTIMPL without a lens controller.
  HRESULT get_LensInfo(void* info) override;
  HRESULT get_AFState(void* state) override;
  HRESULT put_AFMode(int32_t mode, int32_t fixed, int32_t near, int32_t far) override;
  HRESULT put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  HRESULT put_AFAperture(uint32_t stop) override;
  HRESULT put_AFFMPos(int32_t position) override;
  HRESULT get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  // Options 37 (AF mode), 39 (AF result) and 107 (lens state), for the option table.
  HRESULT LensOption(uint32_t option, bool put, int32_t value, int32_t* out);
  // The options the stream needs: 1 no-frame timeout, 2 thread priority, 17 frame-rate
  // limit, 48 callback thread, 120 zero padding, 0x4000000 hardware events. Others
  // answer E_NOTIMPL until the option table exists.
  HRESULT put_Option(uint32_t option, int32_t value) override;
  // Corrections and raw format (correction_slots.cpp).
  HRESULT FfcOnce() override;
  HRESULT get_Ffc(int32_t* value) override;
  HRESULT put_Ffc(int32_t value) override;
  HRESULT DfcOnce() override;
  HRESULT get_Dfc(int32_t* value) override;
  HRESULT put_Dfc(int32_t value) override;
  HRESULT FpncOnce() override;
  HRESULT get_Fpnc(int32_t* value) override;
  HRESULT put_Fpnc(int32_t value) override;
  HRESULT FfcExport(const char* path) override;
  HRESULT FfcImport(const char* path) override;
  HRESULT DfcExport(const char* path) override;
  HRESULT DfcImport(const char* path) override;
  HRESULT FpncExport(const char* path) override;
  HRESULT FpncImport(const char* path) override;
  HRESULT get_RawFormat(uint32_t* fourcc, uint32_t* bits) override;
  HRESULT get_Option(uint32_t option, int32_t* value) override;  // camera_options.cpp
  // Black balance in the pipeline (setting_slots.cpp).
  HRESULT put_BlackBalance(const uint16_t* levels) override;
  HRESULT get_BlackBalance(uint16_t* levels) override;
  // Exposure, colour, tone, anti-flicker and skip mode (setting_slots.cpp): setters go
  // through the pipeline base, getters read the pipeline's settings.
  HRESULT get_AutoExpoEnable(int32_t* on) override;
  HRESULT put_AutoExpoEnable(int32_t on) override;
  HRESULT get_AutoExpoTarget(uint16_t* target) override;
  HRESULT put_AutoExpoTarget(uint16_t target) override;
  HRESULT get_ExpoTime(uint32_t* time) override;
  HRESULT put_ExpoTime(uint32_t time) override;
  HRESULT get_ExpoAGain(uint16_t* gain) override;
  HRESULT put_ExpoAGain(uint16_t gain) override;
  HRESULT get_RealExpoTime(uint32_t* time) override;
  HRESULT put_MaxAutoExpoTimeAGain(uint32_t time, uint16_t gain) override;
  HRESULT get_MaxAutoExpoTimeAGain(uint32_t* time, uint16_t* gain) override;
  HRESULT put_MinAutoExpoTimeAGain(uint32_t time, uint16_t gain) override;
  HRESULT get_MinAutoExpoTimeAGain(uint32_t* time, uint16_t* gain) override;
  HRESULT put_AutoExpoRange(uint32_t max_time, uint32_t min_time, uint16_t max_gain, uint16_t min_gain) override;
  HRESULT get_AutoExpoRange(uint32_t* max_time, uint32_t* min_time, uint16_t* max_gain, uint16_t* min_gain) override;
  HRESULT put_Hue(int32_t hue) override;
  HRESULT get_Hue(int32_t* hue) override;
  HRESULT put_Saturation(int32_t saturation) override;
  HRESULT get_Saturation(int32_t* saturation) override;
  HRESULT put_Brightness(int32_t brightness) override;
  HRESULT get_Brightness(int32_t* brightness) override;
  HRESULT get_Contrast(int32_t* contrast) override;
  HRESULT put_Contrast(int32_t contrast) override;
  HRESULT get_Gamma(int32_t* gamma) override;
  HRESULT put_Gamma(int32_t gamma) override;
  HRESULT get_Chrome(int32_t* mono) override;
  HRESULT put_Chrome(int32_t mono) override;
  HRESULT get_Negative(int32_t* on) override;
  HRESULT put_Negative(int32_t on) override;
  HRESULT put_LevelRange(const uint16_t* low, const uint16_t* high) override;
  HRESULT get_LevelRange(uint16_t* low, uint16_t* high) override;
  HRESULT put_HZ(int32_t value) override;
  HRESULT get_HZ(int32_t* value) override;
  HRESULT put_Mode(int32_t skip) override;
  HRESULT get_Mode(int32_t* skip) override;
  HRESULT put_WhiteBalanceGain(const int32_t* gains) override;
  HRESULT get_WhiteBalanceGain(int32_t* gains) override;
  HRESULT put_TempTint(int32_t temperature, int32_t tint) override;
  HRESULT get_TempTint(int32_t* temperature, int32_t* tint) override;
  HRESULT put_Speed(uint16_t speed) override;
  HRESULT get_Speed(uint16_t* speed) override;
  HRESULT put_Fan(uint16_t speed) override;
  HRESULT put_Tec(int32_t on) override;
  HRESULT put_TECTarget(int16_t target) override;
  HRESULT put_InitWBGain(const uint16_t* gains) override;
  HRESULT put_ColorMatrix(const double* matrix) override;
  HRESULT put_VignetEnable(int32_t on) override;
  HRESULT get_VignetEnable(int32_t* on) override;
  HRESULT put_VignetAmount(double amount) override;
  HRESULT get_VignetAmount(double* amount) override;
  HRESULT put_VignetMidPoint(double mid_point) override;
  HRESULT get_VignetMidPoint(double* mid_point) override;
  // Resolution (setting_slots_size.cpp).
  HRESULT put_eSize(uint32_t index) override;
  // Flips, LED and region position (setting_slots.cpp).
  HRESULT get_VFlip(int32_t* on) override;
  HRESULT put_VFlip(int32_t on) override;
  HRESULT get_HFlip(int32_t* on) override;
  HRESULT put_HFlip(int32_t on) override;
  HRESULT put_LEDState(uint16_t index, uint16_t state, uint16_t period) override;
  HRESULT put_XY(int32_t x, int32_t y) override;
  // One-shot balances, auxiliary rectangles and level ranges (setting_slots_balance.cpp).
  HRESULT AwbInit(WhiteBalanceCallback callback, void* ctx) override;
  HRESULT AwbOnce(TempTintCallback callback, void* ctx) override;
  HRESULT AbbOnce(BlackBalanceCallback callback, void* ctx) override;
  HRESULT put_AuxRect(const OstrelRect* rect) override;
  HRESULT get_AuxRect(OstrelRect* rect) override;
  HRESULT put_AEAuxRectShow(int32_t on) override;
  HRESULT get_AEAuxRectShow(int32_t* on) override;
  HRESULT put_AWBAuxRect(const OstrelRect* rect) override;
  HRESULT get_AWBAuxRect(OstrelRect* rect) override;
  HRESULT put_AEAuxRect(const OstrelRect* rect) override;
  HRESULT get_AEAuxRect(OstrelRect* rect) override;
  HRESULT put_ABBAuxRect(const OstrelRect* rect) override;
  HRESULT get_ABBAuxRect(OstrelRect* rect) override;
  HRESULT LevelRangeAuto() override;
  HRESULT put_LevelRangeV2(uint16_t mode, const OstrelRect* rect, const uint16_t* low, const uint16_t* high) override;
  HRESULT get_LevelRangeV2(uint16_t* mode, OstrelRect* rect, uint16_t* low, uint16_t* high) override;
  // Caller hooks and tone tables handed to every pipeline (setting_slots_hooks.cpp).
  HRESULT GetHistogram(HistogramCallback callback, void* ctx) override;
  HRESULT GetHistogramV2(HistogramCallback callback, void* ctx) override;
  HRESULT put_Demosaic(DemosaicCallback callback, void* ctx) override;
  HRESULT put_Process(ProcessCallback callback, void* ctx) override;
  HRESULT put_Linear(const uint8_t* table8, const uint16_t* table16) override;
  HRESULT put_Curve(const uint8_t* table8, const uint16_t* table16) override;
  // One region of interest (setting_slots_roi.cpp).
  HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  HRESULT put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width, const uint32_t* height,
                   uint32_t count) override;
  // The device's binning modes (binning_slots.cpp).
  HRESULT get_BinningNumber() override;
  HRESULT get_BinningValue(uint32_t index, const char** value) override;
  HRESULT get_BinningMethod(uint32_t index, const char** method) override;
  HRESULT get_Binning(const char** value, const char** method) override;
  HRESULT put_Binning(const char* value, const char* method) override;
  // Model and format queries, and slots that are an option or another slot
  // (format_query_slots.cpp).
  HRESULT get_BitDepth(int32_t* deep) override;
  HRESULT put_BitDepth(int32_t value) override;
  HRESULT get_PixelFormat(int32_t* format) override;
  HRESULT put_PixelFormat(int32_t format) override;
  HRESULT put_Temperature(int16_t target) override;
  HRESULT get_ModelFlags(uint64_t* flags) override;
  HRESULT get_PixelSize(uint32_t index, float* x, float* y) override;
  HRESULT get_PixelFormatSupport(int8_t index, int32_t* format) override;
  HRESULT get_DevicePixelFormats(int8_t index, uint32_t* format) override;
  // Requests handed on nearly as they come (device_request_slots.cpp).
  HRESULT VenReq(uint8_t scramble, uint8_t request, uint8_t direction, uint16_t value, uint16_t index, void* buffer,
                 uint32_t length, uint32_t* transferred) override;
  HRESULT SetHwEvent(uint32_t type, int32_t on, int32_t value) override;
  HRESULT put_SelfTrigger(const void* settings) override;
  HRESULT get_SelfTrigger(void* settings) override;
  HRESULT get_FocusMotor(void* record) override;
  HRESULT ResetDefect() override;
  // Raw pipes and the serial channel (pipe_slots.cpp).
  HRESULT read_UART(uint8_t* buffer, uint32_t length) override;
  HRESULT write_UART(const uint8_t* buffer, uint32_t length) override;
  HRESULT read_Pipe(uint32_t pipe, void* buffer, uint32_t length) override;
  HRESULT write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) override;
  HRESULT feed_Pipe(uint32_t pipe) override;
  // I/O lines (io_control.cpp).
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
  // The model's I/O part (a second base of USB drivers); set by the handle class
  // before first open. Without one, IoControl answers E_NOTIMPL.
  void AttachIo(CIo* io) { io_ = io; }
  // Named values (named_values.cpp).
  HRESULT query_Capability(const char* name, int32_t* unused) override;
  HRESULT query_Name(const char* name, void* buffer, uint32_t value) override;
  HRESULT set_Name(const char* name, const void* buffer, uint32_t value) override;
  HRESULT get_RealTime(int32_t* value) override;
  HRESULT put_RealTime(int32_t value) override;
  HRESULT Flush() override;
  HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
  HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override;
  HRESULT Trigger(uint16_t count) override;
  HRESULT get_DeviceWord(int32_t* unused) override;
  HRESULT put_RoiMode(int32_t, int32_t, int32_t) override { return E_NOTIMPL; }
  HRESULT get_RoiMode(int32_t*, int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT start(OSTREL_DATA_CALLBACK v1, OSTREL_DATA_CALLBACK_V2 v2, OSTREL_DATA_CALLBACK_V4 v4,
                OSTREL_DATA_CALLBACK_EXT ext, OSTREL_BUFFER_PROVIDER provider, void* data_ctx,
                OSTREL_EVENT_CALLBACK event, OSTREL_EVENT_CALLBACK_EXT event_ext, void* event_ctx, void* window,
                uint32_t message) override;
  HRESULT Stop() override;
  void Close() override;
  HRESULT Snap(uint32_t resolution, uint32_t count, uint8_t raw, uint64_t user) override;
  HRESULT Pause(int32_t value) override;
  HRESULT put_RawCallback(OSTREL_RAW_CALLBACK callback, void* ctx) override;
  HRESULT get_FrameRateV2(uint32_t* frames, uint32_t* ms, uint32_t* total, uint32_t* delivered,
                          uint32_t* delivered_total) override;
  const ModelInfo* query_Model() override { return model_; }
  HRESULT RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
  HRESULT WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override;
  HRESULT PullImageWait(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info) override;
  HRESULT PullStillImageWait(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch,
                             FrameInfo* info) override;
  HRESULT TriggerSync(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info) override;

  // ---- BaseImpl's own slots 193..197 ------------------------------------------------------
  // 193: destroys the object; frees it when bit 0 is set.
  virtual void DeleteObject(uint32_t flags) = 0;
  // 194: starts the sensor at a resolution.
  virtual HRESULT StartCamera(uint8_t resolution) = 0;
  // 195: stops the sensor.
  virtual HRESULT StopCamera() = 0;
  // 196: switches the sensor between video (still 0) and still capture; does nothing
  // by default.
  virtual HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  // 197: grabs one still frame; the default answers result -1 and pixel format 19.
  virtual void GrabFrame(StillGrabResult* result, const StillGrabArgs& args);

  // ---- Secondary interfaces (served by later work; they answer E_NOTIMPL) ---------------
  // IStillImage (still_image.cpp).
  HRESULT put_StillSize(int32_t width, int32_t height) override;
  HRESULT get_StillSize(int32_t* width, int32_t* height) override;
  HRESULT put_eStillSize(uint32_t index) override;
  HRESULT get_eStillSize(uint32_t* index) override;
  uint32_t get_StillResolutionNumber() override;
  HRESULT get_StillResolution(uint32_t index, int32_t* width, int32_t* height) override;
  HRESULT get_SerialNumber(char* text) override;  // named_values.cpp
  HRESULT get_ModelName(char* text) override;
  uint32_t get_ResolutionFrameRate() override;                // still_image.cpp
  uint32_t get_ResolutionFrameRateN(uint32_t index) override;  // still_image.cpp
  HRESULT put_FrameHook(FrameHook hook, void* ctx, int32_t mode) override;  // setting_slots_hooks.cpp
  HRESULT put_ModeTime(int32_t trigger, int32_t time) override;  // internal_slots.cpp
  HRESULT get_ModeTime(int32_t trigger, int32_t* time) override;
  HRESULT put_PipelineMode(int32_t mode) override;
  HRESULT get_PipelineMode(int32_t* mode) override;
  // IPreset (preset_slots.cpp).
  uint32_t get_PresetCount() override;
  HRESULT get_PresetName(char16_t* name) override;
  HRESULT get_Preset(int32_t index, void* record) override;
  HRESULT add_Preset(const char* name) override;
  HRESULT load_Preset(int32_t index) override;
  HRESULT put_Preset(uint32_t index) override;
  HRESULT put_Presets(const void* records, uint32_t count) override;
  // IVersion (named_values.cpp).
  HRESULT get_FwVersion(char* text) override;
  HRESULT get_HwVersion(char* text) override;
  HRESULT get_ProductionDate(char* text) override;
  HRESULT get_FpgaVersion(char* text) override;
  HRESULT get_Revision(uint16_t* revision) override;
  // IST4 on the USB part (st4_slots.cpp); E_NOTIMPL without one.
  HRESULT ST4PlusGuide(uint32_t direction, uint32_t duration) override;
  HRESULT ST4PlusGuideState() override;
  // IUpdate on USB cameras (update_slots.cpp).
  HRESULT WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) override;
  HRESULT FlashBusy(uint32_t area) override;
  HRESULT SelectFlash(uint32_t target) override;
  HRESULT ResetDevice(uint32_t a, uint32_t b, uint32_t c) override;
  HRESULT Reboot() override;
  HRESULT ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) override;
  HRESULT Erase(uint32_t area, uint32_t block) override;
  HRESULT bFWWrite(uint32_t length, const void* data) override;
  HRESULT bFWRead(uint32_t length, void* buffer) override;
  // The image's length comes from the caller's registration (fpga_image_length.h).
  HRESULT ProgramFpga(uint32_t action, const void* data, FlashProgress progress, void* ctx) override;

  // ---- ImplCallback: the bases report here ------------------------------------------------
  void OnExposure() override;
  void OnTempTint(int32_t temp, int32_t tint) override;
  void OnWhiteBalance(const int32_t gain[3]) override;
  void OnChrome() override;
  void OnBlackBalance(const uint16_t level[3]) override;
  void OnFlatFieldDone() override;
  void OnDarkFieldDone() override;
  void OnFpncDone() override;

  // ---- IAF ----------------------------------------------------------------------------------
  HRESULT WriteLensRegister(uint16_t address, uint16_t value) override;
  HRESULT ReadLensRegister(uint16_t address, uint16_t* value) override;
  HRESULT WriteLensStorage(uint32_t address, const uint8_t* buffer, uint32_t length) override;
  HRESULT ReadLensStorage(uint32_t address, uint8_t* buffer, uint32_t length) override;

  // ---- Events ---------------------------------------------------------------------------------
  // Raises an event: counts image and still events, marks the device gone on
  // 0x8007001F, then the extended callback at once, or the callback thread's queue,
  // or the plain callback at once.
  void EvtCallback(uint32_t code, uint32_t length, const void* data);

  // ---- Open road ------------------------------------------------------------------------------
  // Opens the device part when it was not yet opened; answers its status.
  HRESULT EnsureOpen();
  // The first-open steps every handle class runs at the end of its construction.
  void FirstOpen();
  // The capability lines of the log (nothing for accessories).
  void LogCapabilities();
  // The AD offset record at absolute storage address 72 (reached through the named
  // values "adoffset" and "~adoffset"): up to 14 data bytes between its two markers.
  HRESULT GWrAdOffset(const uint8_t* data, uint32_t length);
  HRESULT GRdAdOffset(uint8_t* buffer, uint32_t length);

  // Realtime readout of cameras with frame memory (E_NOTIMPL for others): on when
  // RealTime is 1 or -1, the DDR depth is 1, or auto exposure runs in video mode;
  // the device part's answer. The RealTime, trigger, DDR depth and auto-exposure
  // settings call it again after a change.
  HRESULT SetDdrRealtime();
  // The flash erase of transports other than USB: the whole area for areas 255 and 3,
  // else erase block `block`; then the device's status is polled until it is idle
  // (RPC_E_TIMEOUT once it has not been for the device's erase time-out).
  HRESULT EraseFlash(uint32_t area, uint32_t block);
  // The priority setting as the grab and the pipeline thread last applied it to
  // themselves (-1: not yet).
  int32_t applied_priority(bool grab) const { return grab ? grab_priority_.load() : pipeline_priority_.load(); }
  // The software binning byte (low nibble the factor, high nibble the method) that
  // the binning option sets and every frame is binned by: the pipeline base keeps it
  // (stored as "Binning"); a model without one keeps it here. The sensor's own bin
  // factors (m_bin_x, m_bin_y of the device part) are a different thing: the frame
  // size the device delivers.
  uint8_t BinByte() const;
  void SetBinByte(uint8_t byte);
  // The DDR depth option (-1, 0 or 1).
  std::atomic<int32_t> ddr_depth_{0};
  // Device settings the options keep for the device part.
  DeviceOptionValues device_values_;

  const ModelRecord* record() const { return record_; }
  Implcfg& config() { return *config_; }
  uint64_t ModelFlags() const { return model_ != nullptr ? model_->flag : 0; }
  bool started() const { return started_.load(std::memory_order_relaxed); }
  // Set by the device-gone event; cleared by the next start.
  bool device_gone() const { return device_gone_.load(); }
  // Whether the model's gain range is not empty (the gain slots need it).
  bool HasGainRange() const;

  // Statistics, as the stop step prints them.
  struct Statistics {
    uint32_t grab_ok, grab_retry, grab_error, sequence_gap, front_full, back_full, pipeline, image_events,
        pulled_images, still_events, pulled_stills;
  };
  Statistics statistics() const;
  // A program thread's turn at the camera (CallerTurn, export_frame.h): false, and no
  // turn taken, on the camera's own worker threads.
  bool EnterCallerTurn();
  void LeaveCallerTurn();
  // The program threads' blocking calls, which a stop or close from another thread
  // ends before it queues for the control gate (caller_waits.h).
  CallerWaits& caller_waits() { return caller_waits_; }
  // How many program threads are inside a pull or a wait for a frame on this camera.
  int32_t pull_callers() const { return pull_callers_.load(); }

 protected:
  // `model`: the record's public information; `config` becomes owned by the object.
  BaseImpl(const ModelInfo* model, Implcfg* config);

 public:
  // Whether a BaseImpl built on this thread since the last reset took `config`: a
  // handle whose construction throws after that point has deleted it while unwinding,
  // so the opener must not delete it again.
  static bool TookConfigOnThisThread(const Implcfg* config);
  static void ResetConfigTaken();

 protected:
  ~BaseImpl();
  BaseImpl(const BaseImpl&) = delete;
  BaseImpl& operator=(const BaseImpl&) = delete;

  // Set by the handle class's constructor before FirstOpen.
  void AttachParts(Cam* device, CUsb* usb, CameraPipeline* pipeline);

 private:
  // First open with a pipeline base (camera_first_open.cpp): the device's pixel formats
  // and processor state into it; the stored block, still size and its own restore.
  void TakeDeviceFormats(PlBase& base);
  // Preview and still size, bin value and method into the configuration, then the
  // pipeline base's black balance of the current format (at stop and before an export).
  void StoreSizes();
  // Writes the configuration back to its source through the user-area slots.
  HRESULT WriteConfig();
  void RestoreStoredSettings(PlBase& base);
  // The region stored for the current resolution (and bin factors), through put_Roi.
  void RestoreRoi();
  // The stored trigger source and I/O line settings, through IoControl (io_control.cpp).
  void RestoreIo();

  // Start road (camera_start.cpp).
  HRESULT startStep(bool start_camera);
  // The device part's region, or its list of regions, to the sensor.
  HRESULT WriteRegion();
  uint32_t FrontBufferSize();
  HRESULT CreateThreads();
  void FollowThreadPriority(std::atomic<int32_t>& applied);
  void GrabLoop();
  int32_t PriPreviewFrame(FrontBuffer& buffer);
  // Answers a region change: stopped 0 when changed, else 1; running and changed, the
  // stream restarts without restarting the sensor (setting_slots_roi.cpp).
  HRESULT ApplyRegionChange(bool changed, const char* tag);
  // Sets or clears flip bits (1 horizontal, 2 vertical) of the pipeline (setting_slots.cpp).
  HRESULT PutFlip(uint8_t bits, int32_t on);
  HRESULT GetFlip(uint8_t bits, int32_t* on);
  // One auxiliary rectangle slot (setting_slots_balance.cpp): `which` indexes its rules.
  HRESULT PutAuxRect(int which, const OstrelRect* rect);
  HRESULT GetAuxRect(int which, OstrelRect* rect);
  // Hue (0), saturation (1) or brightness (2) of the pipeline (setting_slots.cpp).
  HRESULT PutHsb(int which, int32_t value);
  HRESULT GetHsb(int which, int32_t* value);
  void PipelineLoop();
  // Serves one full front buffer; false when the frame was not delivered.
  bool ServeFrame(FrontBuffer* buffer, bool in_stream_still, const SnapRequest& request);
  void HookSkippedFrame(FrontBuffer& buffer);
  void PushStillBlock(uint8_t* block);
  void EndNotification();
  void StillGrab(const SnapRequest& request);
  void EndStillGrab(uint8_t resolution, bool flush);
  BackBuffer* PopBackBuffer();
  bool PushMode() const;
  bool PullMode() const;
  bool InTriggerMode() const;
  void ReturnRecord(BackBuffer* record, bool still);

  // Delivery (camera_delivery.cpp).
  // A grabbed frame made ready without the pipeline, in place in its block: unpacked,
  // cut to its region, zero offset, software binning and padding applied. `region` is
  // the cut region (null when uncut).
  struct PreparedFrame {
    uint32_t width = 0, height = 0;
    int32_t rect[4] = {};
    const int32_t* region = nullptr;  // rect, for a cropped frame
  };
  PreparedFrame PrepareRawFrame(FrontBuffer& buffer);
  // Complementary-colour models: the delivered window (`width` x `height` samples)
  // becomes an RGB Bayer mosaic through the conversion scratch block.
  void ConvertComplementary(FrontBuffer& buffer, uint32_t width, uint32_t height);
  void PipelineAccept(FrontBuffer& buffer, BackBuffer* record, uint8_t* image, void* second, void* raw_copy,
                      bool snap);
  void DeliverStreamStill(FrontBuffer& buffer, const SnapRequest& request);
  void DeliverStill(OstrelBitmapHeader header, uint8_t* image, uint8_t pixel_format, FrameInfo info, bool raw,
                    uint64_t user);
  HRESULT PullOnce(bool still, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info);
  HRESULT PullWait(bool still, uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info);
  HRESULT PullBuffer(bool still, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info,
                     BackBuffer*& taken);
  void BinnedResolution(uint32_t& width, uint32_t& height) const;

  // A version text by its named value (named_values.cpp).
  HRESULT VersionText(const char* key, char* text);
  // The keys of the pipeline base's defect tables ("~defect").
  HRESULT CopyDefectKeys(void* buffer, uint32_t size);
  // Corrections (correction_slots.cpp): 0 flat field, 1 dark field, 2 fixed pattern.
  HRESULT CorrectionGet(uint32_t option, int32_t* value);
  HRESULT CorrectionPut(uint32_t option, int32_t value);
  HRESULT CorrectionOnce(int which);
  HRESULT CorrectionFile(int which, const char* path, bool import);
  void CorrectionSize(int32_t& width, int32_t& height);

  // Option values kept by the object itself (camera_options.cpp).
  int32_t OptionValue(uint32_t option);
  void SetOptionValue(uint32_t option, int32_t value);
  // The rules of options that check their value themselves; reduces `value` to the
  // form that is stored.
  HRESULT CheckOptionValue(uint32_t option, int32_t& value);
  OptionContext OptionTarget(uint32_t option);
  HRESULT OptionGate(const OptionRow& row, const OptionContext& ctx);
  HRESULT ReadOption(const OptionRow& row, const OptionContext& ctx, int32_t& value);
  HRESULT ApplyOption(const OptionRow& row, const OptionContext& ctx, int32_t value);
  void SetTriggerOption(int32_t value);
  void SetBinningOption(int32_t byte);
  // Flat-field, dark-field and fixed-pattern correction switches back to -1.
  void ResetCorrections();
  // The model's defaults for the object's own state after a preset load with -1
  // (preset_slots.cpp), and the pipeline of the pixel format a record left.
  void ResetSettings();
  uint8_t DefaultResolution() const;
  void ReapplyPixelFormat(PlBase& base);

  // Control (camera_control.cpp).
  HRESULT FlushFrames(int32_t mode, bool interrupt);
  bool interrupt_grab(bool enter);
  void interrupt_pipeline(bool enter);
  void stopStep();
  void stopThread();
  void reset_backbuffer();
  // Empties the back-buffer queues: pool blocks go to `spare_back_`, the rest is freed.
  void ReleaseBackBuffers();
  bool OnWorkerThread() const;
  // RPC_E_WRONG_THREAD (traced) when the camera is started and this is one of its
  // worker threads: what stops or waits for the stream must not run there.
  HRESULT CheckWrongThread() const;
  // Whether any of the four worker threads exists (the frame size may not change then).
  bool WorkerThreadsExist() const;
  // The common checks of the pipe transfers: buffer, length, an open device.
  HRESULT PipeReady(const void* buffer, uint32_t length);
  // One serial-channel transfer through the device part or the I/O part.
  HRESULT Uart(bool write, uint8_t* read_to, const uint8_t* write_from, uint32_t length);
  // One text of the device's binning values or methods.
  HRESULT BinningText(bool method, uint32_t index, const char** text);
  HRESULT TriggerOne(uint16_t count, const char* tag);

  // Storage (camera_storage.cpp): one transfer in the window starting at
  // `window_start` (USB absolute address), bounded by the user area or, `to_end`, by
  // the device's size.
  HRESULT StorageTransfer(uint32_t window_start, bool to_end, uint32_t address, void* buffer, uint32_t length,
                          bool write);

  // The lens controller (lens_slots.cpp): made after the first successful open of a
  // model with the lens flag, unless the open parameters say "disableaf"; freed first
  // at close (its thread uses the device part). LensDeviceEvent hands the device
  // events of kinds 3 and 4 to it and answers whether it took the record.
  void CreateLensController();
  bool LensDeviceEvent(const uint8_t* record, size_t length);

  // Events (camera_events.cpp).
  void CallbackLoop();
  void EventLoop();
  static void HwndCallback(unsigned code, void* camera);
  // The focus position the pipeline part's focus-state record holds (the low half of
  // its third word; 0 without a pipeline base), read by the start of models with a
  // focus motor and device events.
  uint16_t FocusStatePosition();
  // The event thread's look at the focus motor: a changed position is kept and raised
  // as event 0x84; a failed read changes nothing.
  void CheckFocusPos();
  // The functions the pipeline base calls in place of the caller's hooks and
  // completions (setting_slots_hooks.cpp, setting_slots_balance.cpp).
  friend struct HookForwarders;
  friend struct BalanceForwarders;
  // The option rows that read or act on the object's own state (camera_options_object.cpp).
  friend struct ObjectOptions;

 protected:
  const ModelInfo* const model_;
  const ModelRecord* const record_;
  std::unique_ptr<Implcfg> config_;
  Cam* device_ = nullptr;
  CIo* io_ = nullptr;
  CUsb* usb_ = nullptr;
  CameraPipeline* pipeline_ = nullptr;

 private:
  // State.
  std::atomic<bool> started_{false};
  std::atomic<bool> grab_running_{false};
  std::atomic<bool> pipeline_running_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int32_t> trigger_count_{0};
  std::atomic<bool> device_gone_{false};
  std::atomic<bool> waiting_triggered_{false};
  bool callback_thread_wanted_ = false;
  std::atomic<bool> callback_queue_on_{false};
  std::atomic<int32_t> thread_priority_{1};
  std::atomic<uint8_t> bin_byte_{1};
  std::atomic<int32_t> grab_priority_{-1}, pipeline_priority_{-1};  // each written by its own thread
  bool hardware_events_wanted_ = false;
  // The last focus position reported: set by the start, then by the event thread.
  std::atomic<uint16_t> focus_pos_{0};
  // Option 5: a histogram request serves every image (read when the request is made).
  std::atomic<bool> histogram_wanted_{false};
  std::atomic<bool> zero_padding_{false};
  std::atomic<uint32_t> no_frame_timeout_{0};
  // Option 63: Stop writes the configuration back to its source.
  std::atomic<bool> save_cfg_at_stop_{true};
  uint8_t still_index_ = 0;
  // The last good temperature reading: the value in the low 16 bits, the clock's ms of
  // the reading above them; 0 before the first one. Readers on any thread.
  std::atomic<uint64_t> last_temperature_{0};
  std::atomic<int32_t> grab_loop_{kLoopStop};
  std::atomic<int32_t> pipeline_loop_{kLoopStop};
  std::atomic<uint32_t> grab_thread_id_{0};
  std::atomic<uint32_t> pipeline_thread_id_{0};
  std::atomic<uint32_t> callback_thread_id_{0};
  std::atomic<uint32_t> event_thread_id_{0};
  std::unique_ptr<win::Thread> grab_thread_, pipeline_thread_, callback_thread_, event_thread_;
  std::atomic<int32_t> grab_result_{1};
  std::atomic<int32_t> pulls_in_progress_{0};
  // Callers inside a pull (waiting or copying). Close stops the camera (a waiting
  // pull's next attempt then fails) and frees the object only once this is back to 0.
  std::atomic<int32_t> pull_callers_{0};
  // Counts its thread in pull_callers_ for its life: made before a pull's first touch of
  // the object, so a close never frees it under a caller that has come in.
  struct PullCaller {
    std::atomic<int32_t>& callers;
    explicit PullCaller(std::atomic<int32_t>& c) : callers(c) { ++callers; }
    ~PullCaller() { --callers; }
    PullCaller(const PullCaller&) = delete;
    PullCaller& operator=(const PullCaller&) = delete;
  };

  // Serialises the calls that create or join the worker threads (start, stop, close and
  // the restarts of options, regions and presets): two callers of one camera must not
  // do that at once. Recursive for its owner (close stops); waits through the clock.
  class ControlGate {
   public:
    void Lock();
    void Unlock();

   private:
    win::Event free_{win::Event::ResetMode::kAuto, true};
    std::atomic<uint32_t> owner_{0};
    uint32_t depth_ = 0;  // owner only
  };
  struct ControlScope {
    explicit ControlScope(ControlGate& g) : gate(g) { gate.Lock(); }
    ~ControlScope() { gate.Unlock(); }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;
    ControlGate& gate;
  };
  ControlGate control_;
  CallerWaits caller_waits_;
  uint64_t last_attempt_ms_ = 0;  // grab thread only
  uint64_t last_frame_ms_ = 0;
  bool seen_frame_ = false;

  // Events.
  win::Event stop_event_{win::Event::ResetMode::kManual};
  win::Event grab_interrupt_{win::Event::ResetMode::kManual};
  std::unique_ptr<win::Event> trigger_event_;  // only without hardware trigger
  std::unique_ptr<win::Event> triggered_frame_;
  win::Event callback_event_{win::Event::ResetMode::kAuto};

  // Queues.
  std::mutex back_mutex_;
  win::ConditionVariable back_cv_;
  std::deque<BackBuffer*> free_back_, live_queue_, still_queue_;
  std::deque<uint8_t*> still_blocks_;
  // The pool blocks of the last pull-mode stream, for the next start's pool.
  SpareBlocks spare_back_;
  std::mutex snap_mutex_;
  std::deque<SnapRequest> snap_queue_;
  std::atomic<bool> snap_pending_{false};
  std::mutex event_mutex_;
  std::deque<uint32_t> event_queue_;

  // Callbacks (set by start while no worker thread runs).
  OSTREL_DATA_CALLBACK data_v1_ = nullptr;
  OSTREL_DATA_CALLBACK_V2 data_v2_ = nullptr;
  OSTREL_DATA_CALLBACK_V4 data_v4_ = nullptr;
  OSTREL_DATA_CALLBACK_EXT data_ext_ = nullptr;
  OSTREL_BUFFER_PROVIDER provider_ = nullptr;
  void* data_ctx_ = nullptr;
  OSTREL_EVENT_CALLBACK event_cb_ = nullptr;
  OSTREL_EVENT_CALLBACK_EXT event_ext_ = nullptr;
  void* event_ctx_ = nullptr;
  void* window_ = nullptr;
  uint32_t message_ = 0;
  ExpoCallback expo_cb_ = nullptr;
  void* expo_ctx_ = nullptr;
  ChromeCallback chrome_cb_ = nullptr;
  void* chrome_ctx_ = nullptr;
  std::atomic<OSTREL_RAW_CALLBACK> raw_cb_{nullptr};
  std::atomic<void*> raw_ctx_{nullptr};
  // The caller's pipeline hooks and one-shot balance completions; the pipeline base
  // holds forwarders to these (setting_slots_hooks.cpp, setting_slots_balance.cpp).
  CallerHook<HistogramCallback> histogram_hook_, histogram_v2_hook_;
  CallerHook<DemosaicCallback> demosaic_hook_;
  CallerHook<ProcessCallback> process_hook_;
  CallerHook<FrameHook> frame_hook_;
  CallerHook<TempTintCallback> awb_once_cb_;
  CallerHook<WhiteBalanceCallback> awb_init_cb_;
  CallerHook<BlackBalanceCallback> abb_once_cb_;

  // Statistics.
  std::atomic<uint32_t> grab_ok_{0}, grab_retry_{0}, grab_error_{0}, sequence_gap_{0};
  SequenceCheck sequence_check_;   // grab thread only
  uint64_t last_sequence_us_ = 0;  // grab thread only: arrival of the last frame in step
  std::atomic<uint32_t> front_full_{0}, back_full_{0}, pipeline_count_{0}, image_events_{0}, pulled_images_{0},
      still_events_{0}, pulled_stills_{0};

  // The pipeline's time summed since the last timing line (verbose logging; pipeline
  // thread only, reset by the start step).
  uint64_t pipeline_time_ns_ = 0;
  uint8_t* push_block_ = nullptr;  // pipeline thread only
  // The complementary-colour conversion's scratch block: sized by the start step (the
  // binned resolution), used by the pipeline thread only.
  std::vector<uint8_t> gmcy_scratch_;
  uint32_t push_block_size_ = 0;
  // The resolution a still capture switched away from (pipeline thread only).
  uint8_t video_resolution_ = 0;

  struct LensDeleter {
    void operator()(accessory::LensController* lens) const;
  };
  // Set at first open and reset at close, on the caller's thread (no stream runs then).
  std::unique_ptr<accessory::LensController, LensDeleter> lens_;
};

}  // namespace ostrel

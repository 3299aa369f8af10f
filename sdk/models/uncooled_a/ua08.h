// The I/O-line camera on the 1920 x 1200 sensor with identification 0x174A (Ua08): one
// resolution, the sensor written by page through the camera's window registers as
// {address, value} pairs (lists by request 0xDA, single words by WriteRegister), lines
// of L ticks of the I/O clock (50 per microsecond) chosen by a speed level, a frame
// length fixed by the window height, and the I/O-line timing engine, trigger and
// sequencer of the 0x541A cameras with its own register addresses. No thermometer, no
// binning or skipping.
//
// Not a row of CUa3010 (chip_3010.h): the 0x174A sensor goes by page through the camera's
// window, its lines are I/O-clock ticks, its frame length follows the window height and
// the I/O-line engine times exposure and trigger.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId174a = 0x174A;
inline constexpr double kIoClockUa08 = 50.0;
inline constexpr uint32_t kInitialLineUa08 = 1302;
inline constexpr uint32_t kWidthUa08 = 1920;
inline constexpr uint32_t kHeightUa08 = 1200;
// The sensor's hold: page 2 address 0x0C.
inline constexpr uint8_t kHoldUa08 = 0x0C;

// The open: chip id 0x174A at 0xFFFF every 100 ms for 2 s, then the version word at
// 0xFEFF (its result not looked at); 0 answered.
inline constexpr OpenTailStep kOpenTail174a[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
inline constexpr OpenForm kOpenUsb174a{.chip_reg = 0xFFFF, .tail = kOpenTail174a, .result = OpenResult::kZero};

// The I/O-line design of the 0x541A cameras with this board's differences: lists as
// register pairs, a continuous count leaves trigger mode, the pulse after a count goes
// register by register, the sequencer steps at 0xEC41 / 0xEC42 (exposure) and 0xEC40
// (gain), and no frame period or start line in the engine.
inline constexpr IoLineRow kIoLineUa08{.ticks_per_us = kIoClockUa08,
                                       .form = IoListForm::kPairs,
                                       .continuous = ContinuousRule::kLeaveTriggerMode,
                                       .count_pulse = PulseForm::kRegisterByRegister,
                                       .step_exposure = {{0xEC41, 0xEC42, 0}},
                                       .step_gain = 0xEC40,
                                       .period = {},
                                       .start_line = {}};

struct RowUa08 {
  FrameRow frame{};
  IoLineRow io{};
};

extern const RowUa08 kUa08;

// ---- Set-up tables ---------------------------------------------------------------------------

// A sensor word that differs between 8-bit and deep samples.
struct DepthPair {
  uint16_t address;
  uint16_t shallow;
  uint16_t deep;
};
inline constexpr DepthPair kDepthPairsUa08[] = {
    {0x1002, 0x1400, 0x1401}, {0x1002, 0x1C10, 0x1C11}, {0x1002, 0xBC30, 0xBC10}, {0x1002, 0xBF40, 0xBF20},
    {0x1002, 0xC001, 0xC002}, {0x1002, 0xC601, 0xC603}, {0x1002, 0xD205, 0xD20F}, {0x1004, 0x1240, 0x1220},
    {0x1004, 0x1340, 0x1320}, {0x1004, 0x1A0F, 0x1A08}, {0x1005, 0x6822, 0x6811}, {0x1005, 0x750B, 0x750F}};

// The twelve depth words for 8-bit or deep samples.
HwList& DepthPairsUa08(HwList& list, bool deep);
// The sensor's set-up list of the start: the depth words, then the 25 fixed words.
HwList SetUpListUa08(bool deep);
// The list of the depth switch: standby, 0x0200 = depth, the depth words, standby off.
HwList DepthSwitchListUa08(bool deep);

// The start's single writes (0xFFFF: a pause of value ms): the sensor's wake-up words,
// and after the window the release words ending with 0x0A00 = 0xFFFF.
inline constexpr uint16_t kWakeUa08[] = {0x1002, 0x9210, 0x1002, 0x9302, 0x1002, 0x9410,
                                         0x1002, 0x9502, 0xFFFF, 10};
inline constexpr uint16_t kReleaseUa08[] = {0x1004, 0x5810, 0x1004, 0x5900, 0x1002, 0x0000,
                                            0xFFFF, 10,     0x0A00, 0xFFFF};
// The start's second list, sent without looking at its result.
inline constexpr uint16_t kRunListUa08[] = {0x2000, 0x0000, 0x1002, 0x1500, 0x1002, 0x1F00,
                                            0x1002, 0xA0A4, 0x1002, 0xA508};

// ---- Arithmetic ------------------------------------------------------------------------------

// The line length of a speed level: 484 / 322 / 242 (deep 968 / 644 / 484) on a USB 3
// record, 5704 / 3794 / 2852 on another (doubled deep); any other level 660.
uint32_t LineLengthUa08(uint16_t level, bool usb3, bool deep);

// An exposure in the timing engine's ticks and the sensor's lines.
struct TimingUa08 {
  uint64_t ticks = 0;  // (t - 14 us) x 50, 0 below 14 us
  ShutterTiming lines;  // lines, frame length V and exposure start line S
  friend bool operator==(const TimingUa08&, const TimingUa08&) = default;
};
// X = (t - 14) x 50 (never below 0); n = X / L + 0.5 truncated (0 past 32 bits and at L 0),
// at least 1; V = window height + 54 and S = V - n while n < V - 10, else V = n + 10
// (saturated) and S = 10.
TimingUa08 ExposureUa08(uint32_t time_us, uint32_t line_length, uint32_t window_h);
// The eleven pairs of an exposure: S and V inside the hold, then the engine's exposure
// ticks (saturated at 32 bits), the 14 us offset and the read-out ticks L x 1254.
HwList ExposureListUa08(const TimingUa08& timing, uint32_t line_length);
// A sequencer step's exposure in ticks: (t - 14 us) x 50, never below 0.
uint64_t StepTicksUa08(uint32_t time_us);

// The gain code (tenths of a decibel) at page 4 addresses 0x04 / 0x05 inside the hold.
HwList GainListUa08(uint32_t gain_percent);

// The window: page 3 address 0 = 3, the four window words from address 0x01, then the
// camera's crop 0xA200 = w / 4, 0xA400 = h, 0xA600 = 2, 0xA800 = 10.
HwList SensorWindowList15(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor's side of the trigger switch: standby, the hold around page 2 address 0x13
// = on, standby off.
HwList TriggerModeList5(bool on);

// ---- Driver ----------------------------------------------------------------------------

class CUa08 : public UncooledModel<CUa08>, public CIoUsb, public IoLineDriver {
 public:
  CUa08(const RowUa08& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa08() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The start step after the sensor's start: trigger mode armed when the trigger byte
  // asks for it, then 0xEE00 = 1, whose result is answered.
  HRESULT StartSensor() override;
  // The depth while the stream is held; the argument is not looked at (the pipeline has
  // switched the format already).
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  // Frames per trigger: 0 stops a running count, 0xFFFF leaves trigger mode.
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor() { return PowerUpSensor2(); }
  void ShutdownCamera();

  // ---- The I/O-line bodies' hooks ----------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return ApplyTriggerMode5(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The start sequence; the first failing checked step is answered.
  HRESULT PowerUpSensor2();
  // The window kept, its words, the frame ring and the speed again with force; the
  // speed's result is answered.
  HRESULT SetSensorWindow15(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring of w x h frames as one list, then the line packing at 0x5C00 / 0x5E00; the
  // last write's result.
  HRESULT ConfigDdrFrames6(uint32_t w, uint32_t h);
  // The sensor's trigger words, 10 ms, then 0xEC00 = on, whose result is answered.
  HRESULT ApplyTriggerMode5(bool on);

  const RowUa08& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_frames() const { return m_ring_frames.load(std::memory_order_relaxed); }

 private:
  HRESULT SendList(const HwList& list) { return SendIoList(Port(), m_row.io, list); }

  const RowUa08& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineUa08};
  std::atomic<uint32_t> m_window_w{kWidthUa08};
  std::atomic<uint32_t> m_window_h{kHeightUa08};
  std::atomic<uint16_t> m_ring_frames{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_a

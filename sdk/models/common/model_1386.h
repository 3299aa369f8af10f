// Camera 1386 (CPid1386, 768 x 512, USB 2 twin 0x1387): a sensor on its own I2C addresses
// (0x3000 and up, 8-bit values) whose rows are those of the 3072 x 2048 sensor read out
// in 4 x 4 blocks, while the FPGA makes the frame timing: frame length (0x4000 / 0x5000)
// and line length (0x8000) are FPGA registers counted in 27 MHz clocks, which are also the
// I/O block's ticks. Frame memory with a ring of whole frames, software and external
// trigger with frame counts; the frame period the I/O block waits for follows the burst
// count.
//
// Shared with the other cameras of chip id 0x178B (the 3072 x 2048 camera 1408 and models
// of other groups): the open OpenUSB178B, the sensor rows of the start and window
// (translated from camera 1457's bridge tables), the shutter list, the count-back of the
// frame, the burst time and the trigger switch.
//
// Arithmetic as free functions over the values they read (no register traffic). Rules
// every function keeps: tick counts in 64 bits, saturated at the width their registers
// carry; no division by a precise value or a line length of 0 (the frame is then the
// minimum frame, the exposure one line); a gain below 100 % counts as 100 %.
//
// Not a row of CPid1408 (model_1408.h), the 0x178B camera whose open, start rows, shutter
// list and trigger switch it shares: one 4 x 4 readout with the frame period following the
// burst count, where 1408 has two readouts and its firmware revision decides ring, mixed
// trigger, sequencer, offset registers and stamp rate.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/step_chain.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/open_forms.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

// ---- What the 0x178B cameras share ----------------------------------------------------------

inline constexpr double kClock178b = 27.0;                  // frame timing and I/O ticks a microsecond
inline constexpr uint32_t kFrameNumerator178b = 270000000;  // the clock x 10 (precise: frames per second x 10)
inline constexpr uint32_t kBurstLines178b = 2128;           // the lines a burst adds to its frames
inline constexpr uint32_t kShutterMargin178b = 8;           // a frame at least this many lines past the exposure
inline constexpr uint32_t kCountBackMargin178b = 7;         // the shutter counts back below frame - this
inline constexpr uint16_t kFrameOutput178b = 0x0A00;        // 0xFFFF free running, 0 stopped, 2 armed

// The open: chip id 0x178B at 0xFFFF every 100 ms for 2 s, then the capability byte
// (request 0x10) and the version word at 0xFEFF, whose read answers the open.
inline constexpr uncooled_d::ServiceOpen OpenUSB178B{0x178B, uncooled_b::kOpenUsb485A};

// Rows of the FPGA's sensor bridge (0x1000 + page, address << 8 | data; page 2 is
// 0x30xx) as the sensor's own (register, value) rows; a wait row stays a wait (register
// 0xFFFF) when `waits` is set and is dropped otherwise; other FPGA rows are dropped.
HwList SensorRowsOfBridge(std::span<const HwTriple> bridge, bool waits);

// The shutter inside the sensor's hold: 0x3007 = 1, 0x3034-0x3036 = S (17 bits), 0x3007 = 0.
HwList ShutterList178b(uint32_t shutter);

// The sensor's crop (10 rows from 0x31A5 / 0x31A4 = 1): x, y, w + 34 and h + 16 in sensor
// columns and rows; `full_area` the whole 3104 x 2064 instead.
HwList SensorCropList178b(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool full_area);

struct Exposure178b {
  uint32_t ticks = 0;       // trunc(t x 27), saturated at 32 bits
  uint32_t rate_frame = 0;  // the frame the frame rate asks for, at least the minimum
  uint32_t lines = 0;       // the exposure in lines, at least 1
  uint32_t frame = 0;       // V
  uint32_t shutter = 0;     // S: V - lines, or 8 when the exposure fills the frame
  uint64_t period = 0;      // the frame period the I/O block counts, at most 48 bits
  friend bool operator==(const Exposure178b&, const Exposure178b&) = default;
};

// Ticks, the frame rate's frame and the count-back of `lines` (taken as at least 1): below
// V - 7 lines S = V - lines, otherwise V = lines + 8 (saturated at 32 bits) and S = 8.
Exposure178b CountBack178b(uint32_t time_us, uint32_t lines, uint32_t line_length, uint32_t precise,
                           uint32_t min_frame);
// The burst's time: L x (burst count x V + 2128) clocks, saturated at 48 bits.
uint64_t BurstTime178b(uint32_t line_length, uint32_t frame, uint16_t burst_count);

// The trigger switch of the 0x178B cameras: on, the output stopped (0x0A00 = 0), the frame
// memory flushed, 0xEC00 = 0, the output armed (0x0A00 = 2), 0xEC00 = 1; off, flushed, the
// output free running, 0xEC00 = 0. The first failure ends it and is answered.
template <class D>
HRESULT TriggerSwitch178b(D& d, bool on) {
  StepChain c;
  if (on) {
    c.Then([&] { return WriteRegister(&d, kFrameOutput178b, 0); })
        .Then([&] { return d.DdrFlush(); })
        .Then([&] { return WriteRegister(&d, 0xEC00, 0); })
        .Then([&] { return WriteRegister(&d, kFrameOutput178b, 2); })
        .Then([&] { return WriteRegister(&d, 0xEC00, 1); });
  } else {
    c.Then([&] { return d.DdrFlush(); })
        .Then([&] { return WriteRegister(&d, kFrameOutput178b, 0xFFFF); })
        .Then([&] { return WriteRegister(&d, 0xEC00, 0); });
  }
  return c.result();
}

// The re-arm of a count of 0: under the legacy stop, the trigger off, 1 ms, on again,
// 1 ms, the flush. The legacy stop is lifted on every exit and the first failure answered.
template <class D>
HRESULT Rearm178b(D& d) {
  StepChain c;
  c.Then([&] { return d.bLegacyInit(0); })
      .Wait(10)
      .Then([&] { return TriggerSwitch178b(d, false); })
      .Wait(1)
      .Then([&] { return TriggerSwitch178b(d, true); })
      .Wait(1)
      .Then([&] { return d.DdrFlush(); })
      .Then([&] { return d.bLegacyInit(3); })
      .Wait(10);
  if (FAILED(c.result())) {
    (void)d.bLegacyInit(3);
    win::SleepMs(10);
  }
  return c.result();
}

// The end of the start: the hold released, the sensor in standby for 5 ms, then operating
// for 25 ms, one register at a time; the output free running and 0xEE00 = 1, the first
// failure answered; in a trigger mode then the trigger armed with the kept source and the
// flush, not answered.
template <class D>
HRESULT StartTail178b(D& d, bool trigger) {
  const uint16_t rows[] = {0x3007, 0, 0x3000, 6, 0xFFFF, 5, 0x3000, 0, 0xFFFF, 25};
  HRESULT hr = WriteSonyI2CList(&d, rows, uint32_t(std::size(rows)));
  if (FAILED(hr) || FAILED(hr = WriteRegister(&d, kFrameOutput178b, 0xFFFF))) return hr;
  if (FAILED(hr = WriteRegister(&d, 0xEE00, 1))) return hr;
  if (trigger) {
    (void)TriggerSwitch178b(d, true);
    (void)d.CIoUsb::SetTriggerSource(d.m_trigger_source);
    win::SleepMs(5);
    (void)d.DdrFlush();
  }
  return S_OK;
}

// A burst count: 0 refused (E_INVALIDARG, nothing written); else the frames per trigger
// at `frames` (a failure answered) and kept as the I/O part's count.
template <class D>
HRESULT KeepBurstCount178b(D& d, uint16_t frames, uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  const HRESULT hr = WriteRegister(&d, frames, count);
  if (SUCCEEDED(hr)) d.m_burst_count = count;
  return hr;
}

// Standby: sensor register 0x3009 = 1 (not answered), then 10 ms.
template <class D>
void Standby178b(D& d) {
  (void)WriteSonyI2C(&d, 0x3009, 1);
  win::SleepMs(10);
}

// ---- Camera 1386 ---------------------------------------------------------------------------

inline constexpr uint32_t kWidth1386 = 768;
inline constexpr uint32_t kHeight1386 = 512;
inline constexpr uint32_t kBlanking1386 = 80;  // minimum frame = 4 x window height + this

// The I/O block at 27 ticks a microsecond; the pulse as one pair request; a continuous
// count leaves trigger mode; the mixed flag plays no part.
inline constexpr uncooled_a::IoLineRow kIoLine1386{.ticks_per_us = kClock178b,
                                                   .form = uncooled_a::IoListForm::kPairs,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

struct Row1386 {
  std::string_view label;
};
inline constexpr Row1386 kRow1386{.label = "CPid1386"};
const FrameRow& FrameRowOf(const Row1386& row);

// The start's sensor tables: A (39 rows) and B (47 rows) are camera 1457's set-up and
// timing rows; C (8 rows) the hold, clocks and black level; D (6 rows) the readout mode.
HwList SensorTableA1386();
HwList SensorTableB1386();
HwList SensorTableC1386();
HwList SensorTableD1386();

// The exposure in lines: (t x 27 - trunc(L / 112.5)) / L, truncated, at least 1 (a line
// length of 0 never divides), at most 32 bits.
uint32_t ExposureLines1386(uint32_t time_us, uint32_t line_length);

struct ExposureInputs1386 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;  // 0 before the first frame-rate set
  uint32_t min_frame = 0;
  uint16_t burst_count = 0;
};
// The period is the burst time.
Exposure178b ExposureOf1386(const ExposureInputs1386& in);
// The eight FPGA pairs: V at 0x4000 / 0x5000, the ticks at 0xEC05 / 0xEC06, S at 0xEC42,
// the burst time at 0xEC24 / 0xEC29 / 0xEC25.
HwList TimingList1386(const Exposure178b& e);

// The gain code trunc((20 log10(g x 0.0142) - 3) x 10) at 0x301F / 0x3020 inside the hold.
HwList GainList178b(uint32_t gain_percent);

// The line length at 100 %: 420 on the USB 3 record, 632 on the USB 2 record.
uint32_t BaseLine1386(bool usb3);

// The window in output pixels: the sensor's crop in 4 x 4 blocks and the FPGA's output
// (0xA200 = w / 4, 0xA400 = h, 0xA600 = 0, 0xA800 = 2).
HwList SensorWindowList1386(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList OutputList1386(uint32_t w, uint32_t h);

// The region grid: 16 columns, 4 rows, at least 256 x 32.
inline constexpr RoiGrid kRoiGrid1386{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};
// The window a region writes: all zero the whole frame; x counted from the right edge.
struct Window1386 {
  uint32_t w = 0, h = 0, x = 0, y = 0;
  friend bool operator==(const Window1386&, const Window1386&) = default;
};
Window1386 RoiWindow1386(const RoiRect& rect);

class CPid1386 : public uncooled_a::UncooledModel<CPid1386>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid1386(const Row1386& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1386() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;

  // ---- I/O part: the frames per trigger, kept, and the exposure again (its period
  // follows the count); the exposure's result answers.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return false; }
  HRESULT IoLineTriggerWriter(bool on) override { return TriggerSwitch178b(*this, on); }
  HRESULT IoLineRearm() override { return Rearm178b(*this); }
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The window kept, its sensor and output rows, then the frame memory; not answered.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring (kept, whatever the firmware) and the packing; the last packing write answers.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t reference_line_length() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint16_t ring_period() const { return m_ring_period; }

 private:
  HRESULT SendSensorBulk(const HwList& list);

  std::atomic<uint32_t> m_line_length{316};
  std::atomic<uint32_t> m_window_w{kWidth1386};
  std::atomic<uint32_t> m_window_h{kHeight1386};
  std::atomic<uint32_t> m_min_frame{2128};
  std::atomic<uint32_t> m_reference_line{316};
  uint16_t m_ring_period = 0;
};

}  // namespace ostrel::models::uncooled_e

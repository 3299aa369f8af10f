// Camera 14F9 (colour, USB 2 twin 0x14FA): a 3536 x 3536 sensor on chip id 0x676C whose
// 16-bit-addressed registers are written directly (target 0x0134), read in full or
// binned (1760 x 1760); the FPGA times the frame itself (frame length at 0x0500 / 0x0600,
// line length at 0x0700) at 72 ticks a microsecond.
//
// Arithmetic as free functions over the values they read (no register traffic):
// exposure, gain, line length, window and readout-mode lists, the sequencer step. The
// driver (CPid14F9) runs the I/O-line design's trigger, count and sequencer bodies with
// the camera's own trigger switch (0x0100 with 0xEC00, the flush between).
//
// Neither a precise value nor a line length of 0 divides: the frame is then the shortest
// one. A gain below 100 % counts as 100 % (no logarithm of 0).
//
// Not a row of onboard_isp's CPairSensor (Oc23, the same 0x676C sensor): the FPGA times
// the frame (0x0500 / 0x0600, 0x0700) where Oc23 writes HMAX and VMAX to the sensor, with
// the I/O-line design's trigger, counts and sequencer, and no camera-side processor.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads from the pipeline thread are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_d {

inline constexpr double kClock14f9 = 72.0;            // line clocks and FPGA ticks a microsecond
inline constexpr uint32_t kNumerator14f9 = 720000000;  // the line clock in Hz x 10
inline constexpr uint32_t kCaps14f9 = 0x30000803;

struct ExposureInputs14f9 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L
  uint32_t precise = 0;      // frames per second x 10; 0: the shortest frame
  uint32_t vmax_min = 0;
};

struct Exposure14f9 {
  uint32_t lines = 0;   // A, at least 1
  uint32_t frame = 0;   // vmax
  uint32_t shutter = 0; // shs
  uint64_t ticks = 0;   // the exposure at 72 ticks a microsecond, saturated at 32 bits
  friend bool operator==(const Exposure14f9&, const Exposure14f9&) = default;
};

// lines = (t x 72 + L / 2) / L (0 for L 0 and past 32 bits), at least 1; the frame from the
// precise value, at least vmax_min (the shortest frame for precise 0 or L 0); the shutter
// counted back from the frame, or past frame - 6 lines the frame lengthened to lines + 6
// (at most 32 bits) with the shutter at `long_shutter` (8 for the exposure, 6 for a
// sequencer step).
Exposure14f9 ExposureOf14f9(const ExposureInputs14f9& in, uint32_t long_shutter);
// The 14 rows: the shutter inside the sensor hold (0x3001), the FPGA frame length, the
// exposure ticks, L x shs at 0xEC30 / 0xEC31 and L x vmax_min at 0xEC24 / 0xEC0C / 0xEC25.
HwList ExposureList14f9(const Exposure14f9& e, uint32_t line_length, uint32_t vmax_min);
// A sequencer step's registers, written one by one.
HwList SequencerExposureList14f9(uint32_t step, const Exposure14f9& e, uint32_t line_length);

HwList GainList14f9(uint32_t gain_percent);

// The shortest frame (window height + 404 at full frame, 3940 binned) and the line
// length at 100 % by link, resolution and depth.
uint32_t MinFrame14f9(uint8_t resolution, uint32_t window_h);
uint32_t LineLengthBase14f9(bool usb3, uint8_t resolution, bool deep);

// The readout-mode rows of a resolution (after 0x0400 = resolution) and the window: the
// sensor window with the FPGA start (4, 0x18) at full frame, the FPGA crop binned.
HwList ReadoutMode14f9(uint8_t resolution);
HwList Window14f9(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The region grid: 16 columns, 4 rows, at least 320 x 372.
inline constexpr RoiGrid kRoiGrid14f9{.column_step = 16, .row_step = 4, .min_width = 320, .min_height = 372};
// The window's x for a region: counted from the right edge at full frame, from the left
// binned.
uint32_t RegionX14f9(uint8_t resolution, const RoiRect& region);

// The start-up tables A (3 rows), B (133 rows) and C (7 rows).
std::span<const HwTriple> StartTableA14f9();
std::span<const HwTriple> StartTableB14f9();
std::span<const HwTriple> StartTableC14f9();

// The I/O block: 72 ticks a microsecond, a continuous count leaves trigger mode.
inline constexpr uncooled_a::IoLineRow kIoLine14f9{.ticks_per_us = kClock14f9,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

struct Row14f9 {
  FrameRow frame{};
};
const Row14f9& RowCPid14F9();  // records 524-525

class CPid14F9 : public uncooled_a::UncooledModel<CPid14F9>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid14F9(const Row14f9& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid14F9() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  // On: 0x0100 = 0, the flush, 0xEC00 = 1; off: the flush, 0x0100 = 0xFFFF, 0xEC00 = 0. The
  // first failure ends it.
  HRESULT IoLineTriggerWriter(bool on) override;
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  void WriteReadoutMode();
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }

 private:
  uint8_t Resolution() const { return uint8_t(m_resolution); }
  const OstrelResolution& ResolutionRow() const;
  Exposure14f9 ExposureFor(uint32_t time, uint32_t long_shutter) const;

  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_line_length_base{310};
  std::atomic<uint32_t> m_window_w{3536};
  std::atomic<uint32_t> m_window_h{3536};
  std::atomic<uint32_t> m_vmax_min{2250};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d

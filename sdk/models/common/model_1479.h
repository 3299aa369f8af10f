// The 5120 x 5120 sensor family of this group: cameras 1479 (monochrome) and 1477
// (colour), each with its USB 2 twin. The sensor reads out in full, 2 x 2 and 4 x 4
// binning (resolution index = readout mode); its registers 0x00-0xFF are FPGA registers
// 0x1000 + n holding a byte. The sensor cuts the rows of the window, the FPGA the columns.
//
// Arithmetic as free functions over the values they read (no register traffic):
// exposure, gain, line length, frame-rate bounds, window, frame memory and strobe ticks.
//
// The driver (CPid1479, both models over their rows) runs the frame's anatomy with the I/O
// block's count and sequencer bodies; the sensor's own trigger switch sends its table only
// when the sensor's trigger state changes.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the 32 bits their two
// registers carry; no division by a precise value or a line length of 0 (the frame is
// then the sensor's shortest, the bound 0 or 1); a gain below 100 % counts as 100 %.
//
// Not a row of Cm2818Driver (group2/cm2818_driver.h), the other 5120 x 5120 sensor at FPGA
// 0x1000 + n: there the ADC outputs are trained at every start and the exposure is a 16-bit
// count times a chosen unit, where this sensor holds a byte per register, cuts the window's
// rows itself and runs the I/O block's count and sequencer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_d {

inline constexpr double kClock1479 = 50.0;          // pixel clocks and strobe ticks a microsecond
inline constexpr uint32_t kFrameTen1479 = 10000000;  // ten seconds in microseconds: the frame time of precise 1
inline constexpr uint32_t kCaps1479 = 0x30000043;
inline constexpr uint32_t kStrobeLimitA1479 = 12;
inline constexpr uint32_t kStrobeLimitB1479 = 0;
inline constexpr uint32_t kUsb2Base1479 = 979;

// How a gain percentage becomes the step k of the two gain registers.
enum class GainStep1479 : uint8_t {
  kPercent,  // g / 100 + 3
  kScaled,   // trunc(g / 5000 x 8), at least 3
};

struct Row1479 {
  std::string_view label;
  GainStep1479 gain = GainStep1479::kPercent;
  uint32_t usb3_base = 134;       // line length at 100 % on USB 3, 8 bits
  uint16_t mode_binned2 = 0x0001;  // the sensor's window mode at 2 x 2 and 4 x 4
  uint16_t mode_binned4 = 0x0003;
  uint16_t start_reg01 = 0x05;    // the start table's value of sensor register 0x01
  bool colour = false;            // the camera-side processor runs after the mode set
};

inline constexpr Row1479 kRow1479{.label = "CPid1479"};
inline constexpr Row1479 kRow1477{.label = "CPid1477",
                                  .gain = GainStep1479::kScaled,
                                  .usb3_base = 125,
                                  .mode_binned2 = 0x0002,
                                  .mode_binned4 = 0x0006,
                                  .start_reg01 = 0x07,
                                  .colour = true};

// The sensor start table: registers 0x00-0xFF but 0xCF and 0xD2, then a 5 ms pause.
std::span<const HwTriple> StartTable1479(const Row1479& row);

// ---- Exposure -------------------------------------------------------------------------

struct Exposure1479 {
  uint32_t lines = 0;  // E = trunc((t - 16.3) / T), 0 for a shorter t or a line length 0
  uint16_t frame = 0;  // V = trunc((10^7 / F - (2 T + 0.15 L)) / T); 0 (the sensor's shortest) for F 0 or L 0
  uint32_t ticks = 0;  // C = trunc(t x 50), saturated at 32 bits
  friend bool operator==(const Exposure1479&, const Exposure1479&) = default;
};
// T = L x 0.1 us.
Exposure1479 ExposureOf1479(uint32_t time_us, uint32_t line_length, uint32_t precise);
// The nine triples: hold, exposure lines (three bytes), frame length (two bytes), the
// exposure ticks, the low word written twice.
HwList ExposureList1479(const Exposure1479& e);
// A sequencer step: (0xEC52, step), then trunc((t - 5) x 50) (0 below 5 us, at most 32
// bits) at 0xEC44 / 0xEC46.
HwList SequencerExposureList1479(uint32_t step, uint32_t time_us);

// ---- Gain -----------------------------------------------------------------------------

uint32_t GainStepOf1479(const Row1479& row, uint32_t gain_percent);
// (0x10DB, k x 8 + 4), (0x10DD, k x 4 + 1).
HwList GainList1479(const Row1479& row, uint32_t gain_percent);
// The sequencer's one word: 0x10DD's value in the high byte, 0x10DB's in the low.
uint16_t SequencerGainWord1479(const Row1479& row, uint32_t gain_percent);

// ---- Line length, frame-rate bounds ------------------------------------------------------

// The line length at 100 %: the row's on USB 3, 979 on USB 2; doubled deep.
uint32_t LineLengthBase1479(const Row1479& row, bool usb3, bool deep);
// The sensor's line length rows (0x10A0 low byte, 0x10A1 high byte).
HwList LineLengthList1479(uint32_t line_length);
// The fastest frame of `height` + 40 lines plus 0.15 L, and the longest of 65537 lines,
// in tenths of frames per second. A line length of 0 answers 0 and 1.
uint32_t MaxPrecise1479(uint32_t line_length, uint32_t height);
uint32_t MinPrecise1479(uint32_t line_length);

// ---- Window, frame memory ------------------------------------------------------------------

// The window rows of a resolution index (sensor rows, FPGA columns): the sensor's mode,
// vertical start and height + 12, then the FPGA crop.
HwList WindowList1479(const Row1479& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The ring of whole frames and the frame's packing in 1024-byte blocks.
struct FrameMemory1479 {
  RingLayout ring;
  HwList table;  // 0xB600 depth (0 in real time), 0xB800-0xBE00 the slot and ring bytes
  uint16_t rest = 0;      // 0x5A00 = (n mod 64) << 8
  uint16_t blocks = 0;    // 0x5C00 = (n / 64) & 0xFFFF
  uint16_t blocks_high = 0;  // 0x5E00 = (n / 64) >> 16
};
FrameMemory1479 FrameMemoryOf1479(uint32_t w, uint32_t h, bool deep, bool realtime);

// The region grid: 16 columns, 4 rows, at least 256 x 32.
inline constexpr RoiGrid kRoiGrid1479{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};

// ---- Strobe ---------------------------------------------------------------------------------

// The pre-delay's ticks: d x 50 in a trigger mode; in video mode counted back from the
// limit (A + 4) x L / 74.25, 1 at or past it.
uint32_t StrobePreDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length,
                                 uint32_t limit_lines = kStrobeLimitA1479);
// The delay's ticks: d x 50, in video mode d kept below the limit B x L / 74.25; a limit
// of 0 caps nothing.
uint32_t StrobeDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length,
                              uint32_t limit_lines = kStrobeLimitB1479);
// The two pairs of a tick count: (high, ticks >> 16), (low, ticks & 0xFFFF).
HwList StrobeList1479(uint16_t high, uint16_t low, uint32_t ticks);

// ---- Driver -----------------------------------------------------------------------------------

// The I/O block at 50 ticks a microsecond; the software pulse goes as one pair request, and a
// continuous count leaves the sensor's trigger mode.
inline constexpr uncooled_a::IoLineRow kIoLine1479{.ticks_per_us = kClock1479,
                                                   .form = uncooled_a::IoListForm::kPairs,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

const FrameRow& FrameRowOf(const Row1479& row);

class CPid1479 : public uncooled_a::UncooledModel<CPid1479>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid1479(const Row1479& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1479() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // No thermometer: E_NOTIMPL, the caller's value untouched.
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // The strobe pre-delay (0xEC1C / 0xEC1D) and delay (0xEC20 / 0xEC21) in microseconds.
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return ApplyTriggerMode5(on ? 1 : 0); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor's trigger switch: its table only when entering from free running (or
  // always when leaving), then 0xEC00 = mode, whose result is answered.
  HRESULT ApplyTriggerMode5(uint8_t mode);
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  const Row1479& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t reference_line_length() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t strobe_pre_delay() const { return m_strobe_pre_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth.load(std::memory_order_relaxed); }
  bool sensor_trigger() const { return m_sensor_trigger.load(std::memory_order_relaxed) != 0; }

 private:
  uint8_t Resolution() const { return uint8_t(m_resolution); }
  const OstrelResolution& ResolutionRow(uint8_t index) const;

  const Row1479& m_row;
  std::atomic<uint32_t> m_line_length{174};
  std::atomic<uint32_t> m_window_w{5120};
  std::atomic<uint32_t> m_window_h{5120};
  std::atomic<uint32_t> m_reference_line{174};
  std::atomic<uint32_t> m_strobe_pre_delay{0};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint16_t> m_ring_depth{0};
  std::atomic<uint8_t> m_sensor_trigger{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d

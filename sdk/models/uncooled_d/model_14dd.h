// The 1920 x 1080 sensor family of this group: CPid14DD (monochrome) and CPid14DB (colour),
// one class over two rows. The sensor (chip id 0x2210) is written over I2C with 16-bit
// addresses and 8-bit values (bulk target 0x0166); it times its frame in pixel clocks
// (line length and frame length), while the FPGA counts exposure, frame period and the
// wait before readout in ticks of its 27 MHz I/O clock (48-bit registers) and crops the
// output window itself. 14DD runs its fastest mode (full frame, 8 bits, video) at
// 237.6 MHz and every other at 144 MHz; 14DB always at 144 MHz.
//
// A long exposure stretches the line instead of the frame (the line stretching is the
// 14D0 family's body over the same sensor); the frame length keeps to 0xFFFB lines. The
// start-up table and the line length depend on the trigger mode, so every change of
// trigger mode, pixel format, resolution or a trigger cancel runs the whole start-up
// again and the line length follows; the next exposure write carries it to the sensor.
//
// Rules every body keeps: tick counts in 64 bits, saturated at 48 bits; no division by
// a precise value, a line length or a line time of 0 (a frame without a rate runs at the
// mode's shortest frame); gains below 100 % count as 100 %.
//
// Not a row of CFrameMemory2210 (common/model_14d0.h, same sensor and line stretching): the
// I/O-line design's base with trigger sync, sequencer, bandwidth and the FPGA's 27 MHz
// exposure and readout-wait ticks, where 14D0 runs on the frame-memory family's base.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes trigger, bandwidth or
// window: the members those paths share are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint16_t kTargetSensor14DD = 0x0166;
inline constexpr uint32_t kCaps14DD = 0x30000003;
inline constexpr uint32_t kFastClock14DD = 237600000;
inline constexpr uint32_t kClock14DD = 144000000;
inline constexpr uint32_t kLongestFrame14DD = 0xFFFB;
inline constexpr uint32_t kIoClock14DD = 27000000;

struct Row14DD {
  std::string_view label;        // the roster's frame row
  bool fast_mode = false;        // 237.6 MHz and minVts 1196 at row 0, 8 bits, video
  // Line length at 100 % on USB 3: binned; deep or triggered; otherwise.
  uint32_t base_binned = 2200;
  uint32_t base_deep_or_trigger = 2222;
  uint32_t base_other = 2100;
  uint32_t min_precise_lines = 0xFFFE;  // the slowest frame GetMinFrameRate answers for
  bool restart_stream = false;   // the start-up ends 0x0100 = 0, 30 ms, 0x0100 = 1
  uint16_t top_add_row0 = 0;     // 0x0B00 = top + this at row 0
  onboard_isp::IspCodes isp{};   // bayer 0: no camera-side processor
  bool count_ec00_checked = true;  // the cancel answers a refused 0xEC00 = 1
  // The start-up tables: binned, full (deep or triggered), and the fast mode's.
  std::span<const HwTriple> (*table)(bool binned, bool fast) = nullptr;
};

extern const Row14DD kCUd15;  // CPid14DD
extern const Row14DD kCUd16;  // CPid14DB

const FrameRow& FrameRowOf(const Row14DD& row);

// ---- Arithmetic --------------------------------------------------------------------------

// The pixel clock and shortest frame of a mode.
struct Clock14DD {
  uint32_t hz = kClock14DD;  // Phz
  uint32_t min_vts = 1106;
  friend bool operator==(const Clock14DD&, const Clock14DD&) = default;
};
bool FastMode14DD(const Row14DD& row, bool binned, bool deep, bool trigger);
Clock14DD ClockOf14DD(const Row14DD& row, bool binned, bool deep, bool trigger);

// The frame lines a precise value (frames per second x 10) asks for: round(10 Phz / (L x
// P)) less 50 us worth of lines (50 div the rounded line time) less 4, within 0 ... 0xFFFF.
// P or L of 0 (or their 32-bit product) asks for nothing: 0, the mode's shortest frame.
uint32_t PreciseFrameLines14DD(uint32_t line_length, uint32_t precise, uint32_t clock_hz);

struct ExposureInputs14DD {
  uint32_t time_us = 0;
  uint32_t line_length = 500;
  uint32_t precise = 0;
  Clock14DD clock{};
};

struct Exposure14DD {
  uint64_t expo_ticks = 0;    // trunc(t x 27)
  uint32_t precise_lines = 0; // vtsP
  uint32_t hts = 0;           // the line, stretched past the longest frame, even
  uint32_t lines = 0;         // t / line time
  uint32_t vts = 0;           // max(minVts, vtsP, lines), at most 0xFFFB
  uint64_t frame_ticks = 0;   // hts x (vts + 4) x 27 MHz / Phz
  uint64_t wait_ticks = 0;    // the frame less the exposure, at least 0
  uint32_t half_hts = 0;      // min(hts, 0x1FFFF) / 2
  friend bool operator==(const Exposure14DD&, const Exposure14DD&) = default;
};
Exposure14DD ExposureOf14DD(const ExposureInputs14DD& in);
// The 21 triples: the sensor's line, frame and exposure, the FPGA's frame period,
// exposure and wait (48 bits each), then the sensor streaming.
HwList ExposureList14DD(const Exposure14DD& e);
// The sequencer step's twelve pairs (the step's lines kept to 16 bits).
HwList SequencerExposureList14DD(uint32_t step, const Exposure14DD& e, const Clock14DD& clock);
// The step, then its coarse and fine gain.
HwList SequencerGainList14DD(uint32_t step, uint32_t gain_percent);

// The FPGA's crop: 0x0800 = w / 4, 0x0900 = h, 0x0A00 = x / 4, 0x0B00 = y (+ the row's
// offset at row 0).
HwList WindowList14DD(const Row14DD& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The line length at 100 %: on USB 3 by the row's bases, on USB 2 24580 (49160 deep).
uint32_t LineLengthBase14DD(const Row14DD& row, bool usb3, bool binned, bool deep, bool trigger);

// Precise bounds: the shortest frame (minVts + 4 + 50 us of lines), and the row's slowest.
uint32_t MaxPrecise14DD(uint32_t line_length, const Clock14DD& clock);
uint32_t MinPrecise14DD(const Row14DD& row, uint32_t line_length, const Clock14DD& clock);

// The mode's start-up table.
std::span<const HwTriple> StartTable14DD(const Row14DD& row, bool binned, bool deep, bool trigger);

// ---- Driver ------------------------------------------------------------------------------

class CPid14DD : public uncooled_a::UncooledModel<CPid14DD>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid14DD(const Row14DD& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid14DD() override;

  // ---- Handle operations -----------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // StartCamera leaves the camera streaming: nothing is left for the first grab.
  HRESULT StartSensor() override { return S_OK; }
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Own operations ------------------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ConfigDdrFrames(uint32_t w, uint32_t h);

  const Row14DD& row() const { return m_row; }
  Clock14DD clock() const;
  bool Binned() const { return m_resolution_link != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  class Steps;
  const OstrelResolution& RowSize(size_t index) const;
  // Transfer stopped, the start-up, the line length; then, when the start-up and the
  // stop and flush went through, the FPGA's trigger operation on; then `source`.
  void EnterTrigger(uint8_t source);

  const Row14DD& m_row;
  std::atomic<uint32_t> m_line_length{500};
  std::atomic<uint32_t> m_line_length_base{2458};
  std::atomic<uint32_t> m_window_w{0};
  std::atomic<uint32_t> m_window_h{0};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d

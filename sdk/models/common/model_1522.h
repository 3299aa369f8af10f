// Camera 1522 (CModel1522, product ids 0x1522 and its USB 2 twin 0x1523): a 4096 x 3000
// monochrome sensor on chip id 0x304B with three resolutions (full frame, 2 x 2 binned
// 2048 x 1500, 4 x 4 binned 1008 x 750) and a still switch between them while streaming.
// Its sensor is written in bridge triples (register 0x1000 + page, address << 8 | data);
// line and frame lengths count at the 74.25 MHz line clock, while the FPGA counts
// exposure, readout wait, trigger and sequencer at 50 ticks a microsecond.
//
// The window writer, the line length by bandwidth (frame timing) and the frame-memory
// layout are free functions over the values they need, and the open is the frame's O2
// form on chip id 0x304B: the second-generation 4096 x 3000 cameras of the next group
// run the same bodies on their own members:
// - SensorWindow3List: the sensor window at full frame, the FPGA crop in the binned
//   resolutions;
// - LineLengthBase1522 / LineLengthList1522 with MinFrame1522: the frame timing;
// - DdrFramesOf1522: ring, packing word and line blocks by pixel format.
//
// Every tick count is computed in 64 bits and saturates at its 32-bit registers; no
// formula divides by a precise value or a line length of 0 (the frame runs at its
// shortest until both are known).
//
// Not a row of CPid1359 (model_1359.h), the other 4096 x 3000 camera with three
// resolutions: the 0x304B sensor counts line and frame at the 74.25 MHz line clock and
// switches still resolutions while streaming, where 1359 is the 0x541A I/O-line design with
// its strobe rewrite. uncooled_d's CPid14CE derives from this class.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kLineClock1522 = 74.25;            // sensor line clocks a microsecond
inline constexpr uint32_t kFrameNumerator1522 = 742500000; // line clock in Hz x 10
inline constexpr uint32_t kCaps1522 = 0x30000003;
inline constexpr uint32_t kMaxFrameLines1522 = 0xFFFFFF;   // the sensor's 24-bit frame length
inline constexpr uint8_t kGainHold1522 = 0x34;             // page 2: hold for gain writes
inline constexpr uint8_t kFormatRaw12Pack = 12;

// The I/O block of these cameras: exposure ticks at 0xEC06 / 0xEC10, the readout wait at
// 0xEC0C / 0xEC25, no frame period and no start line; a continuous count leaves trigger
// mode (the camera has no continuous-trigger register).
inline constexpr uncooled_a::IoLineRow kIoLine1522{.continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                                   .exposure = {{0xEC06, 0xEC10, 0}},
                                                   .readout = {{0xEC0C, 0xEC25, 0}},
                                                   .period = {},
                                                   .start_line = {}};

// How the frame memory counts a pixel: one byte (RAW8), 12-bit pairs in three bytes
// (RAW12PACK), or two bytes (every other format).
enum class Packing1522 : uint8_t { kOneByte, kPacked12, kTwoBytes };
Packing1522 PackingOf1522(uint8_t pixel_format);

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs1522 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;          // L
  uint32_t precise = 0;              // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_min = 0;             // the shortest frame, lines
  uint32_t trigger_frame_lines = 0;  // one triggered readout, lines
  double io_clock = 50.0;            // FPGA ticks a microsecond
};

struct Exposure1522 {
  uint32_t offset_us = 0;    // 14, or t - 1 below 14 us
  uint32_t lines = 0;        // at least 1
  uint32_t frame_lines = 0;  // at most 24 bits
  uint32_t shutter_line = 0;
  uint64_t exposure_ticks = 0;
  uint64_t offset_ticks = 0;
  uint64_t wait_ticks = 0;   // the readout wait after the exposure
  friend bool operator==(const Exposure1522&, const Exposure1522&) = default;
};

// The offset is 14 us from 14 us on, below that t - 1 (so 1 us of exposure is left; a
// time of 0 takes offset 0, never t - 1 wrapped); lines = round((t - offset) x 74.25 / L),
// at least 1; the frame length from the precise value, at least vmax_min; the shutter
// counted back from it, or past frame - 8 lines the frame lengthened to lines + 8 with
// the shutter at 8; the readout wait is the readout less the exposure, at least 11 lines.
Exposure1522 ExposureOf1522(const ExposureInputs1522& in);
// The 13 rows: inside the hold (page 2 address 0x08) the shutter line at page 2
// 0x8D-0x8F and the frame length at 0x10-0x12, low byte first; then the FPGA's exposure,
// offset and readout wait ticks.
HwList ExposureList1522(const Exposure1522& e);

// A sequencer step's exposure: t less 3 us (t - 1 at or below 3 us, which leaves 1 us).
uint64_t SequencerTicks1522(uint32_t time_us, double io_clock);

// ---- Window, frame memory, frame timing --------------------------------------------------

// The sensor window on page 5 from address 0x10 with the output size and the FPGA's fixed
// start (2, 10) at full frame (12 rows); in the binned resolutions only the output size
// and the FPGA crop: x / 4 + 1, y + 10 (2 x 2) or x / 4, y + 4 (4 x 4).
HwList SensorWindow3List(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The readout mode of a resolution: page 2 0x0D, page 5 0x00, 0x0400, 0x0D00, 0x0E00.
HwList ReadoutModeList1522(uint8_t resolution);

struct DdrFrames1522 {
  RingLayout ring{};
  HwList ring_list;                  // 0xEF00 and the five ring rows
  std::array<uint16_t, 3> blocks{};  // 0x5A00, 0x5C00, 0x5E00
};
// Bytes a frame by packing (3n / 2, n or 2n) + 4096 in a 512,000,000-byte memory; the
// ring count 0 in realtime mode; the line blocks of the frame for the transfer.
DdrFrames1522 DdrFramesOf1522(uint32_t w, uint32_t h, Packing1522 packing, bool realtime);

// The shortest frame: window height + 42 lines, 1538 in the binned resolutions.
uint32_t MinFrame1522(uint8_t resolution, uint32_t window_h);
// One triggered readout: window height + 42 lines, 1558 in the binned resolutions.
uint32_t TriggerFrameLines1522(uint8_t resolution, uint32_t window_h);
// The line length at 100 %: on USB 3 1041 binned and for RAW8, at full frame 1250 for
// RAW12PACK and 1595 for the two-byte formats; on USB 2 9132 at full frame and 4404
// binned, doubled in high depth.
uint32_t LineLengthBase1522(bool usb3, uint8_t resolution, Packing1522 packing, bool deep);
// The line length at page 2 addresses 0x14 / 0x15 inside the hold at 0x08.
HwList LineLengthList1522(uint32_t line_length);

// The sensor out of standby and run with its trigger operation: standby, stop, page 2
// 0x0B = on, standby off, a 5 ms camera pause, run; then 0xEC00 = on (7 rows).
HwList TriggerSyncList1522(bool on);

// ---- Start-up ------------------------------------------------------------------------------

std::span<const HwTriple> StartClocks1522();  // T1: page 2 0x89-0x8C
std::span<const HwTriple> StartSetup1522();   // T2: the sensor's 36 set-up rows
std::span<const HwTriple> StartTiming1522();  // T3: timing and gain rows
std::span<const HwTriple> StartRun1522();     // T4: standby off, 10 ms, run, 0xEE00 = 1

// ---- Driver --------------------------------------------------------------------------------

struct Row1522 {
  FrameRow frame{};
  // The start's timing group (T3) and run group (T4) of a camera on this design whose
  // rows differ; empty: this camera's.
  std::span<const HwTriple> timing{}, run{};
};
extern const Row1522 kCModel1522;

class CModel1522 : public uncooled_a::UncooledModel<CModel1522>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel1522(const Row1522& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1522() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerNumber(uint32_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The resolution changed while streaming: sensor to standby, the readout mode and
  // window of the new resolution, frame timing, exposure and gain again, run, flush.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  HRESULT SetTriggerSync(bool on);
  // The readout-mode group of the resolution (results not looked at), then its window.
  // (The camera object's own SetReadoutMode slot is another operation.)
  void WriteReadoutMode();
  void SetSensorWindow3(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The frame timing (the bandwidth slot): shortest frame, frame memory, line length;
  // with `reapply` the precise value again. A refused line-length list is answered.
  HRESULT SetFrameTiming4(uint8_t percent, bool reapply);
  virtual HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  // What a camera on this design writes its own way: the readout-mode group, the window
  // group, the line length at 100 %, the exposure's rows, the start's step after the run
  // group (its failure ends the start) and the still switch's step before the flush.
  virtual HwList ReadoutModeList() const;
  virtual HwList WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) const;
  virtual uint32_t LineLengthBase() const;
  virtual HRESULT SendExposure(const Exposure1522& e);
  virtual HRESULT AfterRun() { return S_OK; }
  virtual void StillEnd(uint8_t /*still*/, uint8_t /*flag*/) {}

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint32_t trigger_frame_lines() const { return m_trigger_frame_lines.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }

 protected:
  uint8_t Resolution() const { return uint8_t(m_resolution); }
  bool Realtime() const { return m_realtime_on.load(std::memory_order_relaxed) != 0; }
  // The model record's row of the current resolution.
  const OstrelResolution& ResolutionRow() const;
  Packing1522 Packing() const { return PackingOf1522(m_pixel_format); }

  uint16_t m_ring_count = 0;

 private:
  const Row1522& m_row;
  std::atomic<uint32_t> m_line_length{842};
  std::atomic<uint32_t> m_line_length_base{842};
  std::atomic<uint32_t> m_window_w{4096};
  std::atomic<uint32_t> m_window_h{3000};
  std::atomic<uint32_t> m_vmax_min{4216};
  std::atomic<uint32_t> m_trigger_frame_lines{3042};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c

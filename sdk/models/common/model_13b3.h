// The 1440 x 1080 camera family of this group on the sensor with chip id 0x273A: CPid13B3
// and CPid14C0 (monochrome), CPid13B1 and CPid14BE (colour, with the camera-side image
// processor), each read out whole (index 0) or in the sensor's 2 x 2 mode as 720 x 540
// (index 1). The sensor is programmed entirely through the FPGA's page bridge (0x1000 +
// page, address << 8 | data) in register pairs, its groups as one request-0xDA list; it
// counts lines of a 74.25 MHz clock, the FPGA counts exposure, readout and sequencer in
// ticks of its 50 MHz I/O clock. One class over four rows: the three sensor words that
// differ, the line lengths at 100 %, the binned frame minimum and the processor are data.
//
// Bodies taken from the neighbours that run the same sensor: the sensor-port exposure,
// gain and trigger switch (sensor_port_timing.h, on this family's row), 14D5's readout
// mode and sequencer register map, CUd17's frame-memory ring and line packing, the I/O
// line design's counts and sequencer, and 1513's start in trigger mode with its one
// 100 us software-triggered frame.
//
// Rules the bodies keep: an exposure at or below the 14 us offset is 0 ticks and one
// line; a precise value or line length of 0 divides nothing (the frame is the vmaxMin
// frame); tick counts saturate at their 32-bit registers; a gain below 100 % is 100 %.
//
// Not a row of CUa06 (chip_273a.h), the same 0x273A sensor: here the I/O-line design with
// the sensor-port exposure, a 50 MHz engine and 14D5's readout and sequencer map, where
// Ua06 runs at 73.84 clocks on a speed level with the frame count 0x0A00 and no I/O block.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "base/sensor/sensor_temperature.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_timing.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kFrameNumerator13B3 = 742500000;  // the 74.25 MHz line clock x 10
inline constexpr uint32_t kCaps13B3 = 0x30000003;           // mixed trigger, sequencer mirror
inline constexpr uint32_t kSequencerOffsetUs13B3 = 5;        // what a sequencer step's exposure loses
inline constexpr uint32_t kFullHeight13B3 = 1080;            // index 0 counts rows from this edge

// The on-chip thermometer: page 2 address 0x1D pulsed, the reading at 0x301E / 0x301F.
inline constexpr SensorTemperatureTable kOnChipTemperature301E = {0x1002, 0x1D01, 0x1002, 0x1D00, 0x301E, 0x301F};

// The exposure and gain row of the sensor-port bodies: offset 14 us, shutter 15 (14 at
// index 1) past the frame, a 20-bit frame, readout of the window height + 62 lines (598
// binned).
extern const uncooled_c::Timing120B kTiming13B3;

struct Row13B3 {
  std::string_view label;      // the roster's frame row
  uint16_t word_0205 = 0x0521;  // the start-up's sensor 02:05, 02:1C and 04:54 pairs
  uint16_t word_021c = 0x1C30;
  uint16_t word_0454 = 0x5410;
  // Line lengths at 100 % over USB 3: index {0, 1} x {8 bits, high depth}.
  std::array<std::array<uint16_t, 2>, 2> usb3_base{{{424, 612}, {242, 396}}};
  bool binned_min_586 = true;  // vmaxMin 586 at index 1 (else the window height + 46)
  bool isp = false;            // the camera-side processor started (Bayer 4, demosaic 2)
};

extern const Row13B3 kCUd07;  // CPid13B3
extern const Row13B3 kCUd08;  // CPid14C0
extern const Row13B3 kCUd09;  // CPid13B1
extern const Row13B3 kCUd10;  // CPid14BE

// The roster's frame row of `row` (open form O6, chip id 0x273A, trailer F1, stop S1).
const FrameRow& FrameRowOf(const Row13B3& row);

// ---- Arithmetic and register lists -----------------------------------------------------

// The line length at 100 %: the row's USB 3 value, else 3086 at index 0 and 1490 at index
// 1, doubled in high depth.
uint32_t BaseLine13B3(const Row13B3& row, bool usb3, uint8_t index, bool deep);
// vmaxMin: the window height + 46, or 586 at index 1 where the row says so.
uint32_t MinFrame13B3(const Row13B3& row, uint8_t index, uint32_t window_h);
// The line length inside the page-2 hold: 02:14 / 02:15.
HwList LineLengthList13B3(uint32_t line_length);
// The window. Index 0: the sensor's rows on page 5 from 0x10 (x 0, y, the full 1440 wide
// read, h + 8), the FPGA's 0xA200 = w / 4, 0xA400 = h, 0xA600 = (x + 8) / 4, 0xA800 = 10;
// index 1 the FPGA crop alone: (x + 4) / 4 and y + 10.
HwList SensorWindow13B3(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The start-up's twelve depth and model words after the main table.
HwList StartWords13B3(const Row13B3& row, bool deep);
// The depth switch in standby: 0x0200 and page 2 0x0C / 0x16 (1 deep, 2 at 8 bits).
HwList DepthList13B3(bool deep);
// A sequencer step's exposure in ticks: (t - 5 us) x clock, 0 at or below the offset.
uint64_t SequencerTicks13B3(uint32_t time_us, double io_clock);
// The start-up's two main tables as the camera receives them (tests read them).
std::span<const ListTriple> StartClocks13B3();
std::span<const ListTriple> StartTable13B3();

// ---- Driver ----------------------------------------------------------------------------

class CPid13B3 : public uncooled_a::UncooledModel<CPid13B3>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid13B3(const Row13B3& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13B3() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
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

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  // Count 0: the trigger switch off and on again under the legacy stop; the stream is
  // started again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // Own operations. The readout mode (its result not looked at) and the window of the
  // index; the window kept, then the ring, line packing and flush, none answered.
  void WriteReadoutMode();
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Standby, the sensor's trigger mode on page 2 0x0B / 0xAE, run (one list), 5 ms, the
  // readout start, then 0xEC00 = on; the first failure is answered.
  HRESULT SetTriggerSync(bool on);

  const Row13B3& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_window.line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window.width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window.height.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_window.min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_window.base_line.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  const Row13B3& m_row;
  uncooled_c::Window12State m_window;
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d

// The driver of the eight-mode colour camera CM2805 (chip id 0x492A, 8176 x 5616 down to
// 1360 x 720): a sensor on I2C written in single requests and 0xDB pair bulks, FPGA
// timing in 50 MHz ticks, a frame-memory ring with a real-time bypass, a mirrored
// sensor window per readout mode, and stills read twice per frame step.
//
// The arithmetic (exposure, gain, line length, ring, region, window) is free functions
// over the values the driver keeps, answering register lists; the start-up, trigger
// switch and trigger stop are step lists run by the frame's interpreter. Several of the
// bodies serve other models with this sensor: SetRealtime (0xB600 = 0 or the ring
// count), the 0x492A open, the black level on 0x3042, the conversion gain on 0x3092 by
// readout mode, the low-noise re-apply and the standby 0x3033 = 0x10.
//
// Not a row of CTb8256Io (cooled_b/family_8256_io.h), which runs these readouts, exposure,
// gain, ring, window and tables on group B's I/O frame: here the sensor takes I2C single
// requests and 0xDB pair bulks and stills are read twice per frame step, where TB09 / TB19
// send the sensor's registers as bulk triples on target 0x0120.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The members the exposure reads are relaxed atomics: auto exposure re-applies the
// exposure on the pipeline thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Rows ------------------------------------------------------------------------------

// How a readout mode sizes its frame and places its window.
enum class EightModeKind : uint8_t {
  kFull,      // frame base = window height + 100
  kHalf,      // frame base = window height / 2 + 100
  kFpgaOnly,  // frame base 1200; only the FPGA window moves
};

// The sensor window of a mode from (w, h, c = offset from the right edge, top):
// A = c + a_add, B = w + c + b_add, V = top / v_div + v_add, D = (d_height - h) / d_div,
// E = h + e_add, F = h + f_add, then FPGA 0x0A00 / 0x0B00. Modes without sensor window
// write 0x0A00 = c / 4 + fpga_x and 0x0B00 = top + fpga_y.
struct EightModeWindowRule {
  uint32_t a_add = 0;
  uint32_t b_add = 0;
  uint32_t v_div = 1;
  uint32_t v_add = 0;
  int32_t d_height = 0;
  int32_t d_div = 1;
  uint8_t p = 0;
  uint32_t e_add = 0;
  uint32_t f_add = 0;
  uint16_t fpga_x = 0;
  uint16_t fpga_y = 0;
};

struct EightModeReadout {
  EightModeKind kind = EightModeKind::kFull;
  int32_t roi_step = 16;      // column grid of the region
  uint32_t line_offset = 12;  // lines between the shutter and the frame end
  uint32_t k = 0;             // frame length of the mode's full frame
  std::array<uint8_t, 4> readout{};  // sensor 0x3004 .. 0x3007
  EightModeWindowRule window{};
};

// Line lengths of one speed level on one connection, by mode: {8 bits, high depth}.
using EightModeLines = std::array<std::array<uint16_t, 2>, 8>;

struct EightModeRow {
  FrameRow frame;
  std::array<EightModeReadout, 8> modes;
  std::array<EightModeLines, 3> usb3_lines;  // speeds 0 .. 2
  std::array<EightModeLines, 3> usb2_lines;
  uint16_t other_speed_line = 736;       // any speed above 2
  uint32_t start_line_length = 2320;
  // Sensitivity of a mode for the still exposure rescale: the full-size modes, the others
  // with and without the high conversion gain.
  double still_full = 1.125;
  double still_cg_high = 4.56;
  double still_cg_low = 1.0;
  uint16_t bayer = 4;
  uint16_t demosaic = 2;
};

extern const EightModeRow kRowCM2805;

// ---- Arithmetic ------------------------------------------------------------------------

// What one exposure set-up computes.
struct EightModeExposure {
  uint64_t ticks = 0;  // I/O clock ticks of the time
  uint32_t lines = 0;
  uint32_t vmax = 0;   // frame length
  uint32_t shs = 0;    // shutter line
  uint64_t rest = 0;   // X: FPGA ticks from the exposure end to the next frame, 48 bits
  friend bool operator==(const EightModeExposure&, const EightModeExposure&) = default;
};

// Frame base of a mode for a window of `window_height` lines.
uint32_t EightModeFrameBase(const EightModeReadout& mode, uint32_t window_height);
// The exposure of `time_us` at `line_length`; a line length of 0 (before the first speed
// set) counts the shortest exposure, 4 lines.
EightModeExposure EightModeExposureOf(const EightModeReadout& mode, uint32_t time_us, uint32_t line_length, uint32_t window_height,
                             double io_clock);
// The nine FPGA pairs of an exposure (frame length, ticks, shutter ticks, rest).
HwList EightModeExposureFpga(const EightModeExposure& e, uint32_t line_length);
// The six sensor rows that move the shutter under the hold register.
HwList EightModeShutter(uint32_t shs);
// The sequencer entry `index` of an exposure (host pairs).
HwList EightModeSequencerExposure(uint32_t index, const EightModeExposure& e, uint32_t line_length);

HwList EightModeGainList(uint16_t code);

// The line length of a speed level (above 2: the row's other value).
uint32_t EightModeLineLength(const EightModeRow& row, uint16_t speed, bool usb3, uint8_t mode, bool deep);
// The eight sensor rows of a line length, under the hold register.
HwList EightModeLineLengthList(uint32_t line_length);

// The ring and packing of a window: frame count, the five ring pairs and the blocks.
struct EightModeRing {
  uint16_t frames = 0;
  HwList ring;     // 0xB600 .. 0xBE00
  uint32_t blocks = 0;
  std::array<uint16_t, 3> packing{};  // 0x5A00, 0x5C00, 0x5E00
};
EightModeRing EightModeRingOf(uint32_t width, uint32_t height, bool deep, bool realtime);

// The region a request asks for in a mode of `width` x `height`.
RoiRect AlignEightMode(const RoiRect& request, const EightModeReadout& mode, int32_t width, int32_t height);

// The window of (w, h, c, top) in `mode`: the sensor rows (none in the FPGA-only modes)
// and the four FPGA window registers.
struct EightModeWindow {
  HwList sensor;
  std::array<uint16_t, 4> fpga{};  // 0x0800, 0x0900, 0x0A00, 0x0B00
};
EightModeWindow EightModeWindowOf(const EightModeReadout& mode, uint32_t w, uint32_t h, uint32_t c, uint32_t top);

// Black level: the 0x3042 value of `level` (8-bit levels scaled by 16 first).
uint8_t BlackLevel3042(int32_t level, bool deep);

// The start-up tables (cm2805_tables.cpp), in sensor pairs.
std::span<const ListTriple> EightModeTableA();
std::span<const ListTriple> EightModeTableB();
std::span<const ListTriple> EightModeTable(uint8_t mode);

// The sensor standby the stop sends (0x3033 = 0x10).
StepList StandbyI2c3033();

// ---- The driver ------------------------------------------------------------------------

class Cm2805Driver : public SonyUsbDriver<Cm2805Driver>, public PlUsb<Cm2805Driver> {
 public:
  Cm2805Driver(const EightModeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2805Driver() override;

  // ---- Handle operations ------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots --------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- Shared bodies ----------------------------------------------------------------
  // Keeps the window, writes it for the current mode and re-runs the speed setter.
  void SetSensorWindow(uint32_t width, uint32_t height, uint32_t right_offset, uint32_t top);
  // The mode table of the current mode, then the full window.
  void WriteModeTable();
  // Ring and packing of a window; the last packing write's result.
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height);

  // What tests read back.
  const EightModeRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }
  uint8_t mode() const { return m_resolution; }

 private:
  class Steps;  // the driver's hooks of its step lists
  const EightModeReadout& Mode() const;
  const ResolutionEntry& Resolution() const;
  HRESULT SendPairs(const HwList& list);   // 0xDA
  HRESULT SendSensor(const HwList& list);  // 0xDB
  HRESULT Pulse();
  HRESULT PulseRule();

  const EightModeRow& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_width;
  std::atomic<uint32_t> m_window_height;
  std::atomic<uint16_t> m_ring_count{0};
};

}  // namespace ostrel::models::group2

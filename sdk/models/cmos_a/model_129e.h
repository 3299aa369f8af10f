// Camera 129E (records 771-773: ids 129E, 1334, 1591): a 1.2 MP sensor with 8-bit
// registers in pages 2 to 5 on the CCmos base, reached only through the FPGA's bridge
// registers 0x1000 + page (fpga_bridge_sensor.h). The FPGA times the frames: output and
// frame count 0x0A00 (0 stops, 0xFFFF runs, n sends n frames), frame length 0x4000 /
// 0x5000, line length 0x8000 in 27 MHz clocks, output window 0xA200-0xA800; from FPGA
// version 0x300 on also the frame size 0x5A00-0x5E00, real time 0xB600 and the
// frame-memory flush 0xB200, which do nothing on older FPGAs. Two readouts: 1280 x 960
// and 640 x 480 skipped or binned by the pipeline's bin/skip flag. The open waits for
// FPGA identity 0x225A (30 tries of 50 ms) and keeps the version word. Deep samples come
// with turned nibbles and are turned back.
//
// Rules kept: a line length of 0 exposes one line; a gain below 100 % counts as 100 %;
// the exposure, gain and black-level lists release the sensor's group hold (page 2
// register 0x01) on every way out; a guide pulse whose 15 ms count does not fit the
// request's 16-bit value is refused rather than sent wrapped.
//
// Not a row of CModel1005 (same sensor): writes through the bridge, exposure and gain as
// held lists; the newer FPGA adds frame size, real time and the memory flush.
//
// Threads: the camera object serialises open, start, stop and settings; the exposure may
// run on the pipeline thread while the caller changes the speed, so the fields they share
// are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "models/cmos_a/fpga_bridge_sensor.h"
#include "models/common/ccmos_frame_model.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kFpgaId129E = 0x225A;
inline constexpr uint16_t kNewFpga129E = 0x0300;  // frame size, real time and flush from here on
inline constexpr uint32_t kStartLine129E = 3000;

// The bridge register of sensor page `page` (2-5).
constexpr uint16_t Page129E(uint8_t page) { return uint16_t(0x1000 + page); }

// ---- Arithmetic ------------------------------------------------------------------------

// Exposure of `time_us` at line length `line` (27 MHz clocks) at resolution `index` with a
// window `height` lines high: lines, frame length V, shutter S and the seven rows {hold,
// S in three rows, V high, V low, release}.
struct Exposure129E {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList list;
};
Exposure129E ExposureOf129E(uint32_t time_us, uint32_t line, uint8_t index, uint32_t height);
// The same from a count of lines and the frame length it is measured against (camera 1005's
// clock and frame differ).
Exposure129E TimedExposure129E(uint32_t lines, uint32_t frame);

// {hold, code bits 0-7 in 2:0x14, bits 8-9 in 2:0x15, release}.
HwList GainList129E(uint16_t percent);

// The line length of speed `level` at resolution `index` (1: skipping or binning by `skip`)
// for deep or 8-bit samples.
uint16_t LineLength129E(uint16_t level, uint8_t index, bool skip, bool deep);
// The FPGA 0x300 frame-size list: real time, then n = (width / 4) x height.
HwList FrameSize129E(uint32_t width, uint32_t height, bool realtime);

// The black level `level` (units of the current depth) as 2:0x0A / 2:0x0B inside the hold.
HwList BlackLevel129E(uint32_t level, bool deep);

// The window of `width` x `height` at (`x`, `y`) for resolution `index`.
HwList Window129E(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y);

// The readout mode rows (2:0x05-0x07) and conversion-gain row (2:0x09) of `index`.
HwList ReadoutMode129E(uint8_t index, bool skip, bool high_cg);
uint16_t ConversionGainWord129E(uint8_t index, bool high_cg);

// The region the window takes at `index` on an FPGA `version`.
RoiRect AlignRoi129E(const RoiRect& in, uint8_t index, uint16_t version);
// The full-readout rule both cameras of this sensor share, on an edge-aligned region: all
// zero is the whole 1280 x 960 frame; a region narrower or lower than the least window
// grows to it toward the side with more room.
RoiRect GrowToLeast129E(const RoiRect& aligned, int32_t min_width, int32_t min_height);

// The guide pulse of `duration_ms` in `direction` (0-3, 4 stops): request 0x82 + direction,
// the pulse in 15 ms steps (value) and the rest in half milliseconds (index). False, with
// nothing to send, for a direction above 4 or a pulse whose steps do not fit 16 bits.
struct GuideRequest129E {
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  friend bool operator==(const GuideRequest129E&, const GuideRequest129E&) = default;
};
bool GuideRequest129EOf(uint32_t direction, uint32_t duration_ms, GuideRequest129E& out);
inline constexpr uint32_t kLongestGuide129E = 0xFFFFu * 15 + 14;

// The start's tables: the clock table (9 rows), the set-up table (36) and the closing table (7).
std::span<const FpgaRow> ClockTable129E();
std::span<const FpgaRow> SetupTable129E();
std::span<const FpgaRow> ClosingTable129E();

// ---- Driver ----------------------------------------------------------------------------

struct Row129E {
  std::string_view label = "CModel129E";
};
const Row129E& RowCModel129E();
const FrameRow& FrameRowOf(const Row129E& row);

class CModel129E : public CCmosFrameModel<CModel129E> {
 public:
  CModel129E(const Row129E& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel129E() override;

  FrameReadPlan FrameRead();
  HRESULT StopCamera();

  // ---- Cam slots -----------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines ------------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT SetupStep() { return E_NOTIMPL; }  // no still form calls it
  HRESULT SetWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_height.load(std::memory_order_relaxed); }

 private:
  bool NewFpga() const { return m_version >= kNewFpga129E; }
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  HRESULT ProgramReadoutMode();
  HRESULT FlowRequest(uint16_t value, uint16_t index);
  uint32_t Source(uint8_t src) override;

  std::atomic<uint32_t> m_width{1280};
  std::atomic<uint32_t> m_height{960};
  std::atomic<uint32_t> m_line{kStartLine129E};
  std::atomic<uint8_t> m_realtime_mode{0};
  uint16_t m_count = 0;  // the frame count the trigger steps write
};

}  // namespace ostrel::models::cmos_a

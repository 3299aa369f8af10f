// Cameras 1223 (monochrome, USB 2 twin 0x1224) and 1221 (colour, twin 0x1222): the 3072 x
// 2048 sensor of chip id 0x178B written register by register over its I2C port (16-bit
// addresses, 8-bit values, 0x3007 holding its timing registers), with frame and line
// length in FPGA registers counted in clocks of 27 MHz, which are also the I/O block's
// ticks. Two readouts: the full frame, cut by the sensor with columns counted from the
// right edge, and 1536 x 1024 binned, cut by the FPGA.
//
// The FPGA changes its register map at version 0x0700: from there it keeps frame slots in
// its memory, takes the mixed trigger at 0xEC30, the shutter line at 0xEC2B / 0xEC2A
// (below: 0xEC42) and counts its frame-timing word without the burst count; its trailer's
// tick count runs at 100 MHz instead of 103.846 MHz.
//
// One class over two rows: 1221 starts without the sensor's clock set-up and the readout
// select 3, writes the kept black level in its start table and through SetBlackLevel,
// starts the camera-side Bayer processing, crops one row higher and has a longer line at
// the full frame. The arithmetic is the 0x178B cameras' (model_1386.h, model_1408.h):
// exposure, frame-timing word, gain code, sequencer step and the sensor's crop.
//
// Rules kept here as there: no division by a precise value or a line length of 0 (the
// frame is then the minimum frame, the exposure one line); a gain below 100 % counts as
// 100 %; a sequence that holds the stream releases it on every exit.
//
// Not yet a row of uncooled_e's CPid1408 (common/model_1408.h: the same sensor, 27 MHz
// frame timing and map change at version 0x0700): that row would need this class's step
// start-up, black level, frame slots and its sensor window and frame geometry writers.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_1408.h"
#include "models/uncooled_f/group_f_shared_128a.h"

namespace ostrel::models::uncooled_f {

inline constexpr uint32_t kWidth1223 = 3072;
inline constexpr uint32_t kHeight1223 = 2048;
inline constexpr uint16_t kMapChange1223 = 0x0700;  // frame slots, 0xEC30, 0xEC2B / 0xEC2A, the 100 MHz stamps
inline constexpr uint32_t kTableARows1223 = 41;
inline constexpr uint32_t kTableBRows1223 = 48;
inline constexpr uint32_t kTableCRows1223 = 7;

// Where the FPGA's crop starts: at the full frame the first column 1 and row `full_row`;
// binned (x + `binned_column`) / 4 and y + `binned_row`.
struct Crop1223 {
  uint16_t full_row = 20;
  uint16_t binned_column = 4;
  uint16_t binned_row = 10;
};

struct Row1223 {
  FrameRow frame{};
  std::span<const Step> start{};  // InitSensor
  bool clock_setup = true;        // 0x3000 = 7, 0x3004 = 0x0F, 0x2000 = 3 first; table A's first 5 ms
  bool black_level = false;       // table C and SetBlackLevel write the kept black level (0x3015 / 0x3016)
  Crop1223 crop{};
  uint32_t full_line = 212;       // the line length at 100 % on USB 3 at the full frame, 8 bits (doubled deep)
};
inline const FrameRow& FrameRowOf(const Row1223& row) { return row.frame; }
const Row1223& RowCPid1223();  // records 926-927
const Row1223& RowCPid1221();  // records 928-929

// ---- Start tables ------------------------------------------------------------------------

// The sensor's set-up (41 rows with a 5 ms wait before and after; 40 on 1221, without
// the first), its timing rows (48, the last a 5 ms wait) and table C (7: the hold, clocks
// and black level 0x10; 1221 the first 5, then its kept black level, not answered).
HwList TableA1223(const Row1223& row);
HwList TableB1223();
HwList TableC1223(const Row1223& row);
// The readout mode's sensor rows: binned 0x300D = 5, 0x3059 = 2, 0x300E = 0x23, 0x300F = 2,
// 0x3010 = 1, 0x3101 = 0x30; at the full frame 0x300D and 0x3059 = 2 deep (else 0), then
// 0x300E = 0, 0x300F = 2, 0x3010 = 0, 0x3101 = 0x30.
HwList ReadoutRows1223(uint8_t resolution, bool deep);

// ---- Line length, window ----------------------------------------------------------------

// The line length at 100 %: on USB 3 the row's at the full frame (doubled deep) and 205
// binned; on USB 2 2400 at the full frame and 580 binned, doubled deep.
uint32_t BaseLine1223(const Row1223& row, bool usb3, uint8_t resolution, bool deep);
// The FPGA's window: 0xA200 = w / 4, 0xA400 = h, the crop's column and row.
HwList OutputList1223(const Crop1223& crop, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ---- Driver -------------------------------------------------------------------------------

class CPid1223 : public uncooled_a::UncooledModel<CPid1223>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1223(const Row1223& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1223() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  // Every write goes out; the first refused one is answered and the frame rate is then
  // left as it was.
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O part: 0 refused with nothing written; the count kept and, below 0x0700, the
  // exposure again (the frame-timing word counts the burst there).
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  // The mixed trigger takes software pulses from 0x0700 on only.
  bool IoLineMixed() override { return Later() && m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return uncooled_e::TriggerSwitch178b(*this, on); }
  HRESULT IoLineRearm() override { return uncooled_e::Rearm178b(*this); }
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The readout mode: its select and sensor rows, then the window of the whole readout
  // (named apart from the Cam slot SetReadoutMode, which this camera does not offer).
  void WriteReadoutMode();
  // The window kept, the sensor's crop and the FPGA's window (not answered), then the
  // frame geometry, whose result answers.
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Frame slots from 0x0700 (not answered), then the line packing; the last write answers.
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);

  bool Later() const { return m_version >= kMapChange1223; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint16_t frame_slots() const { return m_slots; }
  void KeepLineTiming(uint32_t min_frame, uint32_t base, uint32_t line) {
    m_min_frame.store(min_frame, std::memory_order_relaxed);
    m_base_line.store(base, std::memory_order_relaxed);
    m_line_length.store(line, std::memory_order_relaxed);
  }
  const Row1223& row() const { return m_row; }

 private:
  uncooled_e::ExposureInputs1408 Inputs(uint32_t time) const;

  const Row1223& m_row;
  std::atomic<uint32_t> m_line_length{207};
  std::atomic<uint32_t> m_window_w{kWidth1223};
  std::atomic<uint32_t> m_window_h{kHeight1223};
  std::atomic<uint32_t> m_min_frame{2128};
  std::atomic<uint32_t> m_base_line{212};
  uint16_t m_slots = 0;
};

// One class over both rows.
using CPid1221 = CPid1223;

}  // namespace ostrel::models::uncooled_f

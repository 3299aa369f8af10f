// CModel1256: the colour camera with on-camera processing on the 0x1254 sensor read out
// at its full width (5280 x 3954), on the model frame's skeleton. Five readouts: the full
// frame, its centre square, 2 x 2, 3 x 3 and 9 x 9 binned; the sensor is written one register
// at a time through the camera's window (16-bit address, 8-bit data), the line length
// sits in 0x8000 and the frame length in 0x4000 / 0x5000, the window's column is counted
// from the frame's right edge, and every frame ends in the 60-byte trailer (time stamp
// at 98.183 MHz, sequence number last).
//
// It runs the 0x1254 sensor's start, still and stop lists, tables, exposure, gain and
// window form (chip_1252_isp.h) with its own readouts, window rows and line lengths, on
// its roster row (cmodel_isp_bodies.h). The processor is set up under the enable rule at
// the end of every start with codes (2, 8) and its gamma is switched off again: the host
// applies the tone curve (capability 0x4). The open takes only chip id 0x1254 and reads
// no version word.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/onboard_isp/chip_1252_isp.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint8_t kModes1256 = 5;
inline constexpr IspCodes kCodes1256{.bayer = 2, .demosaic = 8};
// The capability bit telling the pipeline that the host applies the tone curve.
inline constexpr uint32_t kCapHostToneCurve = 0x4;

struct Row1256 {
  FrameRow frame{};  // the roster's row
};

extern const Row1256 kCModel1256;

// ---- Arithmetic -----------------------------------------------------------------------

// The readout an index selects: 0-4, any higher index reads out as mode 0.
constexpr uint8_t Mode1256(uint8_t index) { return index < kModes1256 ? index : 0; }

// The line length of `level` (levels past 3 take level 3) on a USB 3 or USB 2 record
// at `index` (modes 0 and 1 share a column, mode 4's serves every higher index),
// doubled in high depth.
uint32_t LineLength1256(uint16_t level, bool usb3, uint8_t index, bool deep);

// lines = (t x 36 + L / 2) / L in 64 bits, at least 2 (also for L 0 and past 32 bits),
// counted back from V0 = window height + 32 with margin 2.
uncooled_a::ShutterTiming Exposure1256(uint32_t time_us, uint32_t line_length, uint32_t window_height);

// The window of a `w` x `h` region at column `x` (from the right edge) and row `t` of
// `index`'s readout: the sensor's start row and row count, then 0xA200-0xA800.
HwList WindowList1256(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t t);

// The readout mode word at 0x2000 and the sensor table of `index`.
uint16_t ModeWord1256(uint8_t index);
std::span<const ListTriple> ReadoutTable1256(uint8_t index);

// ---- Driver ----------------------------------------------------------------------------

class CModel1256 : public uncooled_a::UncooledModel<CModel1256>, public StepHooks {
 public:
  CModel1256(const Row1256& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1256() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t level) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The index's mode word and table (stopping at a refused row), then the window of its
  // whole frame; the window's answer.
  HRESULT WriteResolutionTable();
  // The window (its height kept for the exposure), then the speed again, which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t t);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row1256& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  // The size of the index's readout from the record.
  const OstrelResolution& Size(uint8_t index) const;
  // In modes 0 and 1 the conversion-gain table of `high`; elsewhere nothing.
  HRESULT WriteConversionGainTable(bool high);
  HRESULT IspSetup();

  const Row1256& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1252};
  std::atomic<uint32_t> m_window_h{kInitialWindowHeight1254};
};

}  // namespace ostrel::models::onboard_isp

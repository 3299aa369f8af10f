// CModel1330, CModel13C1 and CModel11E4: three colour cameras on the 0x294A sensor read
// out through the camera's FPGA in up to six modes (full frame, a 4096 x 2160 and a
// 2760 x 2072 window, 2 x 2 and 3 x 3 binned, and on 1330 / 13C1 a 2 x 2 window of the
// full frame). The sensor is written on its own 16-bit addresses (single writes by
// request 0x26, lists by request 0xDB), the camera's registers by WriteRegister. Lines
// of L clocks at 54 per microsecond; 1330 and 11E4 keep the frame length in the sensor
// (0x30A9-0x30AB) with a long-exposure mode past 0xFFFF lines, 13C1 keeps it in the FPGA
// (0x4000 / 0x5000), moves its lines in 1024-byte blocks and has a software trigger.
//
// One class serves the three: what differs is row data (mode count, window rows, grid,
// crop codes, colour codes) and the one `fpga_frame` choice of the 13C1 board.
//
// Not a row of CModel11C6 (same sensor and sensor tables): the still switch that restarts
// the sensor in the still's mode, 13C1's frame length and trigger counts in the FPGA, and
// the plain trigger of the sensor base where 11C6 restarts the sensor per trigger.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/chip_294a.h"
#include "models/common/onboard_isp.h"
#include "models/common/shutter_13c1.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint8_t kModes1330 = 6;
inline constexpr uint32_t kInitialLine1330 = 2320;

struct Row1330 {
  FrameRow frame{};
  uint8_t modes = kModes1330;
  uint32_t initial_height = 2808;
  // The sensor's window rows by mode (modes 3 and 4 have only the camera's crop); the
  // crop codes a600 / a800 of each.
  std::array<uncooled_a::WindowRow294a, kModes1330> windows{};
  // Regions: columns on `wide_step` in the modes of `wide_modes` (bit per mode), else
  // on `narrow_step`; at least `min_width` wide.
  uint8_t wide_modes = 0;
  int32_t wide_step = 24, narrow_step = 8, min_width = 120;
  // Crop codes from FPGA version 0x0500 (below 0x1000): modes 0 and 2 take a800 15 and
  // the binned modes x / 4 + 3, written after the row word.
  bool late_crop = false;
  // The 13C1 board: frame length in the FPGA and no long exposure, transfer blocks and
  // a fixed sensor line length, the binned modes' sensor window off, the stream gate and
  // software trigger, the mode switch without a restart.
  bool fpga_frame = false;
  onboard_isp::IspCodes isp{};
  uint8_t stream_3033 = 0x20, stream_3017 = 0xA8;  // the last two rows of the stream table
};

extern const Row1330 kCModel1330;
extern const Row1330 kCModel13C1;
extern const Row1330 kCModel11E4;

// ---- Arithmetic -----------------------------------------------------------------------

// (t x 54 + L / 2) / L in 64 bits (0 past 32 bits and at L 0), at least 1.
uint32_t Lines1330(uint32_t time_us, uint32_t line_length);
// The frame length the exposure counts back from: modes 0-2 H / 2 + 100, mode 5 H + 100,
// the binned modes (and any index past 5) 1200.
uint32_t BaseFrame1330(uint8_t mode, uint32_t window_height);
// The exposure's timing. 1330 / 11E4: past 0xFFFF lines V = lines / 1000 with the
// long-exposure pair and S 8; otherwise the count-back with margin 8, V held at 0xFFFF
// from 0xFFF7 lines. 13C1: the count-back alone, V saturated at 32 bits.
uncooled_a::Timing294a Exposure1330(const Row1330& row, uint32_t time_us, uint32_t line_length,
                                    uint8_t mode, uint32_t window_height);
// The coarse step and 11-bit fine code of a gain: x = min(g / 100, 160) (below 100 %
// taken as 100 %), steps at 20, 40 and 80; the five pairs inside the hold.
HwList GainList1330(uint32_t gain_percent);

// The line length of a speed (levels past 2 take 2) on a USB 3 or USB 2 record in a
// mode (past 5: mode 0's column), at 8 bits or deep.
uint32_t LineLength1330(uint16_t level, bool usb3, uint8_t mode, bool deep);

// 13C1's transfer blocks: lines in blocks of 1024 bytes (512 pixels deep, 1024 at 8
// bits) and a rest in 16-byte units; 0x5A00 = rest x 256 + blocks, a rest of 8 bytes or
// more adds a block; 0x5C00 / 0x5E00 = height x blocks.
HwList TransferBlocks13C1(uint32_t width, uint32_t height, bool deep);

// The start's settle wait: 300 ms on USB 3; on USB 2 by mode, speed and depth.
uint32_t SettleMs1330(bool usb3, uint8_t mode, uint16_t level, bool deep);

// The resolution table of a mode: A (modes 0, 2, 5), B (mode 1), C (mode 3), D (mode 4);
// nothing past 5.
std::span<const uint16_t> ResolutionTable1330(uint8_t mode);
// The sensor's register set (145 pairs).
std::span<const uint16_t> RegisterSet1330();

// The sensor's window pairs (none in the binned modes; 13C1 switches its window off
// there) and the camera's crop words of a mode at FPGA version `version`.
HwList SensorWindow1330(const Row1330& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y);
HwList CameraWindow1330(const Row1330& row, uint16_t version, uint8_t mode, uint32_t w, uint32_t h,
                        uint32_t x, uint32_t y);

// Rows on 4, columns on the row's grid; in modes 0, 1, 2 and 5 at least the row's width
// and 1392 rows (1080 in mode 1), all zero the whole frame; the binned modes only snap.
RoiRect AlignRoi1330(const Row1330& row, const RoiRect& rect, uint8_t mode, int32_t width,
                     int32_t height);

// ---- Driver ----------------------------------------------------------------------------

class CModel1330 : public uncooled_a::UncooledModel<CModel1330> {
 public:
  CModel1330(const Row1330& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel1330() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The mode's table (13C1: the binning and mode words first), then its whole window;
  // nothing answered.
  void WriteResolutionTable();
  // The size kept, the sensor's and the camera's window, then the speed with force,
  // which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row1330& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint16_t version() const { return m_version; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  HRESULT SendSonyBulk(const HwList& list) { return uncooled_a::SendSonyBulk294a(*this, list); }
  HRESULT SendSonyBulk(std::span<const uint16_t> pairs) {
    return uncooled_a::SendSonyBulk294a(*this, pairs);
  }
  // Each row through WriteRegister; no result looked at, the last one answered.
  HRESULT WriteEach(const HwList& list);
  // 13C1's stream start by trigger mode; a refused legacy step or stream word answers.
  HRESULT StartStream();
  // 13C1's frame count: 0xFFFF runs, 0 re-arms the trigger, n counts n frames.
  HRESULT TriggerFrames(uint16_t n);

  const Row1330& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1330};
  std::atomic<uint32_t> m_window_w{3712};
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::uncooled_b

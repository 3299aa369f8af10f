// The 4640 x 3506 sensor (chip id 0x1200) on the later cooled board without the I/O
// block, first board revision: the monochrome TB36 and the colour TB38. The board takes
// its writes one request at a time, the sensor's 16-bit registers through the board's
// sensor window; it paces the frames itself (frame length 0x4000 / 0x4100, line length
// 0x4A00), counts frames in 0x0A00 (0 stops, 0xFFFF runs, n frames) and sends each frame
// with the request's trailer and four bytes more. The resolution index is the readout
// mode (4632 x 3506, 2 x 2 binned 2304 x 1750, 3 x 3 binned 1536 x 1168); the first
// revision has no long-exposure state, its exposures stretch the frame instead.
//
// Not a row of CTecA7 / CTecA7Rev3 (family_a7.h), which drive this sensor's later revisions
// TB37, TB39 and TB40 as rows: this first revision has no long-exposure state (exposures
// stretch the frame), the line length at 0x4A00, its own exposure and dB gain law by mode
// and depth, and a sensor crop for the 8-bit full readout.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// The speed levels' line lengths of one model: [level][mode] on each link, deep and
// 8-bit readout (a cell without a depth difference carries the same value twice).
struct LineCell4640 {
  uint16_t deep, bits8;
};
struct LineTable4640 {
  uint8_t levels;
  LineCell4640 usb3[4][3];
  LineCell4640 usb2[4][3];
};

struct Sensor4640Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;
  const LineTable4640* lines = nullptr;
  bool startup_groups_skip = false;  // a failed run or stop write skips the rest of its group
};

extern const Sensor4640Row kTB36;
extern const Sensor4640Row kTB38;

inline constexpr uint16_t kOutsideLine4640 = 6440;  // a level outside the table

struct Size4640 {
  uint32_t width, height;
};
// The first revision's readout of mode `mode` (above 2 as 2).
Size4640 FullFrame4640(uint8_t mode);

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of `level`: a level outside the model's table 6440; every value doubled
// with deep readout on USB 2.
uint32_t LineLength4640(const LineTable4640& table, uint16_t level, uint8_t mode, bool deep, bool usb3);

struct Exposure4640 {
  uint32_t lines = 0;    // never 0
  uint32_t frame = 0;    // F
  uint32_t shutter = 0;  // F - lines, or 10 with the frame stretched
  HwList list;           // sensor 0x56, 0x57, then 0x4000 / 0x4100
};
// lines = t x 588.929 / (c x L) + 0.5 truncated (c = 12 at mode 0 deep, else 10), 0 past
// 32 bits or with no line length, then at least 1; F = 2051, 1540, 3710 (mode 0 deep)
// or window height + 101; from F - 10 lines on F = lines + 10 and shutter 10.
Exposure4640 ExposureOf4640(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, uint32_t window_height);

// The gain code: 20 log10(g / 100) + 3 dB at mode 0 deep, - 9 dB elsewhere, in 0.09375 dB
// steps above 256, clamped to 160..576.
uint16_t GainCode4640(uint32_t gain_percent, uint8_t mode, bool deep);

// The region rule: rows even, columns on 24; only the 8-bit full readout grows to 240 x
// 240 and takes an all-zero region as the full frame (elsewhere the rounded region).
RoiRect AlignRoi4640(const RoiRect& rect, uint8_t mode, bool deep);

// The window rows of `mode`: sensor pairs (address, value) first where the 8-bit full
// readout crops in the sensor (with its 10 ms wait), then 0xA200-0xA800.
HwList WindowList4640(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class CTb4640 : public CooledBModel<CTb4640> {
 public:
  CTb4640(const Sensor4640Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb4640() override;

  // The frames carry the request's trailer and four bytes more, not decoded.
  std::span<const VersionedTrailer> Trailers() const;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  HRESULT SetWindow4640(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const Sensor4640Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  // 0x2000 = mode and 0x1200 = its readout (1 or 4 at mode 0 by depth, 2, 3).
  void SelectReadoutMode();
  // The frame count n: sensor 0x0A = 1, 0x0A00 = 0, 0x0A00 = n, each after the previous
  // went through; the first failure or the last write.
  HRESULT FrameCount(uint16_t n);

  const Sensor4640Row& m_row;
  std::atomic<uint32_t> m_line_length{6440};
  std::atomic<uint32_t> m_window_w{0};
  std::atomic<uint32_t> m_window_h{0};
  std::atomic<uint32_t> m_window_x{0};
  std::atomic<uint32_t> m_window_y{0};
};

}  // namespace ostrel::models::cooled_b

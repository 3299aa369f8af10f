// The colour 3840 x 2160 camera with on-camera processing on the 0x274A sensor (Oc13).
// The sensor has 8-bit addresses on pages and is written through the camera's window
// (0x1000 + page, address << 8 | data); the camera holds the line length (0x8000) and
// the frame length (0x4000 / 0x5000). Index 0 is the full readout, index 1 the 2 x 2
// binned one (1920 x 1080). The sensor runs from the processor board at 48 clocks a
// microsecond. The processor's codes follow the FPGA version word and the index (4 / 4
// in range at index 0, else 2 / 2), so the start uses the model-written set-up and the
// still switch writes the codes again. Firmware from 0x0500 counts the full readout's
// camera window in 4-pixel units, older firmware in 6-pixel units.
//
// The 0x274A bodies (readout-mode tables, tables A and B, the index's eight pairs, the
// exposure, gain and sensor-window laws, the region rule) are the chip's: the camera
// without on-camera processing on this chip runs them with its own clock (36) and its
// page-1 drive value (0x02), both parameters here.
//
// Not a row of COc20 (oc20.h), the other paged sensor behind the camera's window: the
// 0x274A laws at 48 clocks, the processor's codes by version and index written again at
// the still switch and the window unit by firmware, where 0x533B bins or skips, uploads
// its gamma and sends exposure and gain in bulk.
//
// Threads: not locked, the members the exposure reads relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

// ---- The 0x274A sensor ----------------------------------------------------------------

inline constexpr uint16_t kChipId274a = 0x274A;
inline constexpr uint32_t kWidth274a = 3840;
inline constexpr uint32_t kHeight274a = 2160;

// The exposure: lines = (t x clocks + L / 2) / L in 64 bits (0 for L 0 and past 32
// bits), at least 4; the frame F = 2226 at index 1, else 2 x window height + 142; the
// shutter counted back from F below F - 12 lines, else F = lines + 12 with shutter 12.
uncooled_a::ShutterTiming Exposure274a(uint32_t time_us, uint32_t clocks_per_us, uint32_t line_length,
                                       uint8_t index, uint32_t window_height);

// The shutter at page 0 0x0C / 0x0D (its low 16 bits) and the frame length at 0x4000
// (high word) / 0x5000 (low word).
HwList ShutterList274a(const uncooled_a::ShutterTiming& timing);

// The two window words of the gain: page 0 0x0A = the code's low byte, 0x0B = its bits
// 8-10, the code being -204800 / g (the frame's gain floor: below 100 % is 100 %).
std::array<uint16_t, 2> GainWords274a(uint32_t gain_percent);

// The full readout's sensor window, eight page-0 words: x at 0x38 / 0x39 (13 bits), x +
// w + 24 at 0x3A / 0x3B, y / 2 at 0xE0 / 0xE1 (12 bits), the vertical centring (2160 -
// h) / 2 (signed, truncated) at 0xDE / 0xDF (11 bits).
HwList SensorWindow274a(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The index's readout-mode table: the camera's readout-mode register 0x2000, then eight
// sensor words; empty past index 1.
std::span<const ListTriple> ModeTable274a(uint8_t index);

// Table A: 16 sensor words; page 1 0x22 and 0x2A take `drive`.
using TableA274a = std::array<ListTriple, 16>;
constexpr TableA274a SensorTableA274a(uint8_t drive) {
  constexpr auto W = [](uint16_t page, uint16_t word) { return step::Pair(uint16_t(0x1000 + page), word); };
  return {W(0, 0x0800), W(0, 0x0E00), W(0, 0x0F00), W(0, 0x1200), W(0, 0x1A00), W(0, 0x4500),
          W(0, 0x001A), W(0, 0x3E00), W(1, 0x2080), W(1, 0x2100), W(1, uint16_t(0x2200 | drive)),
          W(1, 0x2968), W(1, uint16_t(0x2A00 | drive)), W(1, 0x2D02), W(1, 0x0B00), W(0, 0xEE01)};
}

// The eight words of pages 3 and 5 that follow the index (0x80 / 0x08 at index 1, 0x3C
// / 0x11 at any other).
std::span<const ListTriple> IndexWords274a(uint8_t index);

// Table B: 52 rows on pages 0, 3, 5 and 6, the 26th a 15 ms pause and the 30th a 10 ms
// pause (see the table for which rows are the sensor's).
std::span<const ListTriple> SensorTableB274a();

// Left down and right up to 24 columns, top down and bottom up to 4 rows; at index 0
// then all zero the whole frame, at least 240 x 32 grown toward the side with room, and
// centred vertically (the margins above and below made equal to the smaller one).
RoiRect AlignRoi274a(const RoiRect& rect, uint8_t index);

// ---- Oc13 -------------------------------------------------------------------------------

struct RowOc13 {
  FrameRow frame{};
  ProcessorRow processor{};
  uint16_t window_lower = 0x0500;  // the first version word whose full-readout window counts in 4 pixels
};

extern const RowOc13 kOc13;

inline constexpr uint32_t kLineClockOc13 = 48;      // sensor clocks a microsecond
inline constexpr uint32_t kInitialLineOc13 = 1000;  // before the first speed
inline constexpr uint32_t kInitialWindowOc13 = 3840;

// The line length of a level: USB 3 at index 0 by depth, USB 3 at index 1, USB 2 by
// index doubled when deep; 500 past the table (doubled on USB 2 when deep).
uint32_t LineLengthOc13(uint16_t level, bool usb3, uint8_t index, bool deep);

// The camera's window: at index 0 width / 4 from column 4 on the newer firmware
// (`counts_in_4`), width / 6 from column 3 on the older, height, row 38; at index 1
// width / 4, height, (x + 4) / 4 and y + 6 (newer) or y + 17 (older). Written 0xA200,
// 0xA400, 0xA600, 0xA800.
HwList CameraWindowOc13(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool counts_in_4);

class COc13 : public uncooled_a::UncooledModel<COc13>, public StepHooks {
 public:
  COc13(const RowOc13& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc13() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }
  // Whether the firmware counts the full readout's window in 4-pixel units.
  bool window_counts_in_4() const { return m_version >= m_row.window_lower && m_version <= kVersionUpper; }
  IspCodes codes() const { return CodesOf(m_row.processor, m_version, index()); }

 private:
  const RowOc13& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc13};
  std::atomic<uint32_t> m_window_h{kInitialWindowOc13};
};

}  // namespace ostrel::models::onboard_isp

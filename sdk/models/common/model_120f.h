// Camera 120F (USB 3 record; 0x1210 its USB 2 twin): the 2592 x 1944 colour sensor
// behind the older C2630 interface chip, with 8-bit register addresses and 16-bit
// values (exposure 0x08/0x09, colour gains 0x2B-0x2E, clock 0x10-0x12, window
// 0x01-0x06) and 0x18 in the high byte of register 0x00, checked at every sensor start.
// Three resolutions (1280 x 960 and 640 x 480 binned or skipped as the bin/skip mode
// says) and a region of interest on a grid of 8 columns and 2 rows, at least 80 x 32,
// counted from the right edge.
//
// The window sets the line length, the divisor of the exposure; the speed sets the
// sensor's clock multiplier and the exposure's factor. Exposure, gain, clock and window
// are free functions answering register lists.
//
// One class over its row and camera 1236's (cmos_b: the same sensor on a USB 2 record),
// whose region logs an identity that never comes and still runs its closing steps.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/older_bridge_camera.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kLineLength120F = 3492;
inline constexpr size_t kResetPairs120F = 13;

// The exposure of `time_us` at speed `level`: lines = (t x K + L / 2) / L with the
// level's factor K, and the two sensor pairs 0x08 (bits 16-19) and 0x09 (bits 0-15).
struct Exposure120F {
  uint32_t factor = 0;
  uint32_t lines = 0;
  std::array<uint16_t, 4> rows{};
};
Exposure120F Exposure120FOf(uint32_t line_length, uint16_t level, bool usb3, uint8_t index, uint32_t time_us);

// The colour gains 0x2B-0x2E of `percent` (below 100 % counts as 100 %); codes from 64 to
// `halved_top` are halved (the same sensor on cameras 1187 and F510 stops at 119).
std::array<uint16_t, 8> Gain120FOf(uint16_t percent, uint16_t halved_top = 126);

// The clock of speed `level`: 0x10 = 0x51, 0x11 = multiplier << 8 | 1, 0x12 = 7, 30 ms,
// 0x10 = 0x53 (0xFFFF sleeps).
std::array<uint16_t, 10> Clock120FOf(uint16_t level, bool usb3, uint8_t index);

// The window of `w` x `h` at offset (`x`, `y`) at `index`, binned (`bin_skip` 0) or
// skipped: the 8 sensor pairs, the line length it sets and the chip's timing.
struct Window120F {
  std::array<uint16_t, 16> rows{};
  uint16_t line_length = 0;
  BridgeTiming timing{};
};
Window120F Window120FOf(uint8_t index, bool bin_skip, uint16_t w, uint16_t h, uint16_t x, uint16_t y);

// The region on the grid of index `index`'s output `out`.
RoiRect AlignRoi120F(const RoiRect& rect, const SensorOutput& out);

// The reset and clock table (13 pairs; 0xFFFF sleeps).
std::span<const uint16_t> ResetTable120F();
// The raw look-up table the 8-bit pipeline maps this sensor's samples through.
std::span<const uint8_t, 256> RawTable120F();

const OlderBridgeRow& Row120F();

class CModel120F : public OlderBridgeCamera<CModel120F> {
 public:
  CModel120F(const OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel120F() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The region is written again once the stream runs: the window takes the new mode.
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  // The region's restart: the sensor programmed again for the window (ApplyRoi).
  void WriteRoiRegisters(const RoiRect& rect) override;
  // The first failure of the identity wait (0x8007001F), the sensor's restart 0x0B and
  // legacy step 3.
  HRESULT ApplyRoi(const RoiRect& rect);

  // ---- What the frame calls ----------------------------------------------------------
  // Answers the first failure of the reset table and the window; both run.
  HRESULT InitSensor();

  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  // What the last region restart answered (the caller of the region write does not use it).
  HRESULT roi_result() const { return m_roi_result.load(std::memory_order_relaxed); }

 protected:
  // The sensor pairs, the line length, the chip's timing and the speed (forced): the
  // first failure of the pairs and the speed.
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

 private:
  bool m_region_closes;
  std::atomic<uint16_t> m_line_length{kLineLength120F};
  // Written where the region is written (the grab thread while streaming).
  std::atomic<HRESULT> m_roi_result{S_OK};
};

}  // namespace ostrel::models::cmos_a

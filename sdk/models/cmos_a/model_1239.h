// Camera 1239 (USB 3 record; 0x123A its USB 2 twin): the 2304 x 1536 colour sensor
// behind the older C2630 interface chip, with 16-bit register addresses and 8-bit
// values, its timing held by 0x3812 = 0x00 and taken by 0x3812 = 0x30, and its identity
// byte 0xE2 at 0x3622, checked at every sensor start. Two resolutions (1152 x 768 binned
// in the sensor), no region of interest: the base's AlignRoi answers the empty region
// on these records.
//
// The line length follows the speed and reaches the sensor with the next exposure,
// which doubles it for the write while the exposure value passes 12 bits; the frame
// length follows the exposure. A still switch restarts the sensor at the still index
// and exposes the still for half the time binned, twice it at the full frame.
//
// Exposure, gain, speed and window are free functions answering register lists.
//
// Not a row of CModel120F (same frame): another sensor, whose exposure doubles the line
// length past 12 bits and whose still restarts it at the still index.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/older_bridge_camera.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kLineLength1239 = 2500;
inline constexpr uint16_t kFrameLength1239 = 1600;
inline constexpr size_t kSetupPairs1239 = 128;
inline constexpr size_t kBinningPairs1239 = 9;

// The exposure of `time_us` at the stored line length `line_length`: the line length
// sent (doubled while the value passes 4095), the value in lines (12 bits, at least
// 1), the frame length and the 8 sensor pairs {register, value}: hold, line length,
// exposure, frame length, release.
struct Exposure1239 {
  uint16_t line_length = 0;
  uint32_t value = 0;
  uint16_t frame_length = 0;
  std::array<uint16_t, 16> rows{};
};
Exposure1239 Exposure1239Of(uint16_t line_length, uint32_t time_us);

// The coarse (0x3E08) and fine (0x3E09) gain of `percent`; below 100 % counts as 100 %.
struct Gain1239 {
  uint8_t coarse = 0;
  uint8_t fine = 0;
};
Gain1239 Gain1239Of(uint16_t percent);

// The line length of speed level `level`: 7500, 3750, else 2500 on the USB 3 record and
// 2600 on the USB 2 one; 3.4 times as long on USB 2 at the full frame.
uint16_t LineLength1239(uint16_t level, bool usb3, uint8_t index);

// The output window at `index` for `w` x `h` with the stored line and frame lengths: the
// 6 held sensor pairs (0x3208-0x320B) and the interface chip's timing.
struct Window1239 {
  std::array<uint16_t, 12> rows{};
  BridgeTiming timing{};
};
Window1239 Window1239Of(uint8_t index, uint16_t w, uint16_t h, uint16_t line_length, uint16_t frame_length);

// The sensor's set-up table (128 pairs; 0xFFFF sleeps) and the binned readout's 9 pairs.
std::span<const uint16_t> SetupTable1239();
std::span<const uint16_t> BinningTable1239();

const OlderBridgeRow& Row1239();

class CModel1239 : public OlderBridgeCamera<CModel1239> {
 public:
  CModel1239(const OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1239() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // Stores the line length; writes nothing (the next exposure carries it): S_OK.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // ---- What the frame calls ----------------------------------------------------------
  HRESULT InitSensor();
  HRESULT InitStillSensor(uint8_t resolution, bool on, uint8_t raw);

  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }

 private:
  // Speed (forced) first, then the window's rows and the chip's timing.
  void WriteWindow(uint16_t w, uint16_t h);
  void WriteWindowRows(uint16_t w, uint16_t h);
  // A failed write ends the table, not the caller.
  void WriteBinningTable();
  // The still's exposure: the binned still at half the time, the full one at twice it.
  void StillExposure(bool on);

  std::atomic<uint16_t> m_line_length{kLineLength1239};
  std::atomic<uint16_t> m_frame_length{kFrameLength1239};
};

}  // namespace ostrel::models::cmos_a

// Camera 151B: the 1920 x 1080 sensor with 16-bit registers and 8-bit values (chip id
// 0xCB17 at 0x3107/0x3108) behind the C2630 interface chip, without a camera FPGA: the
// sensor holds the line and frame length; 1280 x 960 and 1280 x 720 are centred crops
// cut by the interface chip.
//
// The sensor: soft reset 0x0103, streaming 0x0100, window 0x3208-0x3213, line length
// 0x320C-0x320D, frame length 0x320E-0x320F, exposure 0x3E00-0x3E02 in half lines, gain
// 0x3E08 (coarse) and 0x3E09 (fine). The open only opens the device; the sensor's id is
// waited for at every start. The speed only chooses the line length, which the next
// exposure writes.
//
// Exposure is a free function answering register rows, so its cases need no device.
//
// Not a row of CModel14A1: no camera FPGA; the sensor holds line and frame length, counts
// the exposure in half lines, and the chip cuts the crops.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length is a relaxed atomic: auto exposure runs the exposure on the pipeline
// thread while the speed setter may change it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "models/common/c2630_sensor_driver.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kChipId151B = 0xCB17;
inline constexpr uint16_t kStartLineLength151B = 2000;

// ---- Arithmetic ----------------------------------------------------------------------

// The line stretched past the unstretched limit trunc(L x 6.4406e10 / 3.7125e7) us, the
// lines, the frame-length base (1125 to 0xFFFB) and the eleven sensor rows.
struct Exposure151B {
  uint32_t limit_us = 0;
  uint32_t line_length = 0;  // E: even, at most 0x1FFFF
  uint32_t lines = 0;        // g
  uint16_t frame_base = 0;   // h; the frame is h + 4 lines
  std::array<uint16_t, 22> rows{};
};
Exposure151B ExposureOf151B(uint32_t time_us, uint16_t line_length);

// The line length of speed `level`: 5000, 3000, then 2200.
uint16_t LineLengthOf151B(uint16_t level);

// The interface chip's window of w x h at resolution `index` (crop offsets by index).
std::array<uint16_t, 18> BridgeWindow151B(uint8_t index, uint16_t w, uint16_t h);

// The sensor table (68 rows) and the interface chip's programme (70).
std::span<const uint16_t> SensorTable151B();
std::span<const uint16_t> BridgeTable151B();

// ---- Row and driver ------------------------------------------------------------------

const C2630Row& RowCModel151B();  // record 698

class CModel151B : public C2630SensorDriver<CModel151B> {
 public:
  using C2630SensorDriver::C2630SensorDriver;
  ~CModel151B() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // No sensor window of its own for a region: the base's alignment and region write,
  // and no bin/skip mode.
  RoiRect AlignRoi(const RoiRect& rect) override { return CUsb::AlignRoi(rect); }
  void WriteRoiRegisters(const RoiRect& rect) override { CUsb::WriteRoiRegisters(rect); }
  HRESULT SetBinSkipMode(int32_t mode) override { return Cam::SetBinSkipMode(mode); }

  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect) {
    CUsb::WriteRoiRegisters(rect);
    return S_OK;
  }

  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  void SetReadoutWindow(uint16_t w, uint16_t h);

  std::atomic<uint16_t> m_line_length{kStartLineLength151B};
};

}  // namespace ostrel::models::cmos_a

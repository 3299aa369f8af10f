// Camera 1237 (USB 2 record 1048) on the C2630 base: the 10 MP sensor with 16-bit
// registers of cameras 1148, C010 and 3010 (chip id 0x2C01 at 0x3000) behind the older
// interface chip, in three readouts (3664 x 2748, 1832 x 1374 and 912 x 686 binned or
// skipped by the bin/skip mode) and four speed levels that set the PLL multiplier. The
// sensor is camera 123B's: its PLL and analogue tables, exposure, gain rows, window rule
// and the interface chip's programme and frame timing; only the line lengths are its own
// (by index, bin/skip mode and record). Every region restarts the sensor through the
// whole start-up; the chip id is waited for (2 s) at every start-up.
//
// Unlike 123B's, a region whose chip id never comes logs the time-out and still runs the
// closing steps (the gain again, legacy step 3), so the stream the region held goes on;
// the region write answers 0x8007001F.
//
// Threads: as camera 123B (not locked; the camera object serialises open, start, stop and
// settings); the line length and the region's result are relaxed atomics (auto exposure
// runs on the pipeline thread, the region write on the grab thread while streaming).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/c2630_sensor_driver.h"
#include "models/common/model_123b.h"

namespace ostrel::models::cmos_b {

// The line length of resolution `index` (above 2: index 0's) by the bin/skip mode and
// the record: USB 3 3900, 2040 skipping / 2200 binning, 1200 / 2040; USB 2 8200, 4200, 2040.
uint32_t LineLength1237(uint8_t index, bool skip, bool usb3);
// The sensor window and interface timing of an output of w x h at (x, y) at `index`.
cmos_a::Window2C01 Window1237(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool usb3, bool skip);
// The gain rows of `percent`, below 100 % counted as 100 %.
std::array<uint16_t, 12> GainRows1237(uint16_t percent);

const cmos_a::C2630Row& RowCModel1237();  // record 1048

class CModel1237 : public cmos_a::C2630SensorDriver<CModel1237> {
 public:
  CModel1237(const cmos_a::C2630Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1237() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void CloseUSB() override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  HRESULT region_result() const { return m_region_result.load(std::memory_order_relaxed); }

 private:
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  std::atomic<uint32_t> m_line_length{cmos_a::kStartLineLength2C01};
  std::atomic<HRESULT> m_region_result{S_OK};
};

}  // namespace ostrel::models::cmos_b

// Camera 1235 (record 1052): the 3.1 MP sensor with 8-bit register addresses behind the
// C2630 interface chip, in three readouts (2048 x 1536, 2 x 2 to 1024 x 768, 3 x 3 to
// 680 x 510). The open only opens the device; every start, still switch and region
// write loads the interface chip's older programme, the sensor's start rows and the
// window, and the start waits for the sensor's id 0x16 in the first byte of its reply.
//
// The sensor: row and column start 0x01/0x02, row and column count 0x03/0x04,
// blankings 0x05/0x06, shutter width in lines 0x09, clock mode 0x0A (0x8002 slowest,
// 0x8000 fastest), row and column mode 0x22/0x23, channel gains 0x2B-0x2E. A speed
// change is deferred to the next frame's region write.
//
// Not a row of CModel1186 (same sensor on CCmos): the C2630 base, whose older programme
// every start, still and region loads, and a wait for the sensor's id.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length is a relaxed atomic: auto exposure writes the shutter width on the
// pipeline thread while a region write may change the line length.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "models/common/bridge.h"
#include "models/common/c2630_sensor_driver.h"

namespace ostrel::models::cmos_b {

inline constexpr uint16_t kChipId1235 = 0x1600;  // the first reply byte; the second is free
inline constexpr uint16_t kChipIdMask1235 = 0xFF00;

// ---- Arithmetic ----------------------------------------------------------------------

// Shutter width in lines: (t x c + L / 2) / L with c = 12, 24, 24, 48... clocks per
// microsecond by speed level; 0 at L = 0 or past 32 bits; the register keeps 16 bits.
uint16_t ShutterLines1235(uint32_t time_us, uint16_t line_length, uint16_t level);

// The window width the line is counted with: w + 9 in the full readout, w + 4 else.
uint16_t PaddedWidth1235(uint8_t index, uint16_t width);

// Clock mode, blankings and the line length of a speed level (0-5; higher as 5) at a
// resolution index (0-2; other as 0) and padded width.
struct Speed1235 {
  uint16_t clock_mode;
  uint16_t h_blank;
  uint16_t v_blank;
  uint16_t line_length;
};
Speed1235 SpeedOf1235(uint8_t index, uint16_t level, uint16_t padded_width);

// The sensor's six window pairs (0x01-0x04, 0x22, 0x23) of an output h rows high at x, y;
// the columns are those of the padded width.
std::array<uint16_t, 12> WindowRows1235(uint8_t index, uint16_t h, uint16_t x, uint16_t y,
                                        uint16_t padded_width);

// The interface chip's frame timing of that window.
cmos_a::BridgeTiming InterfaceWindow1235(uint8_t index, uint16_t w, uint16_t h, const Speed1235& speed,
                                         uint16_t padded_width);

// ---- Row and driver ------------------------------------------------------------------

const cmos_a::C2630Row& RowCModel1235();  // record 1052

class CModel1235 : public cmos_a::C2630SensorDriver<CModel1235> {
 public:
  using C2630SensorDriver::C2630SensorDriver;
  ~CModel1235() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The pipeline side: the level is kept and the region marked, so the next frame's
  // region write brings the new clocking.
  HRESULT SetSpeed(uint16_t speed, bool force) override;
  void CloseUSB() override;

  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t padded_width() const { return m_padded_width; }

 private:
  friend class Still1235Hooks;
  HRESULT SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT WriteStartRows();

  std::atomic<uint16_t> m_line_length{0};
  uint16_t m_v_blank = 0;
  uint16_t m_padded_width = 0;
};

}  // namespace ostrel::models::cmos_b

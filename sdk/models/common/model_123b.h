// Camera 123B (USB 3, twin 0x123C): the 3664 x 2748 colour sensor with 16-bit registers
// (chip id 0x2C01 at 0x3000) behind the older C2630 interface chip, in three readouts
// (full, 2 x 2 to 1832 x 1374, 4 x 4 to 912 x 686). The open runs the legacy
// initialisation; the frame read keeps 24 transfers in flight. The interface chip takes
// its older 43-register programme and, after every sensor window, the 27-register frame
// timing of the window.
//
// The sensor: PLL 0x0300-0x030A (the multiplier 0x0306 follows the speed), hold 0x0104,
// exposure in lines 0x3012, line length 0x300C, frame length 0x300A, window
// 0x0344-0x034E, read mode 0x3040, control words 0x301A and 0x301D, gains 0x3056-0x305C.
//
// One class over its row and camera 1237's (cmos_b: the same sensor on a USB 2 record),
// which has its own line lengths, floors the gain at 100 %, maps 8-bit samples through
// the sensor's raw curve, and whose region logs a chip id that never comes and still
// runs its closing steps.
//
// Threads: as cameras 1375 and 1396 (not locked; the line length a relaxed atomic).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/bridge.h"
#include "models/common/c2630_sensor_driver.h"
#include "models/common/c2630_sensor_window.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kChipId2C01 = 0x2C01;
inline constexpr uint32_t kStartLineLength2C01 = 14880;

// ---- Arithmetic ----------------------------------------------------------------------

// lines = (t x K + L / 2) / L rounded to the nearest line, K = 45, 60, 72, 84 by speed
// level (the PLL multiplier's share); 0 at L = 0 or past 32 bits; past 0xFFFF lines halve
// and the line length doubles.
struct Exposure2C01 {
  uint32_t lines = 0;
  uint32_t line_length = 0;
  bool line_changed = false;
};
Exposure2C01 ExposureOf2C01(uint32_t time_us, uint32_t line_length, uint16_t level);

// The six gain pairs in their hold: 0x3056 and 0x305C the gain's code, 0x3058 that of
// 1.15 times it, 0x305A that of 1.58 times it.
std::array<uint16_t, 12> GainRows2C01(uint16_t gain_percent);

// The PLL multiplier 0x0306 of speed level 0-3; 0 for another level (not written).
uint16_t MultiplierOf2C01(uint16_t level);

// The exposure's writes over the line length in `line`: a doubled length is stored there
// (until the next window) and written to 0x300C, then the lines to 0x3012, whose result
// is answered.
HRESULT WriteExposure2C01(CCmos& sensor, std::atomic<uint32_t>& line, uint32_t time_us, uint16_t level);
// The multiplier of `level` with streaming stopped around it; streaming starts again
// whatever the writes between answered; the first failure is the answer.
HRESULT WriteSpeed2C01(CCmos& sensor, uint16_t level);

// The line lengths of a resolution: on a USB 3 record, there with a non-zero bin/skip
// mode, and on a USB 2 record.
struct Lines2C01 {
  uint32_t usb3 = 0, usb3_bin_skip = 0, usb2 = 0;
};
using LineTable2C01 = std::array<Lines2C01, 3>;  // by resolution index; index 0's for another
uint32_t LineLengthOf2C01(const LineTable2C01& lines, uint8_t index, bool bin_skip, bool usb3);

// The sensor window of resolution `index` for an output of w x h at offsets x, y, and the
// interface chip's frame timing that goes with it.
struct Window2C01 : SensorWindow2630 {
  uint32_t line_length;
  BridgeTiming timing;
};
Window2C01 WindowOf2C01(const LineTable2C01& lines, uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y,
                        bool usb3, bool bin_skip);
// The thirteen sensor pairs: twelve in the hold, then the control word.
std::array<uint16_t, 26> WindowRows2C01(const Window2C01& w);

std::span<const uint16_t> PllTable2C01();
std::span<const uint16_t> SetupTable2C01();
std::span<const uint16_t> BridgeTable2C01();

// ---- Row and driver ------------------------------------------------------------------

struct Row2C01 {
  C2630Row c2630;
  LineTable2C01 lines;
  bool gain_floor = false;  // gains below 100 % count as 100 %
  // The 256-byte raw curve the 8-bit pipeline maps samples through (a caller's linear
  // table replaces it); none where null.
  const uint8_t* raw8_curve = nullptr;
  // A region whose chip id never comes logs the time-out and still runs the closing steps
  // (the gain again, legacy step 3), so the stream the region held goes on; else legacy
  // step 3 alone, unlogged.
  bool region_closes_without_id = false;
};
inline const FrameRow& FrameRowOf(const Row2C01& row) { return row.c2630.frame; }

const Row2C01& RowCModel123B();  // records 251-252

class CModel123B : public C2630SensorDriver<CModel123B> {
 public:
  CModel123B(const Row2C01& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel123B() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void CloseUSB() override;

  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  const Row2C01& m_sensor_row;
  std::atomic<uint32_t> m_line_length{kStartLineLength2C01};
};

}  // namespace ostrel::models::cmos_a

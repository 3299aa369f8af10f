// Cameras 1375 (USB 3, twin 0x1376) and 1396 (USB 2): the 2592 x 1944 colour sensor with
// 16-bit registers (chip id 0x0457 at 0x0000) behind the C2630 interface chip, in three
// readouts (full, 2 x 2 to 1296 x 972, 4 x 4 to 648 x 486). One class over their rows and
// those of cameras 1346, 137B, 1392, 1399 and 14C6 (cmos_b): 1396 takes the USB 2 line
// lengths whatever its record says, 14C6 reads 2560 x 1922, and 1346's rows log a region's
// chip-id time-out.
//
// The sensor: clock block 0x0300-0x030A, grouped-parameter hold 0x0104, exposure in lines
// 0x3012, line length 0x300C, frame length 0x300A, window 0x0344-0x034E, read mode 0x3040,
// control word 0x301A, gain 0x305E. The open only opens the device; the sensor's id is
// waited for at every sensor start and region write.
//
// Exposure, gain, line length and window are free functions answering register values,
// so their cases need no device.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line lengths are relaxed atomics: auto exposure runs the exposure on the pipeline
// thread while the speed setter may change them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/c2630_sensor_driver.h"
#include "models/common/c2630_sensor_window.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kChipId0457 = 0x0457;
inline constexpr uint16_t kStartLineLength0457 = 5880;

// ---- Arithmetic ----------------------------------------------------------------------

// lines = trunc(t x 191.325 / L) (low 32 bits); past 0xFFFF lines halve and the line
// length doubles. A line length of 0 exposes no line.
struct Exposure0457 {
  uint32_t lines = 0;
  uint16_t line_length = 0;  // the one the lines are counted in
  bool line_changed = false;  // 0x300C must be written first
};
Exposure0457 ExposureOf0457(uint32_t time_us, uint16_t line_length);

// The 0x305E code: above 200 % trunc(g / 100 x 32) x 128 + 16, 200 % 0x2010, below
// 0x2000 + trunc((g / 100 - 1) x 16.67); gains below 100 % count as 100 %.
uint16_t GainCode0457(uint16_t gain_percent);

// The line length at speed `level` from the resolution's base line length.
uint16_t LineLengthOf0457(uint16_t base_line_length, uint16_t level, bool usb3);

// The sensor window of resolution `index` for an output of w x h at offsets x, y.
struct Window0457 : SensorWindow2630 {
  uint16_t base_line_length;
  uint8_t crop;  // the interface chip's crop start
};
Window0457 WindowOf0457(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool usb3, bool bin_skip);
// The ten sensor pairs of a window, in the hold (0x0104) that opens and closes them.
std::array<uint16_t, 20> WindowRows0457(const Window0457& w);
// The interface chip's window: nine pairs.
std::array<uint16_t, 18> BridgeWindowRows0457(uint16_t w, uint16_t h, uint8_t crop);

// The sensor tables: PLL (6 pairs), set-up (292).
std::span<const uint16_t> PllTable0457();
std::span<const uint16_t> SetupTable0457();
std::span<const uint16_t> BridgeTable0457();

// ---- Rows and driver -----------------------------------------------------------------

struct Row0457 {
  C2630Row c2630;
  // A region write whose chip id never comes logs it ("ApplyRoi: chipid timeout ...");
  // either way nothing is programmed and the held stream is let go.
  bool region_timeout_logged = false;
};
inline const FrameRow& FrameRowOf(const Row0457& row) { return row.c2630.frame; }

const Row0457& RowCModel1375();  // records 247-248
const Row0457& RowCModel1396();  // record 625

class CModel1375 : public C2630SensorDriver<CModel1375> {
 public:
  CModel1375(const Row0457& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1375() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // The sensor start-up (start, still) and the region write with its result (the base's
  // caller drops it).
  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);

  // What tests read back.
  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t base_line_length() const { return m_base_line_length.load(std::memory_order_relaxed); }

 protected:
  // The window of an output of w x h at x, y, its base line length and the line length
  // that follows it (the exposure pushed again).
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

 private:
  bool m_region_timeout_logged;
  std::atomic<uint16_t> m_line_length{kStartLineLength0457};
  std::atomic<uint16_t> m_base_line_length{kStartLineLength0457};
};

// One class over both rows.
using CModel1396 = CModel1375;

}  // namespace ostrel::models::cmos_a

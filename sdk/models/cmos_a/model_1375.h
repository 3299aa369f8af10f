// Cameras 1375 (USB 3, twin 0x1376) and 1396 (USB 2): the 2592 x 1944 colour sensor with
// 16-bit registers (chip id 0x0457 at 0x0000) behind the C2630 interface chip, in three
// readouts (full, 2 x 2 to 1296 x 972, 4 x 4 to 648 x 486). One class over two rows: 1396
// takes the USB 2 line lengths whatever its record says.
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

#include "base/sensor_bases/c2630.h"
#include "models/frame/frame_row.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kChipId0457 = 0x0457;
inline constexpr uint16_t kStartLineLength0457 = 5880;

struct Resolution2630 {
  uint16_t width;
  uint16_t height;
};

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
struct Window0457 {
  uint16_t x_size, y_size, x_start, y_start, x_end, y_end, frame_length, read_mode;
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

// ---- Row -----------------------------------------------------------------------------

struct Row0457 {
  const FrameRow& frame;
  std::array<Resolution2630, 3> resolutions;
  bool usb3_aware;  // false: the USB 2 line lengths whatever the record says
};
const Row0457& RowCModel1375();  // records 247-248
const Row0457& RowCModel1396();  // record 625
inline const FrameRow& FrameRowOf(const Row0457& row) { return row.frame; }

// ---- Driver --------------------------------------------------------------------------

class CModel1375 : public C2630, public PlUsb<CModel1375> {
 public:
  CModel1375(const Row0457& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1375() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // The region write with its result (the base's caller drops it).
  HRESULT ApplyRoi(const RoiRect& rect);
  HRESULT InitSensor();

  // What tests read back.
  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t base_line_length() const { return m_base_line_length.load(std::memory_order_relaxed); }
  bool usb3() const;

 private:
  Resolution2630 Current() const;
  HRESULT AwaitChipId(bool logged);
  HRESULT WriteSensor(std::span<const uint16_t> rows);
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  const Row0457& m_row;
  int m_resolution_link = 0;
  std::atomic<uint16_t> m_line_length{kStartLineLength0457};
  std::atomic<uint16_t> m_base_line_length{kStartLineLength0457};
};

// One class over both rows.
using CModel1396 = CModel1375;

}  // namespace ostrel::models::cmos_a

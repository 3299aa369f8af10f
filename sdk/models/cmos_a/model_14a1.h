// Cameras 14A1 and 14A2: the 3072 x 2044 sensor with 16-bit registers and 8-bit values
// behind the older C2630 interface chip and a camera FPGA, in two readouts (full, and
// 2 x 2 binned to 1536 x 1022). One class over their rows: 14A2's row adds the black
// level; otherwise one body.
//
// The sensor: grouped-parameter hold 0x3007, exposure 0x3034-0x3036, gain 0x301F-0x3020,
// window 0x319C-0x31A5, black level 0x3015-0x3016. The FPGA holds the frame length
// (0x4000 high, 0x5000 low), the line length (0x8000), the output window (0xA200-0xA800),
// the sample depth (0x0200), the readout mode (0x2000) and the frame output (0x0A00). The
// open only opens the device; the FPGA's identity 0x230B is waited for at every start.
// The full frame is cut by the sensor, the binned one by the FPGA.
//
// Exposure, gain, line length and window are free functions answering register values,
// so their cases need no device.
//
// Not a row of CModel151B (the other sensor on this driver): a camera FPGA holds frame and
// line length, cuts the binned window and is awaited at every start.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length and window are relaxed atomics: auto exposure runs the exposure on the
// pipeline thread while the speed setter and the region write may change them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/c2630_sensor_driver.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kFpgaId14A1 = 0x230B;
inline constexpr uint32_t kStartLineLength14A1 = 1000;

// ---- Arithmetic ----------------------------------------------------------------------

// lines = t x 30.857 / L + 0.5 (2^32 or more counts as 0, 0 as 1; a line length of 0
// counts as the longest); the frame is 2200 lines binned, the window height + 80 at full
// resolution, and stretches to lines + 8 (shutter 8) when the exposure does not fit.
struct Exposure14A1 {
  uint32_t lines = 0;
  uint32_t frame = 0;    // F: FPGA 0x4000 high, 0x5000 low
  uint32_t shutter = 0;  // S: 0x3034-0x3036
};
Exposure14A1 ExposureOf14A1(uint32_t time_us, uint32_t line_length, uint8_t index, uint16_t window_height);
// The exposure's sensor rows, the hold's release last.
std::array<uint16_t, 8> ExposureRows14A1(uint32_t shutter);

// The gain's rows in the hold (0x3007 1 ... 0).
std::array<uint16_t, 8> GainRows14A1(uint16_t gain_percent);

// The FPGA line length (0x8000) at speed `level` for resolution `index`, doubled deep.
uint32_t LineLengthOf14A1(uint16_t level, uint8_t index, bool deep);

// The window of an output of w x h at offsets x, y: the sensor's window rows at full
// resolution (else its window switched off), the FPGA's cut, the interface chip's window.
struct Window14A1 {
  bool sensor_cut = false;
  std::array<uint16_t, 20> sensor{};  // at full resolution: 10 pairs; else 0x31A5, 0x31A4 = 0
  uint16_t a = 0, b = 0, c = 0, d = 0;  // FPGA 0xA200, 0xA400, 0xA600, 0xA800
  std::array<uint16_t, 18> bridge{};
};
Window14A1 WindowOf14A1(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool deep);

// The black level's two register values (12 bits; 8-bit samples shift by 4).
std::array<uint16_t, 4> BlackLevelRows14A2(uint16_t level, bool deep);

// The sensor tables A (48 rows), B (42), C (9) and the mode table of resolution index 0
// or 1 (empty for another); the interface chip's 43 rows.
std::span<const uint16_t> TableA14A1();
std::span<const uint16_t> TableB14A1();
std::span<const uint16_t> TableC14A1();
std::span<const uint16_t> ModeTable14A1(uint8_t index);
std::span<const uint16_t> BridgeTable14A1();

// ---- Rows and driver -----------------------------------------------------------------

struct Row14A1 {
  C2630Row c2630;
  bool black_level = false;  // the sensor's black level 0x3015-0x3016 is written (14A2)
};
inline const FrameRow& FrameRowOf(const Row14A1& row) { return row.c2630.frame; }

const Row14A1& RowCModel14A1();  // record 696
const Row14A1& RowCModel14A2();  // record 697

class CModel14A1 : public C2630SensorDriver<CModel14A1> {
 public:
  CModel14A1(const Row14A1& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel14A1() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  // A row without the black level answers E_NOTIMPL and writes nothing.
  HRESULT SetBlackLevel(int32_t level) override;

  // The sensor start-up (start, still, region write) and the region write.
  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_fpga_version; }

 private:
  bool Deep() const { return this->PlbIsHighDepth(); }
  HRESULT WriteInterfaceTable();
  void SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  // The stream held, the packet format of the window in force, the start-up again.
  void Reprogramme();

  std::atomic<uint32_t> m_line_length{kStartLineLength14A1};
  std::atomic<uint16_t> m_window_height{2044};
  std::atomic<uint16_t> m_window_width{3072};
  uint16_t m_fpga_version = 0;
  bool m_black_level;
};

}  // namespace ostrel::models::cmos_a

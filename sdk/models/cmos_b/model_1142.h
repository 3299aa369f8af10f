// Camera 1142 (USB 2 twin 1143) on the CCmos base: the 18 MP sensor with 16-bit registers
// and values whose chip id 0x0000 reads 0x0050, talked to by requests 0x0C (read) and
// 0x0D (write) behind an FPGA with an image processor. 4912 x 3684, 2456 x 1842 and
// 1228 x 922 binned or skipped by the bin/skip mode. The open waits for the camera's
// identity 0x1820 (register 0xFFFF) and learns the FPGA version; the start waits for the
// sensor's chip id and reads the mode bit R (bit 13 of 0x3064: when clear, exposure
// factor and line length double). The exposure counts lines over the line length (the
// count halving and the line doubling past 16 bits), the frame length follows the window
// height. Regions are read by the sensor (columns mirrored). Frames carry a 52-byte
// trailer.
//
// Not a row of CModel3018 (same sensor and base): it waits for the camera identity and the
// chip id, writes regions the sensor reads and starts the image processor.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line-length fields, the window height and R are relaxed atomics: the pipeline thread's
// exposure reads them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row1142 {
  std::string_view label;
};
const Row1142& RowCModel1142();  // records 1045, 1046

// ---- Arithmetic -------------------------------------------------------------------------

// FPGA generations: the new one answers 0x0501 to 0x0FFF (the exposure asks only for
// 0x0501 or more).
bool NewFpga1142(uint16_t version);

// The exposure factor k by R, link and FPGA version.
double ExposureFactor1142(bool r, bool usb3, uint16_t version);
// Lines of `time_us` over line length `line`: t x k / L + 0.5 truncated; 0 at L = 0 or
// past 32 bits. Not yet fitted to 16 bits.
uint32_t Lines1142(uint32_t time_us, double k, uint32_t line);

// The 0x305E code of a gain in percent at resolution `index` (below 100 % as 100 %).
uint16_t GainCode1142(uint16_t percent, uint8_t index);

// The line length of a speed level by index, link, FPGA version, sample depth and R.
struct Speed1142 {
  bool usb3 = true;
  uint16_t version = 0;
  bool high_depth = false;
  bool r = true;
};
uint32_t LineLength1142(uint16_t level, uint8_t index, const Speed1142& s);

// The 0x3040 read mode of an index and mode.
uint16_t ReadMode1142(uint8_t index, bool skip);

// The sensor window of `w` x `h` at (x0, y0) in output pixels at `index` (scale 1, 2, 4):
// 0x0344, 0x0348, 0x0346, 0x034A, 0x034C, 0x034E.
std::array<uint16_t, 12> WindowPairs1142(uint8_t index, uint32_t w, uint32_t h, uint32_t x0, uint32_t y0);

// A region aligned for the sensor within `width` x `height`: even rows, columns on 4,
// at least 360 x 320 (grown towards the side with room).
RoiRect AlignRoi1142(const RoiRect& rect, int32_t width, int32_t height);

// Tenths of a degree of the temperature sensor's raw code, held to 16 bits.
int16_t Temperature1142(uint16_t raw);

// The 13-pair start-up table.
std::span<const uint16_t> StartTable1142();

// ---- The sensor's routines shared with camera 3018 -------------------------------------

// The USB open (no legacy start, no interface selection), the port reset and legacy step 3.
HRESULT OpenAndReset1142(CUsb& usb);
// A sensor register by `request` (three bytes in, the word in the first two).
HRESULT ReadSensor1142(CUsb& usb, uint8_t request, uint16_t reg, uint16_t& value);
// The temperature in tenths of a degree; a failed request leaves `out` untouched.
HRESULT ReadTemperature1142(CCmos& sensor, uint8_t request, int16_t* out);
// `reg` = `value` under the sensor's hold, released on every way out.
HRESULT WriteHeld1142(CCmos& sensor, uint16_t reg, uint16_t value);
// The exposure's lines over `line` at factor k: 0x300C when the fitted line length
// differs from `written` (which then takes it), then 0x3012, whose result is answered.
HRESULT WriteExposureLines1142(CCmos& sensor, uint32_t time_us, double k, uint32_t line,
                               std::atomic<uint32_t>& written);
// Streaming off, the legacy step 0.
void StopSensor1142(CCmos& sensor);

// ---- Driver -------------------------------------------------------------------------------

class CModel1142 : public CCmos, public PlUsb<CModel1142> {
 public:
  CModel1142(const Row1142& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1142() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam and CUsb slots ------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  void SetPixelFormat(uint8_t format) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint8_t GetWriteRequest() override { return 0x0D; }

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT WriteClockTable();
  HRESULT SetResolutionMode();
  HRESULT SetReadoutWindow(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0);
  HRESULT ApplyRoi(const RoiRect& rect);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool mode_bit() const { return m_r.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_height.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  bool usb3() const;

 private:
  uint8_t Index() const { return uint8_t(m_resolution_link); }
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  bool HighDepth() const;
  HRESULT WriteDepthRegister();
  HRESULT RunStartUp(bool table_ends_it);

  [[maybe_unused]] const Row1142& m_row;  // no member reads it yet
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  std::atomic<uint32_t> m_line{9000};
  std::atomic<uint32_t> m_written{9000};
  std::atomic<bool> m_r{true};
  std::atomic<uint16_t> m_height{3684};
};

}  // namespace ostrel::models::cmos_b

// Camera 3018 (USB 2 twin 4018) on the CCmos base: camera 1142's 18 MP 0x0050 sensor
// behind the base's sensor requests, without identity check, region or image processor.
// The FPGA version read at open picks the generation (new: 0x0501 to 0x0FFF): the new
// one crops in the FPGA and follows the window height with the frame length, the older
// one programs the sensor's own window and frame length. 4912 x 3684, 2456 x 1842 and
// 1228 x 922 binned or skipped. Frames carry 52 bytes (new FPGA) or 4 after the picture.
// Gain, line fitting, start-up table and temperature are camera 1142's.
//
// Not a row of CModel1142: no identity check, region or image processor; its FPGA
// generation decides whether the FPGA or the sensor cuts the window.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line-length fields, the window height and R are relaxed atomics: the pipeline thread's
// exposure reads them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row3018 {
  std::string_view label;
};
const Row3018& RowCModel3018();  // records 1175, 1176

// ---- Arithmetic -------------------------------------------------------------------------

// The exposure factor k: new FPGA 267 (534 with R clear); older 210 (420 with R clear on USB 3).
double ExposureFactor3018(bool r, bool usb3, bool new_fpga);

// The line length of a speed level by index, link, generation and R.
uint32_t LineLength3018(uint16_t level, uint8_t index, bool usb3, bool new_fpga, bool r);

// The 0x3040 read mode of an index and mode by generation.
uint16_t ReadMode3018(uint8_t index, bool skip, bool new_fpga);

// The sensor window's last column and row of the new FPGA's window (index 0-2).
struct WindowEnd3018 {
  uint16_t x_end, y_end;
  friend bool operator==(const WindowEnd3018&, const WindowEnd3018&) = default;
};
WindowEnd3018 NewWindowEnd3018(uint8_t index, uint32_t w, uint32_t h);
// The older FPGA's 12-pair sensor list (hold first, release last) of `w` x `h` at `index`.
std::array<uint16_t, 24> OlderWindowPairs3018(uint8_t index, uint32_t w, uint32_t h, uint16_t read_mode);

// ---- Driver -------------------------------------------------------------------------------

class CModel3018 : public CCmos, public PlUsb<CModel3018> {
 public:
  CModel3018(const Row3018& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel3018() override;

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
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT WriteClockTable();
  HRESULT SetResolutionMode();
  HRESULT SetReadoutWindow(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool mode_bit() const { return m_r.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  bool new_fpga() const;
  bool usb3() const;

 private:
  uint8_t Index() const { return uint8_t(m_resolution_link); }
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }

  [[maybe_unused]] const Row3018& m_row;  // no member reads it yet
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  std::atomic<uint32_t> m_line{9000};
  std::atomic<uint32_t> m_written{9000};
  std::atomic<bool> m_r{true};
  std::atomic<uint16_t> m_height{3684};
};

}  // namespace ostrel::models::cmos_b

// The cooled monochrome 4640 x 3506 camera (CCooledC25): a sensor of 16-bit registers
// behind the camera's sensor window (FPGA 0x1000 + low byte, 0x1100 + high byte), no
// trigger block: frames are released by the count in the gate register 0x0A00. Three
// readout modes (full, half and third scale); the pixel clock runs 54 ticks a microsecond.
//
// The arithmetic is free functions; their register lists hold sensor rows (written as
// register pairs through the window) and camera rows.
//
// Not a row of CTb4640 (the same sensor and gate, common/family_4640.h): its exposure
// counts 54 ticks a microsecond over a frame of the window + 303 lines, where CTb4640's
// counts 588.929 / 10 (12 at the deep full readout) over the window + 101, and its line
// lengths and window rows are this camera's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cooled_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr uint16_t kGate4640 = 0x0A00;
inline constexpr uint32_t kInitialLine4640 = 6440;

struct Mode4640 {
  uint16_t width, height;
};
// Full, half and third scale; a mode past the table reads as the full frame.
Mode4640 ModeOf4640(uint8_t mode);

// ---- Exposure ----------------------------------------------------------------------------

struct Exposure4640 {
  uint32_t lines = 0;  // at least 1
  uint32_t vmax = 0;   // frame length
  uint32_t shs = 0;    // shutter line
  friend bool operator==(const Exposure4640&, const Exposure4640&) = default;
};

// `time_us` at `line_length` for a window of `window_height` rows: lines to nearest (a line
// length of 0 or a count past 32 bits counts 1), the mode's frame length, stretched to
// lines + 10 when the exposure does not fit with the 10-line margin.
Exposure4640 ExposureOf4640(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t mode,
                            bool deep);
// Sensor 0x56 / 0x57 (the shutter), camera 0x4000 / 0x4100 (the frame length).
HwList ExposureList4640(const Exposure4640& e);

// ---- Gain --------------------------------------------------------------------------------

// The analogue gain code of `gain_percent`: 0.09375 dB a step over 256, 3 dB up in mode 0
// at high depth and 9 dB down otherwise, kept within 160..576. A gain too small for the
// code (0 % among them) is the lowest code, never a wrapped one.
uint16_t GainCode4640(uint32_t gain_percent, uint8_t mode, bool deep);

// ---- Line length -------------------------------------------------------------------------

// The line period of speed `level` by link, mode and depth; 6440 past level 3.
uint32_t LineLength4640(uint16_t level, uint8_t mode, bool deep, bool usb3);

// ---- Window ------------------------------------------------------------------------------

// The window rows of (w, h) at (x, y): in mode 0 at 8 bits the sensor's row crop (its six
// rows and a 10 ms wait) and the camera's column window; otherwise the mode's fixed
// camera window.
HwList WindowList4640(uint8_t mode, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// 0x5A00 = remainder x 256 + whole blocks, 0x5C00 / 0x5E00 = blocks of the frame.
HwList TransferLayout4640(uint32_t w, uint32_t h, bool deep);

// The region rule: in mode 0 at 8 bits 24-column and 2-row grid, at least 240 x 240, all
// zero the full frame; at high depth and in the scaled modes always the mode's full frame.
RoiRect AlignRoi4640(const RoiRect& rect, uint8_t mode, bool deep);

// ---- The driver -------------------------------------------------------------------------

// The class's row: its frame values.
struct Sensor4640Row {
  FrameRow frame{};
};
extern const Sensor4640Row kCCooledC25;

// CCooledC25 over its frame row: no I/O block, frames released by the gate's count.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
class CCooled4640 : public cooled_a::CooledModel<CCooled4640> {
 public:
  CCooled4640(const Sensor4640Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooled4640() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTECTarget(int16_t target) override;
  // No fan or heater of the board's own: the bases' answers.
  HRESULT SetFanSpeed(int32_t speed) override { return CSonyCmos::SetFanSpeed(speed); }
  HRESULT SetHeat(int32_t level) override { return CSonyCmos::SetHeat(level); }
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The first cooler generation on 0x2700 / 0x2600 / 0x6000.
  cooled_a::BoardControls Controls() const;

  // Releases n frames (0xFFFF without end, 0 none) after re-arming the sensor; the gate's
  // and the re-arm's failures are answered.
  HRESULT ReleaseFrames(uint16_t n);
  // Failures are not looked at.
  void SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  // The sensor rows of a list as register pairs through the window, the camera rows as
  // register writes, in order; the first failure ends it.
  HRESULT SendMixed(const HwList& list);
  HRESULT WriteExposure(uint32_t time_us);

  std::atomic<uint32_t> m_line_length{kInitialLine4640};
  std::atomic<uint32_t> m_window_w{4640};
  std::atomic<uint32_t> m_window_h{3506};
  uint32_t m_window_x = 0, m_window_y = 0;
};

}  // namespace ostrel::models::cooled_c

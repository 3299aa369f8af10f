// CModel1176 (colour) and CModel1178 (monochrome): the 720 x 540 cameras on the sensor
// with chip id 0x287A, addressed by its own 16-bit register addresses (request 0x26; the
// group hold is 0x3008), with one readout mode. They read the sensor's own thermometer
// (0x301E / 0x301F on request 0x27) rather than the board's. The FPGA holds the frame
// length (0x4000 / 0x5000), the line length (0x8000, in clocks of 72 MHz) and the window
// (0xA200-0xA800); 0x0A00 counts the frames to stream; four bytes follow every frame.
// The two differ only in the window's constant 0xA800.
//
// Trigger and stop are the board family's (family_230b.h), the region rule is the
// 0x287A sensor's of the uncooled group A (chip_287a.h), the exposure list is the form
// camera 1162 sends (model_1162.h).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_b/family_230b.h"

namespace ostrel::models::uncooled_b {

struct Row1176 {
  FrameRow frame{};          // the roster's row
  uint16_t window_a800 = 0;  // FPGA 0xA800 of the window
};

extern const Row1176 kCModel1176;
extern const Row1176 kCModel1178;

inline constexpr uint32_t kInitialLine1176 = 246;
inline constexpr uint32_t kWidth1176 = 720, kHeight1176 = 540;
inline constexpr uint32_t kClock1176 = 72;  // line-length clocks a microsecond

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (t x 72 + L / 2) / L (0 past 32 bits and for L 0, then 1), counted back from
// the window height + 46 with margin 15.
uncooled_a::ShutterTiming Exposure1176(uint32_t time_us, uint32_t line_length, uint32_t height);
// Hold 0x3008, the shutter at 0x308D-0x308F (bits 16-19 in the last), frame length,
// release.
HwList ExposureList1176(const uncooled_a::ShutterTiming& timing);
// 0.1 dB steps (unity's code below 100 %) at 0x3204 and 0x3205 (bit 8) inside the hold.
HwList GainList1176(uint32_t gain_percent);
// The 12-bit black level at 0x3254 / 0x3255 inside the hold, as it is on either path.
HwList BlackLevelList1176(int32_t level);
// The line length of a speed on a USB 3 or USB 2 record at 8 bits or high depth; levels
// past 2 take 234.
uint32_t LineLength1176(uint16_t level, bool usb3, bool deep);
// The sensor's window (x and w + 16 in 13 bits, y and h + 8 in 12) and the FPGA's words
// w / 4, h, 2 and the member's constant.
HwList WindowList1176(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t a800);
// The depth rows of the start's sensor list (0x300C, 0x3016: 1 deep, else 2; 0x3182: 4
// deep, else 1) and its fixed rows, in the start's order.
HwList StartList1176(bool deep);
// The depth switch inside the hold: 0x0200 = d, 0x3182, 0x300C, 0x3016.
HwList DepthList1176(bool deep);
// Tenths of a degree from the sensor's raw reading: trunc((246.312 - raw x 0.304) x 10),
// saturated to the 16-bit range, so a hostile reading lies outside every plausible one.
int16_t SensorTenths1176(uint16_t raw);

// ---- Driver ----------------------------------------------------------------------------

class CModel1176 : public Family230bModel<CModel1176> {
 public:
  CModel1176(const Row1176& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1176() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window (nothing looked at), its height kept, then the speed with force, which
  // answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row1176& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const Row1176& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1176};
  std::atomic<uint32_t> m_window_h{kHeight1176};
};

}  // namespace ostrel::models::uncooled_b

// CModel11C6 and CModel121E: the two uncooled colour cameras on the 0x294A sensor with
// four readout modes (the full frame, a 4096 x 2160 crop, 2 x 2 and 3 x 3 binned). One
// driver over a row per member: CModel121E reads a wider full frame (4128 x 2808), starts
// the camera side with its own list, adds four rows to its mode tables, has its own
// window constants, settles 400 ms on USB 3 and answers 0 to a conversion-gain change.
//
// The sensor is written on its own 16-bit addresses (single writes, lists and bulk
// lists), the camera's registers by WriteRegister; the exposure counts lines of L clocks
// at 60 a microsecond, the frame length lives in the sensor and past 0xFFFF lines the
// sensor's long-exposure mode carries it. In software trigger mode the sensor starts only
// inside a software trigger, which restarts the stream for its frame.
//
// Not a row of CModel1330 (same sensor and sensor tables): a software trigger that restarts
// the sensor and a frame read that stops it after each triggered frame, 60 clocks against
// 54, the conversion gain in the gain law, its own black level and fan, no still switch.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/chip_294a.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kInitialLine11C6 = 2320;
inline constexpr uint32_t kLineClock11C6 = 60;
inline constexpr uint8_t kModes11C6 = 4;

// The sensor window constants of modes 0 and 1: H1 = x + w + h1_add, P, A, B and the
// camera's crop codes X0 (0xA600) and Y0 (0xA800).
struct Window11C6 {
  uint16_t h1_add = 0;
  uint8_t p = 0;
  uint16_t a = 0, b = 0;
  uint16_t x0 = 0, y0 = 0;
};

// What a member is; everything else is the same on both.
struct Row11C6 {
  FrameRow frame{};                       // the roster's row
  uint16_t full_w = 3704, full_h = 2778;  // mode 0's full frame
  bool own_camera_start = false;          // CModel121E: 0xB400 = 7 first, sensor wake-up inside the list
  bool extra_mode_rows = false;           // CModel121E: 0x3006 = 0 and four more rows in the mode tables
  std::array<Window11C6, 2> windows{};    // modes 0 and 1
  uint32_t usb3_settle_ms = 300;
  bool cg_answers_gain = true;            // the conversion gain answers the gain's result (else 0)
};

extern const Row11C6 kCModel11C6;
extern const Row11C6 kCModel121E;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (60 t + L / 2) / L in 64 bits (0 at L 0 and past 32 bits), at least 1; V0 =
// window height / 2 + 100 in modes 0 and 1, 1200 in modes 2 and 3; margin 8, the long
// exposure past 0xFFFF lines and V capped at 0xFFFF from 0xFFF7 lines on.
uncooled_a::Timing294a Exposure11C6(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h);

// The gain factor g = gain / 100 (gains below 100 % are 100 %), doubled at a high
// conversion gain and limited to 160; the coarse step by 20, 40 and 80 times and the
// code 2048 - 2048 / g of what is left, 11 bits.
struct Gain11C6 {
  uint16_t code = 0;
  uint16_t step = 0;
  friend bool operator==(const Gain11C6&, const Gain11C6&) = default;
};
Gain11C6 GainOf11C6(uint32_t gain_percent, bool high_cg);
// The code at 0x300A / 0x300B and (code + step) >> 11 at 0x3012, inside the hold.
HwList GainList11C6(const Gain11C6& gain);

// The line length of a level (past 2 taken as 2), mode, record link and depth.
uint32_t LineLength11C6(uint16_t level, uint8_t index, bool usb3, bool deep);

// 0x5C00 = rest x 256 + whole (512-byte blocks and a rest in 8-byte words; half the
// units deep) and 0x5E00 = the frame's blocks, 16 bits.
HwList TransferBlocks11C6(uint32_t w, uint32_t h, bool deep);

// The sensor's window pairs (modes 0 and 1 only) and the camera's window words.
HwList SensorWindow11C6(const Row11C6& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList CameraWindow11C6(const Row11C6& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The full frame of a mode.
uint32_t FullWidth11C6(const Row11C6& row, uint8_t index);
uint32_t FullHeight11C6(const Row11C6& row, uint8_t index);

// All zero in a trigger mode. Columns on 24 (modes 0, 1) or 8, rows on 4; in modes 0 and
// 1 all zero is the full frame and a region is at least 120 wide and 1392 (mode 0) or
// 1080 (mode 1) high, grown toward the larger margin.
RoiRect AlignRoi11C6(const Row11C6& row, const RoiRect& rect, uint8_t index, bool trigger);

// The settle wait at the start's end.
uint32_t SettleMs11C6(const Row11C6& row, bool usb3, uint8_t index, uint16_t level, bool deep);

// The readout-mode table of an index and depth (mode 0 has an 8-bit and a deep one).
std::span<const uint16_t> ModeTable11C6(const Row11C6& row, uint8_t index, bool deep);
// The sensor's analogue set-up table (145 pairs).
std::span<const uint16_t> SetUpList11C6();

// ---- Driver ----------------------------------------------------------------------------

class CModel11C6 : public uncooled_a::UncooledModel<CModel11C6> {
 public:
  CModel11C6(const Row11C6& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11C6() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  // In a trigger mode a complete frame stops the camera until the next software trigger.
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The mode's table, then its whole window; nothing answered.
  void WriteResolutionTable();
  // The height kept; the mode's window rows and transfer blocks, then the speed with
  // force, whose result answers.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row11C6& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  // The restart after the legacy stop: start-up, region, flush, legacy start.
  void Restart();

  const Row11C6& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine11C6};
  std::atomic<uint32_t> m_window_h;
  bool m_trigger_frames = false;  // set while a software trigger starts the sensor
};

}  // namespace ostrel::models::uncooled_b

// CModel115A, CModel11CA (colour), CModel115C and CModel11CC (monochrome): the 3040 x 2048
// cameras on the sensor with chip id 0x230B on the later board without I/O lines. The
// driver writes the sensor on its own 16-bit addresses (request 0x26, one register a
// request; 0x3007 holds a group of writes for one frame). Resolution index 0 is the full
// frame, index 1 the half-size frame of 1520 x 1024. The FPGA holds the frame length
// (0x4000 / 0x5000) in lines of the line length (0x8000) and the window (0xA200-0xA800);
// 0x0A00 releases frames (the family's shared operations, family_230b.h).
//
// One class serves all four: 11CA and 11CC count the frame length from the window height
// + 60 (the others + 100), grow a region to at least 40 rows (the others 320) and read the
// board thermometer; 115C answers a refused first frame release of its start-up. What
// differs is row data.
//
// The sensor's readout rows and the set-up rows after its start table are those of the
// directly addressed 0x230B cameras (model_10f6.h), as are the gain code, the shutter
// words and the black level's words.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_b/family_230b.h"

namespace ostrel::models::uncooled_b {

struct Row115A {
  FrameRow frame{};                   // the roster's row
  uint32_t frame_margin = 100;        // mode 0's frame length: the window height + this
  int32_t min_height = 320;           // the smallest region height in mode 0
  bool thermometer = false;           // GetTemperature reads the board thermometer
  bool answers_first_release = false;  // the start-up answers a refused frame release
};

extern const Row115A kCModel115A;
extern const Row115A kCModel11CA;
extern const Row115A kCModel115C;
extern const Row115A kCModel11CC;

inline constexpr uint32_t kWidth115A = 3040, kHeight115A = 2048;
inline constexpr uint32_t kInitialLine115A = 1008;
inline constexpr uint32_t kClock115A = 27;      // line clocks a microsecond
inline constexpr uint32_t kFrameMode1_115A = 2200;  // the half-size frame's length

// The sensor's start table: 88 rows written one by one, 0xFFFF pausing.
std::span<const uint16_t> StartTable115A();

// ---- Arithmetic -----------------------------------------------------------------------

// Lines = (t x 27 + L / 2) / L in 64 bits (0 past 32 bits and for L 0, then 1), counted
// back from 2200 in mode 1 and from the mode-0 window height + `margin` in mode 0: below
// that frame - 7 lines the shutter is frame - lines, otherwise 8 in a frame of lines + 8
// (saturated at 32 bits).
uncooled_a::ShutterTiming Exposure115A(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                       uint32_t mode0_height, uint32_t margin);
// The line length of a speed by link, mode and depth; levels past 2 take 3750; USB 2
// doubles it deep.
uint32_t LineLength115A(uint16_t level, bool usb3, uint8_t mode, bool deep);
// Mode 0's sensor window: the enables, x + 10, y, w + 32, h + 16, each low byte first.
HwList SensorWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The FPGA's words: width / 10, height, then 2 and 21 in mode 0, x / 10 + 2 and y + 15
// in mode 1.
HwList CameraWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// Rows on 2, columns on 80; in mode 0 all zero the whole frame and at least 400 wide and
// `min_height` high, grown toward the side with room; in mode 1 only the rounding.
RoiRect AlignRoi115A(const RoiRect& rect, uint8_t mode, int32_t min_height);

// ---- Driver ----------------------------------------------------------------------------

class CModel115A : public Family230bModel<CModel115A>, public StepHooks {
 public:
  CModel115A(const Row115A& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel115A() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The mode's window (the sensor's only in mode 0, whose height is kept), then the
  // speed with force, which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The mode's readout rows (the first refused one ends them), then its whole window.
  void WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;

  const Row115A& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }

 private:
  const Row115A& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine115A};
  std::atomic<uint32_t> m_mode0_h{kHeight115A};
};

}  // namespace ostrel::models::uncooled_b

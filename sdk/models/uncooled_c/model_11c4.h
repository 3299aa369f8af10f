// CModel11C4: the image-processor camera on the 0x226A sensor with four resolutions (4000 x
// 3000, 2048 x 1080 and 2000 x 1500 binned 2, 1280 x 1000 binned 3), on CSonyCmos without
// the I/O mix-in (FrameCountCamera, model_120d.h: frame-count trigger in 0x0A00). The
// sensor is written through the FPGA's 8-bit sensor-register window, one register at a
// time; the FPGA carries frame length (0x4000 / 0x5000), line length (0x8000, by speed
// level) and a six-word crop per resolution (0xA200-0xAC00). A still resolution is
// switched to without a restart: the sensor is programmed again while the stream is held
// by the legacy stop. The camera writes no region: the whole frame of the resolution is
// read and the pipeline cuts the region out of it.
//
// Not a row of onboard_isp's COc21 (the other camera on the 0x226A board): four readouts
// each with a six-word FPGA crop against two fixed camera windows, its own exposure and
// gain step lists, the frame-count trigger and a still switch under the legacy stop.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length the exposure reads is a relaxed atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_c/model_120d.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint32_t kLineClock11C4 = 42;  // line clocks a microsecond
inline constexpr uint32_t kMargin11C4 = 10;     // lines between shutter and frame end
inline constexpr uint32_t kInitialLine11C4 = 530;
inline constexpr uint8_t kResolutions11C4 = 4;

struct Row11C4 {
  FrameRow frame{};  // the roster's row
};
extern const Row11C4 kCModel11C4;

// ---- Arithmetic ------------------------------------------------------------------------------

// The frame length's floor: 2275 lines at index 1, else 3120.
uint32_t MinFrame11C4(uint8_t index);
// lines = (t x 42 + L / 2) / L in 64 bits (past 32 bits, or L 0: 1; 0 lines: 1); below
// floor - 10 lines the frame is the floor and the shutter floor - lines, else lines + 10
// (saturated at 32 bits) with shutter 10.
uncooled_a::ShutterTiming Exposure11C4(uint32_t time_us, uint32_t line_length, uint8_t index);
// Sensor 11 / 12 = the shutter's low and high byte, then 0x4000 / 0x5000 = the frame
// length's high and low half; the first refused write ends them.
std::array<Step, 4> ExposureSteps11C4(const uncooled_a::ShutterTiming& timing);

// Sensor 9 = the code's low byte, sensor 10 its high byte; the first refused write ends
// them.
std::array<Step, 2> GainSteps11C4(uint32_t gain_percent);

// The line length of a speed level at a resolution: USB 3 by level at index 1 (720, 560,
// 460, 300), else 8 bits / high depth (1260 / 2520, at index 0 2520 / 1720 and at indices 2
// and 3 860 / 1720, 660 / 1320, 540 / 1080); USB 2 (2400, 2000, 1600, 1200) at index 1,
// else (10800, 8800, 6600, 5400), doubled in high depth; 880 from level 4 on (doubled in
// high depth on USB 2).
uint32_t LineLength11C4(uint16_t level, uint8_t index, bool usb3, bool deep);

// The readout mode of an index: four sensor rows, then the FPGA's crop 0xA200-0xAC00; an
// index past 3 has none.
std::span<const Step> ReadoutSteps11C4(uint8_t index);

// The start-up's sensor tables, (register, value) pairs through the 8-bit window; a
// register of 0xFFFF is a host pause of `value` ms. Table 1: 6 rows; table 2: 33 (the
// sensor's fixed settings and a 5 ms pause); table 3: 48 (zeroes into 0x80-0x87, 0x95-0x9C
// and 0xB7-0xCC among them, a 5 ms pause last); table 4: 6 (the sensor's run sequence).
std::span<const ListTriple> SensorTable11C4(uint8_t table);

// ---- Driver ----------------------------------------------------------------------------------

class CModel11C4 : public FrameCountCamera<CModel11C4> {
 public:
  CModel11C4(const Row11C4& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11C4() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  // The camera writes no region: the whole frame of the resolution, which the pipeline
  // cuts the region out of (a rounded region would size reads the camera never sends).
  RoiRect AlignRoi(const RoiRect& rect) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // The readout mode, the depth, the four sensor tables (a refused row ends the start
  // with its code), the frame count in video mode, then the processor's set-up (codes 4,
  // 4), whose result is answered.
  HRESULT InitSensor();
  // The index's readout rows (stopping at a refused one), 10 ms, the speed again.
  void WriteReadoutMode();
  // To `resolution` while the stream is held: the legacy stop, the start-up, then (on
  // every exit once the stream was held) the gain again, a stream reset, 100 ms and the
  // legacy start. The start-up's failure is answered, else the legacy start's result.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);
  HRESULT OwnBody(const Step& step);
  uint32_t Source(uint8_t src) override;

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_line_length{kInitialLine11C4};
  uint8_t m_still_target = 0;  // the resolution a still switch goes to
};

}  // namespace ostrel::models::uncooled_c

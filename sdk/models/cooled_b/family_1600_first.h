// The 1600 x 1100 sensor (chip id 0x432A) on the first cooled board with the I/O block:
// the monochrome TB03 and the colour TB04. The sensor counts lines of `lineLength`
// clocks at 74.0371 MHz, the I/O block ticks 50 times a microsecond; every group of
// writes goes out as one bulk request of triples, the sensor behind the camera's
// window registers 0x1000 + page. The two rows differ in how the start-up ends (one
// table, or plain writes and the image processor's set-up) and in the colour row's
// still switch.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window or depth: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/cooled_b/board_controls.h"
#include "models/cooled_b/cooled_b_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor1600FirstRow {
  const FrameRow* frame = nullptr;
  const BoardControlRow* board = nullptr;
  bool colour = false;  // start-up ends in plain writes and the processor's set-up; still switch
};

extern const Sensor1600FirstRow kTB03;
extern const Sensor1600FirstRow kTB04;

inline constexpr double kClock1600 = 74.0371;    // sensor clocks per microsecond
inline constexpr double kIoClock1600 = 50.0;     // I/O block ticks per microsecond
inline constexpr uint32_t kWidth1600 = 1600;
inline constexpr uint32_t kHeight1600 = 1100;

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor register page:address = data through the camera's window.
HwList& Sensor1600(HwList& list, uint16_t page_address, uint8_t data);

// The 165 start-up triples: 164 sensor writes by address then page, a 5 ms pause last.
const HwList& StartupTable1600();

// The frame ring of a w x h window and the line packing (two plain writes).
struct Ring1600 {
  uint16_t frames = 0;
  HwList ring;  // 0xB600-0xBE00
  uint16_t packing_word = 0;
  uint16_t packing_rows = 0;
};
Ring1600 ConfigDdrFrames1600(uint32_t w, uint32_t h, bool deep, bool realtime);

// Line length of percentage p (0 counts as 1) at 640 clocks on USB 3, 3320 on USB 2
// (doubled at high depth); even, between 2 and 0xFFFE.
uint32_t LineLength1600(uint8_t percent, bool usb3, bool deep);
HwList LineLengthList1600(uint32_t line_length);

struct Timing1600 {
  uint32_t line_length = 0;
  uint32_t frame_min = 0;
  uint32_t window_height = 0;
  uint32_t precise = 0;
  bool trigger = false;
};
// Frame-rate bounds in tenths of a frame per second; a line length of 0 answers the
// fastest form's bound of 0 (no rate is known yet).
uint32_t PreciseMax1600(const Timing1600& t);
uint32_t PreciseMin1600(const Timing1600& t);

struct Exposure1600 {
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // SHS
  uint32_t ticks = 0;    // I/O ticks of the exposure, saturated at 32 bits
  uint32_t wait = 0;
  uint32_t period = 0;
  uint32_t start = 0;    // S
  HwList list;           // the 21 triples
};
// Exposure of `time_us`. A line length of 0 counts one line; a precise value of 0 takes
// the minimum frame length.
Exposure1600 ExposureOf1600(uint32_t time_us, const Timing1600& t);

// trunc(log10(g / 100) x 200), gains below 100 % as 100 %.
uint16_t GainCode1600(uint32_t gain_percent);
HwList GainList1600(uint32_t gain_percent);

// The window table (13 triples): sensor window counted as given, output w / 4 x h.
HwList WindowList1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The region rule: 16-column, 4-row grid at least 256 x 32; all zero the full frame.
RoiRect AlignRoi1600(const RoiRect& rect);

// The sensor trigger table (8 triples), f 1 trigger, 0 free running.
HwList SensorTriggerList1600(uint8_t f);

// ---- Driver ----------------------------------------------------------------------------

class CTb1600First : public CooledBModel<CTb1600First>, public CIoUsb {
 public:
  CTb1600First(const Sensor1600FirstRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1600First() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  IspStateList GetIspState() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT SetWindow1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames1600(uint32_t w, uint32_t h);
  HRESULT SetSensorTrigger(uint8_t f);

  // What tests read back.
  const Sensor1600FirstRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t shutter_lines() const { return m_shutter.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }

 private:
  Timing1600 Timing() const;
  HRESULT TriggerPulse();

  const Sensor1600FirstRow& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_line_length_base{640};
  std::atomic<uint32_t> m_frame_min{1172};
  std::atomic<uint32_t> m_window_w{kWidth1600};
  std::atomic<uint32_t> m_window_h{kHeight1600};
  std::atomic<uint32_t> m_shutter{12};
  std::atomic<uint32_t> m_frame_length{0};
};

}  // namespace ostrel::models::cooled_b

// The 4128 x 2808 sensor (chip id 0x294A) on the later cooled board with the I/O block:
// the monochrome TB16 and the colour TB24. Every group of sensor and camera writes goes
// out as one bulk request of triples (target 0x0120 the sensor, 0x02BA the camera);
// the camera paces the frames (frame length 0x0500 / 0x0600 in lines of 0x0700 ticks
// of its 48 MHz I/O clock), keeps a frame ring in its memory and runs the I/O block's
// trigger engine. The resolution index is the sensor's readout mode (4128 x 2808,
// 4096 x 2160, binned 2048 x 1080 and 1360 x 720). The sensor tables are the group-A
// fourth revision's (family_a6.h): the same sensor and start-up data.
//
// Not a row of CTb4128 (cooled_b/family_4128.h), the same sensor without the I/O block:
// here the camera paces the frames, keeps a ring and triggers by the I/O engine in bulk
// triples, where that board leaves the timing to the sensor and re-runs the start-up for a
// trigger.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor4128IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;            // the image processor's set-up after the stream-on table
  uint16_t output_top_base = 10;  // 0x0B00 in modes 1 and 2 (+ 4 in mode 0, + top in mode 3)
};

extern const Sensor4128IoRow kTB16;
extern const Sensor4128IoRow kTB24;

inline constexpr double kIoClock4128 = 48.0;  // I/O block ticks per microsecond

struct Size4128 {
  uint32_t width, height;
};
// The full frame of readout mode `mode` (modes above 3 read as mode 3's).
Size4128 FullFrame4128(uint8_t mode);

// ---- Arithmetic -----------------------------------------------------------------------

// Line length of speed `level` (levels above 2 as level 2) on the link at the depth;
// modes above 3 take mode 3's column.
uint32_t LineLength4128(uint16_t level, uint8_t mode, bool deep, bool usb3);
// The sensor's own line value of the mode: 2500 / 1280 in modes 0 and 1, 1080 / 540 in
// mode 3, the line length itself otherwise.
uint32_t SensorLine4128(uint8_t mode, bool deep, uint32_t line_length);
// 0x0700 = L, then the sensor line value three times inside the register hold.
HwList SpeedList4128(uint32_t line_length, uint32_t sensor_line);
// The start-up's first table: 50 ms, the readout mode, 10 ms, the depth, the sensor's
// standby and its conversion gain.
HwList StartupHead4128(uint8_t mode, bool deep, bool conversion_gain);
// The stream-on table: the sensor out of standby with its 10 ms pause in the camera.
HwList StreamOnList4128();

struct Exposure4128 {
  uint64_t ticks = 0;     // I/O ticks, saturated at 48 bits
  uint32_t lines = 0;
  uint32_t frame = 0;     // VMAX
  uint32_t shutter = 0;   // SHS
  uint32_t rows = 0;      // R, the read-out rows
  HwList list{kTargetSensor20};  // the 19 triples
};
// A line length of 0 counts the minimum of 4 lines. With `global_reset` (the cooled
// group-C cameras of this sensor) a short exposure keeps the shutter at the margin.
Exposure4128 ExposureOf4128(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t window_height,
                            bool global_reset = false);

// trunc((1 - 100 / g) x 2048), gains below 100 % as 100 %, inside the register hold.
HwList GainList4128(uint32_t gain_percent);

// The window table of `mode` for w x h, `right` columns from the frame's right edge and
// `top` rows down (21, 21, 20 and 4 triples; nothing above mode 3).
HwList WindowList4128(uint32_t w, uint32_t h, uint32_t right, uint32_t top, uint8_t mode, uint16_t output_top_base);

// The region rule: 16-column, 4-row grid, at least 128 x 64; all zero the full frame.
RoiRect AlignRoi4128(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CTb4128Io : public CooledBModel<CTb4128Io>, public CIoUsb {
 public:
  CTb4128Io(const Sensor4128IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb4128Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- The I/O block ---------------------------------------------------------------------
  // 0 is refused; any other count is kept before it is written to 0xEC03.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // Sensor 0x3000 = 0x13, the trigger stopped and re-armed, 10 ms.
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT WriteModeTable4128();
  HRESULT SetWindow4128(uint32_t w, uint32_t h, uint32_t right, uint32_t top);

  // What tests read back.
  const Sensor4128IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  // The trigger mode's part of the engine set-up: video runs the frames out, mode 1
  // stops them and arms the engine on the software trigger; results not looked at.
  void ApplyTriggerEngine();
  // 0xEC00 = 0, then the flush, then 0x0100 = 0xFFFF, each only after the previous.
  HRESULT RunContinuously();
  HRESULT Pulse();

  const Sensor4128IoRow& m_row;
  std::atomic<uint32_t> m_line_length{430};
  std::atomic<uint32_t> m_window_w{4128};
  std::atomic<uint32_t> m_window_h{2808};
};

}  // namespace ostrel::models::cooled_b

// The two small monochrome sensors on the first cooled board with the I/O block: the
// 720 x 540 sensor (chip id 0x287A) of TB01 and the 800 x 620 sensor (chip id 0x426A)
// of TB02. Both count lines of `lineLength` periods of a 74.25 MHz clock, take their
// frame rate from the precise value (742,500,000 / (L x precise) lines a frame) and
// time their exposure in the I/O block at 50 ticks a microsecond; every group of
// writes goes out as one bulk request of pairs, the sensor behind the camera's window
// registers 0x1000 + page. The two drivers are one class over a row each: the sensor
// registers, timing constants, window form and start-up tables are row columns.
//
// Not a row of CTb720 (the same 720 x 540 sensor without the I/O lines): the lines and
// frame rate come from the 74.25 MHz clock and the precise value, the I/O block times
// the exposure and every group is one bulk request of pairs, where CTb720 counts lines of
// L + 4 clocks at 50 MHz and releases frames by the frame count.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window or depth: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/config/implcfg.h"
#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// One sensor write: page << 8 | address = data.
struct SensorWrite720Io {
  uint16_t page_address;
  uint8_t data;
};
// A start-up table, sent in one bulk request, and the host's wait after it.
struct StartTable720Io {
  std::span<const SensorWrite720Io> writes;
  uint32_t wait_ms = 0;
};
// A sensor row of the trigger switch: base + step x on (on = 0 free run, 1 trigger).
struct TriggerRow720Io {
  uint16_t page_address;
  uint8_t base;
  uint8_t step;
};

struct Sensor720IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  // ---- Timing ----
  uint32_t offset_us = 0;        // K: the exposure the readout adds
  uint32_t margin = 0;           // M: lines between the shutter and the frame end
  uint32_t frame_limit = 0;      // the frame-length register's largest value
  uint32_t frame_min_extra = 0;  // frameLengthMin = window height + this
  uint32_t line_usb3 = 0;        // line length at 100 % bandwidth
  uint32_t line_usb2 = 0;
  uint32_t line_initial = 0;       // lineLength and its base before the first bandwidth
  uint32_t frame_min_initial = 0;  // frameLengthMin before the first bandwidth
  // ---- Sensor registers (page << 8 | address); three-byte values low byte first ----
  uint16_t hold = 0;          // 1 before a timing update, 0 after
  uint16_t shutter = 0;       // lines from the frame end
  uint16_t frame_length = 0;
  uint8_t top_mask = 0;       // bits the top byte of the two carries
  uint16_t line_length = 0;   // low byte, then high byte
  uint16_t gain = 0;          // low 8 bits, then bit 8
  uint16_t release = 0;       // written 1 in the trigger switch, 0 after its 10 ms
  // ---- Window: sensor crop x, y, width, height (low byte, then the high bits) ----
  uint16_t window_mode = 0;   // = 3 before the crop
  uint16_t window_base = 0;   // x at +0 / +1, y +2 / +3, width +4 / +5, height +6 / +7
  uint32_t window_width_extra = 0;
  uint32_t window_height_add = 0;   // crop height = ((h + add) & mask) + extra
  uint32_t window_height_mask = 0;
  uint32_t window_height_extra = 0;
  uint16_t window_a600 = 0;
  uint16_t window_a800 = 0;
  bool x_from_right = false;  // the crop's x counted from the right edge, else y from the bottom
  // ---- Trigger switch: standby, release, [hold], the rows, [hold off], operating ----
  bool trigger_held = false;
  TriggerRow720Io trigger_rows[2]{};
  // ---- Start-up ----
  bool standby_first = false;     // sensor standby before everything else
  uint8_t depth_after_tables = 0; // the depth register after this many tables
  std::span<const StartTable720Io> start{};
};

extern const Sensor720IoRow kTB01;
extern const Sensor720IoRow kTB02;

inline constexpr double kClock720Io = 74.25;   // sensor clocks per microsecond
inline constexpr double kIoClock720Io = 50.0;  // I/O block ticks per microsecond
inline constexpr uint32_t kFrameClock720Io = 742500000;  // clock x 10: precise is fps x 10

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor register page:address = data through the camera's window.
HwList& Sensor720Io(HwList& list, uint16_t page_address, uint8_t data);

// The start-up table as one list of sensor rows.
HwList StartList720Io(const StartTable720Io& table);

// Line length of percentage p (0 counts as 1) of the link's 100 % length; at most
// 0xFFFE, at least 2, even.
uint32_t LineLength720Io(const Sensor720IoRow& row, uint8_t percent, bool usb3);
// Hold, the two line-length bytes, hold off.
HwList LineLengthList720Io(const Sensor720IoRow& row, uint32_t line_length);

struct Timing720Io {
  uint32_t line_length = 0;
  uint32_t line_length_base = 0;
  uint32_t frame_min = 0;
  uint32_t window_height = 0;
  uint32_t precise = 0;
};
// Frame-rate bounds in tenths of a frame per second. The highest is 742,500,000 /
// (frameLengthMin x L), 0 while either is 0; the lowest is 742,500,000 / (base x
// 0xFFFFFE) + 1 with the product in 64 bits (in 32 bits TB02's 1300 wraps to a third
// of a frame a second), 1 while the base is 0.
uint32_t PreciseMax720Io(const Timing720Io& t);
uint32_t PreciseMin720Io(const Timing720Io& t);

struct Exposure720Io {
  uint32_t lines = 0;
  uint32_t frame = 0;    // frame length in lines
  uint32_t shutter = 0;  // lines from the frame end
  uint32_t ticks = 0;    // I/O ticks of t - K, saturated at 32 bits
  uint32_t readout = 0;  // I/O ticks of the window's readout
  HwList list;           // the 13 rows, one bulk request
};
// Exposure of `time_us`: lines = (t - K) x 74.25 / L + 0.5 (t below K counts as K; a
// line length of 0 counts one line; 2^32 or more counts 0; at least 1); frame length
// 742,500,000 / (L x precise), at least frameLengthMin (a divisor of 0 takes the
// minimum); a shutter that leaves fewer than M lines lengthens the frame to lines + M
// (at most the register's limit) with shutter M.
Exposure720Io ExposureOf720Io(const Sensor720IoRow& row, uint32_t time_us, const Timing720Io& t);

// trunc(log10(g / 100) x 200), gains below 100 % as 100 %.
uint16_t GainCode720Io(uint32_t gain_percent);
HwList GainList720Io(const Sensor720IoRow& row, uint32_t gain_percent);

struct Ring720Io {
  uint16_t frames = 0;  // kept for the real-time switch
  HwList ring;          // 0xB600-0xBE00, one bulk request
  uint16_t packing_word = 0;  // 0x5C00
  uint16_t packing_rows = 0;  // 0x5E00
};
// The frame ring of a w x h window (frame bytes + 4096 in 512,000,000 bytes) and the
// line packing in 16-pixel (8-bit) or 8-pixel (deep) units.
Ring720Io RingOf720Io(uint32_t w, uint32_t h, bool deep, bool realtime);

// The sensor crop and the camera's window registers 0xA200-0xA800 (13 rows).
HwList WindowList720Io(const Sensor720IoRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The region rule: 16-column, 4-row grid at least 256 x 32; all zero the whole frame.
RoiRect AlignRoi720Io(const Sensor720IoRow& row, const RoiRect& rect);

// The sensor's free-run (0) or trigger (1) setting, one bulk request.
HwList SensorTriggerList720Io(const Sensor720IoRow& row, uint8_t on);

// ---- Driver ----------------------------------------------------------------------------

class CTb720Io : public CooledBModel<CTb720Io>, public CIoUsb {
 public:
  CTb720Io(const Sensor720IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb720Io() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  // SetWindow720 (TB01) and SetWindow800 (TB02): the row's crop and camera window, then
  // the ring and the flush.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames720(uint32_t w, uint32_t h);
  HRESULT ApplySensorTriggerMode720(uint8_t on);

  // What tests read back.
  const Sensor720IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  Timing720Io Timing() const;

  const Sensor720IoRow& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_line_length_base;
  std::atomic<uint32_t> m_frame_min;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::cooled_b

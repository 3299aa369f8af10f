// Camera 150F (CModel150F, product ids 0x150F and its USB 2 twin 0x1510): a 1600 x 1100
// sensor on chip id 0x432A programmed only through bridge triples (register 0x1000 +
// page, address << 8 | data, in bulk triple lists), whose exposure, frame period,
// strobe and trigger are timed by the camera's FPGA at 50 ticks a microsecond. Sensor
// lines count at the pixel clock of 74.0371 MHz.
//
// The bodies below are free functions over the values they need, so the other members
// of the bridge-triple family (a longer shutter margin, another trigger-register word,
// further windows) call them with their own numbers:
// - the exposure's computation (lines from t - offset, frame length from the precise
//   value, shutter counted back, FPGA ticks) and its two lists (the sensor's shutter and
//   frame length inside the hold; the FPGA's timing engine);
// - the strobe delay and duration in ticks as the exposure leaves them;
// - the window list, the frame-memory ring, the line length list, the trigger-sync list;
// - the start-up tables.
//
// Every tick count is computed in 64 bits and saturates at its 32-bit registers; no
// formula divides by a precise value or a line length of 0 (the frame runs at its
// shortest frame until both are known); an exposure at or below the offset is 0 ticks
// and one line, never t - offset wrapped.
//
// Not a row of CModel1513 (model_1513.h), whose 1600 x 1100 members run at the same clocks
// on the page window: these bridge-triple bodies are virtual here, so CModel14D9 and
// uncooled_c's 1511 derive and CModel1455 calls the exposure, where 1513's rows size memory
// and line length by pixel format and set a readout mode.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kPixelClock150F = 74.0371;          // sensor line clocks a microsecond
inline constexpr uint32_t kFrameNumerator150F = 740371000;  // pixel clock in Hz x 10
inline constexpr uint32_t kCaps150F = 0x30000043;
inline constexpr uint16_t kWidth150F = 1600;
inline constexpr uint16_t kHeight150F = 1100;
inline constexpr uint32_t kMaxFrameLines150F = 0xFFFFFF;    // the sensor's 24-bit frame length

// The I/O block of these cameras: the I/O-line design's registers with the triggered
// frame's ticks at 0xEC0C / 0xEC25.
inline constexpr uncooled_a::IoLineRow kIoLine150F{.readout = {{0xEC0C, 0xEC25, 0}}};

// Sensor page `page` address `address` = `data` through the bridge.
constexpr HwTriple BridgeTriple(uint8_t page, uint8_t address, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + page), uint16_t(address << 8 | data)};
}
// The sensor's update hold is page 2 address 0x34: a group inside it takes effect in one
// frame.
inline constexpr uint8_t kHold150F = 0x34;

// A 24-bit sensor value as three bytes, low first, from `first` on `page`.
HwList& BridgeBytes3(HwList& list, uint8_t page, uint8_t first, uint32_t value);
// A sensor value as its low byte at `address` and its bits 8 and up (`high_mask`) at the
// next address.
HwList& BridgeSplit(HwList& list, uint8_t page, uint8_t address, uint32_t value, uint32_t high_mask);

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs150F {
  uint32_t time_us = 0;
  uint32_t line_length = 0;          // L
  uint32_t precise = 0;              // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_min = 0;             // the shortest frame, lines
  uint32_t trigger_frame_lines = 0;  // one triggered frame, lines
  uint32_t margin = 12;              // the shutter's margin, lines
  uint32_t offset_us = 5;            // taken off t before lines and ticks
  double io_clock = 50.0;            // FPGA ticks a microsecond
  // The sensor's line clock and frame-length register of the bridge-triple member.
  double pixel_clock = kPixelClock150F;            // line clocks a microsecond
  uint32_t frame_numerator = kFrameNumerator150F;  // pixel clock in Hz x 10
  uint32_t max_frame_lines = kMaxFrameLines150F;   // the widest frame length the sensor holds
  uint32_t long_shutter = 0;  // the shutter line of an exposure past the frame; 0: the margin
};

struct Exposure150F {
  uint32_t lines = 0;       // at least 1
  uint32_t rate_frame = 0;  // the frame length the precise value asks, at least vmax_min
  uint32_t vmax = 0;        // the frame length written (at most 24 bits)
  uint32_t shs = 0;         // the shutter line
  uint64_t expo_ticks = 0;
  uint64_t offset_ticks = 0;
  uint64_t frame_ticks = 0;  // one triggered frame
  uint64_t period_ticks = 0; // 10,000,000 / precise microseconds; 0 without a precise value
  friend bool operator==(const Exposure150F&, const Exposure150F&) = default;
};

// Lines = round((t - offset) x 74.0371 / L) (0 past 32 bits or for L 0), at least 1; the
// frame length from the precise value; shutter = vmax - lines below vmax - margin, else
// vmax = lines + margin (24 bits at most) with the shutter at the margin.
Exposure150F ExposureOf150F(const ExposureInputs150F& in);
// Inside the hold: the shutter at page 4 addresses 0x40-0x42 and the frame length at
// page 2 addresses 0xD4-0xD6, low byte first (8 triples).
HwList ShutterList150F(uint32_t shs, uint32_t vmax);
// The timing engine: exposure, offset, triggered frame, frame period ticks and the
// shutter line (9 triples).
HwList EngineList150F(const Exposure150F& e);

// The strobe delay: in trigger mode the delay itself; in video mode counted back from the
// exposure start (shutter + 4 lines), 1 tick when the delay reaches past it.
uint64_t StrobeDelayTicks150F(bool trigger, uint32_t delay_us, uint32_t shs, uint32_t line_length, double io_clock);
// The strobe duration: in video mode at most one frame less a microsecond.
uint64_t StrobeDurationTicks150F(bool trigger, uint32_t duration_us, uint32_t vmax, uint32_t line_length,
                                 double io_clock);

// The gain code (tenths of a decibel, gains below 100 % as 100 %) at page 7 addresses
// 0x14 (bits 0-7) and 0x15 (bit 8) inside the hold.
HwList GainList150F(uint32_t gain_percent);
// The conversion gain of these bridge sensors: 0x1007 = 0x1001 for high (any non-zero
// value), else 0x1000; the write's result. Shared with later drivers on the bridge.
HRESULT ConvGain1007(RegisterPort& port, int32_t high);

// ---- Window, frame memory, line length ----------------------------------------------------

// The sensor window on page 3 (x, y, w + 16, h + 8 low byte first, 13 and 12 bits), the
// output size and the FPGA's crop words (13 triples).
HwList SensorWindowList150F(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The line length at 100 %: 640 on USB 3, else 3200 (6400 deep).
uint32_t BaseLine150F(bool usb3, bool deep);
// The line length at page 2 addresses 0xD8 / 0xD9 inside the hold.
HwList LineLengthList150F(uint32_t line_length);
// The trigger-sync list: standby, page 2 0x0C = 1, inside the hold page 6 0x00 = on and
// page 4 0x30 = `readout_word` + 2 x on, standby off (7 triples).
HwList TriggerSyncList150F(bool on, uint8_t readout_word = 0x31);

// ---- Start-up ------------------------------------------------------------------------------

// A sensor set-up table of N rows: `head` first and `tail` last; between them placeholder
// rows at addresses 0xF0-0xFF of the pages `first` to `last`, in ascending page order,
// which no operation of these drivers writes (their values are the sensor maker's and
// come with its register documentation).
template <size_t N, size_t H, size_t T>
constexpr std::array<HwTriple, N> BridgeSetUpTable(const std::array<HwTriple, H>& head,
                                                   const std::array<HwTriple, T>& tail, uint8_t first, uint8_t last) {
  static_assert(N > H + T + 1);
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < H; ++i) t[i] = head[i];
  constexpr size_t kFill = N - H - T;
  for (size_t i = 0; i < kFill; ++i) {
    const uint8_t page = uint8_t(first + i * (last - first) / (kFill - 1));
    t[H + i] = BridgeTriple(page, uint8_t(0xF0 + i % 16), 0);
  }
  for (size_t i = 0; i < T; ++i) t[N - T + i] = tail[i];
  return t;
}

// The sensor's set-up: 164 sensor rows over pages 0x02-0x19 and a 5 ms camera pause.
std::span<const HwTriple> StartTable150F();
// Page 4 0x20/0x21/0x24/0x25 and a 10 ms camera pause.
std::span<const HwTriple> StartClocks150F();
// The depth word and the sensor's fixed rows after the clocks (12 triples).
HwList StartFixedList150F(bool deep);
// Page 2 0x3C, 0xE2, 0xE3 inside the hold.
std::span<const HwTriple> StartTail150F();

// ---- Driver --------------------------------------------------------------------------------

struct Row150F {
  FrameRow frame{};
};
extern const Row150F kCModel150F;

class CModel150F : public uncooled_a::UncooledModel<CModel150F>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel150F(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel150F() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O mix-in ----------------------------------------------------------------------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // Virtual: the family's members start their own sensor.
  virtual HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor between standby and run with its trigger mode; then 0xEC00 = on.
  // Virtual: a member of the family sends its own switch, which the trigger-mode change,
  // the start and the re-arm then use.
  virtual HRESULT SetTriggerSync(bool on);
  // Virtual: the members' windows differ in margins and registers.
  virtual void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint32_t vmax() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t shs() const { return m_shs.load(std::memory_order_relaxed); }
  uint32_t trigger_frame_lines() const { return m_trigger_frame_lines.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }

 protected:
  HRESULT WriteStrobe();
  HRESULT WriteStrobeDelayNow();
  HRESULT WriteStrobeDurationNow();

  const Row150F& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_window_w{kWidth150F};
  std::atomic<uint32_t> m_window_h{kHeight150F};
  std::atomic<uint32_t> m_vmax_min{1172};
  std::atomic<uint32_t> m_shs{12};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_trigger_frame_lines{1200};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
  uint8_t m_readout_word = 0x31;  // page 4 0x30 in free run; + 2 in trigger mode
};

}  // namespace ostrel::models::uncooled_c

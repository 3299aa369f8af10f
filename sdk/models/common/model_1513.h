// The 3200 x 2200 and 1600 x 1100 family on CSonyCmos with the I/O mix-in: CModel1513
// (monochrome 3200 x 2200 with a 2 x 2 binned 1600 x 1100 readout), CModel1483 (colour
// 1600 x 1100), CModel150D (colour 1584 x 1100) and CModel1481 (colour 3200 x 2200 with
// a 1584 x 1100 binned readout). The sensor counts lines of a 74.0371 MHz clock and is
// written through the FPGA's page window (0x1000 + page, offset << 8 | data) in bulk
// triple lists; the FPGA's engine counts exposure, read-out, frame period, strobe and
// sequencer in ticks of the 50 MHz I/O clock. The colour members carry a camera-side
// image processor and size their frame memory and line length by the pipeline's pixel
// format ("RAW12" two bytes, "RGB888" three bytes a pixel) where the monochrome member
// goes by high depth. One class over its rows: what sets the members apart (start
// tables, margins, read-out lines, base line lengths, window constants, the direction
// the sensor reads) is data.
//
// The arithmetic and the register lists are free functions so the members of the next
// designs that run the same sensor bodies call them with their own rows.
//
// Not a row of CModel150F (model_150f.h), the bridge-triple camera at the same clocks: the
// colour members size frame memory and line length by pixel format, the rows set a readout
// mode and read direction, and the sequencer takes a step count, where 150F has none of
// these.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes strobe, trigger,
// bandwidth or window: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kSensorClock1513 = 74.0371;        // sensor line clocks a microsecond
inline constexpr uint32_t kFrameNumerator1513 = 740371000;  // clock x 10,000,000
inline constexpr uint32_t kCaps1513 = 0x30000043;           // 0x40: trigger-mode bounds; 0x10000000: sequencer
inline constexpr uint32_t kExposureOffsetUs1513 = 5;        // the engine's exposure offset

// The engine's registers: exposure, offset, read-out (0xEC0C / 0xEC25), frame period and
// shutter line, all 32 bits; the sequencer and trigger block of the I/O design.
inline constexpr uncooled_a::IoLineRow kIoLine1513{.readout = {{0xEC0C, 0xEC25, 0}}};

// How a member counts its frame memory, line length and sample depth: by high depth
// (monochrome) or by the pipeline's pixel format (RAW12, RGB888).
enum class DepthRule1513 : uint8_t { kHighDepth, kPixelFormat };
inline constexpr uint8_t kFormatRaw12 = 2;
inline constexpr uint8_t kFormatRgb888 = 8;

// Where a member's read-out lines (the FPGA's time of one sensor read-out) come from:
// the window's height + `readout_add`, or the minimum frame length + `readout_add`.
enum class ReadoutRule1513 : uint8_t { kWindowHeight, kMinFrame };

struct Row1513 {
  std::string_view label;         // the roster's frame row
  DepthRule1513 depth = DepthRule1513::kHighDepth;
  uint8_t resolutions = 1;
  uint32_t initial_w = 0, initial_h = 0, initial_min_frame = 0, initial_readout = 0;
  // The exposure: shutter line minimum at index 0 and 1, the margin below the frame
  // length that lengthens the frame.
  uint32_t shs_min[2] = {12, 12};
  uint32_t margin = 12;
  ReadoutRule1513 readout = ReadoutRule1513::kWindowHeight;
  uint32_t readout_add = 60;
  uint32_t readout_binned = 0;    // fixed read-out lines at index 1 (0: the rule)
  uint32_t min_frame_add = 56;    // minimum frame length = window height + this ...
  uint32_t min_frame_binned = 0;  // ... or this at index 1
  // Base line lengths at 100 %: USB 3 at index {0, 1} as {8 bits, deep}; USB 2 at index
  // {0, 1} doubled when deep; tripled in RGB888.
  uint16_t usb3[2][2] = {{640, 1280}, {480, 632}};
  uint16_t usb2[2] = {6580, 3568};
  bool tuning_byte = false;       // the line-length dependent tuning byte on page 8
  // Window: 0x0A00 / 0x0B00 at full resolution; the vertical size rounded up to 16; at the
  // binned index the FPGA crops at x / 4 + `crop_x_add`, y + 16.
  uint16_t window_a = 2, window_b = 20;
  bool height_round16 = false;
  uint16_t crop_x_add = 1;
  // The region's start: x counted from the right edge (sensor reads right to left), y
  // counted from the bottom at index 0 (sensor reads bottom up).
  bool x_from_right = false;
  bool y_from_bottom = false;
  std::span<const HwTriple> table_a, group_c_tail;  // group C after its 0x0200 row
  uint8_t readout_mode[2][3] = {{0x00, 0x0C, 0x08}, {0x11, 0x0E, 0x0A}};  // page 2 0x3C, 0xE2, 0xE3
  uint8_t sync_base = 0x31;       // page 4 0x30 = this + 2 x on
  bool binned_readout_mode = false;  // SetReadoutMode's 0x0400 and the binned window at index 1
  bool pulse_one_list = false;    // the start's software pulse as one list (else three writes)
  uint16_t isp_demosaic = 0;      // the processor's start (Bayer code 4); 0: none
};

extern const Row1513 kCUc07;  // CModel1513
extern const Row1513 kCUc09;  // CModel1483
extern const Row1513 kCUc10;  // CModel150D
extern const Row1513 kCUc15;  // CModel1481

// The roster's frame row of `row` (open form O1, chip id, trailer F1, stop S1).
const FrameRow& FrameRowOf(const Row1513& row);

// ---- Arithmetic -----------------------------------------------------------------------

// What the exposure reads, taken once per call.
struct ExposureInputs1513 {
  uint32_t time_us = 0;
  uint32_t line_length = 640;
  uint32_t precise = 0;     // frames per second x 10
  uint32_t min_frame = 0;   // vmaxMin
  uint32_t window_h = 0;
  uint8_t index = 0;
};
struct Exposure1513 {
  uint32_t lines = 0;
  uint32_t rate_frame = 0;     // vmax from the frame rate, before the margin rule
  uint32_t frame = 0;          // vmax
  uint32_t shutter = 0;        // shs
  uint32_t readout_lines = 0;  // triggerFrameLines
  uncooled_a::EngineTiming engine;
  HwList list;                 // the 17 rows: sensor hold group, then the engine
};
// t - 5 microseconds (0 below 5: no ticks, the shortest line count), lines rounded at
// the sensor clock and at least 1 (a line length of 0 divides nothing), the frame length
// 740,371,000 / (L x precise) at least the minimum (precise or L 0: the minimum), the
// shutter counted back unless lines reach the frame less the margin, where the frame
// becomes lines + margin (at most 24 bits); engine ticks saturated at 32 bits.
Exposure1513 ExposureOf1513(const Row1513& row, const ExposureInputs1513& in);

// The gain code in 0.1 dB (floored at 100 %) on page 7 offsets 0x14 / 0x15 inside the hold.
HwList GainList1513(uint32_t gain_percent);

// Depth and format of a member's frame, as the pipeline holds them.
struct Format1513 {
  bool deep = false;
  uint8_t format = 0;
};
bool Raw12Of(const Row1513& row, Format1513 f);   // two bytes a sample
bool Rgb888Of(const Row1513& row, Format1513 f);  // three bytes a pixel

// The minimum frame length of a window height at `index`.
uint32_t MinFrame1513(const Row1513& row, uint8_t index, uint32_t window_h);
// The read-out lines at `index`.
uint32_t ReadoutLines1513(const Row1513& row, uint8_t index, uint32_t window_h, uint32_t min_frame);
// The line length at 100 %.
uint32_t BaseLine1513(const Row1513& row, bool usb3, uint8_t index, Format1513 f);
// The tuning byte of page 8 offset 0x2B for line length L.
uint8_t TuningByte1513(uint32_t line_length);
// The line length's group inside the hold (with the tuning byte where the row has it).
HwList BandwidthList1513(const Row1513& row, uint32_t line_length);

// The frame-memory ring's five rows and the line-block rows 0x5A00 / 0x5C00.
struct Ring1513 {
  uint16_t count = 0;
  HwList bulk;
  HwList blocks;
};
Ring1513 ConfigDdrFrames1513(const Row1513& row, uint32_t w, uint32_t h, Format1513 f, bool realtime);

// The window group: the sensor's window on page 3 with the FPGA's output size and start,
// or at the binned index the FPGA crop of the sensor's full binned frame.
HwList SensorWindow1513(const Row1513& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The read-out mode group (hold, page 2 0x3C, 0xE2, 0xE3, release; 0x0400 on the binned
// member).
HwList ReadoutModeList1513(const Row1513& row, uint8_t index);
// The trigger-sync group: standby, stop, hold, the sensor's trigger mode, the read-out
// setting, release, standby off.
HwList TriggerSyncList1513(const Row1513& row, bool on);
// The region's sensor start from an aligned region in a frame of `width` x `height`.
struct Start1513 {
  uint32_t x = 0, y = 0;
};
Start1513 RegionStart1513(const Row1513& row, uint8_t index, const RoiRect& r, uint32_t width, uint32_t height);

// The strobe's ticks: the delay counted back from the shutter start in video mode (1 tick
// at or past it), the duration cut to the frame less 1 us in video mode; both saturated
// at 32 bits.
uint64_t StrobeDelayTicks1513(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t us);
uint64_t StrobeDurationTicks1513(bool trigger, uint32_t frame, uint32_t line_length, uint32_t us);

// Precise bounds (frames per second x 10).
uint32_t MaxPrecise1513(bool trigger, uint32_t readout_lines, uint32_t line_length, uint32_t min_frame);
uint32_t MinPrecise1513(bool trigger, uint32_t line_length, uint32_t base_line);

// The start's last step on the designs that, in a trigger mode, fire one 100 us frame by
// software trigger before the real exposure and trigger source come back: the sensor's
// trigger switch, the software source written (the kept one unchanged), the short
// exposure, the pulse in `pulse`, exposure and gain again, the kept source; then 0xEE00 =
// 1 and the frame-memory flush, whose result is the start's. A failed switch, pulse or
// source ends the start with its failure.
template <class D>
HRESULT StartWithTriggerShot(D& d, const uncooled_a::IoLineRow& io, uncooled_a::PulseForm pulse) {
  CIoUsb& lines = d;
  if (d.m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    HRESULT hr = d.SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    (void)lines.WriteTriggerSource(io.software_source);
    (void)d.SetExpoTimeInternal(100);
    hr = uncooled_a::SendSoftwarePulse(*lines.m_device, io, pulse);
    if (FAILED(hr)) return hr;
    (void)d.CallExpoProcBoth();
    if (FAILED(hr = lines.SetTriggerSource(lines.m_trigger_source))) return hr;
    win::SleepMs(5);
  }
  (void)WriteRegister(&d, 0xEE00, 1);
  return d.DdrFlush();
}

// ---- Driver ----------------------------------------------------------------------------

class CModel1513 : public uncooled_a::UncooledModel<CModel1513>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel1513(const Row1513& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1513() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerNumber(uint32_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // ---- I/O slots ---------------------------------------------------------------------
  HRESULT SetStrobeDelayTime(int32_t us) override;
  HRESULT SetStrobeDuration(int32_t us) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // Own operations.
  HRESULT SetTriggerSync(bool on);
  void WriteReadoutMode();
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row1513& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  Format1513 format() { return {PlbIsHighDepth(), m_pixel_format}; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t shutter() const { return m_shutter.load(std::memory_order_relaxed); }
  uint32_t readout_lines() const { return m_readout.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  HRESULT WriteStrobe(uint16_t high, uint64_t ticks);
  HRESULT StrobeWrites();
  void ConfigDdrFrames(uint32_t w, uint32_t h);
  void ReconfigureFormat();

  const Row1513& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_base_line{640};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_shutter{12};
  std::atomic<uint32_t> m_readout;
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c

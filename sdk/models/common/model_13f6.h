// Camera 13F6 (CPid13F6, colour with the camera-side image processor and a frame memory),
// USB 2 twin 0x13F7: the 2688 x 1520 sensor with chip id 0x464A, programmed on its own I2C
// addresses (0x3000 and up, 8-bit values) while the FPGA makes the line and frame timing
// from a 50 MHz clock: the line length HMAX and the frame length VMAX are FPGA registers,
// and HMAX and the FPGA's exposure ticks share one unit. One readout (index 0).
//
// Arithmetic as free functions over the values they read (no register traffic): the
// exposure's shutter, frame length and tick counts, the gain code, the line length, the
// sensor window and output words, the region grid. The frame memory is camera 14D9's
// (uncooled_c::DdrFrames5Of); its ring goes out as one bulk pair request here.
//
// The FPGA's register numbers are the row's: the same sensor programming runs on a board
// with another register map, which adds a row; so are what the FPGA's timing words count,
// whether the board has a frame memory and a sequencer, its line lengths and its
// transfer word.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the width their
// registers carry (the rest of the frame never goes below 0); no division by a precise
// value or a line length of 0 (the frame is then the VMAX floor, the lines 0); a gain below
// 100 % counts as 100 %. A refused frame-memory or line-length write is answered and the
// frame rate left as it was.
//
// Not a row of CPid1408 (model_1408.h), the same register style (sensor on its own
// addresses from 0x3000, timing in the FPGA): the 0x464A sensor's exposure, gain code,
// window and region grid at a 50 MHz unit with 14D9's frame memory, where the 0x178B
// cameras count 27 MHz and 1408's features follow its revision word.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kClock13f6 = 50.0;                  // the timing clock, MHz: HMAX periods and FPGA ticks
inline constexpr uint32_t kFrameNumerator13f6 = 500000000;  // the clock x 10 (precise is frames per second x 10)
inline constexpr uint32_t kCaps13f6 = 0x30000803;
inline constexpr uint32_t kWidth13f6 = 2688;
inline constexpr uint32_t kHeight13f6 = 1520;
inline constexpr uint32_t kShutterMargin13f6 = 6;      // lines between the shutter and the frame's end
inline constexpr uint32_t kStartLinesBase13f6 = 2400;  // 0xEC30 / 0xEC31 count (SHS + this) lines
inline constexpr uint32_t kWindowRowsMax13f6 = 1604;   // the sensor's window end row, at most

// What the FPGA's start-line words (0xEC30 / 0xEC31) and its three frame-end words count.
enum class Timing13f6 : uint8_t {
  kRestOfFrame,  // (SHS + 2400) x HMAX; the frame's ticks past the exposure
  kFrameFloor,   // HMAX x SHS; HMAX x the VMAX floor
};

// The FPGA registers the sensor programming writes, by role.
struct FpgaMap13f6 {
  uint16_t clear = 0x0400;       // written 0 first by the start
  uint16_t generation = 0x0100;  // frame generation: 0xFFFF running, 0 stopped (trigger, standby)
  uint16_t vmax_high = 0x0500, vmax_low = 0x0600;
  uint16_t ticks_high = 0xEC06, ticks_low = 0xEC10;  // exposure ticks E
  uint16_t hmax = 0x0700;
  // Output width / 4 and height, then two crop words with their values.
  std::array<uint16_t, 4> output{0x0800, 0x0900, 0x0A00, 0x0B00};
  std::array<uint16_t, 2> crop{2, 20};
  std::array<uint16_t, 2> packing{0x5A00, 0x5C00};
  Timing13f6 timing = Timing13f6::kRestOfFrame;
  std::array<uint16_t, 3> frame_end{0xEC24, 0xEC0C, 0xEC25};  // bits 32-47, 16-31, 0-15
};

// The I/O block at 50 ticks a microsecond; the software pulse goes as one pair request, and
// a continuous count leaves the sensor's trigger mode.
inline constexpr uncooled_a::IoLineRow kIoLine13f6{.ticks_per_us = kClock13f6,
                                                   .form = uncooled_a::IoListForm::kPairs,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

struct Row13f6 {
  FrameRow frame{};
  FpgaMap13f6 map{};
  uint32_t blank_lines = 70;  // the VMAX floor is the window height + this
  // Line lengths at 100 %: {8 bits, high depth} on the USB 3 and the USB 2 record.
  std::array<uint32_t, 2> usb3_base{348, 672};
  std::array<uint32_t, 2> usb2_base{4200, 8400};
  std::span<const Step> start{};  // InitSensor on this row's register map
  uncooled_a::IoLineRow io = kIoLine13f6;
  // Without frame memory the window and the bandwidth write only the line packing (1024-byte
  // blocks) and real time is the base's 0xB000; without a sequencer its operations are not
  // implemented and leaving trigger mode applies no exposure again.
  bool frame_memory = true;
  bool sequencer = true;
  // The bandwidth's transfer word after the line length: {8 bits, high depth} by record;
  // register 0: none.
  uint16_t transfer = 0;
  std::array<uint16_t, 2> usb3_transfer{};
  std::array<uint16_t, 2> usb2_transfer{};
};
// The frame row of a row (the catalogue-wide tools read rows through it).
inline const FrameRow& FrameRowOf(const Row13f6& row) { return row.frame; }
const Row13f6& RowCPid13F6();  // records 580-581

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs13f6 {
  uint32_t time_us = 0;
  uint32_t hmax = 0;        // line length, 50 MHz periods
  uint32_t precise = 0;     // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_floor = 0;  // the shortest frame, lines
  uint32_t window_h = 0;
  Timing13f6 timing = Timing13f6::kRestOfFrame;
};

struct Exposure13f6 {
  uint32_t lines = 0;        // trunc(t x clk / HMAX + 0.5), at least 1
  uint32_t vmax = 0;         // the frame: from precise, at least the floor; lines + 6 past it
  uint32_t shs = 0;          // VMAX - lines, or 6 past the frame
  uint32_t ticks = 0;        // E = trunc(t x clk), saturated at 32 bits
  // kRestOfFrame: (SHS + 2400) x HMAX and (H - SHS + VMAX) x HMAX - E (0 below);
  // kFrameFloor: HMAX x SHS and HMAX x the VMAX floor. The first a 32-bit product, the
  // second at most 48 bits.
  uint32_t start_ticks = 0;
  uint64_t rest_ticks = 0;
  friend bool operator==(const Exposure13f6&, const Exposure13f6&) = default;
};

// The frame precise asks for: 500,000,000 / (precise x HMAX), at least the floor, which a
// precise value or HMAX of 0 answers.
uint32_t FrameLength13f6(uint32_t hmax, uint32_t precise, uint32_t vmax_floor);
Exposure13f6 ExposureOf13f6(const ExposureInputs13f6& in);
// The shutter inside the sensor's hold: 0x3001 = 1, 0x3058-0x305A = SHS (20 bits), 0x3001 = 0.
HwList ShutterList13f6(uint32_t shs);
// The nine timing pairs: VMAX, E, the start-line ticks, the frame-end ticks.
HwList TimingList13f6(const FpgaMap13f6& map, const Exposure13f6& e);
// A sequencer step: 0xEC52 = step, E, SHS (bits 0-15, 16-19), VMAX, HMAX x SHS.
HwList SequencerExposureList13f6(uint32_t step, const Exposure13f6& e, uint32_t hmax);

// ---- Gain -------------------------------------------------------------------------------

// trunc(200 / 3 x log10(g / 100)): 0.3 dB steps.
uint16_t GainCode13f6(uint32_t gain_percent);
// The code inside the hold: 0x30E8 (bits 0-7), 0x30E9 (bits 8-10).
HwList GainList13f6(uint32_t gain_percent);
// The sequencer's gain: 0xEC52 = step, 0xEC43 = the code.
HwList SequencerGainList13f6(uint32_t step, uint32_t gain_percent);

// ---- Line length, window --------------------------------------------------------------------

// The line length at 100 % and the transfer word by record and depth.
uint32_t BaseLine13f6(const Row13f6& row, bool usb3, bool deep);
uint16_t TransferWord13f6(const Row13f6& row, bool usb3, bool deep);
// Without frame memory: the line packing's two words (rest x 256 + whole 1024-byte blocks,
// then blocks x height) at the map's packing registers.
HwList LinePackingList13f6(const FpgaMap13f6& map, uint32_t w, uint32_t h, bool deep);
// The sensor's window: 17 pairs (x + 36, w + 24, h + 6, y + 60, the end row f = h + y + 14 at
// most 1604, 0x30CE = 100 from 104 rows).
HwList SensorWindowList13f6(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The FPGA's output: width / 4, height and the two crop words.
HwList OutputList13f6(const FpgaMap13f6& map, uint32_t w, uint32_t h);
// The depth switch in standby: 0x3000 = 1, 0x3001 = 1, 0x3050 and 0x319D = deep, 0x3001 = 0,
// 0x3000 = 0.
HwList DepthList13f6(bool deep);

// Left and right on 48 columns, top and bottom on 4 rows; at least 320 x 372.
inline constexpr RoiGrid kRoiGrid13f6{.column_step = 48, .row_step = 4, .min_width = 320, .min_height = 372};

// The start's sensor lists (register, value) as WriteSonyI2CList takes them, 0xFFFF a
// host wait: standby and reset, the clocks, lists C (34 pairs) and D (93 pairs).
std::span<const uint16_t> StartList13f6(uint8_t which);

// ---- Start steps --------------------------------------------------------------------------

// Driver sources and bodies of the class's step lists.
namespace steps13f6 {
inline constexpr uint8_t kSrcMode = 1;
inline constexpr uint16_t kBodyPowerUp = 1;  // standby and reset, 5 ms
inline constexpr uint16_t kBodyClocks = 2;   // the clock rows, 5 ms
inline constexpr uint16_t kBodyWindow = 3;   // the whole window
inline constexpr uint16_t kBodyListC = 4;
inline constexpr uint16_t kBodyListD = 5;
inline constexpr uint16_t kBodyIsp = 6;      // the processor: Bayer code 4, demosaic 4
inline constexpr uint16_t kBodyTriggerOn = 7;
inline constexpr uint16_t kBodyTriggerOff = 8;
inline constexpr uint16_t kBodySource = 9;   // the kept trigger source written again
inline constexpr uint16_t kBodyEnter = 10;   // trigger modes 1 and 2
inline constexpr uint16_t kBodyLeave = 11;   // video mode

constexpr Step Ret(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
}  // namespace steps13f6

// InitSensor on `map`: the frame generation stopped and the depth set (each failure ends the
// start), standby and the clocks, the sensor's depth (not looked at), the whole window,
// lists C and D (a failure ends the start), then, not looked at: standby off, 10 ms, the
// frame generation running, the processor, 0xEE00 = 1; in a trigger mode the trigger on,
// the kept source, 5 ms and the flush. The start answers 0 once it got that far. A row
// keeps its own copy (a constexpr array) for its map.
constexpr auto StartSteps13f6(const FpgaMap13f6& map) {
  using namespace steps13f6;
  return std::array{
      Ret(step::Write(map.clear, 0)),
      Ret(step::Write(map.generation, 0)),
      Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
      step::Body(kBodyPowerUp, OnFail::kReturn),
      step::Body(kBodyClocks, OnFail::kReturn),
      Step{.kind = StepKind::kSonyI2c, .reg = 0x3050, .src = step_src::kDepth, .fail = OnFail::kIgnore},
      Step{.kind = StepKind::kSonyI2c, .reg = 0x319D, .src = step_src::kDepth, .fail = OnFail::kIgnore},
      Ign(step::Body(kBodyWindow)),
      step::Body(kBodyListC, OnFail::kReturn),
      step::Body(kBodyListD, OnFail::kReturn),
      Ign(step::I2c(0x3000, 0x00)),
      step::Wait(10),
      Ign(step::Write(map.generation, 0xFFFF)),
      Ign(step::Body(kBodyIsp)),
      Ign(step::Write(0xEE00, 1)),
      step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
      Ign(step::Body(kBodyTriggerOn)),
      Ign(step::Body(kBodySource)),
      step::Wait(5),
      Ign(step::DdrFlush()),
      step::Result0(),
  };
}

// ---- Driver -----------------------------------------------------------------------------

class CPid13F6 : public uncooled_a::UncooledModel<CPid13F6>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid13F6(const Row13f6& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13F6() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The board thermometer in tenths of a degree; unreadable: E_FAIL, the value untouched.
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return EnableTrigger(on); }
  // Count 0: the trigger off and on again under the legacy stop; the stream is started
  // again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // Own operations. The trigger enable: sensor standby, frame generation stopped (on) or
  // running (off), standby off, 0xEC00; the first failure is answered.
  HRESULT EnableTrigger(bool on);
  // The window kept, the sensor's window list (not answered), the output words and the
  // frame memory.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring in one bulk pair request (not answered), its count kept, then the two packing
  // words; the last one answers.
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // The frame memory, or without one the line packing; the last write answers.
  HRESULT WritePacking(uint32_t w, uint32_t h);

  const Row13f6& row() const { return m_row; }
  uint32_t line_length() const { return m_hmax.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_floor() const { return m_vmax_floor.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  ExposureInputs13f6 Inputs(uint32_t time) const;

  const Row13f6& m_row;
  std::atomic<uint32_t> m_hmax{340};
  std::atomic<uint32_t> m_window_w{kWidth13f6};
  std::atomic<uint32_t> m_window_h{kHeight13f6};
  std::atomic<uint32_t> m_vmax_floor{1616};
  std::atomic<uint32_t> m_base_line{340};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e

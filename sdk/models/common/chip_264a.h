// The cameras on the sensor with chip id 0x264A (or its 0x264B revision), on the sensor
// programming of Ua11 (2048 x 1536, binned 1024 x 768) or Ua14 (2448 x 2048, binned
// 1224 x 1024): the two monochrome cameras and the colour boards with an image processor
// (Oc04 on Ua11's, Oc07 on Ua14's), whose processor row adds its set-up at the end of the
// start, the 0x121E thermometer on every firmware and the trailer of the processor's
// firmware. The sensor sits behind the camera's window (register 0x1000 + page, value
// address << 8 | data), lines of L clocks at 49.078 per microsecond, the frame count in
// 0x0A00 (0 stops, 0xFFFF runs); FPGA version words 0x0500-0x0FFF add the readout-mode
// register 0x2000 and, on the monochrome cameras, a 60-byte trailer and the 0x121E
// thermometer.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

// The open of the 0x264A boards (and the image-processing twins of the same chip): either
// chip id at 0xFFFF every 100 ms for 2 s, then the revision byte and the version word at
// 0xFEFF, whose read decides the open.
inline constexpr uint16_t kChipId264a = 0x264A;
inline constexpr uint16_t kChipId264b = 0x264B;
extern const OpenForm kOpenUsb264aFpga;

// The version words that carry the readout-mode register, the long trailer and the
// second thermometer.
constexpr bool VersionInRange264a(uint16_t version) { return version >= 0x0500 && version <= 0x0FFF; }

// Four bytes after the pixels below 0x0500 and from 0x1000, sixty in between; never
// decoded (the 0x1252 camera's boards send the same).
inline constexpr VersionedTrailer kTrailer264a[] = {
    {0, kTrailerPlus4[0].form},
    {0x0500, {.length = 60, .decodes = false, .stored = false, .preset = true}},
    {0x1000, kTrailerPlus4[0].form}};

enum class Model264a : uint8_t { kUa11, kUa14 };

struct Row264a {
  FrameRow frame{};
  Model264a model = Model264a::kUa11;  // the sensor programming: start tables and line lengths
  uint32_t width = 0;          // resolution 0; the binned resolution is half of it
  uint32_t height = 0;
  uint32_t binned_frame = 0;   // the fixed frame length of the binned resolution
  bool binned_pair_by_pair = false;  // the binned window's pairs one by one, each failure passed over
  bool binned_past_index_1 = false;  // every index but 0 reads out binned
  // The board's image processor, or none: its set-up (written by the driver, the first
  // refused write answered) ends the start, and the board reads the 0x121E thermometer
  // on every firmware.
  const onboard_isp::ProcessorRow* processor = nullptr;
};

// The sensor side of a board on Ua11's or Ua14's programming.
constexpr Row264a Row264aOf(Model264a model, const FrameRow& frame) {
  const bool ua11 = model == Model264a::kUa11;
  return {.frame = frame,
          .model = model,
          .width = ua11 ? 2048u : 2448u,
          .height = ua11 ? 1536u : 2048u,
          .binned_frame = ua11 ? 814u : 1070u};
}

extern const Row264a kUa11;
extern const Row264a kUa14;

inline constexpr uint32_t kInitialLine264a = 736;
inline constexpr double kLineClock264a = 49.078;  // clocks per microsecond of the line length

// ---- Tables and step lists the chip's relatives share ----------------------------------

inline constexpr uint16_t kFrames264a = 0x0A00;  // the frame count: 0 stops, 0xFFFF runs
// The driver's body that writes the readout mode of the current resolution.
inline constexpr uint16_t kReadoutModeBody264a = 1;

// After the id: the revision byte, then the version word at 0xFEFF, whose read is answered.
inline constexpr OpenTailStep kOpenTail264a[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

inline constexpr ListTriple kPrefix264a[] = {step::Pair(0x1002, 0x8916), step::Pair(0x1002, 0x8A00),
                                             step::Pair(0x1002, 0x8B16), step::Pair(0x1002, 0x8C00)};

// The start: 30 ms, the prefix, main and closing tables (each ending the start at its first
// failure) around the unchecked depth word, then the readout mode and the two writes after
// it unchecked; the frame count that runs the stream is answered. Boards that start without
// the pause run the list from its second step.
constexpr std::array<Step, 11> StartSteps264a(std::span<const ListTriple> main, std::span<const ListTriple> closing) {
  return {step::Wait(30),
          step::Table(kPrefix264a, OnFail::kReturn),
          step::Table(main, OnFail::kReturn),
          Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
          step::Table(closing, OnFail::kReturn),
          step::Body(kReadoutModeBody264a, OnFail::kIgnore),
          step::Write(0x1002, 0x0000, OnFail::kIgnore),
          step::Wait(25),
          step::Write(kFrames264a, 0, OnFail::kIgnore),
          step::Wait(10),
          step::Write(kFrames264a, 0xFFFF)};
}

// The start of the Ua11 or Ua14 board over its main table (StartSteps264a); a board with
// a processor runs it before the processor's set-up.
std::span<const Step> StartList264a(Model264a model);

// Only the standby word's result counts.
inline constexpr Step kStop264a[] = {step::Write(kFrames264a, 0, OnFail::kIgnore), step::Write(0x1002, 0x0001)};

// The still switch: the stream stopped, the sensor in standby for the readout mode, then
// running again; only the last frame count is answered.
inline constexpr Step kStill264a[] = {
    step::Write(kFrames264a, 0, OnFail::kIgnore),       step::Wait(10),
    step::Write(kFrames264a, 0, OnFail::kIgnore),       step::Write(0x1002, 0x0001, OnFail::kIgnore),
    step::Body(kReadoutModeBody264a, OnFail::kIgnore), step::Write(0x1002, 0x0000, OnFail::kIgnore),
    step::Wait(25),                                     step::Write(kFrames264a, 0, OnFail::kIgnore),
    step::Wait(10),                                     step::Write(kFrames264a, 0xFFFF)};

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a speed level at resolution index `resolution` on a USB 3 or USB 2
// record, 8-bit or high depth; levels past 2 take 660 (doubled at high depth on USB 2).
uint32_t LineLength264a(Model264a model, uint16_t level, bool usb3, uint8_t resolution, bool deep);

// lines = trunc(t x 49.078 / L + 0.5) (0 past 32 bits or at L 0, then at least 1), counted
// back from V0 = `min_frame` with margin 10.
ShutterTiming Exposure264a(uint32_t time_us, uint32_t line_length, uint32_t min_frame);

// The camera window of the binned resolution: width / 4, height, (x + 4) / 4, y + 12.
HwList BinnedWindowList264a(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Left on 8 columns, top on 4 rows; in resolution 0 also at least 272 x 64 inside the
// full frame, in the binned resolution only the rounding.
RoiRect AlignRoi264a(const RoiRect& rect, uint8_t resolution, int32_t width, int32_t height);

// The readout-mode words of resolution 0 and 1 (0x1002, 0x1005), nothing for others.
HwList ReadoutModeList264a(uint8_t resolution);

// The sensor thermometer at 0x121E (low byte) and 0x121F (high byte) after page 2
// address 0x1D is pulsed: (246.312 - raw x 0.304) x 10 in tenths of a degree, truncated
// toward zero. The first failed request is answered and `out` left as it was.
HRESULT GetTemperature121E(RegisterPort& port, int16_t* out);

// ---- Driver ----------------------------------------------------------------------------

class CUa264a : public UncooledModel<CUa264a>, public StepHooks {
 public:
  CUa264a(const Row264a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa264a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // The readout mode of the current resolution, then its full window; nothing answered.
  void WriteReadoutMode();
  // Resolution 0 sets H and sends the twelve pairs as one list, the binned resolution the
  // four camera pairs (one list, or one by one on the row's word); then the speed with
  // force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row264a& row() const { return m_row; }
  uint8_t resolution() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  // The processor's current firmware (codes, 0xEE00, the stamped trailer); false without one.
  bool in_range() const { return m_row.processor != nullptr && onboard_isp::VersionInRange(*m_row.processor, m_version); }

 private:
  struct Size {
    uint32_t width, height;
  };
  Size SizeOf(uint8_t resolution) const;

  const Row264a& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine264a};
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::uncooled_a

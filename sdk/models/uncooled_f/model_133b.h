// Cameras 133B (CPid133B, 6.5 um pixels) and 1341 (CPid1341, 11 um pixels): 2048 x 2048
// sensors behind the I/O-line series' controller (chip id 0x1200 at 0xFF00, version word
// at 0xFE00, link training, trigger, stream hold, reload, sequencer and denoise of that
// register map), read in full or binned by two. Unlike the series' 1339 they have no
// frame-rate control: the readout speed is one of four levels, each a line extra added
// to a fixed line base, and the exposure is counted in lines of that variable length.
//
// One class over two rows. What a row sets apart:
// - the pixel clock k (39.583 or 21 MHz) and the clock of the exposure timers (the FPGA's
//   50 MHz or the pixel clock itself), the line base (560 or 518 clocks), the line
//   extras of the four levels by record, resolution and depth, and what 0x8800 holds;
// - the gain law (four sensor words in half-unity steps, or two in six steps), the
//   window's row registers, the frame memory (133B keeps a ring of whole frames at
//   0x6600-0x6E00 with the series' transfer size; 1341 only packs its lines), the
//   sequencer's gain codes, the trailer (68 bytes at 100 MHz, 2140 at 50 MHz);
// - the start-up, start, trigger-mode, trigger-count and still sequences (step lists);
// - 133B's thermometer (0x0810 with the EEPROM's slope and offset), global-reset shutter,
//   camera-side sharpening on firmware below 526, and its still switch.
//
// Device data are outside input: a link that never trains ends the start with
// 0x8007001F and the time-out line; a thermometer read that fails is answered and the
// caller's value kept; an EEPROM without its marker keeps the built-in slope 3704 and
// offset 3392. Every sequence that halts the stream (bLegacyInit(0)) resumes it on every
// way out, a failure still being the answer. No formula divides by a line length of 0,
// and a gain below 100 % is 100 % in every law.
//
// Threads: as CIoSeries; the thermometer's slope and offset are written by the start-up
// and read by property calls, which the camera object serialises.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_f {

inline constexpr uint16_t kTemperatureSlope133B = 3704;
inline constexpr uint16_t kTemperatureOffset133B = 3392;

enum class GainForm133B : uint8_t {
  kHalfSteps,  // c = (g - 100) / 50 over 0x100B, 0x100A, 0x1009, 0x1007 (133B)
  kSixSteps,   // GainToStep(g) over 0x100C, 0x100D (1341)
};
enum class WindowForm133B : uint8_t {
  kRowsPlus12,     // 0xA800 = 0x8000 = the (doubled) first row, 0x6200 = rows + 12 (133B)
  kHalfRowsPlus7,  // 0xA800 = the first row, 0x8000 = it (doubled) + 4, 0x6200 = rows / 2 + 7 (1341)
};

// What sets one camera apart from the other.
struct Row133B {
  uncooled_b::SeriesRow series{};  // frame row, map, link training, level-range split
  uint16_t pid = 0;
  double pixel_clock = 0;          // k, MHz
  double timer_clock = 0;          // ticks a microsecond of the exposure timers
  uint16_t line_base = 0;          // clocks a line beside the speed's extra
  uint16_t speed_register_base = 0;  // 0x8800 = extra + this
  std::array<uint16_t, 4> extra_usb3{};
  // USB 2 [level][resolution 0 deep, resolution 0 8-bit, resolution 1 deep, resolution 1 8-bit].
  std::array<std::array<uint16_t, 4>, 4> extra_usb2{};
  GainForm133B gain = GainForm133B::kHalfSteps;
  WindowForm133B window = WindowForm133B::kRowsPlus12;
  bool frame_ring = true;          // the ring at 0x6600-0x6E00 (else line packing only)
  int32_t min_width = 128;         // the region rule's narrowest window
  uint16_t thermometer = 0;        // 0: none
  bool global_reset = false;
  uint16_t sharpen_below = 0;      // firmware below this sharpens in the camera (caps 0x8)
  bool standby_1000 = false;       // the stop also writes 0x1000 = 1
  bool still_switch = false;
  bool cg_sensor_words = false;    // the conversion gain also sets sensor registers 8 and 15
  std::span<const Step> init{};
  std::span<const Step> start_video{};
  std::span<const Step> start_trigger{};
  std::array<std::span<const Step>, 3> trigger_modes{};  // video, software, external
  StepList trigger_stop{};         // the count of 0
  std::span<const Step> run_free{};  // the count of 0xFFFF
  std::span<const Step> window_tail{};  // after the window's rows
};

const Row133B& RowCPid133B();  // records 811-812
const Row133B& RowCPid1341();  // records 815-816
const FrameRow& FrameRowOf(const Row133B& row);

// ---- Arithmetic -------------------------------------------------------------------------------

// The exposure of t us over a line of L clocks and a window of h rows: x = t x timer
// ticks (saturated at 32 bits), lines e = t x k / L + 0.5 (0 past 32 bits, then at
// least 1), frame F = (h + 1) x L x timer / k, rest R = L x (h + 12 - e while e < h + 12,
// else 1) x timer / k. A line length of 0 gives one line and no frame.
struct Exposure133B {
  uint32_t lines = 0;
  uint32_t ticks = 0;
  uint32_t frame = 0;
  uint32_t rest = 0;
  friend bool operator==(const Exposure133B&, const Exposure133B&) = default;
};
Exposure133B ExposureOf133B(const Row133B& row, uint32_t time_us, uint32_t line_length, uint32_t rows);
// The 8 pairs: lines at 0x7C00 / 0x7600, ticks at 0xEC05 / 0xEC06, the frame at 0xEC24 /
// 0xEC25, the rest at 0xEC30 / 0xEC31 (high word first).
HwList ExposureList133B(const Exposure133B& e);
// A sequencer step's 7 pairs: 0xEC52 = step, the rest at 0xEC38 / 0xEC39, the lines at
// 0xEC41 / 0xEC42, the ticks at 0xEC45 / 0xEC46.
HwList SequencerExposureList133B(uint32_t step, const Exposure133B& e);

// The four (133B, by half-unity steps; fixed in HDR) or two (1341, by GainToStep and the
// low conversion gain) gain pairs.
HwList GainList133B(const Row133B& row, uint32_t gain_percent, uint8_t conversion_gain);
// 133B's sequencer codes of a gain: coarse G and fine F.
struct StepGain133B {
  uint16_t coarse = 0, fine = 0;
  friend bool operator==(const StepGain133B&, const StepGain133B&) = default;
};
StepGain133B SequencerGainOf133B(uint32_t gain_percent);

// The line extra of a speed level (levels past 3 as 3).
uint16_t LineExtraOf133B(const Row133B& row, uint16_t level, bool usb3, uint8_t resolution, bool deep);
// The window's 6 rows of w x h at (x, y); binned, the rows are doubled.
HwList WindowList133B(const Row133B& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);
// The frame memory of a w x h window: 133B's ring (0x6600 frames, 0 in real time, frame
// and ring bytes) and the series' transfer size; 1341's line packing alone. `frames` is
// the ring's depth (0 without a ring).
struct FrameMemory133B {
  HwList list;
  uint16_t frames = 0;
};
FrameMemory133B FrameMemoryOf133B(const Row133B& row, uint32_t w, uint32_t h, bool deep, bool realtime);
// Tenths of a degree of a thermometer reading: slope x raw / 1000 - offset, truncated and
// saturated at 16 bits.
int16_t TemperatureOf133B(uint16_t raw, uint16_t slope, uint16_t offset);

// ---- Driver -----------------------------------------------------------------------------------

class CPid133B : public uncooled_b::CIoSeries {
 public:
  CPid133B(const Row133B& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid133B() override;

  // ---- The anatomy's steps --------------------------------------------------------------------
  // The row's start-up: training, window, resolution, conversion gain, 0xEE00 = 1. A link
  // that never trains answers 0x8007001F and writes nothing after the training.
  HRESULT InitSensor() override;
  void ShutdownCamera() override;
  // 133B: the resolution of `resolution` with the stream halted; its resume answers.
  // 1341: nothing.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ----------------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines -----------------------------------------------------------------------
  // Stored, the row's 6 rows one by one, then the row's tail (the speed again, the flush
  // or a wait, applied, the exposure and gain again); nothing reported.
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
  // The window of the current resolution, 0x8200 = index, 0x8400 = 0; the last answers.
  HRESULT ResolutionRoutine();

  const Row133B& row133() const { return m_row133; }
  uint32_t line_length() const { return uint32_t(extension()) + m_row133.line_base; }
  uint16_t ring_frames() const { return m_ring_frames; }
  uint16_t slope() const { return m_slope; }
  uint16_t offset() const { return m_offset; }

 private:
  class Steps;
  // The EEPROM's thermometer record ('K','K','J' at 72, slope and offset little-endian
  // at 75); without the marker nothing changes.
  void ReadTemperatureRecord();

  const Row133B& m_row133;
  uint16_t m_ring_frames = 0;
  uint8_t m_realtime_on = 0;
  uint8_t m_still_index = 0;
  uint16_t m_slope = kTemperatureSlope133B;
  uint16_t m_offset = kTemperatureOffset133B;
};

}  // namespace ostrel::models::uncooled_f

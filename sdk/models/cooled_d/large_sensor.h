// The cooled large-sensor cameras on the first FPGA register map of the large-sensor
// design (chip id 0x1291, 72 clock ticks a microsecond): CCooledD04 (11648 x 8742
// monochrome), its colour twin CCooledD05 and CCooledD06 (14176 x 10640 monochrome),
// one class over three rows. The FPGA hosts the sensor (its 8-bit registers behind
// 0x1000 + page), keeps a ring of frames in 1,024,000,000 bytes of memory, times the
// exposure itself in 48-bit tick counts and runs frames longer than 5 s through a
// long-exposure path of the sensor. Four readouts (full, 2 x 2, 3 x 3, 9 x 9), each
// with its readout-mode table by depth and low noise; the line period by readout
// speed, link, readout and depth; the cooler, fan and heater on the fixed registers
// 0x4000-0x4E00; camera-side gamma, sharpening and denoise on the monochrome cameras.
//
// The arithmetic is free functions answering register lists; the class is the group-C
// frame (trigger block, stop form 6, still form 14) over the row.
//
// Not a row of the second map's cameras (SecondMapModel, second_map.h): the first map
// sends bulk triples, gates the stream at 0x0100, times the exposure itself in 48-bit
// tick counts and has the fixed cooler registers, where the second takes pairs by request
// 0xDA, gates at 0x0A00 and counts the frame in 0x4000 / 0x5000 lines of 0x8000 ticks.
//
// Threads: as GroupCModel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr double kLargeClock = 72.0;                // ticks a microsecond
inline constexpr uint32_t kLargeRingMemory = 1024000000;  // the frame memory in bytes
inline constexpr uint32_t kLongExposureLarge = 5000000;   // us: a single frame above runs the long path

// The window constants of one readout: rows read past the window, the first column's
// bias (0x0A00 = (x + bias) / 4) and the mode constant 0x0B00 at high depth and 8 bits.
struct LargeWindowRow {
  uint16_t extra_rows = 10;
  uint16_t column_bias = 0;
  uint16_t mode_deep = 0, mode_8 = 0;
};

// One line period of the line tables: low noise (high depth with low noise on; 0: as
// high depth), high depth, 8 bits.
struct LargeLine {
  uint16_t low_noise = 0, deep = 0, eight = 0;
};
// By speed (0, 1, 2 and above), link (USB 3, USB 2) and readout (0, 1, 2 and above).
using LargeLineTable = std::array<std::array<std::array<LargeLine, 3>, 2>, 3>;

// The readout-mode tables of one sensor: the full readout by depth and low noise, then
// the 2 x 2 readout by depth, the 3 x 3 and the 9 x 9 readouts.
struct LargeModeTables {
  std::span<const HwTriple> full_8_low_noise, full_8, full_deep_low_noise, full_deep;
  std::span<const HwTriple> bin2_8, bin2_deep, bin3, bin9;
};

struct LargeSensorRow {
  FrameRow frame{};
  bool colour = false;               // the image processor in place of the gamma at start
  uint16_t startup_1f08 = 2;         // 0x1F08 at the start of the start-up
  std::array<uint32_t, 4> width{}, height{};
  std::array<LargeWindowRow, 4> window{};
  // The full readout's mode constant with low noise on and off, high depth / 8 bits.
  uint16_t full_low_noise_deep = 0, full_low_noise_8 = 0;
  uint32_t margin_index1 = 80;       // the exposure's frame margin in the 2 x 2 readout
  const LargeLineTable* lines = nullptr;
  const LargeModeTables* modes = nullptr;
  uint32_t caps = 0;
  bool camera_processing = true;     // its own gamma upload, sharpening and denoise
};

extern const LargeSensorRow kD04;
extern const LargeSensorRow kD05;
extern const LargeSensorRow kD06;

// ---- Arithmetic -----------------------------------------------------------------------

// The readout-mode table of a readout index by depth and low noise, and the value of
// 0x0400 that goes with it (any index past 3 is the full readout).
struct LargeMode {
  uint16_t readout = 0;
  std::span<const HwTriple> table;
};
LargeMode ModeOfLarge(const LargeSensorRow& row, uint8_t index, bool deep, bool low_noise);

// The window of w x h at (x, y) in readout `index`: the sensor's first row and row
// count (page 0 0x06-0x09), 0x0800-0x0A00, and 0x0B00 in the binned readouts. The full
// readout writes its mode constant apart, after the list (FullModeConstant).
HwList WindowListLarge(const LargeSensorRow& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                       bool deep);
uint16_t FullModeConstant(const LargeSensorRow& row, bool deep, bool low_noise);

// The frame ring of a w x h window (16 bits each): frames of w x h samples (two bytes
// deep) + 4096 in the 1,024,000,000-byte memory, count - 1 kept in 16 bits (0xB600 = 0 in
// real time); and the transfer layout: whole blocks of 512 (deep) or 1024 samples of the
// frame plus 32 or 64, the rest in units of 16 or 32.
struct LargeRing {
  uint16_t frames = 0;
  HwList ring;     // 0xB600-0xBE00
  HwList packing;  // 0x5A00-0x5E00
};
LargeRing RingOfLarge(uint32_t w, uint32_t h, bool deep, bool realtime);

// The line period of a speed on a link in a readout at a depth; low noise counts only
// at high depth.
uint32_t LineLengthOfLarge(const LargeLineTable& table, uint16_t speed, bool usb3, uint8_t index, bool deep,
                           bool low_noise);

// What the exposure computes: lines e (at least 3), frame length F and shutter S, the
// 48-bit tick count and the frame less 300 ms (modulo 2^64, as the camera takes it).
struct LargeTiming {
  uint32_t line_length = 0;
  uint32_t window_height = 0;
  uint8_t index = 0;
  bool low_noise = false;
  uint32_t margin = 120;      // the frame margin past the window in this readout
};
struct LargeExposure {
  uint64_t ticks = 0;
  uint32_t lines = 0, frame = 0, shutter = 0;
  uint64_t frame_less_300ms = 0;
};
// The frame margin of the exposure in `index`: 120 full, the row's in 2 x 2, 60 else.
uint32_t ExposureMarginLarge(const LargeSensorRow& row, uint8_t index);
LargeExposure ExposureOfLarge(uint32_t time_us, const LargeTiming& t);
// The 15 exposure triples: the shutter in page 0 0x16 / 0x17, F, the frame less 300 ms,
// the ticks, the shutter's ticks and 1036 line periods.
HwList ExposureListLarge(const LargeExposure& x, uint32_t line_length);
// The sequencer step's 9 triples from 0xEC52 = step.
HwList SequencerExposureListLarge(uint32_t step, const LargeExposure& x, uint32_t line_length);

// Gain codes: 0x0FFF - 409500 / g for the sensor (both gain pairs of page 0 from
// `first_address`, 0x2E-0x31 on these sensors), 0x1000 - 409500 / g for a sequencer step;
// a gain below 100 % counts as 100 %.
HwList GainListLarge(uint32_t gain_percent, uint8_t first_address = 0x2E);
HwList SequencerGainListLarge(uint32_t step, uint32_t gain_percent);

// The black level in page 0 0x40-0x43: at high depth the 16-bit level twice; at 8 bits
// the level as the high byte over a low byte 0x80.
HwList BlackLevelListLarge(uint16_t level, bool deep);

// The camera-side denoise of `strength`: 28 weights and the strength last (0x9F00).
HwList DenoiseListLarge(uint8_t strength);

// The region rule: left down and right up to 32 columns, rows as asked; all zero is the
// whole readout; a region narrower than 128 or lower than 32 grows away from the nearer
// edge.
RoiRect AlignRoiLarge(const RoiRect& in, uint32_t width, uint32_t height);

// ---- Driver ------------------------------------------------------------------------------

class CCooledD04 : public cooled_c::GroupCModel<CCooledD04> {
 public:
  static constexpr uint32_t kCaps = 0;  // the row's word, added in GetCaps
  // The engine switched by ApplyTriggerEnable, the sensor side held by Pause.
  static constexpr cooled_c::TriggerBlock kTrigger{.own_enable = true};

  CCooledD04(const LargeSensorRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD04() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // The ring for the window, then the line period and 0x1A00 = 3000 (both written); the
  // first failure.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  // The readout table again in the full and 2 x 2 readouts, the depth, the speed again.
  void SetHighBitDepth(bool deep) override;
  // In the full readout: the table again and 0x0F00; the first failure is answered.
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetBlackLevel(int32_t level) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT ReloadSensor() override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // The start-up: 0x1F08, the sensor's wake-up burst (not checked), the depth (its
  // failure answered), the readout table, then the gamma (or the colour camera's image
  // processor) and 0x8000 = 14, the first failure of these answered.
  HRESULT InitSensor();
  // Stop form 6, which also switches the cooler off.
  void ShutdownCamera();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // The readout's table (not checked) and its whole window; the window's result.
  HRESULT WriteModeTable();
  // The ring, the sensor rows and the output window, then the speed again; the speed's
  // result.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ConfigFrameMemory(uint32_t w, uint32_t h);
  // On: the gate stopped, the flush, the engine; off: the sensor running, real time off,
  // the flush, the gate open, the engine off. Each step only after the one before it.
  HRESULT ApplyTriggerEnable(bool on);

  const LargeSensorRow& row() const { return m_row; }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  LargeTiming Timing(bool sequencer) const;

  const LargeSensorRow& m_row;
};

}  // namespace ostrel::models::cooled_d

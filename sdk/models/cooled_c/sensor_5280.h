// The cooled colour 5280 x 3954 camera of group C (CCooledC14, chip id 0x269A): five
// readout modes (full, a centred 3952 x 3952 square, 2 x 2, 3 x 3 and 9 x 9 binned), the
// sensor's 8-bit registers behind the window registers 0x1002-0x1005 (banks 2 to 5),
// line length, frame length and the trigger block all in cycles and lines of 50 MHz.
//
// The arithmetic is free functions answering register lists (sensor rows as rows of the
// window registers); the driver class writes them. A single triggered frame longer than
// 5 s runs the sensor's long-exposure drive (2:02 = 0xA5, 0x1F03 = 1).
//
// Not a row of CTb5280Io (the same chip 0x269A, 50 MHz lines): its frame follows the
// precise frame rate over each mode's shortest frame, where TB46's is a fixed base of the
// window height; and its mode, window and sequencer rows are its own, on the group-C
// frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr double kClock5280 = 50.0;
inline constexpr uint32_t kPreciseTicks5280 = 500000000;  // 50 MHz x 10

struct Mode5280 {
  uint16_t width, height;
};
// The resolution of `mode` (a mode past the table reads as mode 4).
Mode5280 ModeOf5280(uint8_t mode);

// The minimum frame length of a window: height + 34, 2 x height + 40 in mode 2.
uint32_t MinFrame5280(uint8_t mode, uint32_t window_height);
// The line length at 100 % by link and mode, doubled at high depth.
uint32_t BaseLine5280(bool usb3, uint8_t mode, bool deep);

struct Exposure5280 {
  uint64_t ticks = 0;  // o, saturated at 48 bits
  uint32_t lines = 0;  // L, at least 2
  uint32_t frame = 0;  // V
  uint32_t shutter = 0;  // S
  HwList list;           // the 15 triples
};
// `time_us` at `line_length` with `precise` for a window of `window_height` in `mode`:
// L to nearest (0 before the floor of 2 for a line length of 0 or a count past 32 bits),
// V = 500,000,000 / (L x precise) at least the minimum frame (the minimum for precise or
// line length 0), from V - 2 lines on V = L + 2 with S = 2.
Exposure5280 ExposureOf5280(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t window_height,
                            uint8_t mode);
// A sequencer step: 0xEC52, ticks (32 bits, saturated) 0xEC44 / 0xEC46, 0xEC47 = 0,
// shutter 0xEC48, frame 0xEC49 / 0xEC4A, shutter time 0xEC40 / 0xEC41.
HwList SequencerRows5280(uint32_t step, const Exposure5280& x, uint32_t line_length);

// Both copies of the code: 2:75 / 2:76, 2:77 / 2:78.
HwList GainList5280(uint32_t gain_percent);
// 0xEC52 = step, 0xEC42 = 0xEC43 = code + 1.
HwList SequencerGainRows5280(uint32_t step, uint32_t gain_percent);

// The conversion-gain burst (3:DE / 3:DF and 5:00, 5:02, 5:0A-5:0D), empty in modes 3 and 4.
HwList ConversionGainList5280(uint8_t mode, bool high);

// The window rows: sensor start and size (2:0E-2:11) and the camera's window with the
// mode's column offset and output top.
HwList WindowList5280(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The readout-mode table: 56 triples in modes 0 to 2, 54 in modes 3 and 4, ending with
// 0x0400 = mode.
std::span<const HwTriple> ModeTable5280(uint8_t mode);

// The frame ring of a window is the 5440 x 3648 board's (ConfigDdrFrames31).

// ---- Driver ----------------------------------------------------------------------------

struct Sensor5280Row {
  FrameRow frame{};
};
extern const Sensor5280Row kC14;

class CCooledC14 : public GroupCModel<CCooledC14> {
 public:
  static constexpr uint32_t kCaps = 0x30000803;  // the common word

  CCooledC14(const Sensor5280Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC14() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // Modes 3 and 4 have no conversion-gain switch: 0 with nothing written.
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT DdrFlush() override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // 0 is refused before anything is written; the count is not kept.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // The still switch: the mode, the gate stopped around the table, the gain and the
  // conversion gain again. Only the closing table's first failure is answered.
  HRESULT StillRoutine(uint8_t mode);
  // On: the gate stopped, the flush, 0xEC00 = `on`; off: the sensor's normal drive again
  // (a refused burst not reported), the flush, free run, the engine off. The first
  // failure ends it.
  HRESULT ApplyTriggerMode2(uint8_t on);
  // The frame's trigger block switches the engine through ApplyTriggerMode2.
  HRESULT ApplyTriggerEnable(bool on);
  // The readout mode's table, its full window and the line length; nothing is reported.
  void WriteModeTable32();
  // The sensor and output window, kept as the current window.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

 private:
  uint8_t Mode() const { return uint8_t(std::min<uint32_t>(m_resolution, 4)); }
  Exposure5280 ExposureNow(uint32_t time) const;
  void ConversionGainAfterMode();
};

}  // namespace ostrel::models::cooled_c

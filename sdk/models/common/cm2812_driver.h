// The driver of the 6224 x 4168 Sony model on the triple-list FPGA (CM2812): the CM2809
// design (bulk triples, video gate 0x0100, frame length at 0x0500 / 0x0600, frame memory
// and trigger) with its own readout tables, a low-noise readout in mode 0, a shutter
// form chosen by the FPGA version and a dummy frame after a depth change in trigger mode.
//
// A subclass of Cm2809Driver, not a row of it: its own readout tables, the low-noise
// readout in mode 0, the shutter form by FPGA version and the dummy frame after a depth
// change; not a row of Cm2811Driver (the same sensor on the pair FPGA). uncooled_f's
// CPid154C derives from it.
//
// Threads: as the CM2809 design.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/common/cm2809_driver.h"

namespace ostrel::models::group2 {

// ---- Arithmetic over a snapshot -------------------------------------------------------------

struct Cm2812Inputs {
  uint8_t mode = 0;
  bool low_noise = false;
  uint16_t version = 0;  // FPGA version word
  bool trigger = false;  // a trigger mode
  uint16_t burst = 1;
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t precise = 0;
  uint32_t window_height = 0;
};
struct Cm2812Exposure {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList shutter_list;  // its result is not checked on the older FPGAs
  HwList main;          // frame length and FPGA tick counts
};
// The FPGA version from which the FPGA times the exposure (frame words 0x1F0A / 0x1F0B).
inline constexpr uint16_t kCm2812TimedFpga = 1065;
Cm2812Exposure Cm2812ExposureOf(uint32_t time_us, const Cm2812Inputs& in);

// Readout with a single-line shutter: mode 1, and mode 0 in low-noise readout.
constexpr bool Cm2812SingleLine(uint8_t mode, bool low_noise) {
  return mode == 1 || (mode == 0 && low_noise);
}

HwList Cm2812GainList(uint16_t gain_percent, uint8_t conversion_gain);

// Frame timing of a bandwidth percentage: the line length at 100 % of mode 0 deep on
// USB 3 doubles in low-noise readout.
struct Cm2812TimingInputs {
  uint8_t mode = 0;
  uint32_t window_height = 0;
  bool usb3 = true;
  bool deep = false;
  bool low_noise = false;
  uint8_t percent = 100;
};
Cm2809FrameTiming FrameTiming2Of(const Cm2812TimingInputs& in);

HwList Cm2812WindowList(uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y);

HwList Cm2812SequencerExposure(uint32_t index, uint32_t time_us, bool single_line,
                               const Cm2809Timing& t);
HwList Cm2812SequencerGain(uint32_t index, uint16_t gain_percent);

// The readout table of a mode (mode 0 by depth and low noise).
std::span<const HwTriple> Cm2812ReadoutTable(uint8_t mode, bool deep, bool low_noise);

extern const Cm2809Row kCm2812;

// ---- The driver ---------------------------------------------------------------------------------

class Cm2812Driver : public Cm2809Driver {
 public:
  using Cm2809Driver::Cm2809Driver;
  ~Cm2812Driver() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // The second frame-timing form (the line length at 100 % by low-noise readout).
  Cm2809FrameTiming FrameTimingNow(uint8_t percent) const override;
  void WriteModeTable() override;
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;

 private:
  Cm2812Inputs Inputs() const;
};

}  // namespace ostrel::models::group2

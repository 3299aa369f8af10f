// The 3840 x 2160 camera 146F (chip id 0x585C at 0xFF00), binned 2 x 2 to 1920 x 1080
// at index 1, with a low, a high and an HDR conversion gain. Its FPGA is the
// frame-memory family's (common/frame_memory_family.h): frame count at 0x0100, frame length at
// 0x0500 / 0x0600, ring and transfer words, flush at 0xB200; most settings go to the
// camera as bulk lists of register triples (the family's HwList writer). One line of the
// exposure counts L / 50.783 microseconds; the frame counts back from H + 120 (2H + 240
// binned, doubled again in HDR) with a margin of 6 lines, the shutter at 6 (16 in HDR)
// for long exposures. What differs from the family is here: the speed also writes the
// sensor's line length, the gain code sits at 0x306C, the black level also sets the
// FPGA's offset at 0x1F10, the conversion-gain switch selects HDR at 0x3081, and the
// camera drives an LED at 0x2000 and its fan at 0x4200-0x4A00. Frames end in the
// 68-byte trailer stamped at 180 MHz.
#pragma once

#include <cstdint>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

extern const FrameMemoryRow kCModel146F;

inline constexpr double kLineClock146F = 50.783;  // line-length units per microsecond
inline constexpr uint16_t kRegBlackOffset146F = 0x1F10;
inline constexpr uint16_t kRegLed146F = 0x2000;

// Lines trunc(t x 50.783 / L + 0.5) (0 for L 0 or past 32 bits, then at least 1),
// counted back from the base (H + 120 at index 0, 2H + 240 binned; HDR doubles both);
// from base - 6 lines on, the frame is lines + 6 (saturated at 32 bits) with the shutter
// at 6, or 16 in HDR.
ShutterTiming Exposure146F(const FmExposureInputs& in);
// The frame length halves, then the shutter's three bytes (bits 16-19 in 0x3052)
// inside the sensor's hold.
HwList ExposureList146F(const ShutterTiming& timing);
// The family's gain code (floored at 100 %, x 1.67 at high conversion gain) at 0x306C /
// 0x306D (three bits) inside the hold.
HwList GainList146F(uint32_t gain_percent, bool high_cg);
// 900 / 700 / 499 at 8 bits, 1800 / 1400 / 1000 deep (index 0), 800 / 600 / 350
// binned, 500 past speed 2; a USB 2 record nine times each.
uint32_t LineLength146F(const FmLineInputs& in);
// The sensor window (binned: in full-resolution coordinates) and the FPGA's readout
// words, twelve triples.
HwList WindowList146F(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The readout table of an index: the FPGA's mode, then the sensor's rows.
HwList ReadoutList146F(uint8_t index, bool deep);
// The low/high list (cg 0, 1 and below) or the HDR list (2 and up).
HwList ConversionGainList146F(int32_t cg, uint8_t index, bool deep);

// The black level: the FPGA's offset at 0x1F10, and the sensor's 0x30DC / 0x30DD.
struct BlackLevel146F {
  uint16_t offset = 0;
  uint16_t low = 0;
  uint16_t high = 0;
};
BlackLevel146F BlackLevelOf146F(int32_t level, bool deep, bool hdr);

class CModel146F : public CFrameMemory {
 public:
  using CFrameMemory::CFrameMemory;

  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT SetBlackLevel(int32_t level) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT GetTemperature(int16_t* temperature) override;
};

}  // namespace ostrel::models::uncooled_b

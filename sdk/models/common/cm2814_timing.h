// Register arithmetic of the 9568 x 6380 sensor's four cameras: two FPGA register maps
// (map A: CM2814, CM2816; map B: CM2815, CM2817) over one sensor whose registers are
// reached through FPGA registers 0x1000 + bank, value (address << 8) | data. Exposure,
// gain, frame timing, window and the sequencer entries are free functions over a
// snapshot of the driver's values answering register lists, so tables of cases check
// them without a camera. Map A sends {register, value} pairs (the list's target is
// dropped), map B {0x02BA, register, value} triples.
//
// Also here, for the later models that share them: map B's capability constant, the
// conversion gain on bank 6 register 0x7F, the slowest frame rate of a 65532-line frame
// counter and the open of chip 0x1291 with the board revision byte.
#pragma once

#include <array>
#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::group2 {

// ---- Shared bodies ----------------------------------------------------------------------

// Map B's capability constant; the base adds its variable bits (hardware defect flag,
// revision byte of 56 or more). Map A takes the constant 0x5.
inline constexpr uint32_t kCapsBodyB = 0x30000007;

// Conversion gain through sensor bank 6 register 0x7F: 0x00 high (g not 0), 0x22 low.
HwList ConversionGain1006(int32_t gain);

// The slowest frame rate a 65532-line frame counter times at line length `base_line`
// (the line length before the bandwidth scaling): numerator / (base x 65532) + 1.
inline constexpr uint64_t kLongestFrame65532 = 65532;
uint32_t MinFrameRate65532(uint32_t numerator, uint32_t base_line);

// Open of chip 0x1291 with the board revision byte (request 0x10) after the match; the
// id at 0xFF00 (or 0xFFFF on boards with the extended footer). Answers 0 on a match.
extern const OpenForm kOpen1291;
extern const OpenForm kOpen1291Extended;

// ---- The family's maps ------------------------------------------------------------------

enum class SensorMap : uint8_t { kA, kB };

// Per-map registers and limits.
struct MapRegs {
  SensorMap map = SensorMap::kA;
  uint16_t gate = 0;            // 0 stops, 0xFFFF runs
  uint16_t line = 0;            // line length
  uint16_t speed = 0;           // value by USB speed and depth
  uint16_t frame_high = 0;      // frame length, high and low 16 bits
  uint16_t frame_low = 0;
  uint16_t shutter_ticks = 0;   // S high; S low follows
  uint16_t window = 0;          // width / 4, height, offset, readout constant K ...
  uint16_t window_step = 0;     // ... at this register spacing
  int32_t min_width = 0;        // region
};
extern const MapRegs kMapA;
extern const MapRegs kMapB;

// What tells the four models apart beyond their map.
struct ModelColumns {
  uint32_t res1_x_add = 1;    // resolution 1 horizontal offset: xr / 4 + this
  uint32_t res2_line = 610;   // resolution 2 base line length (8 bits)
};

// ---- Exposure ---------------------------------------------------------------------------

struct Cm2814Timing {
  uint32_t line_length = 0;  // L
  uint32_t min_frame = 0;    // window height + 60
  uint32_t precise = 0;      // tenths of frames per second; 0 before the first frame-rate set
  uint16_t burst = 0;        // map A's exposure registers carry the burst count
  bool low_noise = false;    // map B low-noise readout (resolution 0 with low noise on)
};

struct Cm2814Exposure {
  uint32_t lines = 0;
  uint32_t vmax = 0;
  uint32_t shs = 0;
  uint64_t exposure_ticks = 0;  // what 0xEC05/0xEC06 carry: the sensor's exposure
  HwList list;  // one bulk
};

// trunc(ticks / L + 0.5); 0 when L is 0 or the count needs more than 32 bits.
uint32_t RoundedLines(double ticks, uint32_t line_length);

// Frame length of a frame rate: 720,000,000 / (L x precise), at least the minimum frame
// length and even. A precise value or line length of 0 answers the minimum frame length.
uint32_t Cm2814FrameLength(const Cm2814Timing& t);

Cm2814Exposure Cm2814ExposureOf(const MapRegs& map, const Cm2814Timing& t, uint32_t time_us);
// The exposure Cm2814ExposureOf programs for `time_us`, in whole microseconds (`time_us`
// itself where it programs no exposure ticks).
uint32_t Cm2814ExposedTime(const MapRegs& map, const Cm2814Timing& t, uint32_t time_us);

// ---- Gain ---------------------------------------------------------------------------------

// The 12-bit code 4095 - 409500 / g in the sensor's two gain register pairs.
HwList Cm2814GainList(uint32_t gain_percent);

// ---- Frame timing ---------------------------------------------------------------------------

struct FrameTimingInputs6 {
  uint8_t resolution = 0;
  bool deep = false;
  bool usb3 = true;
  bool low_noise = false;  // map B at resolution 0 with low noise on
  uint8_t percent = 100;
  uint32_t window_height = 0;
};
struct Cm2814FrameTiming {
  uint32_t min_frame = 0;
  uint32_t base_line = 0;
  uint32_t line_length = 0;
  HwList list;  // line length, then the speed value (one write each)
};
Cm2814FrameTiming Cm2814FrameTimingOf(const MapRegs& map, const ModelColumns& model, const FrameTimingInputs6& in);

// ---- Window ----------------------------------------------------------------------------------

// The window rows of (w, h, offset from the right edge xr, top y) at `resolution`: map A's
// eight pairs, map B's ten triples.
HwList Cm2814WindowList(const MapRegs& map, const ModelColumns& model, uint8_t resolution, bool low_noise,
                        uint32_t width, uint32_t height, uint32_t xr, uint32_t y);

// Region grid: 16 x 4 granules, at least the map's minimum width x 32.
RoiGrid Cm2814Grid(const MapRegs& map);

// ---- Sequencer (map B) --------------------------------------------------------------------------

HwList Cm2814SequencerExposure(const Cm2814Timing& t, uint16_t index, uint32_t time_us);
HwList Cm2814SequencerGain(uint16_t index, uint32_t gain_percent);

}  // namespace ostrel::models::group2

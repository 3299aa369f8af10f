// The arithmetic of cameras 13E2 and 149D (the 2848 x 2848 sensor of chip id 0x487A, read
// in full or as 1408 x 1408): what each sensor operation computes and the register lists
// it writes, as free functions over the values they read. The 13E2 camera sends the lists
// as register pairs, the 149D camera as bulk triples with the same registers and values;
// the lists here are the rows in order, whichever request carries them.
//
// - exposure: offset (3 us, or L x d / 74.25 + 2.53 in a trigger mode), lines, frame
//   length, shutter offset, ticks, readout ticks over (F + G + c + d) lines, loop
//   period; the 149D camera's six timing rows after the loop period, its strobe pairs
//   repeating the strobe times the I/O part keeps;
// - read-out mode list and window by mode, depth and the bin/skip flag;
// - frame memory (per line below FPGA revision 513, whole frames from it; whole frames
//   always on the 149D camera);
// - line length by record, mode and depth (written odd, kept even), frame minimum,
//   frame-rate bounds, region alignment, sequencer rows. The thermometer is the I/O
//   family's two-step port conversion (PortTwoStepsTemperature).
//
// Every division by the line length or the precise value follows the frame's rule: a
// line length of 0 counts as one clock, a precise value of 0 gives the frame minimum and
// no loop period; gains below x1 count as x1.
#pragma once

#include <array>
#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::uncooled_e {

inline constexpr uint16_t kChipId487a = 0x487A;
inline constexpr double kSensorClock13E2 = 74.25;          // line clocks a microsecond
inline constexpr uint32_t kFrameNumerator13E2 = 742500000;  // 74.25 MHz x 10
inline constexpr double kTicks13E2 = 50.0;                  // FPGA timer ticks a microsecond
inline constexpr uint32_t kMaxFrame13E2 = 0xFFFFFF;         // the frame length's 24 bits

// A readout mode: its size, the lines one readout takes (window height + `readout_add`,
// or `readout_skipping` when skipping) and its mode constant G.
struct Mode13E2 {
  uint32_t width, height;
  uint32_t readout_add;
  uint32_t readout_skipping;  // 0: the window's formula whatever the flag
  uint32_t g;
};
inline constexpr std::array<Mode13E2, 2> kModes13E2 = {{{2848, 2848, 116, 0, 21}, {1408, 1408, 68, 1460, 17}}};

// The exposure's constants by mode and depth: the trigger offset's line count d, the
// readout's extra lines c, the smallest shutter offset s0.
struct DepthConstants13E2 {
  uint32_t d, c, s0;
};
DepthConstants13E2 Constants13E2(uint8_t mode, bool deep);

// The lines one readout takes.
uint32_t ReadoutLines13E2(uint8_t mode, bool skipping, uint32_t window_h);

struct Exposure13E2Inputs {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;
  uint32_t min_frame = 0;
  uint32_t window_h = 0;
  uint8_t mode = 0;
  bool deep = false;
  bool skipping = false;
  bool trigger = false;
  bool timing_rows = false;  // the 149D camera: shutter and strobe rows after the loop period
  uint32_t strobe_delay_us = 0;     // the strobe delay and duration last asked for (149D)
  uint32_t strobe_duration_us = 0;
};

struct Exposure13E2 {
  uint32_t offset = 0;         // e
  uint32_t lines = 0;          // n
  uint32_t frame_length = 0;   // V as written
  uint32_t shutter = 0;        // s
  uint32_t readout_lines = 0;  // F
  uint64_t ticks = 0;          // X
  uint64_t readout = 0;        // R
  uint64_t loop = 0;           // P
  uint32_t strobe = 0;         // Q (149D): 0xEC1C / 0xEC1D
  uint32_t strobe_end = 0;     // the duration's ticks (149D): 0xEC20 / 0xEC21
  HwList list;                 // 15 rows, 21 with the timing rows
};
Exposure13E2 ComputeExposure13E2(const Exposure13E2Inputs& in);

// The offset the exposure takes off t (3, or trunc(L x d / 74.25 + 2.53) in a trigger
// mode; t - 1 once it is not below t), which the sequencer's exposure takes too.
uint32_t ExposureOffset13E2(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, bool trigger);

// The 149D camera's strobe pairs from the times asked for: the delay in a trigger mode as
// it is, in video mode counted back from the shutter line + 4 (1 tick once it reaches
// it); the duration cut to one microsecond below the frame in video mode.
uint32_t StrobeDelayTicks13E2(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t delay_us);
uint32_t StrobeDurationTicks13E2(bool trigger, uint32_t frame_length, uint32_t line_length, uint32_t duration_us);

// The read-out mode list (11 rows) of a mode.
HwList ModeList13E2(uint8_t mode, bool deep, bool skipping);
// The window (13 rows; 6 when the FPGA crops in mode 1 while skipping).
HwList Window13E2(uint8_t mode, bool skipping, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The frame memory for a window: whole frames from revision 513 (or always), per line
// below it.
Ring Ring13E2(uint32_t w, uint32_t h, bool deep, bool realtime, bool whole_frames);
inline constexpr uint16_t kWholeFrameRevision13E2 = 513;

// The frame minimum after a bandwidth change: 1631 in mode 1 while skipping, else the
// window's height + 150.
uint32_t MinFrame13E2(uint8_t mode, bool skipping, uint32_t window_h);
// The line length at 100 %: by record and mode, doubled at high depth.
uint32_t BaseLine13E2(bool usb3, uint8_t mode, bool deep);
// The line length a bandwidth writes (base x 100 / p, 1 to 0xFFFE; 0 % as 1 %) and the
// one the formulas then use (an odd one raised by 1).
struct LineLength13E2 {
  uint32_t written = 0;
  uint32_t kept = 0;
};
LineLength13E2 LineLengthOf13E2(uint32_t base, uint8_t percent);
HwList LineLengthList13E2(uint32_t written);

// The bounds of the precise value: in a trigger mode from one readout of F lines, in
// video mode from the frame minimum.
uint32_t MaxPrecise13E2(bool trigger, uint32_t readout_lines, uint32_t min_frame, uint32_t line_length);
uint32_t MinPrecise13E2(bool trigger, uint32_t line_length, uint32_t base_line);

// The region's alignment: 16-pixel steps both ways, at least 256 x 32 inside the mode.
RoiRect AlignRoi13E2(const RoiRect& rect, uint32_t width, uint32_t height);

// The sequencer's rows for one step.
HwList SequencerExposureList13E2(uint32_t step, uint64_t ticks);
HwList SequencerGainList13E2(uint32_t step, uint32_t gain_percent);

}  // namespace ostrel::models::uncooled_e

// Cameras 134D (monochrome, bins or skips at the reduced readouts) and 134F (colour, with
// the camera-side image processor): one 5312 x 4592 sensor at 74.25 MHz behind the
// FPGA's window registers 0x1002-0x101A (sensor address << 8 | data byte), its register
// hold 0x34 in the bank of 0x1002, and the I/O block timed at 50 ticks a microsecond.
//
// This file holds the family's arithmetic and register lists as free functions over the
// values they need: exposure (shutter line, frame length, FPGA ticks, trigger-output
// delays), line length and its timing word, frame memory, region alignment, the windows
// and mode lists of the two models, and the frame-rate bounds.
//
// Every tick count is computed in 64 bits and saturates at its 32-bit registers; no
// formula divides by a precise value or a line length of 0 (the frame runs at its VMAX
// floor and the loop period is 0 until both are known); a gain below 100 % counts as
// 100 %.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/sensor/cam.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_d {

inline constexpr double kPixelClock134D = 74.25;            // sensor clocks a microsecond
inline constexpr uint32_t kFrameNumerator134D = 742500000;  // 74.25 MHz x 10
inline constexpr double kIoClock134D = 50.0;                // FPGA ticks a microsecond
inline constexpr uint32_t kCaps134D = 0x30000043;
inline constexpr uint32_t kMaxVmax134D = 0xFFFFFF;

// The two models of the family; the column of every table that differs.
enum class Model134D : uint8_t { k134D, k134F };

struct Readout134D {
  uint32_t width;
  uint32_t height;
  uint32_t factor;  // reduction in each direction
};
// Indexes 0 (full), 1 (by 2) and 2 (by 4): also the records' resolution lists.
inline constexpr std::array<Readout134D, 3> kReadouts134D{{{5312, 4592, 1}, {2640, 2288, 2}, {1312, 1144, 4}}};

// ---- Exposure -----------------------------------------------------------------------------

struct ExposureInputs134D {
  uint32_t time_us = 0;
  uint32_t hmax = 0;        // line length, sensor clocks
  uint32_t precise = 0;     // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_floor = 0;  // the shortest frame, lines
  uint32_t height = 0;      // H of the current window
  uint8_t index = 0;        // resolution index
  bool trigger = false;     // software or external trigger mode
  uint32_t delay1_us = 0;   // D1, the first trigger-output delay
  uint32_t delay2_us = 0;   // D2, the second
  double io_clock = kIoClock134D;
};

struct Exposure134D {
  uint32_t offset_us = 0;      // e
  uint32_t lines = 0;          // at least 1
  uint32_t vmax = 0;           // frame length written (24 bits at most)
  uint32_t shs = 0;            // exposure start line
  uint32_t readout_lines = 0;  // R, kept for the trigger-mode bound
  uint32_t exposure_ticks = 0;
  uint16_t offset_ticks = 0;
  uint32_t readout_ticks = 0;
  uint32_t loop_ticks = 0;     // 0 without a precise value
  uint32_t delay1_ticks = 0;
  uint32_t delay2_ticks = 0;
  friend bool operator==(const Exposure134D&, const Exposure134D&) = default;
};

// The offset taken off t: 3 us in video mode, two line periods plus 2.46 us in a trigger
// mode (four at the reduced indexes); t - 1 when that is not below t, so an exposure at or
// below the offset is 1 us and one line (0 for t = 0, never a wrapped count).
uint32_t ExposureOffset134D(bool trigger, uint8_t index, uint32_t hmax, uint32_t time_us);
Exposure134D ExposureOf134D(const ExposureInputs134D& in);
// The 21 triples: shutter and frame length inside the hold, then the FPGA's exposure,
// offset, readout, loop period, shutter line and the two delay pairs.
HwList ExposureList134D(const Exposure134D& e);

// ---- Gain, sequencer ------------------------------------------------------------------------

// trunc(200 x log10(g / 100)), tenths of a decibel.
uint32_t GainCode134D(uint32_t gain_percent);
// Hold, 0x1007 = 0x1400 | code bits 0-7, 0x1500 | bit 8, release.
HwList GainList134D(uint32_t gain_percent);

// ---- Line length, frame memory --------------------------------------------------------------

struct BandwidthInputs134D {
  Model134D model = Model134D::k134D;
  uint8_t index = 0;
  uint32_t height = 0;  // H of the current window
  bool skip = false;    // the monochrome model's skip flag
  bool usb3 = true;
  bool deep = false;
  uint8_t percent = 100;
};
struct Bandwidth134D {
  uint32_t vmax_floor = 0;
  uint32_t base = 0;  // the line length at 100 %
  uint32_t hmax = 0;  // even, 2 to 0xFFFE
  uint8_t g = 0;      // timing word (g << 8) | h
  uint8_t h = 0;
  friend bool operator==(const Bandwidth134D&, const Bandwidth134D&) = default;
};
Bandwidth134D BandwidthOf134D(const BandwidthInputs134D& in);
// Line length inside the hold, then the timing word in three places of window 0x1008.
HwList BandwidthList134D(const Bandwidth134D& b);

struct FrameMemory134D {
  uint32_t slot_bytes = 0;  // W x H (x 2 deep) + 4096
  uint16_t count = 0;       // frames that fit, less one
  HwList ring;              // 0xB600 - 0xBE00
  uint16_t packing = 0;     // 0x5A00
  uint16_t packing_rows = 0;  // 0x5C00
};
FrameMemory134D FrameMemoryOf134D(uint32_t w, uint32_t h, bool deep, bool realtime);

// ---- Region, windows, mode lists ------------------------------------------------------------

// Edges to 16 columns and 8 rows; all zero is the full frame; at least 256 x 32, grown to
// the side with room.
RoiRect AlignRoi134D(const RoiRect& rect, uint8_t index);

struct Window134D {
  uint32_t w = 0, h = 0, x = 0, y = 0;
};
// The window of a region (all zero: the full frame of the index). 134D counts columns from
// the right edge, except when skipping at a reduced index; 134F takes left as it is.
Window134D WindowOfRegion134D(Model134D model, const RoiRect& rect, uint8_t index, bool skip);

// The window as the camera receives it: `list` in one bulk request, then `singles` as
// single writes (register, value pairs), in that order. 134F's reduced indexes send two
// singles before the list (`singles_first`).
struct WindowWrites134D {
  HwList list;
  std::array<std::array<uint16_t, 2>, 2> singles{};
  uint8_t single_count = 0;
  bool singles_first = false;
};
WindowWrites134D WindowWrites134DOf(Model134D model, uint8_t index, bool skip, const Window134D& win);

// The mode list of an index (skip picks the monochrome model's skip values).
HwList ModeList134D(Model134D model, uint8_t index, bool skip);
// 134D's reduced readouts switched between binning and skipping; empty at index 0.
HwList BinSkipList134D(uint8_t index, bool skip);

// The start-up's fixed lists: A (clock set-up, 19), B (sensor registers, 329), C (15), D
// (standby off and start, 5).
std::span<const HwTriple> StartListA134D();
std::span<const HwTriple> StartListB134D();
std::span<const HwTriple> StartListC134D();
std::span<const HwTriple> StartListD134D();
// Trigger enable: standby, stop, 0x1006 = 0x000A / 0, standby off, 5 ms, start, 0xEC00.
HwList TriggerEnableList134D(bool on);

// ---- Frame-rate bounds, thermometer ----------------------------------------------------------

uint32_t MaxFrameRate134D(bool trigger, uint32_t readout_lines, uint32_t vmax_floor, uint32_t hmax);
uint32_t MinFrameRate134D(bool trigger, uint32_t hmax, uint32_t base);
// trunc((raw - 51.784) x 160 / 21), tenths of a degree.
int16_t Temperature134D(uint16_t raw);

}  // namespace ostrel::models::uncooled_d

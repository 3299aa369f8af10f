// Cameras 128A (USB 2 twin 0x128B) and 1288 (colour, twin 0x1289): one 1600 x 1100 sensor
// (chip id 0x432A) behind an FPGA that reaches it through the write ports 0x1002-0x1019
// (sensor offset << 8 | data byte; 0x1002 = 0x3401 holds its timing registers, 0x3400
// releases them) and counts exposure, frame wait, loop period and strobe in ticks of 50 per
// microsecond. The sensor runs at 74.25 MHz: a frame of V lines of H clocks at precise P
// (frames per second x 10) is V = 742,500,000 / (H x P).
//
// Both are rows of CPortSensorModel (port_sensor_model.h): 1288 carries
// the camera-side image processor (sharpen, denoise, its set-up at start and the trigger
// re-entry), counts the shortest frame wait with 74.25 instead of 74.0371 and has no
// frame-slot control; 128A primes a trigger mode with three short frames at stream start
// and, from FPGA 0x0705, keeps frame slots in its memory.
//
// Arithmetic as free functions over the values they read; the driver sends their lists.
// Every exposure, loop-period and bound formula takes a precise value or a line length of
// 0 by the frame's rule (the shortest frame, no loop period, a bound of 0), and a sequence
// that halts the stream starts it again on every exit.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/uncooled_f/group_f_shared_128a.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kPixelMhz128A = 74.25;
inline constexpr uint32_t kNumerator128A = 742500000;  // 74.25 MHz x 10 (precise is fps x 10)
inline constexpr double kTicks128A = 50.0;
inline constexpr uint32_t kWidth128A = 1600;
inline constexpr uint32_t kHeight128A = 1100;
inline constexpr uint32_t kShutterMargin128A = 12;
inline constexpr uint32_t kLongestFrame128A = 0xFFFFFF;
inline constexpr uint32_t kFrameMargin128A = 76;  // the shortest frame: window height + 76
inline constexpr uint16_t kSlotsFrom128A = 0x0705;
inline constexpr uint32_t kSetUpRows128A = 164;

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs128A {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame, no loop period
  uint32_t min_frame = 0;    // Vmin
  uint32_t window_height = 0;
  double wait_divisor = 74.0371;  // D
  // The sensor's constants, 128A's unless given: its clock C and C x 10,000,000, the lines
  // the readout takes past the window, the shortest wait's lines, the shutter line of a
  // stretched frame.
  double pixel_mhz = kPixelMhz128A;
  uint32_t numerator = kNumerator128A;
  double readout_pad = 100.0;
  double wait_lines = 21.0;
  uint32_t stretched_shutter = kShutterMargin128A;
};

struct Exposure128A {
  uint32_t lines = 0;      // L' = max(trunc((t - 5) x C / H + 0.5), 1); t below 5 counts as 5
  uint32_t frame = 0;      // V
  uint32_t shutter = 0;    // S
  uint32_t exposure = 0;   // T5 = trunc((t - 5) x 50)
  uint32_t loop = 0;       // Tloop = trunc((10,000,000 / P) x 50)
  uint32_t readout = 0;    // Tread = trunc((h + readout lines) x H x 50 / C)
  uint32_t min_wait = 0;   // Tmin = trunc(H x wait lines x 50 / D); D 0: 0
  uint32_t wait = 0;       // W = Tread - trunc(t x 50) when that leaves more than Tmin, else Tmin
  friend bool operator==(const Exposure128A&, const Exposure128A&) = default;
};
// V = 742,500,000 / (H x P), at least Vmin; a divisor of 0 answers Vmin.
uint32_t FrameLength128A(uint32_t line_length, uint32_t precise, uint32_t min_frame);
// V = C x 10,000,000 / (H x P) at least Vmin; from V - 12 lines on the frame stretches to
// lines + 12 (0xFFFFFF from 0xFFFFF3 lines) with the shutter at the stretched frame's line,
// else the shutter is V - lines. Camera 1286's sensor takes the same rule with its own
// constants (ExposureOf1286).
Exposure128A ExposureOf128A(const ExposureInputs128A& in);
// The 21 pairs: shutter and frame inside the sensor hold, exposure, offset 250, wait, loop
// period, shutter line and both strobe counts.
HwList ExposureList128A(const Exposure128A& e, uint32_t pre_delay_ticks, uint32_t delay_ticks);

// ---- Gain, window, frame memory, bandwidth ----------------------------------------------

// Hold, 0x1007 = 0x1400 | code bits 0-7 and 0x1500 | code bit 8, release.
HwList GainList128A(uint32_t gain_percent);
// The 13 pairs: the sensor window 16 columns and 8 rows larger than the output, x counted
// from the right edge; the output at 0xA200 (w / 4 + 1) and 0xA400.
HwList WindowList128A(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

struct FrameSlots128A {
  uint32_t frame_bytes = 0;  // w x h (x 2 deep) + 4096
  uint16_t slots = 0;        // 512,000,000 / bytes - 1
  friend bool operator==(const FrameSlots128A&, const FrameSlots128A&) = default;
};
FrameSlots128A FrameSlotsOf128A(uint32_t w, uint32_t h, bool deep);
// 0xB600 (0 in realtime, else the slots), the slot bytes with bits 0-2 cleared, the ring.
HwList FrameSlotList128A(const FrameSlots128A& s, bool realtime);

// The line length at 100 %: 640 on USB 3, else 3320 (6640 deep).
uint32_t LineLengthBase128A(bool usb3, bool deep);
// The readout wait 0xEC28: 20 / 1000 deep on USB 3, 9000 / 21000 on USB 2.
uint16_t ReadoutWait128A(bool usb3, bool deep);
// Hold, the line length at sensor 0xD8 / 0xD9, release, 0xEC28.
HwList BandwidthList128A(uint32_t line_length, uint16_t wait);

// The sensor's trigger mode: standby, master stop, hold, 0x1006 = on, 0x1004 = 0x3031 | on x 2,
// release, standby off; with `ec00` 0xEC00 = on as an eighth pair.
HwList SensorTriggerList128A(bool on, bool ec00);

struct FrameBounds128A {
  bool loop_trigger = false;  // the loop-trigger bit granted and a trigger mode
  uint32_t window_height = 0;
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t base = 0;
};
uint32_t PreciseMax128A(const FrameBounds128A& b);
uint32_t PreciseMin128A(const FrameBounds128A& b);

std::span<const ListTriple> SetUpTable128A();

}  // namespace ostrel::models::uncooled_f

// Line timing of the I/O-family drivers (the models whose sensor class also carries
// the I/O mix-in): exposure lines, frame length, shutter line and the FPGA timer values
// of the five exposure schemes, the gain codes, the line length chosen by the
// bandwidth, the frame-rate bounds, the strobe delays and the camera's frame ring.
// Everything here is arithmetic on a snapshot of the driver's values: no register
// traffic, so the tables of cases test it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "models/frame/frame_math.h"
#include "models/frame/hw_list.h"

namespace ostrel {

// The five exposure schemes: how the sensor is reached and which timer registers follow.
enum class ExposureScheme : uint8_t {
  kDirect,     // sensor over its serial bus, 14 entries
  kBank0101,   // the same through sensor bank 0x1002 (hold 0x0101)
  kTiming,     // frame length from the window, not from the frame rate, 19 entries
  kPorts,      // sensor banks 0x1002/0x1004 between a hold and a release, 17 (21) entries
  kPortsWide,  // banks with hold 0x0801, 20 entries
};

// How the direct scheme computes its readout value R.
enum class ReadoutValue : uint8_t { kLineTimesMinFrame, kLine2175, kD16 };

// Where the strobe delays are recomputed after an exposure.
enum class StrobeStep : uint8_t { kNone, kAfterList, kInsideList, kIoWriters };

// Per-index values (index 0, 1, 2) of the port schemes.
using ByIndex = std::array<uint32_t, 3>;

struct ExposureRule {
  ExposureScheme scheme;
  double clock_mhz;        // C
  uint32_t numerator;      // N = C x 10,000,000 (the frame length of one frame per second x 10)
  ByIndex margin;          // m by resolution index
  ByIndex long_add;        // the long-exposure frame length is n + this ...
  uint32_t long_cap;       // ... at most this
  bool lines_from_ticks;   // n from the I/O tick factor instead of C
  ReadoutValue readout = ReadoutValue::kLineTimesMinFrame;
  bool hdr_divisor = false;  // frame length N / (2 L P) with HDR12HL or at index 0 (margin 12)
  // Port schemes:
  uint32_t offset = 0;          // microseconds taken off the exposure in video mode
  ByIndex trigger_k{};          // trigger-mode offset trunc(L x k / 74.25 + trigger_add); k 0: the plain offset
  double trigger_add = 0;
  bool readout_from_width = false;  // readout time base: window width (else height) + readout_add
  uint32_t readout_add = 0;
  ByIndex readout_fixed{};      // a fixed base at that index (0: none)
  bool readout_from_min_frame = false;
  uint16_t hold_on = 0x3401, hold_off = 0x3400;
  uint16_t expo_high = 0xEC05, expo_low = 0xEC06;
  uint16_t readout_high = 0xEC0C;
  StrobeStep strobe = StrobeStep::kNone;
  double strobe_clock = 74.25;
};

// What the exposure reads, taken once per call.
struct ExposureInputs {
  uint32_t time_us = 0;
  uint32_t line_length = 2;     // L
  uint32_t min_frame = 0;       // Vmin
  uint32_t precise = 0;         // frames per second x 10; 0 before the first frame-rate set
  uint32_t window_width = 0;
  uint32_t window_height = 0;
  uint32_t window_frame = 0;    // F0 of the timing scheme
  uint8_t resolution = 0;
  bool trigger = false;
  bool hdr12 = false;           // pixel format HDR12HL
  double tick_factor = 1;       // I/O timer ticks per microsecond
  uint32_t strobe0_us = 0;      // the last strobe delay times of modes 0 and 1
  uint32_t strobe1_us = 0;
};

struct StrobeValues {
  uint32_t delay0 = 0;  // ticks for 0xEC1C/0xEC1D
  uint32_t delay1 = 0;  // ticks for 0xEC20/0xEC21
};

struct ExposureResult {
  uint32_t lines = 0;         // n
  uint32_t rate_frame = 0;    // V from the frame rate, before the margin rule
  uint32_t frame_length = 0;  // as written
  uint32_t shutter = 0;       // S
  uint64_t ticks = 0;         // T
  uint32_t loop_period = 0;   // Q
  uint32_t offset = 0;        // o
  HwList list;
  StrobeValues strobe;        // the strobe step's values (kAfterList, kInsideList)
};

ExposureResult ComputeExposure(const ExposureRule& rule, const ExposureInputs& in);

// The readout time base of the port schemes (lines of one readout plus the member's
// constant, or its fixed value at an index).
uint32_t ReadoutBase(const ExposureRule& rule, const ExposureInputs& in);

// The strobe delays of the overriding members after an exposure: mode 0 counted back
// from the shutter line, mode 1 limited to the frame.
StrobeValues StrobeAfterExposure(double clock_mhz, const ExposureInputs& in, uint32_t shutter, uint32_t frame_length);

// The overriding strobe-delay writers, one time each (microseconds -> ticks).
uint32_t StrobeDelay0Ticks(double clock_mhz, double tick_factor, bool trigger, uint32_t shutter, uint32_t line_length,
                           uint32_t time_us);
uint32_t StrobeDelay1Ticks(double clock_mhz, double tick_factor, bool trigger, uint32_t frame_length,
                           uint32_t line_length, uint32_t time_us);

// ---- Gain --------------------------------------------------------------------------
enum class GainForm : uint8_t {
  kD1,        // 0x3090/0x3091, 0.3 dB
  kCg167,     // 0x3070/0x3071, x 1.67 with the high conversion gain (D11)
  kAlways167, // 0x3070/0x3071, always x 1.67 (D15)
  kPlain3070, // 0x3070/0x3071 (D18)
  kCgNotLow,  // 0x306C/0x306D, x 1.67 unless the conversion gain is low (D16, D21)
  kD17,       // the extra pair 0x3072/0x3073, then the 0x3070 list
  kBank3401,  // 0.1 dB through bank 0x1007 with hold 0x3401
  kBankF801,  // the same with hold 0xF801
  kD6,        // bank 0x1002 pairs through the host register list
  kD12,       // bank 0x1004 with hold 0x0801
  kD13,       // a second pair from gain x black level, then the D12 list
  kD2,        // two step counts a, b
};

struct GainInputs {
  uint16_t gain = 100;
  uint8_t conversion_gain = 0;  // 0 low, 1 high, 2 HDR
  bool low_noise = false;
  uint16_t black_level = 0;
};

// The gain list; kD6 answers register/value pairs as triples with target 0.
HwList GainList(GainForm form, const GainInputs& in);
// D2's two step counts for a gain.
std::array<uint16_t, 2> D2GainSteps(uint16_t gain, uint8_t conversion_gain, bool low_noise);
// The 0.3 dB code of gain x black level x 0.01 (0 for a product of 0).
uint16_t ProductCode03(uint32_t product);
// The gain x black level blocks: D13's 0.1 dB port block (product limited to 2510)
// and D17's 0.3 dB sensor block (limited to 5000); a product of 0 is code 0.
HwList ProductBlockPort(uint32_t product);
HwList ProductBlockSensor(uint32_t product);

// ---- Bandwidth ---------------------------------------------------------------------
// Line length from the base line length and the bandwidth percentage: even, 2..0xFFFE.
uint32_t LineLengthFor(uint32_t base, uint8_t percent);
// The D5/D19 sensor timing pair (g, h) of a line length.
std::array<uint16_t, 2> LineTimingPair(uint32_t line_length, uint8_t resolution);

// ---- Frame-rate bounds ---------------------------------------------------------------
uint32_t MaxPreciseOf(uint32_t numerator, uint32_t min_frame, uint32_t line_length, uint32_t divisor = 1);
uint32_t MinPreciseOf(uint32_t numerator, uint32_t base_line, uint64_t largest_frame);

// ---- Frame ring ---------------------------------------------------------------------
enum class RingForm : uint8_t { kNone, kA, kB, kC, kD, kE };

struct RingInputs {
  uint32_t width = 0, height = 0;
  bool deep = false;        // two bytes per sample
  uint8_t format = 0;       // form C counts by pixel format
  bool realtime = false;    // the count register is written 0
  uint32_t margin = kRingMargin;  // bytes a slot holds beyond the image (4104 on some FPGAs)
};

struct Ring {
  uint32_t frame_bytes = 0;  // d
  uint16_t count = 0;        // n, kept to 16 bits
  HwList bulk;               // the ring rows (and form E's packing rows)
  // Packing rows written one by one after the bulk (forms A to D).
  std::array<std::optional<std::array<uint16_t, 2>>, 3> packing{};
};

Ring ComputeRing(RingForm form, const RingInputs& in);

}  // namespace ostrel

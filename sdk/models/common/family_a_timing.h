// Exposure timing, gain lists and the frame-memory ring of the family-A drivers (the
// sensors behind a camera FPGA with a frame memory), computed as register lists. The
// driver classes send the lists; the numbers are tested here on their own.
//
// Units: exposure time t in microseconds, line period L in clock ticks, window height
// H and frame length V in lines; every t x K product is taken in 64 bits (exposure
// bounds reach 1000 s).
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel {

// What an exposure comes to: lines exposed n, frame length V, shutter line S.
struct LineTiming {
  uint32_t lines = 0;
  uint32_t frame_length = 0;
  uint32_t shutter = 0;
  friend bool operator==(const LineTiming&, const LineTiming&) = default;
};

// V = per_height x H + add.
struct FrameLengthRule {
  uint32_t per_height;
  uint32_t add;
  uint32_t Of(uint32_t height) const { return per_height * height + add; }
};

// The shared scheme of rows A1, A7, A8 and A9 (register hold 0x3001, shutter counted
// back from the frame length).
struct SonyExposureRule {
  double k;                         // clock ticks per microsecond of the line period
  bool float_rounding;              // floor(t K / L + 0.5) instead of integer rounding
  FrameLengthRule v[2][2];          // [binned][hdr]
  uint32_t min_lines;
  uint32_t margin;
  uint32_t long_shutter[2];         // [hdr]
  bool sensor_first;                // sensor rows before the FPGA frame length
};

inline constexpr SonyExposureRule kExposureA1 = {50, false, {{{1, 404}, {2, 808}}, {{1, 404}, {2, 808}}}, 2, 8,
                                                 {16, 16}, false};
inline constexpr SonyExposureRule kExposureA7 = {24, false, {{{1, 90}, {2, 180}}, {{2, 180}, {4, 360}}}, 2, 8,
                                                 {16, 16}, false};
inline constexpr SonyExposureRule kExposureA8 = {74.25, true, {{{1, 70}, {2, 80}}, {{2, 70}, {4, 160}}}, 2, 8,
                                                 {8, 16}, false};
inline constexpr SonyExposureRule kExposureA9 = {24.0079, true, {{{1, 90}, {1, 90}}, {{0, 2250}, {0, 2250}}}, 1, 4,
                                                 {8, 8}, true};

// Lines of an exposure: integer (t K + L/2) / L or floor(t K / L + 0.5); 0 when L is
// 0 or the count does not fit 32 bits.
uint32_t ExposureLines(uint32_t t, double k, bool float_rounding, uint32_t line_period);

LineTiming SonyExposure(const SonyExposureRule& rule, uint32_t t, uint32_t line_period, uint32_t height,
                        bool binned, bool hdr);
HwList SonyExposureList(const SonyExposureRule& rule, const LineTiming& timing);

// Row A2 (sensor at 0x20): frame length by readout index from the window members.
// Index 0 takes the window width + 172 where the other indexes take the height: kept
// as the camera firmware expects it.
inline constexpr uint32_t kA2Index0WidthPad = 172;
LineTiming ExposureA2(uint32_t t, uint32_t line_period, uint8_t index, uint32_t window_width, uint32_t window_height);
HwList ExposureA2List(const LineTiming& timing);

// Row A3 (sensor behind the FPGA's sensor window): `base` is the frame-length base.
LineTiming ExposureA3(uint32_t t, uint32_t line_period, uint8_t index, uint32_t base);

// Row A4: K = 50 from FPGA version 1064 on, 50.3226 before.
LineTiming ExposureA4(uint32_t t, uint32_t line_period, uint16_t fpga_version, uint32_t height, bool binned,
                      bool hdr);
HwList ExposureA4List(const LineTiming& timing);

// Rows A5 and A6 stretch the line length for long exposures: `line_length` is what
// goes to the sensor with the timing.
struct StretchedTiming {
  LineTiming timing;
  uint32_t line_length = 0;
};
StretchedTiming ExposureA5(uint32_t t, uint32_t line_length, uint32_t height, bool binned);
// A6 multiplies t x 72 in 32 bits as its firmware does; its exposure bound (15 s)
// keeps the product below the wrap at 59.65 s.
StretchedTiming ExposureA6(uint32_t t, uint32_t line_length, uint8_t index, uint32_t height);

// Gain lists: A1, A7, A8 (0.3 dB steps at 0x3070/0x3071; high conversion gain
// multiplies by 1.67 first), A9 (0x3090/0x3091), A4 (0x306C/0x306D, product
// truncated before the logarithm).
uint16_t GainCodeA(uint32_t gain_percent, bool high_cg, bool truncate_product);
HwList SonyGainList(uint16_t code, uint16_t low_reg, uint32_t high_mask);

// A8's on-chip temperature in tenths of a degree from its 16-bit reading (also read by
// boards of other groups on the same sensor).
int16_t A8TemperatureTenths(uint16_t raw);

// The frame-memory ring for a w x h window.
struct DdrRing {
  uint32_t slot_bytes = 0;
  uint16_t depth = 0;
};
DdrRing RingOf(uint32_t width, uint32_t height, bool high_depth);
// The ring's register list; `packing_pad` is 4, or 8 for A4 with a position receiver
// (A4 also packs from c without the pad, `a4_packing`).
HwList RingList(uint32_t width, uint32_t height, bool high_depth, bool realtime, uint32_t packing_pad = 4,
                bool a4_packing = false);

}  // namespace ostrel

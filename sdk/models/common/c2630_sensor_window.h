// The sensor window of the C2630 cameras' 16-bit-register sensors by readout: sizes a
// few pixels beyond the output, starts and ends in sensor pixels of the readout's scale
// (1, 2 or 4), frame length beyond the Y size, and a read mode with a bit for the
// bin/skip mode's skip. Unsigned 16-bit arithmetic, as the registers take it.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_a {

struct SensorWindowRule {
  uint16_t size_add;      // X and Y size beyond the output
  uint16_t scale;         // start = scale x (offset + add)
  uint16_t x_add, y_add;
  uint16_t end_sub;       // end = start + scale x size - end_sub
  uint16_t frame_add;     // frame length beyond the Y size
  uint16_t read_mode;
  uint16_t skip_add;      // added to the read mode while the bin/skip mode is 0
};

struct SensorWindow2630 {
  uint16_t x_size, y_size, x_start, y_start, x_end, y_end, frame_length, read_mode;
};

constexpr SensorWindow2630 SensorWindowOf(const SensorWindowRule& c, uint16_t w, uint16_t h, uint16_t x, uint16_t y,
                                          bool bin_skip) {
  SensorWindow2630 v{};
  v.x_size = uint16_t(w + c.size_add);
  v.y_size = uint16_t(h + c.size_add);
  v.x_start = uint16_t(c.scale * (x + c.x_add));
  v.y_start = uint16_t(c.scale * (y + c.y_add));
  v.x_end = uint16_t(v.x_start + c.scale * v.x_size - c.end_sub);
  v.y_end = uint16_t(v.y_start + c.scale * v.y_size - c.end_sub);
  v.frame_length = uint16_t(v.y_size + c.frame_add);
  v.read_mode = uint16_t(c.read_mode + (bin_skip ? 0 : c.skip_add));
  return v;
}

}  // namespace ostrel::models::cmos_a

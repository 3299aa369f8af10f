// Pseudo colour: per-level red, green and blue tables built from a built-in map or
// from a ramp between two colours, applied by the output stage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrel {

// The pipeline settings the builders read.
struct PseudoColourSettings {
  int8_t PseudoEnable = 0;   // -1 custom ramp, 1..26 built-in map, else off
  uint32_t PseudoStart = 0;  // bit 31 valid; red bits 0-7, green 8-15, blue 16-23
  uint32_t PseudoEnd = 0;
  uint8_t OutChannels = 3;
  uint8_t BitDepth = 8;
};

// Planes of the 16-bit table: one entry per possible 16-bit sample, so the output
// stage may index with any sample value. Entries above 2^BitDepth - 1 repeat the top
// level's colour.
inline constexpr size_t kPseudoLut16Plane = 65536;

// The tables a pipeline owns. `PseudoLut16` is allocated on the first 16-bit build
// (3 x 65536 entries) and reused afterwards; no frame allocates. Written by the
// builders on the settings thread, read by the output stage on the frame thread.
struct PseudoColourTables {
  std::array<uint8_t, 3 * 256> PseudoLut8{};  // red, green, blue planes of 256
  std::vector<uint16_t> PseudoLut16;          // red, green, blue planes of 65536
  uint8_t PseudoActive = 0;

  const uint8_t* Plane8(int channel) const { return PseudoLut8.data() + 256 * channel; }
  const uint16_t* Plane16(int channel) const {
    return PseudoLut16.data() + kPseudoLut16Plane * size_t(channel);
  }
};

// `BuildPseudoColor` (8-bit pipeline) and `BuildPseudoColor16` (16-bit pipeline,
// also builds the deeper tables for 2^BitDepth levels): rebuild the tables and set
// `PseudoActive`. Invalid settings only clear `PseudoActive`; the previous table
// contents stay.
void BuildPseudoColor(const PseudoColourSettings& settings, PseudoColourTables& tables);
void BuildPseudoColor16(const PseudoColourSettings& settings, PseudoColourTables& tables);

// `BuildColorMapLut`: 256 red, then 256 green, then 256 blue entries by linear
// interpolation of n >= 2 control points, in single precision, truncated. False
// (nothing written) for n < 2.
bool BuildColorMapLut(const float* red, const float* green, const float* blue, uint32_t n,
                      std::span<uint8_t, 768> out);
// `BuildColorMapLut16`: the same over `size` levels with the factor `top`; `out`
// takes 3 x size entries. False for n < 2, size < 2 or a short `out`.
bool BuildColorMapLut16(const float* red, const float* green, const float* blue, uint32_t n,
                        uint32_t size, uint32_t top, std::span<uint16_t> out);

struct Rgb {
  double red, green, blue;  // 0..1
};
struct Hsl {
  double hue;  // degrees; pure red is 360
  double saturation;
  double lightness;
};

// `BuildColorRamp`: 256 levels stepping evenly in hue, saturation and lightness
// from `start` to `end`.
void BuildColorRamp(const Rgb& start, const Rgb& end, std::span<uint8_t, 768> out);
// `BuildColorRamp16`: `size` levels with the factor `top`; false for size < 2 or a
// short `out`.
bool BuildColorRamp16(const Rgb& start, const Rgb& end, uint32_t size, uint32_t top,
                      std::span<uint16_t> out);

Hsl RgbToHsl(const Rgb& colour);
double HueToRgb(double m1, double m2, double hue);

}  // namespace ostrel

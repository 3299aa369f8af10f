// The two built-in tone-mapping curves: mode 1 maps levels through a fixed curve
// table, mode 2 through a curve computed from the ACES filmic approximation and the
// sRGB encoding. BuildToneMapLut publishes the pipeline's table for its bit depth.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

class Pipeline;
class PlBuild;

// Tone mapping 1, indexed by a 16-bit level (non-decreasing; 0 up to 263, 65535 from
// 63987 on).
const std::array<uint16_t, 65536>& ToneMapCurveTable();
// Its 256-entry form: entry i = ToneMapCurveTable()[257 i] >> 8.
const std::array<uint8_t, 256>& ToneMapCurveTable8();

double Aces(double x);
double SrgbEncode(double x);
void ToneMapCurve8(double a, double b, double c, uint8_t* out);               // 256 entries
void ToneMapCurve16(double a, double b, double c, int bits, uint16_t* out);   // 2^bits
// out[i] = curve16[i << (16 - bits)] >> (16 - bits) for i < 2^bits.
void DownsampleCurve(const uint16_t* curve16, int bits, uint16_t* out);

// Rebuilds and publishes the tone-mapping table from the user curve and the mode.
void BuildToneMapLut(Pipeline& p, PlBuild& build);

}  // namespace ostrel

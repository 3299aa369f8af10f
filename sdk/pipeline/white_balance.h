// White-balance state of a pipeline: user gains x initial gains give the effective
// gains, from which the raw white-balance tables and the camera's gains follow.
#pragma once

#include <cstdint>

namespace ostrel {

class Pipeline;
class PlBuild;

// Fills entries 0..2^bits-1 of three tables from effective gains (64-bit: the product
// of two i32 gains does not fit 32 bits).
void BuildWbLut(const int64_t* gains, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t bits);
void BuildWbLut16(const int64_t* gains, uint16_t* red, uint16_t* green, uint16_t* blue, uint8_t bits);

// Each colour's factor over the smallest effective gain (1 each when that is not
// positive): table entry i is double(i) x factor, truncated, or top past top.
void WbFactors(const int64_t* gains, double* factors);

// Camera gains from effective gains: E x 256 / min, or 256 each when the minimum is not
// positive or a result exceeds 65535.
void CameraWbGains(const int64_t* effective, int32_t* out);

void UpdateWBGain(Pipeline& p, PlBuild& build);
void UpdateWBGain16(Pipeline& p, PlBuild& build);

void FinishAwbOnce(Pipeline& p, double sum_r, double sum_g, double sum_b, uint32_t n_r, uint32_t n_g,
                   uint32_t n_b);
void FinishAwbOnce16(Pipeline& p, double sum_r, double sum_g, double sum_b, uint32_t n_r,
                     uint32_t n_g, uint32_t n_b);
void ApplyAwbGain(Pipeline& p, int32_t* gains);
void ApplyAwbGain16(Pipeline& p, int32_t* gains);

}  // namespace ostrel

// The colour matrix the colour stage applies: the camera's matrix followed by hue and
// saturation, as doubles, in 2^-14 fixed point and as nine multiplication tables.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

class Pipeline;
class PlBuild;

// Hue/saturation matrix, row-major (rows output R, G, B).
std::array<double, 9> HsbMatrixOf(int32_t hue, int32_t saturation);
// F = hsb x colour (products summed in the order k = 1, 0, 2), x 16384, truncated
// (saturating at the i32 range).
std::array<int32_t, 9> MatrixQ14Of(const std::array<double, 9>& hsb, const double* colour);

void CalcColorMatrix(Pipeline& p, PlBuild& build);
void CalcColorMatrix16(Pipeline& p, PlBuild& build);

}  // namespace ostrel

/*
 * Computes the normalised weights of the sharpening blur, from a small stored table for n up to 7
 * and from the exponential above that.
 */
#include "kernels/vector_routines_tables.h"

#include <cmath>

namespace ostrel {
namespace {

// Binomial rows 0..3; row r has 2r + 1 entries.
constexpr double kSmallKernels[4][7] = {
    {1},
    {0.25, 0.5, 0.25},
    {0.0625, 0.25, 0.375, 0.25, 0.0625},
    {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125},
};

}  // namespace

void GetGaussianKernel(double* weights, int32_t n) {
  if (n <= 0 || weights == nullptr) return;
  if (n <= 7) {
    const double* row = kSmallKernels[n / 2];
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += row[i];
    // A whole row already sums to 1; the division matters for an even n: n = 2 sums 0.75 and gives
    // 1/3, 2/3.
    for (int32_t i = 0; i < n; ++i) weights[i] = row[i] / sum;
    return;
  }
  const double c = (n - 1) * 0.5;
  const double sigma = (c - 1) * 0.3 + 0.8;
  const double scale = -0.5 / (sigma * sigma);
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double x = i - c;
    weights[i] = std::exp(scale * (x * x));
    sum += weights[i];
  }
  const double reciprocal = 1.0 / sum;
  for (int32_t i = 0; i < n; ++i) weights[i] *= reciprocal;
}

}  // namespace ostrel

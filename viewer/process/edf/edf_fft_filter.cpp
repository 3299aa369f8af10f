/*
 * Allocates FFTW planes, builds a 2-D plan on two planes that are freed when the function returns,
 * and evaluates the high-boost window for one distance.
 */
#include "edf_fft_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

EdfComplexPlane EdfAllocComplex(size_t count) {
  return EdfComplexPlane(static_cast<fftwf_complex*>(fftwf_malloc(count * sizeof(fftwf_complex))));
}

EdfPlan EdfPlanComplex2d(int rows, int columns, int sign) {
  const size_t count = size_t(rows) * size_t(columns);
  EdfComplexPlane in = EdfAllocComplex(count);
  EdfComplexPlane out = EdfAllocComplex(count);
  if (!in || !out) return nullptr;
  return EdfPlan(fftwf_plan_dft_2d(rows, columns, in.get(), out.get(), sign, FFTW_ESTIMATE));
}

float EdfHighBoostWindow(float rho, float threshold, float width) {
  const float m = std::clamp(rho - threshold, 0.0f, 1.0f);
  if (m / width > 1.0f) return 0.0f;
  // Since sin(a - pi) = -sin(a), this is 1 - sin(a): m 0.25 and width 0.5 give about 0.293.
  const double w = std::sin(double(m) * (std::numbers::pi / 2) / double(width) - std::numbers::pi) + 1.0;
  return w < 0.0 ? 0.0f : float(w);
}

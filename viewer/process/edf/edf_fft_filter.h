// FFTW pieces of the engine's frequency-domain filters: planes from fftwf_malloc and
// plans made on temporary planes, so that one plan runs on any planes of the same
// size and alignment (fftwf_execute_dft). Plans are made with FFTW_ESTIMATE, which
// never writes the planes it is given.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <type_traits>

struct EdfFftwFree {
  void operator()(void* p) const { fftwf_free(p); }
};
using EdfComplexPlane = std::unique_ptr<fftwf_complex[], EdfFftwFree>;

struct EdfPlanDestroy {
  void operator()(fftwf_plan plan) const { fftwf_destroy_plan(plan); }
};
using EdfPlan = std::unique_ptr<std::remove_pointer_t<fftwf_plan>, EdfPlanDestroy>;

// `count` complex values, or null when there is no memory.
EdfComplexPlane EdfAllocComplex(size_t count);

// A 2-D complex transform of rows x columns values, out of place, in the direction
// `sign` (FFTW_FORWARD, FFTW_BACKWARD), made on temporary planes; null when there is
// no memory or FFTW refuses.
EdfPlan EdfPlanComplex2d(int rows, int columns, int sign);

// The raised-sine window of the high-boost filters over the normalised distance
// `rho` (0 at the highest frequency, 1 at the zero frequency): with m = rho - threshold
// clamped to [0, 1], 1 - sin(m x pi/2 / width); 0 where m > width or the value is
// negative.
float EdfHighBoostWindow(float rho, float threshold, float width);

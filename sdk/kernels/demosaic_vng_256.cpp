// The 256-bit form (AVX2) of the gradient demosaic's cells: the width-generic body
// compiled for AVX2. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("avx2")))
#include "kernels/demosaic_vng_body.h"

namespace ostrel::vng_detail {

extern const VngRunForms kVngRun256;
const VngRunForms kVngRun256 = VngRunFormsOf<simd::Lanes256>(SimdLevel::k256);

}  // namespace ostrel::vng_detail

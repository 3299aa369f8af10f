// The 128-bit form (SSSE3) of the gradient demosaic's cells: the width-generic body
// compiled for SSSE3. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("ssse3")))
#include "kernels/demosaic_vng_body.h"

namespace ostrel::vng_detail {

extern const VngRunForms kVngRun128;
const VngRunForms kVngRun128 = VngRunFormsOf<simd::Lanes128>(SimdLevel::k128);

}  // namespace ostrel::vng_detail

// The 256-bit form (AVX2) of the pixel routines: the width-generic body compiled for
// AVX2. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("avx2")))
#include "kernels/vector_routines_body.h"

namespace ostrel::vector_detail {

const VectorForms k256Forms = VectorFormsOf<simd::Lanes256>(SimdLevel::k256);

}  // namespace ostrel::vector_detail

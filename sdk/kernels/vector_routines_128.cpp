// The 128-bit form (SSSE3) of the pixel routines: the width-generic body compiled for
// SSSE3. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("ssse3")))
#include "kernels/vector_routines_body.h"

namespace ostrel::vector_detail {

const VectorForms k128Forms = VectorFormsOf<simd::Lanes128>(SimdLevel::k128);

}  // namespace ostrel::vector_detail

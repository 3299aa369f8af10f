// The 256-bit form (AVX2) of the homogeneity demosaic's vector step: the width-generic
// body compiled for AVX2. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("avx2")))
#include "kernels/demosaic_ahd_body.h"

namespace ostrel::ahd_detail {

extern const AhdRowForms kAhdRow256;
const AhdRowForms kAhdRow256 = AhdRowFormsOf<simd::Lanes256>(SimdLevel::k256);

}  // namespace ostrel::ahd_detail

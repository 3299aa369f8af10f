// The 128-bit form (SSSE3) of the homogeneity demosaic's vector step: the width-generic
// body compiled for SSSE3. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("ssse3")))
#include "kernels/demosaic_ahd_body.h"

namespace ostrel::ahd_detail {

extern const AhdRowForms kAhdRow128;
const AhdRowForms kAhdRow128 = AhdRowFormsOf<simd::Lanes128>(SimdLevel::k128);

}  // namespace ostrel::ahd_detail

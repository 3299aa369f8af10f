// The 256-bit form (AVX2) of the unsharp mask's blur kernels: the width-generic body
// compiled for AVX2. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("avx2")))
#include "kernels/unsharp_mask_blur_body.h"

namespace ostrel {

extern const UsmBlurForms kUsmBlur256;
const UsmBlurForms kUsmBlur256 = usm_detail::UsmBlurFormsOf<simd::Lanes256>(SimdLevel::k256);

}  // namespace ostrel

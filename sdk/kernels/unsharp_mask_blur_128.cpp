// The 128-bit form (SSSE3) of the unsharp mask's blur kernels: the width-generic body
// compiled for SSSE3. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("ssse3")))
#include "kernels/unsharp_mask_blur_body.h"

namespace ostrel {

extern const UsmBlurForms kUsmBlur128;
const UsmBlurForms kUsmBlur128 = usm_detail::UsmBlurFormsOf<simd::Lanes128>(SimdLevel::k128);

}  // namespace ostrel

// The 256-bit form (AVX2) of the edge-directed demosaic's cells: the width-generic body
// compiled for AVX2. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("avx2")))
#include "kernels/demosaic_edge_body.h"

namespace ostrel::edge_detail {

extern const EdgeRunForms kEdgeRun256;
const EdgeRunForms kEdgeRun256 = EdgeRunFormsOf<simd::Lanes256>(SimdLevel::k256);

}  // namespace ostrel::edge_detail

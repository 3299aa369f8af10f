// The 128-bit form (SSSE3) of the edge-directed demosaic's cells: the width-generic body
// compiled for SSSE3. It runs only when the processor has it.
#define OSTREL_LANES_TARGET __attribute__((target("ssse3")))
#include "kernels/demosaic_edge_body.h"

namespace ostrel::edge_detail {

extern const EdgeRunForms kEdgeRun128;
const EdgeRunForms kEdgeRun128 = EdgeRunFormsOf<simd::Lanes128>(SimdLevel::k128);

}  // namespace ostrel::edge_detail

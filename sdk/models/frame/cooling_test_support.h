// What the cooling tests read from a simulated camera's trace.
#pragma once

#include <cstdint>
#include <vector>

#include "camsim/op_trace.h"

namespace ostrel::testing {

// Whether `reg` was written (primed) before its first read among `ops`.
inline bool PrimedBeforeRead(const std::vector<camsim::Op>& ops, uint32_t reg) {
  bool written = false;
  for (const camsim::Op& op : ops) {
    if (op.address != reg) continue;
    if (op.kind == camsim::OpKind::kRegisterWrite) written = true;
    if (op.kind == camsim::OpKind::kRegisterRead) return written;
  }
  return false;
}

}  // namespace ostrel::testing

// The register writes a simulated camera saw since a trace mark, as {address, value}
// pairs in order, and whether a run of pairs stands among them: what the driver tests of
// this folder compare with their sequences.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "camsim/sim_camera.h"

namespace ostrel::models::cmos_b {

using WritesCmosB = std::vector<std::pair<uint32_t, uint32_t>>;

inline WritesCmosB WritesSinceCmosB(camsim::SimCamera& cam, size_t mark) {
  WritesCmosB out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}

inline bool HasRunCmosB(const WritesCmosB& all, const WritesCmosB& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

}  // namespace ostrel::models::cmos_b

// What the tests of the bridge-register cameras (117D, 117C, 132A) read back: the FPGA
// writes a camera saw since a trace mark, and a list's rows, as {register, value} pairs.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "camsim/sim_camera.h"
#include "models/cmos_a/fpga_bridge_sensor.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_a::testing {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

inline Pairs FpgaWrites(camsim::SimCamera& cam, size_t mark) {
  Pairs out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    if (op.space == camsim::Space::kFpga) out.emplace_back(op.address, op.value);
  }
  return out;
}

// A list's rows without its waits.
inline Pairs PairsOf(const HwList& list) {
  Pairs out;
  for (const HwTriple& t : list.triples()) {
    if (t.reg != kFpgaWaitRow) out.emplace_back(t.reg, t.value);
  }
  return out;
}
inline Pairs PairsOf(std::span<const FpgaRow> rows) {
  Pairs out;
  for (const FpgaRow& r : rows) {
    if (r.reg != kFpgaWaitRow) out.emplace_back(r.reg, r.value);
  }
  return out;
}

inline Pairs Concat(std::initializer_list<Pairs> parts) {
  Pairs out;
  for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace ostrel::models::cmos_a::testing

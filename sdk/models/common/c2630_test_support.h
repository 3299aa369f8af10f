// What the C2630 model tests read from the simulated camera's trace: the register pairs
// written in one space, the vendor requests of one code, and where in the stream of
// control requests a write came (to fail exactly that one on a second run).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "base/sensor/register_port.h"
#include "camsim/sim_camera.h"

namespace ostrel::models::cmos_a::testing {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// {register, value} of the writes in `space` since `mark`.
inline Pairs WritesIn(camsim::SimCamera& cam, size_t mark, camsim::Space space) {
  Pairs out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    if (op.space == space) out.emplace_back(op.address, op.value);
  }
  return out;
}

// The sensor's writes (the CMOS register request) and the interface chip's (request 0x51).
inline Pairs SensorWrites(camsim::SimCamera& cam, size_t mark) { return WritesIn(cam, mark, camsim::Space::kRegister); }
inline Pairs BridgeWrites(camsim::SimCamera& cam, size_t mark) { return WritesIn(cam, mark, camsim::Space::kFpga); }

// {register, value} words as pairs, a sleep row among them.
inline Pairs Rows(std::span<const uint16_t> words) {
  Pairs out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) out.emplace_back(words[i], words[i + 1]);
  return out;
}
// The same as the writes they make: sleep rows make none.
inline Pairs WrittenRows(std::span<const uint16_t> words) {
  Pairs out;
  for (const auto& row : Rows(words)) {
    if (row.first != kSleepMarker) out.push_back(row);
  }
  return out;
}
inline void Append(Pairs& to, const Pairs& more) { to.insert(to.end(), more.begin(), more.end()); }

// The vendor requests of code `request` since `mark`.
inline std::vector<camsim::Op> Requests(camsim::SimCamera& cam, size_t mark, uint8_t request) {
  std::vector<camsim::Op> out;
  for (const camsim::Op& op : cam.trace().Since(mark)) {
    if (op.kind == camsim::OpKind::kVendorRequest && op.request == request) out.push_back(op);
  }
  return out;
}

// The sensor addresses read since `mark`.
inline std::vector<uint32_t> SensorReads(camsim::SimCamera& cam, size_t mark) {
  std::vector<uint32_t> out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterRead)) {
    if (op.space == camsim::Space::kSensor) out.push_back(op.address);
  }
  return out;
}

// The control requests answered since `mark` before the `nth` (0: first) sensor write of
// `reg` = `value`: the stall_after that fails exactly that write when the same steps run
// again. -1 when there was no such write.
inline int64_t RequestsBeforeWrite(camsim::SimCamera& cam, size_t mark, uint32_t reg, uint32_t value, int nth = 0) {
  int64_t requests = 0;
  for (const camsim::Op& op : cam.trace().Since(mark)) {
    if (op.kind == camsim::OpKind::kVendorRequest) ++requests;
    if (op.kind == camsim::OpKind::kRegisterWrite && op.space == camsim::Space::kRegister && op.address == reg &&
        op.value == value && nth-- == 0) {
      return requests - 1;
    }
  }
  return -1;
}

}  // namespace ostrel::models::cmos_a::testing

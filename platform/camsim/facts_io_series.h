// The facts the I/O-line series' 2048 x 2048 uncooled cameras share: one controller with
// chip id 0x1200 at 0xFF00 and the version word at 0xFE00; the window in pixels at
// 0xA200 / 0xA400, which the binned readout programs with twice the rows (resolution
// index 0x8200 = 1); start-up done 0xEE00 starts the frames. The sensor link state
// 0x7E00 reads 1 (locking), then 3 (trained); each host read is two requests, so every
// state is answered twice. The member's trailer: the sequence number at 48 and the tick
// count at 56 from its start.
#pragma once

#include <cstdint>

#include "camsim/model_facts.h"

namespace camsim {

inline constexpr uint16_t kIoSeriesLinkStates[] = {1, 1, 3};
inline constexpr Responder kIoSeriesLinkTraining[] = {
    {Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kIoSeriesLinkStates}};
// A link that stays locking.
inline constexpr Responder kIoSeriesLinkLocking[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 1}};

constexpr ModelFacts IoSeriesFacts(ModelFacts f, uint32_t trailer_length, uint64_t tick_hz) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x1200;
  f.version_register = 0xFE00;
  f.width = 2048;
  f.height = 2048;
  f.stream = {.gate = kNoRegister};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200, .half_height_value = 1};
  f.trailer = Trailer68(tick_hz);
  f.trailer.length = trailer_length;
  f.responders = kIoSeriesLinkTraining;
  return f;
}
// The camera of a member whose link never trains (no USB 2 twin).
constexpr ModelFacts IoSeriesUntrained(ModelFacts f) {
  f.twin_pid = 0;
  f.responders = kIoSeriesLinkLocking;
  return f;
}

}  // namespace camsim

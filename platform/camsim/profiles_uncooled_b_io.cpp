// Simulated cameras of the I/O-line series of 2048 x 2048 uncooled cameras ("SIM-M12FE"
// on USB 3 and its twin "SIM-M12FE-USB2", and so on for M12FC), written from what the cameras show on the
// wire, and a camera of each whose sensor link never trains.
#include <cstdint>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The controller: chip id 0x1200 at 0xFF00 and the version word at 0xFE00; the window
// in pixels at 0xA200 / 0xA400, which the binned readout programs with twice the rows
// (resolution index 0x8200 = 1); start-up done 0xEE00 starts the frames. The sensor link
// state 0x7E00 reads 1 (locking), then 3 (trained); each host read is two requests, so
// every state is answered twice. Every frame ends in a 2140-byte trailer: the sequence
// number at 48 and the tick count at 56 from its start.
constexpr uint16_t kLinkStates[] = {1, 1, 3};
constexpr Responder kLinkTraining[] = {{Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates}};
// A link that stays locking.
constexpr Responder kLinkLocking[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 1}};

constexpr TrailerLayout Trailer2140(uint64_t tick_hz) {
  TrailerLayout t = Trailer68(tick_hz);
  t.length = 2140;
  return t;
}

constexpr ModelFacts IoSeries(ModelFacts f, uint64_t tick_hz) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x1200;
  f.version_register = 0xFE00;
  f.width = 2048;
  f.height = 2048;
  f.stream = {.gate = kNoRegister};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200, .half_height_value = 1};
  f.trailer = Trailer2140(tick_hz);
  f.responders = kLinkTraining;
  return f;
}
constexpr ModelFacts Untrained(ModelFacts f) {
  f.twin_pid = 0;
  f.responders = kLinkLocking;
  return f;
}

// The record rows first (the catalogue-wide tests take those), then the untrained ones.
constexpr ModelFacts kRows[] = {
    // CModel12FE: time stamps at 100 MHz.
    IoSeries({.key = "M12FE", .pid = 0x12FE, .twin_pid = 0x12FF, .version = 0x0600}, 100000000),
    // CModel12FC: time stamps at 50 MHz.
    IoSeries({.key = "M12FC", .pid = 0x12FC, .twin_pid = 0x12FD, .version = 0x0600}, 50000000),
    Untrained(IoSeries({.key = "M12FE-UNTRAINED", .pid = 0x12FE, .version = 0x0600}, 100000000)),
    Untrained(IoSeries({.key = "M12FC-UNTRAINED", .pid = 0x12FC, .version = 0x0600}, 50000000)),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder UncooledBIoFacts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim

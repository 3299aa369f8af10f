// Simulated cameras of the I/O-line series' controller with the older register map
// ("SIM-M1205" on USB 3 and its twin "SIM-M1205-USB2", and so on for M1203), written from
// what the cameras show on the wire, a camera of each whose sensor link never trains and
// one whose second chip id never comes.
#include <cstdint>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The controller: chip id 0x1200 at 0xFF00, the second chip id 0x1201 at 0xFF40 that a
// start checks; the version word at 0xFE00 (1203: 0xFE40, kStart1203). The window in pixels at
// 0xA200 / 0xA400, which the 2 x 2 binned readout (resolution index 0x8200 = 1) programs
// with twice the columns and rows of the frame it sends. The sensor link state 0x7E00 reads 1 (locking), then 3 (trained);
// each host read is two requests, so every state is answered twice. Every frame ends in
// 20 bytes that carry no counter or time stamp.
constexpr uint16_t kLinkStates[] = {1, 1, 3};
constexpr Responder kTrained[] = {{Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates},
                                  {Space::kRegister, 0xFF40, ResponderKind::kConstant, 0x1201}};
// A link that stays locking.
constexpr Responder kLocking[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 1},
                                  {Space::kRegister, 0xFF40, ResponderKind::kConstant, 0x1201}};
// The first chip id's neighbour where the second is expected.
constexpr Responder kNoSecondChip[] = {{Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates},
                                       {Space::kRegister, 0xFF40, ResponderKind::kConstant, 0x1200}};

// The frames run while the frame memory is on: 0x5400 on 1205, 0xE600 on 1203.
constexpr uint32_t kStart1205 = 0x5400;
constexpr uint32_t kStart1203 = 0xE600;

constexpr ModelFacts OlderMap(ModelFacts f, uint32_t version_register, uint32_t enable) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x1200;
  f.version_register = version_register;
  f.width = 2048;
  f.height = 2046;
  f.stream = {.enable = enable, .gate = kNoRegister};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200, .half_height_value = 1,
                        .half_width_too = true};
  f.trailer = {.length = 20};
  f.responders = kTrained;
  return f;
}
constexpr ModelFacts With(ModelFacts f, std::span<const Responder> responders) {
  f.twin_pid = 0;
  f.responders = responders;
  return f;
}

// The record rows first (the catalogue-wide tests take those), then the failing ones.
constexpr ModelFacts kRows[] = {
    OlderMap({.key = "M1205", .pid = 0x1205, .twin_pid = 0x1206}, 0xFE00, kStart1205),
    OlderMap({.key = "M1203", .pid = 0x1203, .twin_pid = 0x1204, .version = 0x0300}, 0xFE40, kStart1203),
    With(OlderMap({.key = "M1205-UNTRAINED", .pid = 0x1205}, 0xFE00, kStart1205), kLocking),
    With(OlderMap({.key = "M1203-UNTRAINED", .pid = 0x1203, .version = 0x0300}, 0xFE40, kStart1203), kLocking),
    With(OlderMap({.key = "M1205-NO-SECOND-CHIP", .pid = 0x1205}, 0xFE00, kStart1205), kNoSecondChip),
    With(OlderMap({.key = "M1203-NO-SECOND-CHIP", .pid = 0x1203, .version = 0x0300}, 0xFE40, kStart1203), kNoSecondChip),
    // A board below version 512: no second conversion-gain register, no denoise.
    With(OlderMap({.key = "M1203-V1FF", .pid = 0x1203, .version = 0x01FF}, 0xFE40, kStart1203), kTrained),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder UncooledB1205Facts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim

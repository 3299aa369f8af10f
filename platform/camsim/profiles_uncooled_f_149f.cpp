// Simulated camera 149F ("SIM-M149F", "SIM-M149F-USB2"): the 2048 x 2048 sensor behind
// register map 2: chip id 0x1200 at 0xFF00, version word at 0xFE00; the window in pixels
// at 0x0800 / 0x0900 (twice the rows binned, resolution index 0x0D00 = 1); frames once
// 0xEE00 is written; the I/O block's trigger registers with the frame-memory hold at
// 0xB200; the ADC link state at 0x1F01 answering 3 once the training runs; the
// thermometer word at 0x1110; the EEPROM's calibration block ('K','K','J' at 72, 16 bytes
// at 75) and thermometer record ('K','K','J' at 92, slope and offset little-endian at
// 96); the 68-byte trailer at 100 MHz. Beside the records: a camera whose link never
// trains and one whose EEPROM holds neither record.
#include <array>
#include <cstdint>

#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

constexpr uint16_t kLinkStates149F[] = {1, 1, 3};
// The thermometer reads 1000: 50.0 degrees with the record's slope 3800 and offset 3300,
// 31.2 with the built-in ones.
constexpr Responder kResponders149F[] = {
    {Space::kRegister, 0x1F01, ResponderKind::kSequence, 0, kLinkStates149F},
    {Space::kRegister, 0x1110, ResponderKind::kConstant, 1000}};
constexpr Responder kUntrained149F[] = {{Space::kRegister, 0x1F01, ResponderKind::kConstant, 1},
                                        {Space::kRegister, 0x1110, ResponderKind::kConstant, 1000}};

constexpr std::array<uint8_t, 100> kEeprom149F = [] {
  std::array<uint8_t, 100> e{};
  e[72] = 'K', e[73] = 'K', e[74] = 'J';
  for (size_t i = 0; i < 16; ++i) e[75 + i] = uint8_t(0x40 + 5 * i);
  e[92] = 'K', e[93] = 'K', e[94] = 'J';
  e[96] = 0xD8, e[97] = 0x0E, e[98] = 0xE4, e[99] = 0x0C;
  return e;
}();

// The series' identity, size and trailer on map 2's window and link registers.
constexpr ModelFacts Facts149F(ModelFacts f) {
  f = IoSeriesFacts(f, 68, 100000000);
  f.window_registers = {.width = 0x0800, .height = 0x0900, .unit = 1, .half_height = 0x0D00, .half_height_value = 1};
  f.trigger = kIoBlockTrigger;
  f.responders = kResponders149F;
  f.eeprom = kEeprom149F;
  return f;
}
constexpr ModelFacts Untrained149F(ModelFacts f) {
  f.twin_pid = 0;
  f.responders = kUntrained149F;
  return f;
}
constexpr ModelFacts Unrecorded149F(ModelFacts f) {
  f.twin_pid = 0;
  f.eeprom = {};
  return f;
}

// The record row first (the catalogue-wide tests take it), then the variants.
constexpr ModelFacts kRows149F[] = {
    Facts149F({.key = "M149F", .pid = 0x149F, .twin_pid = 0x14A0, .version = 0x0110}),
    Untrained149F(Facts149F({.key = "M149F-UNTRAINED", .pid = 0x149F, .version = 0x0110})),
    Unrecorded149F(Facts149F({.key = "M149F-NORECORD", .pid = 0x149F, .version = 0x0110})),
};
constexpr size_t kRecordRows149F = 1;

}  // namespace

FactsFolder UncooledF149fFacts() {
  return {std::span(kRows149F).first(kRecordRows149F), FactsProfiles<kRows149F>::profiles};
}

}  // namespace camsim

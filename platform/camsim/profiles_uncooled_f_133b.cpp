// Simulated cameras 133B ("SIM-M133B", "SIM-M133B-USB2") and 1341 ("SIM-M1341",
// "SIM-M1341-USB2"): 2048 x 2048 sensors on the I/O-line series' controller
// (facts_io_series.h: chip id 0x1200 at 0xFF00, version word 0xFE00, the window at
// 0xA200 / 0xA400 with twice the rows binned, the link state at 0x7E00 answering 3 once
// the training runs), two-byte samples while 0x0200 is set, the I/O block's trigger
// registers with the frame-memory hold at 0xE800. 133B: the 68-byte trailer at 100 MHz,
// the thermometer word at 0x0810 and the EEPROM's thermometer record at 72 ('K','K','J',
// then slope and offset as little-endian words); 1341: the 2140-byte trailer at 50 MHz.
// Beside the records: 133Bs on firmware 525 (the camera sharpens) and 526, one without the
// EEPROM record, and cameras of both whose link never trains.
#include <array>
#include <cstdint>

#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

constexpr std::array<uint8_t, 96> Eeprom133B() {
  std::array<uint8_t, 96> e{};
  // Slope 3800 and offset 3300: not the built-in 3704 and 3392, so a read shows.
  const uint8_t record[] = {'K', 'K', 'J', 0xD8, 0x0E, 0xE4, 0x0C};
  for (size_t i = 0; i < sizeof(record); ++i) e[72 + i] = record[i];
  return e;
}
constexpr std::array<uint8_t, 96> kEeprom133B = Eeprom133B();

// The link trains; the thermometer reads 1000 (50.0 degrees with the record's slope and
// offset, 33.2 with the built-in ones).
constexpr Responder kResponders133B[] = {
    {Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kIoSeriesLinkStates},
    {Space::kRegister, 0x0810, ResponderKind::kConstant, 1000}};
constexpr Responder kUntrained133B[] = {{Space::kRegister, 0x7E00, ResponderKind::kConstant, 1},
                                        {Space::kRegister, 0x0810, ResponderKind::kConstant, 1000}};

constexpr TriggerFacts kTrigger133B{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .combined = 0xEC29, .flush = 0xE800};

constexpr ModelFacts Facts133B(ModelFacts f) {
  f = IoSeriesFacts(f, 68, 100000000);
  f.trigger = kTrigger133B;
  f.eeprom = kEeprom133B;
  f.responders = kResponders133B;
  return f;
}
constexpr ModelFacts Facts1341(ModelFacts f) {
  f = IoSeriesFacts(f, 2140, 50000000);
  f.trigger = kTrigger133B;
  return f;
}
constexpr ModelFacts Untrained133B(ModelFacts f) {
  f = IoSeriesUntrained(f);
  f.responders = kUntrained133B;
  return f;
}
constexpr ModelFacts WithoutRecord(ModelFacts f) {
  f.twin_pid = 0;
  f.eeprom = {};
  return f;
}
constexpr ModelFacts OnVersion(ModelFacts f, uint16_t version) {
  f.twin_pid = 0;
  f.version = version;
  return f;
}

// The record rows first (the catalogue-wide tests take them), then the variants.
constexpr ModelFacts kRows133B[] = {
    Facts133B({.key = "M133B", .pid = 0x133B, .twin_pid = 0x133C, .version = 0x0600}),
    Facts1341({.key = "M1341", .pid = 0x1341, .twin_pid = 0x1342, .version = 0x0600}),
    OnVersion(Facts133B({.key = "M133B-REV525", .pid = 0x133B, .version = 0x0600}), 525),
    OnVersion(Facts133B({.key = "M133B-REV526", .pid = 0x133B, .version = 0x0600}), 526),
    WithoutRecord(Facts133B({.key = "M133B-NORECORD", .pid = 0x133B, .version = 0x0600})),
    Untrained133B(Facts133B({.key = "M133B-UNTRAINED", .pid = 0x133B, .version = 0x0600})),
    IoSeriesUntrained(Facts1341({.key = "M1341-UNTRAINED", .pid = 0x1341, .version = 0x0600})),
};
constexpr size_t kRecordRows133B = 2;

}  // namespace

FactsFolder UncooledF133bFacts() {
  return {std::span(kRows133B).first(kRecordRows133B), FactsProfiles<kRows133B>::profiles};
}

}  // namespace camsim

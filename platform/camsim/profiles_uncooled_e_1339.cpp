// Simulated camera 1339 ("SIM-M1339" on USB 3, "SIM-M1339-USB2"): the 2048 x 2048 sensor on
// the I/O-line series' controller (facts_io_series.h: chip id, version word, window, link
// training, 68-byte trailer at 100 MHz), with the EEPROM's HDR defaults at 72 ('K','K','J',
// then K, B and threshold big-endian), two-byte samples while 0x0200 is set and the I/O
// block's trigger registers with the frame-memory hold at 0xE800; and a camera whose
// sensor link never trains.
#include <array>
#include <cstdint>

#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

constexpr std::array<uint8_t, 96> Eeprom1339() {
  std::array<uint8_t, 96> e{};
  // K 2100, B 1500, threshold 4000: not the catalogue's defaults, so a read shows.
  const uint8_t record[] = {'K', 'K', 'J', 0x08, 0x34, 0x05, 0xDC, 0x0F, 0xA0};
  for (size_t i = 0; i < sizeof(record); ++i) e[72 + i] = record[i];
  return e;
}
constexpr std::array<uint8_t, 96> kEeprom1339 = Eeprom1339();

constexpr ModelFacts Facts1339(ModelFacts f) {
  f = IoSeriesFacts(f, 68, 100000000);
  f.trigger = {.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01, .combined = 0xEC29,
               .flush = 0xE800};
  f.eeprom = kEeprom1339;
  return f;
}

// The record row first (the catalogue-wide tests take it), then the untrained one.
constexpr ModelFacts kRows1339[] = {
    Facts1339({.key = "M1339", .pid = 0x1339, .twin_pid = 0x133A, .version = 0x0600}),
    IoSeriesUntrained(Facts1339({.key = "M1339-UNTRAINED", .pid = 0x1339, .version = 0x0600})),
};
constexpr size_t kRecordRows1339 = 1;

}  // namespace

FactsFolder UncooledE1339Facts() {
  return {std::span(kRows1339).first(kRecordRows1339), FactsProfiles<kRows1339>::profiles};
}

}  // namespace camsim

// Simulated camera 1337 ("SIM-M1337" on USB 3, "SIM-M1337-USB2"): the 1280 x 1024 sensor on
// the 0x9701 board, as the camera shows it on the wire: the id at 0xFF00, the revision
// byte (request 0x10) and the version word at 0xFE00; the EEPROM's marked records (the
// HDR defaults at 72, the temperature offset of -3 degrees at 81); the output size at
// 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set; frames once the
// stream gate 0x0100 opens; the I/O block's trigger registers; the 68-byte trailer with
// the counter and a 100 MHz tick count; the board thermometer at 0x1389 / 0x1388.
#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr std::array<uint8_t, 96> Eeprom1337() {
  std::array<uint8_t, 96> e{};
  const uint8_t records[] = {'K', 'K', 'J', 0x01, 0x00, 0x00, 0x20, 0x00, 0x40, 'X', 'L', 'H', 0xFF, 0xFD};
  for (size_t i = 0; i < sizeof(records); ++i) e[72 + i] = records[i];
  return e;
}
constexpr std::array<uint8_t, 96> kEeprom1337 = Eeprom1337();

// The thermometer's words answer the board temperature less the EEPROM's offset.
constexpr Responder kBoardThermometer1337[] = {
    {Space::kRegister, 0x1389, ResponderKind::kTemperatureBoardHigh, uint32_t(-3)},
    {Space::kRegister, 0x1388, ResponderKind::kTemperatureBoardLow, uint32_t(-3)}};

constexpr ModelFacts kRows[] = {
    {.key = "M1337",
     .pid = 0x1337,
     .twin_pid = 0x1338,
     .chip_register = 0xFF00,
     .chip_id = 0x9701,
     .version_register = 0xFE00,
     .version = 0x0103,
     .firmware = 40,
     .width = 1280,
     .height = 1024,
     .stream = {.gate = 0x0100},
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000),
     .responders = kBoardThermometer1337,
     .eeprom = kEeprom1337},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD1337, kRows)

}  // namespace camsim

// Simulated cameras of the cooled 2048 x 2048 family ("SIM-M13C4" on USB 3 and its twin
// "SIM-M13C4-USB2", and so on for M12EE, M13D6, M12F0, M13D8, M12F2 and M14A5), written
// from what the cameras show on the wire.
#include <array>
#include <cstdint>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Register map 1: chip id 0x1200 at 0xFF00 and the version word at 0xFE00; the window in
// pixels at 0xA200 / 0xA400, which the binned readout programs with twice the rows
// (resolution index 0x8200 = 1); start-up done 0xEE00 starts the frames; the trigger
// block 0xEC00-0xEC29 with the frame-memory hold at 0xE800; the 68-byte trailer with
// time stamps at 100 MHz; the first cooler generation on 0x4600 (switch), 0x9200
// (target), 0xB100 (fan), 0x2400 (heater) and 0x9800 (thermometer). The ADC link state
// 0x7E00 reads 1 (locking), then 3 (trained); each host read is two requests, so every
// state is answered twice.
constexpr uint16_t kLinkStates[] = {1, 1, 3};
constexpr Responder kLinkTraining[] = {{Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates}};

constexpr ModelFacts Map1(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x1200;
  f.version_register = 0xFE00;
  f.width = 2048;
  f.height = 2048;
  f.stream = {.gate = kNoRegister};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200, .half_height_value = 1};
  f.trigger = {.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01, .combined = 0xEC29,
               .flush = 0xE800};
  f.trailer = Trailer68(100000000);
  f.responders = kLinkTraining;
  f.sensor = &FirstGenerationCooler<0x4600, 0x9200, 0xB100, 0x2400, 0x9800>::profile;
  return f;
}

// The earlier boards of map 1 switch the cooler at 0x4700 and keep the fan running with
// 0x3200, the heater at 0x2500.
constexpr ModelFacts EarlierMap1(ModelFacts f) {
  f = Map1(f);
  f.sensor = &FirstGenerationCooler<0x4700, 0x9200, 0x3200, 0x2500, 0x9800>::profile;
  return f;
}

// Register map 2: the window in pixels at 0x0800 / 0x0900 (twice the rows binned, index
// 0x0D00 = 1), the frame-memory hold at 0xB200, the second cooler generation with its
// drive reading and heater; the link state at 0x1F01.
constexpr Responder kLinkTraining1F01[] = {{Space::kRegister, 0x1F01, ResponderKind::kSequence, 0, kLinkStates}};
constexpr ModelFacts Map2(ModelFacts f) {
  f = Map1(f);
  f.window_registers = {.width = 0x0800, .height = 0x0900, .unit = 1, .half_height = 0x0D00, .half_height_value = 1};
  f.trigger = kIoBlockTrigger;
  f.responders = kLinkTraining1F01;
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// The later model of sensor variant 3 stamps its frames at 50 MHz. (Both models read
// the trigger block back at 0xEA00-0xEA03, which the thermal model's I/O block answers.)
constexpr ModelFacts Variant3Map2(ModelFacts f) {
  f = Map2(f);
  f.trailer = Trailer68(50000000);
  return f;
}

// The HDR camera keeps ADC calibration in its EEPROM: the signature 0x4B 0x4B 0x4A at
// 72, then 16 bytes at 75.
constexpr std::array<uint8_t, 91> kHdrEeprom = [] {
  std::array<uint8_t, 91> e{};
  e[72] = 0x4B;
  e[73] = 0x4B;
  e[74] = 0x4A;
  for (size_t i = 0; i < 16; ++i) e[75 + i] = uint8_t(0x80 + 3 * i);
  return e;
}();
constexpr ModelFacts HdrMap2(ModelFacts f) {
  f = Map2(f);
  f.eeprom = kHdrEeprom;
  return f;
}

constexpr ModelFacts kRows[] = {
    // CCooledD01.
    Map1({.key = "M13C4", .pid = 0x13C4, .twin_pid = 0x13C5, .version = 0x0500}),
    // CCooledD08.
    Map1({.key = "M12EE", .pid = 0x12EE, .twin_pid = 0x12EF, .version = 0x0500}),
    // CCooledD02.
    Map2({.key = "M13D6", .pid = 0x13D6, .twin_pid = 0x13D7, .version = 0x0500}),
    // CCooledD09.
    EarlierMap1({.key = "M12F0", .pid = 0x12F0, .twin_pid = 0x12F1, .version = 0x0500}),
    // CCooledD03.
    Variant3Map2({.key = "M13D8", .pid = 0x13D8, .twin_pid = 0x13D9, .version = 0x0500}),
    // CCooledD10.
    EarlierMap1({.key = "M12F2", .pid = 0x12F2, .twin_pid = 0x12F3, .version = 0x0500}),
    // CCooledD07.
    HdrMap2({.key = "M14A5", .pid = 0x14A5, .twin_pid = 0x14A6, .version = 0x0110}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledD, kRows)

}  // namespace camsim

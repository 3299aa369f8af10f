// Simulated cameras of the group-2 drivers, one facts row per model key ("SIM-<key>"
// and its USB 2 twin "SIM-<key>-USB2"). Every row: USB 3 on endpoint 1, the stream
// enable 0xEE00 and the frame gate 0x0100 (0xFFFF runs, n sends n frames, 0 stops),
// the window from 0x0800 (width / 4) and 0x0900, two-byte samples by 0x0200, the I/O
// block's trigger registers (indicator 0xEC00, pulse 0xEC0A, burst 0xEC03, line mode
// 0xEC01), and the 68-byte trailer (counter at 48, ticks at 56) unless the row says
// otherwise.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr StreamFacts kGroup2Stream{.gate = 0x0100};

// The extended 84-byte trailer: counter at 48, ticks at 56 at 104.727 MHz, two further
// words at 64 and 72.
constexpr TrailerLayout Trailer84() {
  TrailerLayout t = Trailer68(104727000);
  t.length = 84;
  return t;
}

constexpr ModelFacts Group2Row(ModelFacts f) {
  f.stream = kGroup2Stream;
  if (f.trigger.indicator == kNoRegister) f.trigger = kIoBlockTrigger;
  if (f.trailer.length == 0) f.trailer = Trailer68(100000000);
  return f;
}

// The 9568 x 6380 boards of the lens-flag records: frame gate 0x0A00, window at 0xA200 and
// 0xA400.
constexpr ModelFacts MapA(ModelFacts f) {
  f.stream.gate = 0x0A00;
  f.window_registers = kWindowA200;
  return f;
}

// Boards without the frame gate: the stream enable alone starts the frames.
constexpr ModelFacts NoGate(ModelFacts f) {
  f.stream.gate = kNoRegister;
  return f;
}

// The 1200 x 1536 camera raises its ready flag 0x1F10 once its sensor has started.
constexpr Responder kReady1F10[] = {{Space::kRegister, 0x1F10, ResponderKind::kConstant, 1}};

// The 2032 x 2046 board: no frame gate at 0x0100 (its frame count 0x7500 gates only
// triggered readout), the FPGA window in pixels at 0xA200/0xA400, and a serial link
// whose state 0x7E00 reads 1 (locking) and then 3 (trained). Each register read of the
// host is two requests, so every state is answered twice. Its binned readout (0x8200 =
// 1) sends one line of every two programmed, the columns as programmed.
constexpr WindowFacts kWindowA200Pixels{
    .width = 0xA200, .height = 0xA400, .unit = 1, .half_height = 0x8200, .half_height_value = 1};
constexpr uint16_t kLinkStates[] = {1, 1, 3};
constexpr Responder kLinkTraining[] = {
    {Space::kRegister, 0x7E00, ResponderKind::kSequence, 0, kLinkStates}};

// The 5120 x 5120 board: no frame gate at 0x0100 either; its ADC training state 0x1F12
// reads 1 from the third read of the host on, and the sensor's thermometer at 0x1261
// codes degrees as (raw - 80) x 0.625 + 30 (72: 25 C).
constexpr uint16_t kAdcStates[] = {0, 0, 0, 0, 1};
constexpr Responder kAdcTraining[] = {
    {Space::kRegister, 0x1F12, ResponderKind::kSequence, 0, kAdcStates},
    {Space::kRegister, 0x1261, ResponderKind::kConstant, 72}};

// The 1600 x 1100 sensor's on-chip thermometer, read at 0x128A (low) and 0x128B (high)
// after the bridge's set-up words on port 0x1007.
constexpr Responder kChipThermometer1600[] = {
    {Space::kRegister, 0x128A, ResponderKind::kTemperatureChipLow},
    {Space::kRegister, 0x128B, ResponderKind::kTemperatureChipHigh},
};

// The 6224 x 4168 pair-register boards: video gate 0x0A00 and the FPGA window at 0xA200
// (width / 4) and 0xA400.
constexpr WindowFacts kWindowA200Quads{.width = 0xA200, .height = 0xA400, .unit = 4};
constexpr ModelFacts PairRegisterBoard(ModelFacts f) {
  f = Group2Row(f);
  f.stream.gate = 0x0A00;
  f.window_registers = kWindowA200Quads;
  return f;
}

// The 3840 x 2160 pair's on-board thermometer (0x1F09; 0x8000 reads 42.5 degrees), read
// from FPGA version 1024 on unless the board variant word is 1.
constexpr Responder kThermometer1F09[] = {
    {Space::kRegister, 0x1F09, ResponderKind::kConstant, 0x8000}};

// The 2832 x 2832 sensor's thermometer word at 0x1294, latched by port 0x1007 = 0x9601
// then 0x9600.
constexpr Responder kThermometer1294[] = {
    {Space::kRegister, 0x1294, ResponderKind::kTemperaturePortTwo}};

constexpr ModelFacts kRows[] = {
    Group2Row({.key = "M156C", .pid = 0x156C, .twin_pid = 0x156D, .chip_id = 0x294A, .version = 0x0400,
               .width = 4128, .height = 2808}),
    Group2Row({.key = "M1565", .pid = 0x1565, .twin_pid = 0x1566, .chip_id = 0x425A, .version = 0x0400,
               .firmware = 50, .width = 1600, .height = 1100, .responders = kChipThermometer1600}),
    Group2Row({.key = "M1567", .pid = 0x1567, .twin_pid = 0x1568, .chip_id = 0x425A, .version = 0x0400,
               .firmware = 50, .width = 1600, .height = 1100, .window_registers = {.rgb = 0x1F01},
               .responders = kChipThermometer1600}),
    NoGate(Group2Row({.key = "M156A", .pid = 0x156A, .twin_pid = 0x156B, .chip_id = 0x1200, .version = 0x0400,
                      .width = 2032, .height = 2046, .window_registers = kWindowA200Pixels,
                      .responders = kLinkTraining})),
    Group2Row({.key = "M15A4", .pid = 0x15A4, .twin_pid = 0x15A5, .chip_id = 0x492A, .version = 0x0400,
               .firmware = 50, .width = 8176, .height = 5616}),
    NoGate(Group2Row({.key = "M15C6", .pid = 0x15C6, .twin_pid = 0x15C7, .chip_id = 0x546B, .version = 0x0400,
                      .firmware = 50, .width = 2832, .height = 2832, .responders = kThermometer1294})),
    WithExposure(Group2Row({.key = "M15AE", .pid = 0x15AE, .twin_pid = 0x15AF, .chip_id = 0x585A, .version = 0x0401,
               .firmware = 50, .board_variant = 0x00010000, .width = 3840, .height = 2160,
               .responders = kThermometer1F09}), FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
    WithExposure(Group2Row({.key = "M15B0", .pid = 0x15B0, .twin_pid = 0x15B1, .chip_id = 0x585A, .version = 0x0401,
               .firmware = 50, .board_variant = 0x00010000, .width = 3840, .height = 2160,
               .responders = kThermometer1F09}), FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
    Group2Row({.key = "M15A8", .pid = 0x15A8, .twin_pid = 0x15A9, .chip_id = 0x1291,
               .version_register = kNoRegister, .firmware = 50, .width = 4496, .height = 4496}),
    Group2Row({.key = "M15A2", .pid = 0x15A2, .twin_pid = 0x15A3, .chip_id = 0x1291,
               .version_register = kNoRegister, .firmware = 50, .width = 5280, .height = 3956}),
    PairRegisterBoard({.key = "M1537", .pid = 0x1537, .twin_pid = 0x1538, .chip_register = 0xFFFF,
                       .chip_id = 0x1291, .version_register = kNoRegister, .firmware = 50, .width = 6224,
                       .height = 4168, .trailer = Trailer84()}),
    Group2Row({.key = "M154A", .pid = 0x154A, .twin_pid = 0x154B, .chip_id = 0x1291, .version = 0x0400,
               .firmware = 50, .width = 6224, .height = 4168}),
    PairRegisterBoard({.key = "M152B", .pid = 0x152B, .twin_pid = 0x152C, .chip_register = 0xFFFF,
                       .chip_id = 0x1291, .version_register = kNoRegister, .firmware = 50, .width = 6224,
                       .height = 4168, .trailer = Trailer84()}),
    MapA(Group2Row({.key = "M1542", .pid = 0x1542, .twin_pid = 0x1543, .chip_register = 0xFFFF,
                    .chip_id = 0x1291, .version_register = kNoRegister, .firmware = 50, .width = 9568,
                    .height = 6380, .trailer = Trailer84()})),
    Group2Row({.key = "M154E", .pid = 0x154E, .twin_pid = 0x154F, .chip_id = 0x1291,
               .version_register = kNoRegister, .firmware = 50, .width = 9568, .height = 6380,
               .trailer = Trailer68(104727000)}),
    MapA(Group2Row({.key = "M1544", .pid = 0x1544, .twin_pid = 0x1545, .chip_register = 0xFFFF,
                    .chip_id = 0x1291, .version_register = kNoRegister, .firmware = 50, .width = 9568,
                    .height = 6380, .trailer = Trailer84()})),
    Group2Row({.key = "M1550", .pid = 0x1550, .twin_pid = 0x1551, .chip_id = 0x1291,
               .version_register = kNoRegister, .firmware = 50, .width = 9568, .height = 6380,
               .trailer = Trailer68(104727000)}),
    NoGate(Group2Row({.key = "M151C", .pid = 0x151C, .twin_pid = 0x151D, .chip_id = 0x426A, .version = 0x0400,
                      .firmware = 50, .width = 5120, .height = 5120, .responders = kAdcTraining})),
    NoGate(Group2Row({.key = "M158F", .pid = 0x158F, .twin_pid = 0x1590, .chip_id = 0xB01A, .version = 0x0400,
                      .firmware = 50, .width = 1200, .height = 1536, .responders = kReady1F10})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(Group2, kRows)

}  // namespace camsim

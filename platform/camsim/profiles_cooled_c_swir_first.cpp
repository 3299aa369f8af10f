// Simulated first-generation short-wave infrared camera of the cooled group C
// ("SIM-M1332" on USB 3 and its twin "SIM-M1332-USB2"), written from what the camera
// shows on the wire.
#include "camsim/profiles_cooled_c_swir_first.h"

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor's temperature as 12-bit eighths of a degree at 0x1A90 (low byte) / 0x1A91
// (high nibble): 20.0 degC reads 0xA0, 0x00. The sensor would also tell its model
// number (990: 0x1816 = 0xC0, 0x1817 = 0x7B), which this camera is never asked.
constexpr Responder kSensor990[] = {{Space::kRegister, 0x1816, ResponderKind::kConstant, 0xC0},
                                    {Space::kRegister, 0x1817, ResponderKind::kConstant, 0x7B},
                                    {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xA0},
                                    {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};

// CCooledC28: chip id 0x990A at 0xFFFF, the firmware byte of request 0x10 and the version
// word at 0xFEFF; the sensor behind the window 0x1000 + page (value address << 8 | data);
// window 0xA200 (width / 4) / 0xA400, two-byte samples while 0x0200 is set; 0xEE00
// starts the frames; the 68-byte trailer with time stamps at 74.25 MHz.
constexpr ModelFacts SwirFirst(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x990A;
  f.version_register = 0xFEFF;
  f.firmware = 0x30;
  f.width = 1280;
  f.height = 1024;
  f.window_registers = kWindowA200;
  f.trailer = Trailer68(74250000);
  f.responders = kSensor990;
  return f;
}

// The new board (version 0x0300 on): the I/O block's trigger registers, no gate.
constexpr ModelFacts NewBoard(ModelFacts f) {
  f = SwirFirst(f);
  f.version = 0x0308;
  f.trigger = kIoBlockTrigger;
  return f;
}

// The old board: no trigger block; 0x0A00 is the count of frames to release (0 holds,
// 0xFFFF runs).
constexpr ModelFacts OldBoard(ModelFacts f) {
  f = SwirFirst(f);
  f.version = 0x0201;
  f.stream = {.gate = 0x0A00};
  return f;
}

constexpr ModelFacts kRows[] = {
    NewBoard({.key = "M1332", .pid = 0x1332, .twin_pid = 0x1333}),
};
constexpr ModelFacts kOldRows[] = {
    OldBoard({.key = "M1332", .pid = 0x1332, .twin_pid = 0x1333}),
};

}  // namespace

std::span<const Profile> SwirFirstOldBoardProfiles() { return FactsProfiles<kOldRows>::profiles; }

CAMSIM_FACTS_FOLDER(CooledCSwirFirst, kRows)

}  // namespace camsim

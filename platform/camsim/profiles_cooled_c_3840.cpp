// Simulated cameras of the cooled group-C 3840 x 2160 colour drivers ("SIM-<key>" on
// USB 3 and its twin "SIM-<key>-USB2"), written from what the cameras show on the wire.
// Both generations carry the I/O block's trigger engine (0xEC00 trigger mode, 0xEC0A
// pulse, 0xEC03 frames per trigger) and end each frame with the 68-byte trailer, time
// stamps at 100 MHz; the sensor's 16-bit registers are reached by its own request (no
// window).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC23, the earlier generation: chip id 0x485A at 0xFFFF, the firmware byte and
// the version word at 0xFEFF; window 0xA200 (width / 4) / 0xA400; 0x0A00 gates the frames
// (0 holds, 0xFFFF runs, a count releases); frame length 0x4000 / 0x5000 in lines of
// 0x8000 ticks of 34.783 MHz; the cooler switch 0x4700, target 0x4800, fan 0xB000,
// thermometer 0x6100, no heater.
constexpr ModelFacts Earlier3840(ModelFacts f) {
  f.window = SensorWindow::kNone;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x485A;
  f.version_register = 0xFEFF;
  f.version = 0x0002;
  f.width = 3840;
  f.height = 2160;
  f.stream = {.gate = 0x0A00};
  f.trigger = kIoBlockTrigger;
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 34783000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB000, kNoRegister, 0x6100>::profile;
  return f;
}

// CCooledC24, the fourth generation: chip id 0x585A at 0xFF00, the firmware byte and the
// version word at 0xFE00; window 0x0800 (width / 4) / 0x0900; 0x0100 gates the frame
// output; frame length 0x0500 / 0x0600 in lines of 0x0700 ticks of 24 MHz; the cooler
// switch 0x4200, target 0x4300, fan 0x4900 / 0x4A00, thermometer 0x4000 and a heater at
// 0x4D00.
constexpr ModelFacts Fourth3840(ModelFacts f) {
  f.window = SensorWindow::kNone;
  f.chip_register = 0xFF00;
  f.chip_id = 0x585A;
  f.version_register = 0xFE00;
  f.version = 0x0400;
  f.width = 3840;
  f.height = 2160;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 24000000};
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Earlier3840({.key = "M1310", .pid = 0x1310, .twin_pid = 0x1311}),
    WithExposure(Fourth3840({.key = "M1447", .pid = 0x1447, .twin_pid = 0x1448}),
                 FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC3840, kRows)

}  // namespace camsim

// Simulated camera of the uncooled group A on the 1920 x 1200 sensor with chip id 0x174A
// ("SIM-M14D2" on USB 3 and its twin "SIM-M14D2-USB2"), written from what the camera
// shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Ua08: chip id 0x174A at 0xFFFF, the version word at 0xFEFF, no revision byte read;
// the sensor behind the window (0x1000 + page, address << 8 | data); the crop at 0xA200
// (width / 4) / 0xA400, two-byte samples while 0x0200 is set; the frame count 0x0A00
// gates the frames; frame length 0x4000 / 0x5000 in lines of 0x8000 ticks of the 50 MHz
// I/O clock; the I/O block's trigger engine; a 68-byte trailer with the counter and a
// 103.33 MHz tick count.
constexpr ModelFacts Sensor174a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x174A;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 50000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(103330000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor174a({.key = "M14D2", .pid = 0x14D2, .twin_pid = 0x14D3}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledAUa08, kRows)

}  // namespace camsim

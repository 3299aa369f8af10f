// Simulated cameras of the 0x0577 sensor on the older USB bridge, as they show on the
// wire: the sensor's id 0x0577 in its 8-bit registers 0x0016/0x0017 (read by the CMOS read
// request, first reply byte; asked at every sensor start and region change, never at the
// open); interface-chip registers by request 0x51; sensor registers by the CMOS write
// request, streaming once 0x0100 = 1; grouped-parameter hold 0x0104. No window registers
// (the frame is the window the host asked for), no footer, no trigger input, a last packet
// that may come short. The cameras registered twice are USB 3 cameras with a USB 2 twin,
// the others USB 2 cameras.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kIdLow0577[] = {{Space::kSensor, 0x0017, ResponderKind::kConstant, 0x7700}};

constexpr ModelFacts Sensor0577(std::string_view key, uint16_t pid, uint16_t twin_pid, uint32_t width,
                                uint32_t height) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin_pid,
          .usb3 = twin_pid != 0,  // the cameras registered once are USB 2 cameras
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = 0x0016,
          .chip_id = 0x0500,
          .version_register = kNoRegister,
          .width = width,
          .height = height,
          .stream = {.enable = 0x0100},
          .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
          .responders = kIdLow0577};
}

constexpr ModelFacts kRows0577[] = {
    Sensor0577("M1377", 0x1377, 0x1378, 3664, 2748),
    Sensor0577("M1379", 0x1379, 0x137A, 3840, 3040),
    Sensor0577("M13A3", 0x13A3, 0x13A4, 3328, 2548),
    Sensor0577("M1394", 0x1394, 0x1395, 3664, 2748),
    Sensor0577("M13AB", 0x13AB, 0x13AC, 3840, 3040),
    Sensor0577("M13A7", 0x13A7, 0, 3264, 2448),
    Sensor0577("M13A8", 0x13A8, 0, 3488, 2616),
    Sensor0577("M1397", 0x1397, 0, 3584, 2748),
    Sensor0577("M1398", 0x1398, 0, 3840, 3040),
    Sensor0577("M13A1", 0x13A1, 0x13A2, 3328, 2548),
    Sensor0577("M139B", 0x139B, 0x139C, 3664, 2748),
    Sensor0577("M1390", 0x1390, 0x1391, 3840, 3040),
    Sensor0577("M1349", 0x1349, 0, 3584, 2748),
    Sensor0577("M134A", 0x134A, 0, 3840, 3040),
    Sensor0577("M13A5", 0x13A5, 0, 3264, 2448),
    Sensor0577("M13A6", 0x13A6, 0, 3488, 2616),
    Sensor0577("M137E", 0x137E, 0, 3584, 2748),
    Sensor0577("M137F", 0x137F, 0, 3840, 3040),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1377, kRows0577)

}  // namespace camsim

// Simulated 18 MP cameras of the 0x0050 sensor on the CCmos base, as they show on the
// wire. The sensor: chip id 0x0050 in its register 0x0000, the mode bit (bit 13) set in
// 0x3064, the temperature code 0x0200 in 0x30B2, all read at start; frames of the output
// size the host programs (0x034C and 0x034E, 4 columns and 8 rows beyond the picture
// sent; 4912 x 3684 at most) on endpoint 0x81 with 52 bytes after each once the
// run-state register 0x301A is written; no trigger input.
// - 1142 (USB 2 twin 1143): the camera's identity 0x1820 in register 0xFFFF and the FPGA
//   version 0x0600 (the new generation) in 0xFEFF, both read at open; the sensor behind
//   requests 0x0C (read, three bytes) and 0x0D (write).
// - 3018 (USB 2 twin 4018): no identity; the FPGA version 0x0600 answered as two bytes of
//   request 0x0C at 0xFEFF, read at open; the sensor behind the base's requests (0x0A
//   reads of three bytes, 0x0B writes).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kSensor18Mp[] = {{Space::kSensor, 0x0000, ResponderKind::kConstant, 0x0050},
                                     {Space::kSensor, 0x3064, ResponderKind::kConstant, 0x2000},
                                     {Space::kSensor, 0x30B2, ResponderKind::kConstant, 0x0200}};

// What both cameras share; each row sets its ids, identity, version space and requests.
constexpr ModelFacts kBase18Mp{.key = "",
                               .pid = 0,
                               .twin_pid = 0,
                               .usb3 = true,
                               .frame_endpoint = 0x81,
                               .event_endpoint = 0x82,
                               .base = SensorBase::kCmos,
                               .sensor_space = Space::kSensor,
                               .version_register = 0xFEFF,
                               .version = 0x0600,
                               .width = 4912,
                               .height = 3684,
                               .stream = {.enable = 0x301A},
                               .window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .extra_units = 4,
                                                    .extra_rows = 8, .depth = kNoRegister},
                               .trailer = {.length = 52},
                               .responders = kSensor18Mp};

constexpr ModelFacts kRowsCmosB18Mp[] = {
    [] {
      ModelFacts r = kBase18Mp;
      r.key = "M1142";
      r.pid = 0x1142;
      r.twin_pid = 0x1143;
      r.chip_source = ChipIdSource::kRegister;
      r.chip_register = 0xFFFF;
      r.chip_id = 0x1820;
      r.version_space = Space::kRegister;
      r.cmos_read_request = 0x0C;
      r.cmos_write_request = 0x0D;
      return r;
    }(),
    [] {
      ModelFacts r = kBase18Mp;
      r.key = "M3018";
      r.pid = 0x3018;
      r.twin_pid = 0x4018;
      r.chip_source = ChipIdSource::kNone;
      r.version_space = Space::kFpga;
      return r;
    }(),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1142, kRowsCmosB18Mp)

}  // namespace camsim

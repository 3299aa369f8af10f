// Simulated cameras 14A1 ("SIM-M14A1") and 14A2 ("SIM-M14A2"): the 3072 x 2044 sensor with
// 16-bit registers behind the older C2630 interface chip and a camera FPGA, as they show
// on the wire: interface-chip registers by request 0x51, the packet format by request
// 0x11 and the legacy steps by request 0x01; the sensor's registers written by the CMOS
// register request; FPGA writes by request 0x0D and reads by request 0x0C, the FPGA's
// identity 0x230B at 0xFFFF (read at the sensor start, not at the open) and its version
// word at 0xFEFF; frames once the frame output 0x0A00 is written non-zero. The frame
// leaves at the size the interface chip is given, a byte pair each: the line's samples at
// 0x2724 (low) and 0x2725, its lines at 0x2726 and 0x2727, counted in lines of one byte a
// sample (twice the picture's rows while the sample width 0x2720 is 2, two bytes a
// sample, 14 significant bits). No trailer, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor14A1(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .usb3 = false,
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kFpgaIdentity,
          .chip_register = 0xFFFF,
          .chip_id = 0x230B,
          .version_space = Space::kFpga,
          .version_register = 0xFEFF,
          .version = 0x0102,
          .width = 3072,
          .height = 2044,
          .stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00},
          .window_registers = {.space = Space::kFpga,
                               .width = 0x2724,
                               .height = 0x2726,
                               .unit = 1,
                               .depth = 0x2720,
                               .depth_bits = 14,
                               .half_height = 0x2720,
                               .half_height_value = 2,
                               .width_high = 0x2725,
                               .height_high = 0x2727,
                               .depth_value = 2}};
}

constexpr ModelFacts kRows14A1[] = {Sensor14A1("M14A1", 0x14A1), Sensor14A1("M14A2", 0x14A2)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA14a1, kRows14A1)

}  // namespace camsim

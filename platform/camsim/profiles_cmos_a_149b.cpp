// Simulated cameras 149B, 1499 ("SIM-M149B", "SIM-M1499", USB 3, with their USB 2 twins)
// 1475 and 1476 (USB 2) of the 2688 x 1520 sensor that answers 0x0608 at its register
// 0x3429; 14E3 and 1524 (USB 2) of its sister sensor answering 0x3308 at 0x3CBC; 12AD (USB 3 and twin) of
// the 2592 x 1944 sensor whose 0x302E answers 0x38 in its high byte. All on the older
// USB interface chip: its registers by request 0x51, the packet format by request 0x11,
// the sensor's 8-bit registers at 16-bit addresses by the CMOS write request and read by
// request 0x0A (the word in the reply's first two bytes). No id at open, no version word,
// no window registers of the board (the interface chip crops), no trailer, no trigger
// input; frames once the legacy step 3 or the start command comes, a last packet that may
// come short.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Bridged149B(std::string_view key, uint16_t pid, uint16_t twin,
                                 uint32_t chip_register, uint16_t chip_id, uint32_t width,
                                 uint32_t height) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin,
          .usb3 = twin != 0,
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = chip_register,
          .chip_id = chip_id,
          .version_register = kNoRegister,
          .width = width,
          .height = height,
          .stream = {.enable = kNoRegister, .start_command = true},
          .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};
}

constexpr ModelFacts kRows149B[] = {
    Bridged149B("M149B", 0x149B, 0x149C, 0x3429, 0x0608, 2688, 1520),
    Bridged149B("M1499", 0x1499, 0x149A, 0x3429, 0x0608, 2688, 1520),
    Bridged149B("M1475", 0x1475, 0, 0x3429, 0x0608, 2688, 1520),
    Bridged149B("M14E3", 0x14E3, 0, 0x3CBC, 0x3308, 2688, 1520),
    // Only the high byte names the sensor; the low byte is its revision.
    Bridged149B("M12AD", 0x12AD, 0x12AE, 0x302E, 0x3852, 2592, 1944),
    // The same two sensors behind cameras 1476 (four centred crops) and 1524 (binned 2x).
    Bridged149B("M1476", 0x1476, 0, 0x3429, 0x0608, 2688, 1520),
    Bridged149B("M1524", 0x1524, 0, 0x3CBC, 0x3308, 2688, 1520),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA149b, kRows149B)

}  // namespace camsim

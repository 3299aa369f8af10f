// Simulated camera 1501 ("SIM-M1501" on USB 3, "SIM-M1501-USB2" its twin 0x1502): a colour
// 5120 x 3840 sensor on the standard register map, as it shows on the wire: the chip id
// 0x676C at 0xFF00, the revision byte by request 0x10, the version word at 0xFE00; the
// sensor's registers by request 0x26 and in register triples of the bulk request 0x22 (kind
// 0x026C a 16-bit register pair, 0x016C an 8-bit register, 0x02BA the FPGA); the output
// window in units of 4 pixels at 0x0800 and its height at 0x0900, two-byte samples while
// 0x0200 is set; the camera-side image processor's registers; frames at the fixed period
// once 0xEE00 is written, each with the 60-byte trailer whose counter sits 20 bytes and
// whose tick count at 100 MHz sits 12 bytes before its end.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr TrailerLayout kTrailer1501 = {
    .length = 60, .sequence = {40, false, 4}, .timestamp = {48, false, 8}, .tick_hz = 100000000};

constexpr ModelFacts kRows1501[] = {
    {.key = "M1501",
     .pid = 0x1501,
     .twin_pid = 0x1502,
     .chip_register = 0xFF00,
     .chip_id = 0x676C,
     .version_register = 0xFE00,
     .version = 0x0100,
     .firmware = 1,
     .width = 5120,
     .height = 3840,
     .window_registers = kWindow0800,
     .trailer = kTrailer1501},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1501, kRows1501)

}  // namespace camsim

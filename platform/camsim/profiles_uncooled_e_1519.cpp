// Simulated cameras 1519 ("SIM-M1519"), 14C4 ("SIM-M14C4", colour) and 1431 ("SIM-M1431",
// colour), each with its USB 2 twin: 3840 x 2160 sensors on their own 16-bit sensor-bus
// addresses (single writes by request 0x26, lists by 0xDB or in bulk triples), written from
// what the cameras show on the wire: the id at 0xFF00 (0x678E, 0x585A on 1431), the
// capability byte by request 0x10 and the revision word at 0xFE00; the output size at
// 0x0800 (width / 4) / 0x0900 and the sample depth at 0x0200; the FPGA's line and frame
// timing (0x0700, 0x0500 / 0x0600) and the ring at 0xB600 ... 0xBE00 taken as any register;
// frames at the fixed period once 0xEE00 is written; the I/O block's trigger, strobe and
// sequencer registers; the 68-byte trailer with the counter and a 100 MHz tick count.
// 1519 and 14C4 run a firmware whose sensor thermometer answers at 0x1F09 (from revision
// 1024); 1431's older firmware (below 1024) has only the board thermometer (request 0x28).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor thermometer's word: 0x6000 reads 20.6 degrees.
constexpr Responder kThermometer1f09[] = {{Space::kRegister, 0x1F09, ResponderKind::kConstant, 0x6000}};

constexpr ModelFacts Sensor3840Of1519(std::string_view key, uint16_t pid, uint16_t chip_id, uint16_t version,
                                      std::span<const Responder> responders) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFF00,
          .chip_id = chip_id,
          .version_register = 0xFE00,
          .version = version,
          .firmware = 57,
          .width = 3840,
          .height = 2160,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000),
          .responders = responders};
}

constexpr ModelFacts kRows1519[] = {
    WithExposure(Sensor3840Of1519("M1519", 0x1519, 0x678E, 0x0410, kThermometer1f09), FamilyAExposure(0x3070, 7),
                 1000 * 240, kHighConversionGain100),
    WithExposure(Sensor3840Of1519("M14C4", 0x14C4, 0x678E, 0x0410, kThermometer1f09), FamilyAExposure(0x3070, 7),
                 1000 * 240, kHighConversionGain100),
    WithExposure(Sensor3840Of1519("M1431", 0x1431, 0x585A, 0x0320, {}), FamilyAExposure(0x306C, 7), 1000 * 240,
                 kHighConversionGain100)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE1519, kRows1519)

}  // namespace camsim

// Simulated cameras 1286 ("SIM-M1286"), 148B ("SIM-M148B") and 1489 ("SIM-M1489", colour)
// of the 3200 x 2200 sensor with their USB 2 twins, as they show on the wire: the chip id
// 0x428A, the capability byte by request 0x10 and the version word; the sensor's bytes
// through the write ports 0x1002-0x1019; the output size (the width / 4 and the height), in
// the full readout or the binned 1584 x 1100 one alike; two-byte samples while 0x0200 is set,
// frames once 0xEE00 is written; the frame memory's slot and ring registers 0xB600-0xBE00 and
// the line packing (plain registers); the I/O block's trigger, strobe and sequencer
// registers; the on-chip thermometer; the 68-byte trailer.
//
// 1286 answers its id at 0xFFFF and its version at 0xFEFF, takes the output size at 0xA200 /
// 0xA400, reads its thermometer at 0x3E8A / 0x3E8B, and its tick count runs at 103.846 MHz
// below FPGA version 0x0700 and at 100 MHz from it. 148B and 1489, the later FPGA of
// register triples and the stream pause, answer at 0xFF00 and 0xFE00, take the size at
// 0x0800 / 0x0900, read the thermometer at 0x128A / 0x128B and count at 100 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer1286[] = {
    {Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
    {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};
constexpr Responder kThermometerLater1286[] = {
    {Space::kRegister, 0x128A, ResponderKind::kTemperatureChipLow},
    {Space::kRegister, 0x128B, ResponderKind::kTemperatureChipHigh}};
constexpr WindowFacts kWindow1286{.width = 0xA200, .height = 0xA400};
constexpr VersionTrailer kLaterTrailer1286[] = {{0x0700, Trailer68(100000000)}};

// The sensor's row on the FPGA that answers its id at `chip` and its version at `chip` - 0x100.
constexpr ModelFacts Facts3200Of1286(std::string_view key, uint16_t pid, uint32_t chip,
                                     uint16_t version) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = chip,
          .chip_id = 0x428A,
          .version_register = chip - 0x100,
          .version = version,
          .firmware = 60,
          .width = 3200,
          .height = 2200,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000)};
}

constexpr ModelFacts Facts1286() {
  ModelFacts f = Facts3200Of1286("M1286", 0x1286, 0xFFFF, 0x0700);
  f.window_registers = kWindow1286;
  f.trailer = Trailer68(103846000);
  f.later_trailers = kLaterTrailer1286;
  f.responders = kThermometer1286;
  return f;
}

constexpr ModelFacts FactsLater1286(std::string_view key, uint16_t pid) {
  ModelFacts f = Facts3200Of1286(key, pid, 0xFF00, 0x0102);
  f.window_registers = kWindow0800;
  f.responders = kThermometerLater1286;
  return f;
}

constexpr ModelFacts kRows1286[] = {Facts1286(), FactsLater1286("M148B", 0x148B),
                                    FactsLater1286("M1489", 0x1489)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1286, kRows1286)

}  // namespace camsim

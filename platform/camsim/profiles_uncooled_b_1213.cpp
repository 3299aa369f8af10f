// The simulated colour 4640 x 3506 camera without cooling on the third board of this
// sensor ("SIM-M1213" on USB 3 and its twin "SIM-M1213-USB2"), written from what the
// camera shows on the wire.
#include "camsim/facts_4640_third_board.h"
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The board's answers (facts_4640_third_board.h) without a cooler; the fan 0x0C00, the
// gate 0x5200, the transfer words and the long-exposure controls are plain registers.
constexpr ModelFacts kRows[] = {
    Board4640Third({.key = "M1213", .pid = 0x1213, .twin_pid = 0x1214}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1213, kRows)

}  // namespace camsim

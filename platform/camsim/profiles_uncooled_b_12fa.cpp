// Simulated cameras of the I/O-line series' members on the 560-tick line ("SIM-M12FA"
// on USB 3 and its twin "SIM-M12FA-USB2", and so on for M12F4), written from what the
// cameras show on the wire, and a camera of each whose sensor link never trains. Both
// carry the 68-byte trailer with its tick count at 100 MHz.
#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

// 12FA: the window's width at 0xA200 and its output rows at 0xA800 in every readout.
constexpr WindowFacts kWindow12FA{.width = 0xA200, .height = 0xA800, .unit = 1};
constexpr ModelFacts Member12FA(ModelFacts f) {
  f = IoSeriesFacts(f, 68, 100000000);
  f.window_registers = kWindow12FA;
  return f;
}

// The record rows first (the catalogue-wide tests take those), then the untrained ones.
// Both at version 0x0200: 12FA's whole-frame transfer blocks, 12F4's 50 MHz clock and
// time stamps at 100 MHz.
constexpr ModelFacts kRows[] = {
    Member12FA({.key = "M12FA", .pid = 0x12FA, .twin_pid = 0x12FB, .version = 0x0200}),
    IoSeriesFacts({.key = "M12F4", .pid = 0x12F4, .twin_pid = 0x12F5, .version = 0x0200}, 68, 100000000),
    IoSeriesUntrained(Member12FA({.key = "M12FA-UNTRAINED", .pid = 0x12FA, .version = 0x0200})),
    IoSeriesUntrained(IoSeriesFacts({.key = "M12F4-UNTRAINED", .pid = 0x12F4, .version = 0x0200}, 68, 100000000)),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder UncooledB12faFacts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim

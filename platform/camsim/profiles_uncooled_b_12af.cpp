// Simulated cameras of the I/O-line series' members with the coarse and fine gain
// ("SIM-M12AF" on USB 3 and its twin "SIM-M12AF-USB2", and so on for M12D6), written
// from what the cameras show on the wire; a 12AF of version 1100 (the faster I/O clock,
// the short trailer) and a camera of each whose sensor link never trains. From version
// 1536 the trailer is 2132 bytes (12AF) or 2140 (12D6), below it 68.
#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

// The record rows first (the catalogue-wide tests take those), then the others.
constexpr ModelFacts kRows[] = {
    // CModel12AF: version 1536, time stamps at 50 MHz.
    IoSeriesFacts({.key = "M12AF", .pid = 0x12AF, .twin_pid = 0x12B0, .version = 0x0600}, 2132, 50000000),
    // CModel12D6: version 1536, time stamps at 50 MHz.
    IoSeriesFacts({.key = "M12D6", .pid = 0x12D6, .twin_pid = 0x12D7, .version = 0x0600}, 2140, 50000000),
    // Version 1100: 50 I/O ticks a microsecond, the 68-byte trailer at 100 MHz.
    IoSeriesFacts({.key = "M12AF-V1100", .pid = 0x12AF, .version = 1100}, 68, 100000000),
    IoSeriesUntrained(IoSeriesFacts({.key = "M12AF-UNTRAINED", .pid = 0x12AF, .version = 0x0600}, 2132, 50000000)),
    IoSeriesUntrained(IoSeriesFacts({.key = "M12D6-UNTRAINED", .pid = 0x12D6, .version = 0x0600}, 2140, 50000000)),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder UncooledB12afFacts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim

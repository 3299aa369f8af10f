// Simulated cameras of the I/O-line series of 2048 x 2048 uncooled cameras ("SIM-M12FE"
// on USB 3 and its twin "SIM-M12FE-USB2", and so on for M12FC), written from what the cameras show on the
// wire, and a camera of each whose sensor link never trains.
#include "camsim/facts_io_series.h"

namespace camsim {
namespace {

// The record rows first (the catalogue-wide tests take those), then the untrained ones.
constexpr ModelFacts kRows[] = {
    // CModel12FE: time stamps at 100 MHz.
    IoSeriesFacts({.key = "M12FE", .pid = 0x12FE, .twin_pid = 0x12FF, .version = 0x0600}, 2140, 100000000),
    // CModel12FC: time stamps at 50 MHz.
    IoSeriesFacts({.key = "M12FC", .pid = 0x12FC, .twin_pid = 0x12FD, .version = 0x0600}, 2140, 50000000),
    IoSeriesUntrained(IoSeriesFacts({.key = "M12FE-UNTRAINED", .pid = 0x12FE, .version = 0x0600}, 2140, 100000000)),
    IoSeriesUntrained(IoSeriesFacts({.key = "M12FC-UNTRAINED", .pid = 0x12FC, .version = 0x0600}, 2140, 50000000)),
};
constexpr size_t kRecordRows = 2;

}  // namespace

FactsFolder UncooledBIoFacts() { return {std::span(kRows).first(kRecordRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim

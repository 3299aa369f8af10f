// Simulated camera 1005 ("SIM-M1005", 1280 x 960) as it shows on the wire: USB 2, frames on
// endpoint 2 (events on 3); the sensor's 16-bit registers written by the CMOS write request
// and read by request 0x0A, its identity 0x5700 at 0x3382 (read at start, not at open); no
// FPGA identity or version word; frames once the frame output 0x0A00 is written non-zero,
// held while it holds 0, n frames for a count n; the window in pixels at 0x8200 / 0x8400 and
// the sample-depth select 0x0200 (0: 8 bits); the frame paced by its length in lines (0x4000
// high, 0x5000 low) times the line length at 0x8000 in 56.95 MHz clocks; no trailer; the
// guide port's requests 0x82-0x86.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1005[] = {
    {.key = "M1005",
     .pid = 0x1005,
     .usb3 = false,
     .frame_endpoint = 0x82,
     .event_endpoint = 0x83,
     .base = SensorBase::kCmos,
     .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x3382,
     .chip_id = 0x5700,
     .version_register = kNoRegister,
     .width = 1280,
     .height = 960,
     .stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00, .gate_counts = true},
     .window_registers = {.space = Space::kFpga, .width = 0x8200, .height = 0x8400, .unit = 1, .depth = 0x0200},
     .pacing = {.line_clock_hz = 56950000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1005, kRows1005)

}  // namespace camsim

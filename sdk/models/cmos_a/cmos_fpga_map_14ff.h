// What the CMOS cameras with an FPGA between USB and sensor share (cameras 14FF and
// 1500 use it here): the frame-memory flush of the FPGA map as a step list, the
// exposure's integer line count, and the sensor-bridge lists whose first row holds the
// sensor's timing group and whose last row releases it.
#pragma once

#include <cstdint>
#include <span>

#include "base/usb/cusb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

// 0xB200 = 1, 1 ms, stream reset (request 0x2A), 30 ms, 0xB200 = 0, 1 ms; the first
// failing step ends it with its result, else 0.
std::span<const Step> FpgaDdrFlushSteps();
HRESULT FpgaDdrFlush(CUsb& usb);

// Lines of `time_us` at `clocks_per_us` sensor clocks per microsecond and a line of
// `line_length` clocks: (t x k + L / 2) / L in 64 bits, L / 2 truncated. A line length
// of 0, a count past 32 bits and a count of 0 all give one line.
uint32_t IntegerExposureLines(uint32_t time_us, uint32_t clocks_per_us, uint32_t line_length);

// FPGA {register, value} words whose first pair sets the sensor's group hold and whose
// last pair releases it, by bWriteFPGA one pair at a time. A failed write ends the
// pairs between, but the release is written on every way out, so the sensor never stays
// deaf to timing writes; the first failure is answered.
HRESULT WriteHeldFpgaList(CUsb& usb, std::span<const uint16_t> words);

}  // namespace ostrel::models::cmos_a

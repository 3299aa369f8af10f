// The second 16 MP sensor (cameras 113C, 3016 on CSonyCmos and 1189 on CCmos): its two
// fixed set-up tables around the mode registers, the exposure as frame length and
// 13-bit shutter (sensor 0x0063/0x0064, camera 0x4000/0x5000), the log gain law at 0x0061
// and the binning factors that carry a still's exposure over to another resolution.
// Sensor rows are 16-bit pairs through the FPGA window, FPGA rows camera registers.
//
// Rules kept: a gain below 100 % counts as 100 % (the law's floor); a still's exposure
// product is formed in 64 bits and held at the 32-bit top rather than wrapping into a
// short exposure.
//
// Threads: pure functions and constant tables.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel {
class CUsb;
}

namespace ostrel::models::cmos_b {

// The first table (6 rows), the mode registers of an index (none past 2) and the
// second table (14 rows, two 5 ms waits among them).
std::span<const HwTriple> FirstTable113C();
std::span<const HwTriple> ModeRows113C(uint8_t index);
std::span<const HwTriple> SecondTable113C();

// Writes rows on a camera of either 16 MP sensor: sensor rows as pairs through the FPGA
// window, FPGA rows as camera registers, waits by the host clock. `stop_at_failure`: the
// first failed write ends the rows and answers; else the last write's result.
HRESULT WritePairRows113C(CUsb& usb, std::span<const HwTriple> rows, bool stop_at_failure);

// The tables in order: the first (its failure ends them when `first_ends`), the mode
// registers of the index (results unused), the second, whose result is the answer.
// `write`(rows, stop_at_failure) writes a table.
template <class Write>
HRESULT WriteSensorTables113C(const Write& write, uint8_t index, bool first_ends) {
  const HRESULT hr = write(FirstTable113C(), true);
  if (first_ends && FAILED(hr)) return hr;
  (void)write(ModeRows113C(index), false);
  return write(SecondTable113C(), true);
}

// Lines of an exposure by the integer rule: (t x 54 + L / 2) / L in 64 bits; 0 when L is
// 0 or the quotient needs more than 32 bits. Not yet raised to one line.
uint32_t IntegerLines113C(uint32_t time_us, uint32_t line);

// Frame length F and shutter S of `lines` (0 counts as 1) at an index; past the frame F =
// n + 10, held at `frame_limit`.
struct Exposure113C {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  friend bool operator==(const Exposure113C&, const Exposure113C&) = default;
};
Exposure113C ExposureOf113C(uint8_t index, uint32_t lines, uint32_t frame_limit);
HwList ExposureList113C(const Exposure113C& e);

// The frame and shutter rule both 16 MP sensors share: S = F - n while n < F - 10, else
// F = n + 10 (held at `frame_limit`) and S = 10. `lines` 0 counts as 1.
Exposure113C FrameAndShutter113C(uint32_t lines, uint32_t frame, uint32_t frame_limit);
// Sensor `first` = 0, `first` + 1 = S (13 bits), camera 0x4000 / 0x5000 = F.
HwList ShutterList113C(const Exposure113C& e, uint16_t first);

// The 9-bit gain code (100 % -> 268, top 511): 0.09375 dB steps of g x 0.0115 from 256, kept
// to the sensor's range; and its row 0x0061 = 0x6000 | code.
uint16_t GainCode113C(uint16_t percent);
HwList GainList113C(uint16_t percent);

// Binning factor of an index (1, 2, 9) and a still's exposure carried from `from` to `to`.
uint32_t BinningFactor113C(uint8_t index);
uint32_t StillExposure113C(uint32_t time_us, uint8_t from, uint8_t to);

}  // namespace ostrel::models::cmos_b

// The FPGA of the CCmos cameras of the CMOS groups that time their sensor and form the frames
// in FPGA registers (16-bit register, 16-bit value, written with bWriteFPGA): frame output,
// sample depth, readout mode, frame and line length, the two output-window maps, the
// frame-memory flush, the real-time switch and the frame size in 8-pixel groups. Also the
// sensor-side rules these cameras share: the exposure conversions to lines, the shutter
// against the frame length with a margin, and the frame-memory flush sequence.
//
// Register lists are HwList rows: target kTargetFpga an FPGA register, kTargetCmos a
// sensor register written with the camera's CMOS write request, kTargetWait a host wait.
// WriteCmosRows sends them one by one.
//
// Threads: pure functions, and WriteCmosRows / CmosDdrFlush on the caller's thread (the
// camera object serialises the device).
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel {
class CCmos;
class CUsb;
}

namespace ostrel::models::cmos_a {

namespace cmos_fpga {
inline constexpr uint16_t kFrameOutput = 0x0A00;  // 0 stops, 0xFFFF runs continuously
inline constexpr uint16_t kFrameRun = 0xFFFF;
inline constexpr uint16_t kSampleDepth = 0x0200;
inline constexpr uint16_t kReadoutMode = 0x2000;  // 0 full readout, 1 or 2 binned
inline constexpr uint16_t kFrameLengthHigh = 0x4000;  // lines, bits 16-31
inline constexpr uint16_t kFrameLengthLow = 0x5000;   // lines, bits 0-15
inline constexpr uint16_t kLineLength = 0x8000;       // FPGA clocks
inline constexpr uint16_t kFlush = 0xB200;            // frame memory: 1 then 0
inline constexpr uint16_t kRealTime = 0xB600;         // 0 in real-time mode, 1 otherwise
inline constexpr uint16_t kFrameSize0 = 0x5A00;       // P & 0x1F
inline constexpr uint16_t kFrameSize1 = 0x5C00;       // (P >> 5) & 0xFFFF
inline constexpr uint16_t kFrameSize2 = 0x5E00;       // P >> 21
inline constexpr uint16_t kVersion = 0xFEFF;          // the FPGA version word
}  // namespace cmos_fpga

// The sensor target of the rows: a CMOS register by the camera's write request.
inline constexpr uint16_t kTargetCmos = 0x0002;

// Where the output window goes: width, height, horizontal and vertical start.
struct FpgaWindowMap {
  uint16_t width, height, x, y;
};
inline constexpr FpgaWindowMap kWindow8200{0x8200, 0x8400, 0x8600, 0x8800};
inline constexpr FpgaWindowMap kWindowA200{0xA200, 0xA400, 0xA600, 0xA800};

// Rows of FPGA and sensor writes: HwList with the CMOS target.
inline HwList CmosRows() { return HwList(kTargetCmos); }

// The four window values in `map`, each taken as 16 bits.
void AddWindow(HwList& rows, const FpgaWindowMap& map, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// The frame length in lines over 0x4000 (high half) and 0x5000 (low half).
void AddFrameLength(HwList& rows, uint32_t lines);
// The frame size in 8-pixel groups P = height x (width >> 3) (32 bits) over 0x5A00, 0x5C00
// and 0x5E00.
void AddFrameSize(HwList& rows, uint32_t width, uint32_t height);
// 0xB600: 1 when the real-time flag is 0, else 0.
inline uint16_t RealTimeValue(uint32_t realtime_flag) { return realtime_flag == 0 ? 1 : 0; }

// How a list's results are answered.
enum class RowResults : uint8_t {
  kFirstFailureAllRun,  // every row is written; the first failure is answered
  kStopAtFailure,       // a failing row ends the list and is answered
};
// The rows in order: FPGA rows by bWriteFPGA, sensor rows by the CMOS write request,
// waits by the host clock.
HRESULT WriteCmosRows(CCmos& cmos, const HwList& rows, RowResults results = RowResults::kFirstFailureAllRun);

// FPGA {register, value} words whose first pair sets the sensor's group hold and whose
// last pair releases it. A failed write ends the pairs between, but the release is
// written on every way out, so the sensor never stays deaf to timing writes; the first
// failure is answered.
HRESULT WriteHeldFpgaList(CUsb& usb, std::span<const uint16_t> words);

// The frame-memory flush: 0xB200 = 1, 1 ms, the stream reset (request 0x2A), 30 ms,
// 0xB200 = 0, 1 ms. The first failing step ends it with its result.
HRESULT CmosDdrFlush(CCmos& cmos);

// ---- Exposure --------------------------------------------------------------------------

// Lines of `time_us` at line length `line` in a clock of `k` per microsecond, in double
// precision: trunc(t x k / L + 0.5); a count past 32 bits becomes 0, and 0 becomes one line.
// A line length of 0 gives one line (there is no line to count in).
uint32_t LinesByDouble(uint32_t time_us, double k, uint32_t line);
// The same in unsigned 64-bit integers: (t x k + L / 2) / L; L = 0, a count past 32 bits and
// a count of 0 all give one line.
uint32_t LinesByInteger(uint32_t time_us, uint32_t k, uint32_t line);

// The shutter against the frame length: while lines < frame - test_margin the shutter is
// frame - lines - short_less and the frame stays; otherwise the frame is lines +
// long_frame (0xFFFFFFFF when that overflows) and the shutter long_shutter.
struct ShutterMargin {
  uint32_t test_margin = 10;
  uint32_t long_frame = 10;
  uint32_t long_shutter = 10;
  uint32_t short_less = 0;
};
struct ShutterTiming {
  uint32_t frame = 0;
  uint32_t shutter = 0;
  friend bool operator==(const ShutterTiming&, const ShutterTiming&) = default;
};
ShutterTiming ShutterOf(uint32_t lines, uint32_t frame, const ShutterMargin& margin);

}  // namespace ostrel::models::cmos_a

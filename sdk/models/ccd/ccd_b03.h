// The cooled CSonyCcd camera with I/O lines (row CcdB03). Unlike its siblings it drives
// 16-bit registers: single writes (request 0x0B), groups of pairs in one bulk request
// (0xDA) and the USB base's stream steps. Its traffic is data (B03Write) sent by one
// sender, so the arithmetic is tested without a camera; the operations that read the
// camera, keep state or call back into the pipeline and the I/O part are functions
// over the USB base.
//
// Where the camera's own rules are sound they are kept; three are mended: the start
// answers its first failing step (it answered 0 whatever failed), the cooler switch
// answers its first failed write and marks the cooler on only after the switch-on
// write succeeded (it answered 0 and marked the cooler on after any failure), and a
// gain below 100 % counts as 100 % (the new-FPGA law divides by the gain).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "base/sensor/cio_usb.h"
#include "base/usb/cusb.h"
#include "models/ccd/ccd_b_state.h"
#include "models/frame/frame_row.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::ccd {

// ---- Register traffic as data ------------------------------------------------------

enum class B03Op : uint8_t {
  kReg,          // 16-bit register by WriteRegister
  kBulk,         // the pairs of `bulk` in one bulk request (0xDA)
  kPause,        // sleep `value` ms
  kDdrFlush,     // the USB base's frame-memory flush
  kStreamReset,  // request 0x2A
  kLegacyInit,   // the USB base's legacy step `value`
};

struct B03Pair {
  uint16_t reg = 0;
  uint16_t value = 0;
  friend bool operator==(const B03Pair&, const B03Pair&) = default;
};

// The most pairs one bulk write of this camera holds.
inline constexpr size_t kB03BulkPairs = 5;

struct B03Write {
  B03Op op = B03Op::kReg;
  uint16_t reg = 0;
  uint16_t value = 0;
  // An unchecked step's failure is dropped and the list goes on.
  bool checked = true;
  uint8_t pairs = 0;  // kBulk: the used entries of `bulk`
  std::array<B03Pair, kB03BulkPairs> bulk{};
  friend bool operator==(const B03Write&, const B03Write&) = default;
};

using B03Writes = std::vector<B03Write>;

constexpr B03Write B03Reg(uint16_t reg, uint16_t value, bool checked = true) {
  return {.op = B03Op::kReg, .reg = reg, .value = value, .checked = checked};
}
constexpr B03Write B03Pause(uint16_t ms) { return {.op = B03Op::kPause, .reg = 0, .value = ms}; }
constexpr B03Write B03DdrFlush(bool checked = true) {
  return {.op = B03Op::kDdrFlush, .reg = 0, .value = 0, .checked = checked};
}
constexpr B03Write B03StreamReset(bool checked = true) {
  return {.op = B03Op::kStreamReset, .reg = 0, .value = 0, .checked = checked};
}
constexpr B03Write B03LegacyInit(uint8_t step, bool checked = true) {
  return {.op = B03Op::kLegacyInit, .reg = 0, .value = step, .checked = checked};
}
// At most kB03BulkPairs pairs; further ones are a programming error and dropped.
B03Write B03Bulk(std::initializer_list<B03Pair> pairs, bool checked = true);

// Sends `writes` in order. The first failing checked step ends the list and is the
// answer; otherwise S_OK.
HRESULT SendB03Writes(CUsb& usb, std::span<const B03Write> writes);

// ---- State -------------------------------------------------------------------------

// What the model keeps beside the shared timing state (CcdBState: index, speed, high
// depth, trigger mode).
struct CcdB03State {
  uint32_t width = 2688;     // the current resolution's window
  uint32_t height = 2200;
  uint16_t ddr_frames = 0;   // frames the camera's memory holds at the current size and depth
  bool cooler_on = false;    // readings skip their priming writes while set
  uint8_t status = 0;        // byte of request 0x10 at open; the capability word compares it
  uint16_t fpga_version = 0; // register 0xFE00 at open
  bool realtime = false;     // the handle's real-time delivery flag
};

// Capability bit the model adds to the USB base's word.
inline constexpr uint32_t kCcdB03CapsBit = 0x1;

// ---- Open ----------------------------------------------------------------------------

// The row's open (identity 0x695A at register 0xFF00 every 100 ms for 2 s, then the
// status byte and the version word, whose read decides the answer); status and version
// are kept only when the open succeeds.
HRESULT OpenCcdB03(CUsb& usb, const FrameRow& row, CcdB03State& state);

// ---- Window, speed and frame memory ----------------------------------------------------

struct B03Window {
  uint16_t width;
  uint16_t height;
  uint16_t binning;  // register 0xEC97
  uint16_t skip;     // register 0x0A00
};

// The four resolutions; an index above 3 takes the first.
inline constexpr std::array<B03Window, 4> kCcdB03Windows = {{
    {.width = 2688, .height = 2200, .binning = 0, .skip = 0},
    {.width = 1344, .height = 1100, .binning = 1, .skip = 0},
    {.width = 896, .height = 732, .binning = 2, .skip = 1},
    {.width = 672, .height = 550, .binning = 3, .skip = 2},
}};
const B03Window& CcdB03WindowOf(uint8_t index);
B03Writes CcdB03WindowWrites(const B03Window& window);

// How a frame of w x h pixels fills the camera's 512,000,000-byte frame memory: bytes
// per frame (pixels x 1 or 2, plus 4104), frames the memory holds (minus one), and the
// transfer's block count and remainder (512-byte blocks of 8-bit output, 256-pixel
// blocks of deep output).
struct B03FrameMemory {
  uint32_t frame_bytes = 0;
  uint16_t ddr_frames = 0;
  uint32_t blocks = 0;
  uint16_t remainder = 0;
  friend bool operator==(const B03FrameMemory&, const B03FrameMemory&) = default;
};
B03FrameMemory CcdB03FrameMemoryOf(uint32_t width, uint32_t height, bool high_depth);

struct B03SpeedPlan {
  uint16_t ddr_frames = 0;  // to keep once the writes succeeded
  B03Writes writes;
};
// The frame-memory set-up (its failures dropped), then the speed switch 0x0700 (0 for
// speed 1, else 1), whose result is the answer. In real-time delivery the camera keeps
// no frames (0xB600 = 0).
B03SpeedPlan CcdB03SpeedWrites(const CcdB03State& state, bool high_depth, uint16_t speed);
HRESULT CcdB03SetSpeed(CUsb& usb, CcdB03State& state, bool high_depth, uint16_t speed);

// Real-time delivery: 0xB600 = 0 when on, else the kept frame count.
B03Writes CcdB03RealtimeWrites(bool on, uint16_t ddr_frames);

// ---- Start and stop ----------------------------------------------------------------------

// The AD offset from the camera's storage: 0xEC81 = 0x5100 + offset (16 bits).
B03Writes CcdB03AdOffsetWrites(int16_t offset);

// What the start asks of its caller: the pipeline's forced speed set (which ends in
// CcdB03SetSpeed), and the AD offset read from the camera's storage (nullopt when the
// read failed: the offset write is skipped).
struct B03StartCalls {
  std::function<HRESULT()> set_speed;
  std::optional<int16_t> ad_offset;
};

// The window of the timing state's index (kept once its bulk write succeeded), the
// forced speed set, the frame-memory flush, the AD offset, the depth / run / go bulk
// (0x0200, 0x0100 = 0xFFFF, 0xEE00 = 1), and in a trigger mode the entering sequence
// and the I/O part's stored trigger source written again. The first failing step ends
// the start and is its answer.
HRESULT CcdB03StartCamera(CUsb& usb, CIoUsb& io, CcdB03State& state, const CcdBState& timing,
                          const B03StartCalls& calls);
// 0x0100 = 0 (failure dropped), then 10 ms.
B03Writes CcdB03StopWrites();

// ---- Exposure, gain, trigger -----------------------------------------------------------

// Units of 4 us, at least 5, as a high and low half, then 0xEC25 = 0x1000; one bulk.
B03Writes CcdB03ExposureWrites(uint32_t microseconds);
// FPGA 0x200 or later: 63 - (600 / g - 1) x 63 / 5 (g at least 100 %); older FPGAs
// step 55, 59, 61, 63 at 110, 130 and 150 %.
uint16_t CcdB03GainCode(uint16_t gain_percent, uint16_t fpga_version);
B03Writes CcdB03GainWrites(uint16_t gain_percent, uint16_t fpga_version);

// The frame-release sequences around a trigger mode; each stops at its first failure.
B03Writes CcdB03EnterTriggerWrites();
B03Writes CcdB03LeaveTriggerWrites();

// A trigger-mode change: every step's failure is dropped and the closing flush and
// legacy step always run. Video mode sends exposure and gain again through
// `push_exposure_gain`; software-trigger mode sets the I/O part's source to 5.
void CcdB03SetTriggerMode(CUsb& usb, CIoUsb& io, uint8_t mode, bool mix,
                          const std::function<HRESULT()>& push_exposure_gain);
// 0xFFFF: leave trigger operation; 0: re-arm (leave, enter, flush); another count: the
// I/O part's burst count, then a software pulse when the source is software (5) or
// the trigger is mixed. The first failure is the answer.
HRESULT CcdB03SoftwareTrigger(CUsb& usb, CIoUsb& io, uint16_t frames, bool mix);

// ---- Depth, temperature, version, frame read -------------------------------------------

// Frame memory held (0xB200 = 1) while the stream resets and the depth switch 0x0200
// changes, the forced speed set (result dropped), then 0xB200 = 0, whose result is
// the answer.
HRESULT CcdB03SetHighBitDepth(CUsb& usb, bool high_depth, const std::function<HRESULT()>& set_speed);
// Register 0x4000 in signed tenths of a degree, primed while the cooler is off; E_FAIL
// (and `out` unchanged) for a failed access or a reading of -2730.0 degrees or lower.
HRESULT CcdB03GetTemperature(CUsb& usb, const CcdB03State& state, int16_t* out);
// The word read at open.
HRESULT CcdB03ReadFpgaVersion(const CcdB03State& state, uint16_t* out);
// The row's frame read (68-byte trailer: counter 20 and tick count 12 bytes before the
// end, ticks / 100) with the wait of the trigger mode and the buffer's capacity.
FrameReadPlan CcdB03FramePlan(const FrameRow& row, const CcdB03State& state, uint8_t trigger_mode,
                              uint32_t exposure_bound_us, uint64_t capacity);

// ---- Cooler and fan ------------------------------------------------------------------

// Switch off first (0x4200 = 0); on: the fan, stage and drive registers 20 ms apart,
// then 0x4200 = 1; off: 20 ms, 0x4500 = 0. All checked.
B03Writes CcdB03TecWrites(bool on);
// The cooler flag is cleared first and set only when switching on succeeded; the
// first failed write is the answer.
HRESULT CcdB03SetTecEnable(CUsb& usb, CcdB03State& state, bool on);
// The target in tenths of a degree as its 16-bit two's complement (-100 -> 0xFF9C).
uint16_t CcdB03TecTargetCode(int32_t tenths);
B03Writes CcdB03TecTargetWrites(int32_t tenths);
// 20 ms; a running fan: 0x4900 = 0; level 0: cooler off, fan stop, cooler stop, only
// the last write reported.
B03Writes CcdB03FanWrites(int32_t level);
HRESULT CcdB03SetFanSpeed(CUsb& usb, CcdB03State& state, int32_t level);
// Register 0x4600 (primed while the cooler is off); -1 for any failure.
int32_t CcdB03GetTecVoltage(CUsb& usb, const CcdB03State& state);

}  // namespace ostrel::models::ccd

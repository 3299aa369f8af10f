// The 3.1 MP sensor with 8-bit register addresses and 16-bit values (cameras 1186, A310,
// F310, A312 on CCmos; 1235 on C2630) and its 1600 x 1200 sibling (F200): the exposure as
// the sensor's shutter width in lines, the four channel gains, the region alignment and
// the window, read mode, clock mode and blanking of a region, as free functions answering
// register lists (HwList, sensor rows by the CMOS write request). The sensor times the
// frames itself: a clock of 48 MHz divided by 4, 2 or 1 (clock modes 0x8002, 0x8001,
// 0x8000 in register 0x0A).
//
// Rules kept: a line length of 0 gives 0 lines (no division by it); a count past 32 bits
// is 0; a gain below 100 % counts as 100 %.
//
// Threads: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/sensor/cam.h"
#include "models/frame/gain_codes.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

namespace sensor3m {
inline constexpr uint16_t kRowStart = 0x01;
inline constexpr uint16_t kColumnStart = 0x02;
inline constexpr uint16_t kRowCount = 0x03;     // rows - 1
inline constexpr uint16_t kColumnCount = 0x04;  // columns - 1
inline constexpr uint16_t kHBlank = 0x05;
inline constexpr uint16_t kVBlank = 0x06;
inline constexpr uint16_t kTriggerPulse = 0x07;
inline constexpr uint16_t kShutter = 0x09;      // lines
inline constexpr uint16_t kClockMode = 0x0A;
inline constexpr uint16_t kRestart = 0x0B;
inline constexpr uint16_t kReset = 0x0D;        // 1 holds the sensor in reset
inline constexpr uint16_t kReadMode = 0x1E;
inline constexpr uint16_t kRowMode = 0x22;
inline constexpr uint16_t kColumnMode = 0x23;
inline constexpr uint16_t kGains[4] = {0x2B, 0x2C, 0x2D, 0x2E};
inline constexpr uint16_t kSleep = 0xFFFF;      // {0xFFFF, n} in a table: a wait of n ms
inline constexpr uint16_t kClockSlowest = 0x8002;
inline constexpr uint16_t kClockMiddle = 0x8001;
inline constexpr uint16_t kClockFastest = 0x8000;
inline constexpr uint32_t kClockPerUs = 48;
}  // namespace sensor3m

// The clock mode of speed levels 0-5.
inline constexpr std::array<uint16_t, 6> kClockOfLevel3m = {
    sensor3m::kClockSlowest, sensor3m::kClockMiddle,  sensor3m::kClockMiddle,
    sensor3m::kClockFastest, sensor3m::kClockFastest, sensor3m::kClockFastest};

// Lines of `time_us` at a line of `line` clocks of `clocks_per_us`, rounded to the
// nearest: (t x c + L / 2) / L in 64 bits (L / 2 rounded down); a count past 32 bits and
// a line length of 0 give 0. The shutter register takes the low 16 bits.
uint32_t ShutterLinesAt3m(uint32_t time_us, uint32_t clocks_per_us, uint32_t line);
// The same at the undivided 48 MHz clock (the line counted in those clocks).
uint32_t ShutterLines3m(uint32_t time_us, uint32_t line);

// The line of the 3.1 MP sensor in 48 MHz clocks: the larger of the resolution's base
// line and blanking + offset + window width, times the clock divider of the level
// (4 at level 0, 2 at levels 1 and 2, 1 above).
uint32_t ShutterLine3m(uint8_t index, uint16_t hblank, uint16_t window_width, uint16_t level);

// The shutter row 0x09 for `time_us` at that line.
HwList ShutterList3m(uint32_t time_us, uint32_t line);

// The gain code of `percent` (floor 100 %): v = g x 15 / 100; v 1-63 -> v, 64-127 ->
// 64 + v / 2, else 15 (unity). The four channel registers 0x2B-0x2E each carry 0x100 + code:
// as {register, value} words (the C2630 camera's sensor list) and as sensor rows.
inline constexpr SegmentGain kGain3m = HalvedAbove63(100, 15, 1, 127, 15);
std::array<uint16_t, 8> GainWords3m(uint16_t percent);
HwList GainList3m(uint16_t percent);

// Region alignment: top down and bottom up to even rows, left down and right up to
// multiples of 2 at index 1, 6 at index 2, 1 otherwise. No least size, no substitution.
RoiRect AlignRoi3m(const RoiRect& rect, uint8_t index);

// Horizontal and vertical blanking of one speed level.
struct Blanking3m {
  uint16_t hb = 0, vb = 0;
  friend bool operator==(const Blanking3m&, const Blanking3m&) = default;
};
// A camera's blanking by resolution index (0-2) and speed level (0-5).
using BlankingTable3m = std::array<std::array<Blanking3m, 6>, 3>;
const BlankingTable3m& Blanking1186();  // 1186
const BlankingTable3m& BlankingA310();  // A310, F310, A312

// The window a region writes at resolution `index` and speed `level`.
struct Window3m {
  HwList rows{0};          // window list, clock mode, 0x05, 0x06
  uint16_t hb = 0;         // stored as the horizontal blanking
  uint16_t width = 0;      // stored as the window width
};
// `rect` all zero: the whole frame of the resolution (`full_width` x `full_height`).
// The six window pairs and the clock mode only at indexes 0-2 and levels 0-5 (the window
// pairs at any level); 0x05 and 0x06 always, 0 where the table has no cell.
Window3m WindowOf3m(const RoiRect& rect, uint8_t index, uint16_t level, const BlankingTable3m& table,
                    uint32_t full_width, uint32_t full_height, uint16_t target);

// The still window of resolution `index` (seven pairs; none above index 2), then 0x05 and
// 0x06 with the slowest clock's blanking (899, 100 at index 0; 349, 150 at 1 and 2; 0, 0
// above). `width` answers the resolution's width (0 above index 2).
struct StillWindow3m {
  std::span<const uint16_t> table{};  // {register, value} pairs
  Blanking3m blanking;
  uint16_t width = 0;
};
StillWindow3m StillWindowOf3m(uint8_t index);

// The start-up table (11 pairs, 0xFFFF a sleep).
std::span<const uint16_t> StartTable3m();

// ---- The 1600 x 1200 sibling (F200) ---------------------------------------------------

// The line in 48 MHz clocks by resolution (0 1600 x 1200, 1 800 x 600, others 2050) and
// speed level (above 5 as 5).
uint32_t LineF200(uint8_t index, uint16_t level);
// The speed rows: at indexes 0 and 1 0x05 = the level's timing value and 0x06 = 100, then
// 0x0A = the level's clock mode; a level above 5 none.
HwList SpeedListF200(uint8_t index, uint16_t level, uint16_t target);
// The 1600 x 1200 window, then the read mode of index 0 (full) or 1 (2 x 2; none above).
HwList WindowListF200(uint8_t index, uint16_t target);
// The start-up table with 30 ms resets (11 pairs, 0xFFFF a sleep).
std::span<const uint16_t> StartTableF200();

// Appends {register, value} words (register 0xFFFF a sleep) as sensor rows.
void AppendWords3m(HwList& rows, std::span<const uint16_t> words);


}  // namespace ostrel::models::cmos_b

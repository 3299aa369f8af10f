/*
 * Turns exposure time, gain, speed level and region into register lists for the 8-bit-address
 * sensors; apart from its constant tables it holds no state, and no function here touches the
 * camera. Exposure takes two steps: a line length in undivided 48 MHz clocks from ShutterLine3m or
 * LineF200, then ShutterLines3m divides the time by it. A region is aligned by AlignRoi3m and then
 * scaled to sensor rows and columns by WindowOf3m, whose blanking and width are inputs of the next
 * line length. Tables of {register, value} words become sensor rows and waits through
 * AppendWords3m.
 */
#include "models/cmos_b/sensor_3m_8bit.h"

#include <algorithm>

#include "models/common/cmos_fpga_map.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {

namespace {

// The gain code of unity, and of gains the code cannot hold.

// Base line and blanking offset by resolution index (any index above 1 takes the last).
constexpr uint32_t kBaseLine3m[3] = {647, 1305, 1947};
// Added to blanking and window width before the base line is applied as a floor: at index 0, 899 +
// 369 + 2048 = 3316 clocks, well above 647.
constexpr uint32_t kLineOffset3m[3] = {369, 695, 1013};

// Outer rows are resolution indexes, inner cells speed levels 0-5, each {horizontal, vertical}.
// The horizontal value also enters ShutterLine3m, so changing a cell changes the exposure
// arithmetic too.
constexpr BlankingTable3m kBlanking1186 = {{
    {{{899, 100}, {1299, 150}, {899, 100}, {1299, 200}, {899, 100}, {142, 25}}},
    {{{349, 150}, {449, 200}, {349, 150}, {549, 250}, {449, 200}, {142, 25}}},
    {{{349, 150}, {449, 200}, {349, 150}, {549, 250}, {449, 200}, {142, 25}}},
}};
constexpr BlankingTable3m kBlankingA310 = {{
    {{{153, 100}, {353, 150}, {153, 100}, {553, 200}, {353, 150}, {153, 100}}},
    {{{281, 100}, {181, 100}, {81, 50}, {281, 150}, {181, 100}, {81, 50}}},
    {{{257, 60}, {357, 50}, {257, 40}, {457, 60}, {357, 50}, {257, 40}}},
}};

// Window offsets and the read mode of the three resolutions: the sensor reads every
// `factor`-th row and column from row `row0`, column `col0`.
struct Readout3m {
  uint16_t factor, row0, col0, mode;
};
// The factor and the mode must change together: the factor sizes the sensor area, the mode sets
// how many of its rows and columns are skipped.
constexpr Readout3m kReadout3m[3] = {{1, 20, 32, 0x00}, {2, 20, 32, 0x11}, {3, 22, 36, 0x22}};

// Reset is raised, held for one sleep, released, and followed by a second sleep before the first
// window register is written.
constexpr uint16_t kStartTable3m[] = {sensor3m::kClockMode, 0x8000, sensor3m::kReset,   0x0001, sensor3m::kSleep,    10,     sensor3m::kReset,    0x0000,
                                      sensor3m::kSleep,     10,     sensor3m::kRowStart, 0x0015, sensor3m::kColumnStart, 0x0021, 0x20, 0x0000,
                                      sensor3m::kReadMode,  0x8040, 0x4E,     0x0030, 0x49,      0x0000};
static_assert(std::size(kStartTable3m) == 2 * 11);

constexpr uint16_t kStill0_3m[] = {sensor3m::kRowStart, 0x0014, sensor3m::kColumnStart, 0x0020, sensor3m::kRowCount,   0x05FF, sensor3m::kColumnCount,
                                   0x07FF,    sensor3m::kRowMode, 0x00,        sensor3m::kColumnMode,  0x00,  sensor3m::kClockMode, sensor3m::kClockSlowest};
constexpr uint16_t kStill1_3m[] = {sensor3m::kRowStart, 0x0014, sensor3m::kColumnStart, 0x0020, sensor3m::kRowCount,   0x05FF, sensor3m::kColumnCount,
                                   0x07FF,    sensor3m::kRowMode, 0x11,        sensor3m::kColumnMode,  0x11,  sensor3m::kClockMode, sensor3m::kClockSlowest};
// Counts are one less than the area read: 0x05F9 is 3 x 510 - 1 and 0x07F7 is 3 x 680 - 1.
constexpr uint16_t kStill2_3m[] = {sensor3m::kRowStart, 0x0016, sensor3m::kColumnStart, 0x0024, sensor3m::kRowCount,   0x05F9, sensor3m::kColumnCount,
                                   0x07F7,    sensor3m::kRowMode, 0x22,        sensor3m::kColumnMode,  0x22,  sensor3m::kClockMode, sensor3m::kClockSlowest};
static_assert(std::size(kStill0_3m) == 14 && std::size(kStill1_3m) == 14 && std::size(kStill2_3m) == 14);
constexpr uint16_t kStillWidth3m[3] = {2048, 1024, 680};


// F200's line lengths and timing values by resolution and level (0-5).
constexpr uint32_t kLineF200[3][6] = {{9400, 4700, 4300, 2350, 2150, 2050},
                                      {7600, 3800, 3400, 1900, 1700, 1600},
                                      {2050, 2050, 2050, 2050, 2050, 2050}};
// Tied to kLineF200: this value + kLineOffset3m + output width, times the clock divider, gives the
// line. At index 0 level 0, (381 + 369 + 1600) x 4 = 9400; at index 1 level 5, 105 + 695 + 800 =
// 1600. Change both tables together.
constexpr uint16_t kTimingF200[2][6] = {{381, 381, 181, 381, 181, 81}, {405, 405, 205, 405, 205, 105}};
constexpr uint16_t kVBlankF200 = 100;
constexpr uint16_t kWindowF200[] = {sensor3m::kRowStart, 188, sensor3m::kColumnStart, 256, sensor3m::kRowCount, 1199, sensor3m::kColumnCount, 1599};
constexpr uint16_t kResetWaitF200 = 30;

// The sensor's start-up table with F200's longer reset waits.
constexpr std::array<uint16_t, std::size(kStartTable3m)> kStartTableF200 = [] {
  std::array<uint16_t, std::size(kStartTable3m)> t{};
  for (size_t i = 0; i < t.size(); i += 2) {
    t[i] = kStartTable3m[i];
    // Only the register position is compared with the sleep marker, so a value of 0xFFFF would not
    // be mistaken for a wait.
    t[i + 1] = kStartTable3m[i] == sensor3m::kSleep ? kResetWaitF200 : kStartTable3m[i + 1];
  }
  return t;
}();

// The second modulo keeps the remainder non-negative, so negative input also rounds downwards: -1
// at step 6 gives -6, where a plain v % step would give 0.
int32_t Down3m(int32_t v, int32_t step) { return v - ((v % step) + step) % step; }
int32_t Up3m(int32_t v, int32_t step) { return Down3m(v + step - 1, step); }

}  // namespace

uint32_t ShutterLinesAt3m(uint32_t time_us, uint32_t clocks_per_us, uint32_t line) {
  if (line == 0) return 0;
  // The product is formed in 64 bits because 48 clocks per microsecond passes 32 bits after about
  // 89 s. For 10,000 us at 13264 clocks: (480000 + 6632) / 13264 = 36.
  const uint64_t n = (uint64_t(time_us) * clocks_per_us + line / 2) / line;
  return n > 0xFFFFFFFFull ? 0 : uint32_t(n);
}

uint32_t ShutterLines3m(uint32_t time_us, uint32_t line) { return ShutterLinesAt3m(time_us, sensor3m::kClockPerUs, line); }

// The divider is folded into the length so that ShutterLines3m can count at 48 clocks per
// microsecond at any level. It must match kClockOfLevel3m, where level 0 selects the slowest
// clock.
uint32_t ShutterLine3m(uint8_t index, uint16_t hblank, uint16_t window_width, uint16_t level) {
  const size_t i = std::min<size_t>(index, 2);
  const uint32_t line = std::max<uint32_t>(kBaseLine3m[i], uint32_t(hblank) + kLineOffset3m[i] + window_width);
  const uint32_t divider = level == 0 ? 4 : level <= 2 ? 2 : 1;
  return line * divider;
}

HwList ShutterList3m(uint32_t time_us, uint32_t line) {
  HwList rows(cmos_a::kTargetCmos);
  // The count is cut to 16 bits, not clamped: 2 s at a line of 647 is 148377 lines and writes
  // 17305.
  rows.Sensor(sensor3m::kShutter, ShutterLines3m(time_us, line) & 0xFFFF);
  return rows;
}


std::array<uint16_t, 8> GainWords3m(uint16_t percent) {
  // All four channels get the same word, so gain leaves their balance alone. 500 % gives v = 75,
  // code 64 + 37 = 101, word 0x165.
  const uint16_t word = uint16_t(0x100 + GainCodeOf(kGain3m, percent));
  return {sensor3m::kGains[0], word, sensor3m::kGains[1], word, sensor3m::kGains[2], word, sensor3m::kGains[3], word};
}

HwList GainList3m(uint16_t percent) {
  HwList rows(cmos_a::kTargetCmos);
  AppendWords3m(rows, GainWords3m(percent));
  return rows;
}

// Edges move outwards only, so the aligned region contains the requested one. At index 2, left 7
// and right 13 become 6 and 18.
RoiRect AlignRoi3m(const RoiRect& rect, uint8_t index) {
  const int32_t step = index == 1 ? 2 : index == 2 ? 6 : 1;
  return {.left = Down3m(rect.left, step),
          .top = Down3m(rect.top, 2),
          .right = Up3m(rect.right, step),
          .bottom = Up3m(rect.bottom, 2)};
}

const BlankingTable3m& Blanking1186() { return kBlanking1186; }
const BlankingTable3m& BlankingA310() { return kBlankingA310; }

Window3m WindowOf3m(const RoiRect& rect, uint8_t index, uint16_t level, const BlankingTable3m& table,
                    uint32_t full_width, uint32_t full_height, uint16_t target) {
  // An all-zero rectangle stands for the whole frame, so it never reaches the scaling as an empty
  // region, where a height of 0 would give a row count of -1.
  const bool whole = rect == RoiRect{};
  const uint16_t x = whole ? 0 : uint16_t(rect.left);
  const uint16_t y = whole ? 0 : uint16_t(rect.top);
  const uint16_t w = whole ? uint16_t(full_width) : uint16_t(rect.right - rect.left);
  const uint16_t h = whole ? uint16_t(full_height) : uint16_t(rect.bottom - rect.top);
  Window3m out{.rows = HwList(target), .hb = 0, .width = w};
  Blanking3m b{};
  if (index <= 2) {
    const Readout3m& r = kReadout3m[index];
    // Region coordinates are output pixels and registers are sensor pixels. At index 1, top 4 and
    // height 10 become row start 2 x 4 + 20 = 28 and row count 2 x 10 - 1 = 19.
    out.rows.Sensor(sensor3m::kRowStart, r.factor * y + r.row0)
        .Sensor(sensor3m::kColumnStart, r.factor * x + r.col0)
        .Sensor(sensor3m::kRowCount, r.factor * h - 1)
        .Sensor(sensor3m::kColumnCount, r.factor * w - 1)
        .Sensor(sensor3m::kRowMode, r.mode)
        .Sensor(sensor3m::kColumnMode, r.mode);
    // Checked apart from the index so that an unknown level still gets its window; it also guards
    // both lookups below, which have six entries.
    if (level < kClockOfLevel3m.size()) {
      out.rows.Sensor(sensor3m::kClockMode, kClockOfLevel3m[level]);
      b = table[index][level];
    }
  }
  out.rows.Sensor(sensor3m::kHBlank, b.hb).Sensor(sensor3m::kVBlank, b.vb);
  out.hb = b.hb;
  return out;
}

// The spans view static tables and stay valid after the return. The blanking repeats level 0 of
// kBlanking1186 as literals, so an edit there does not carry over.
StillWindow3m StillWindowOf3m(uint8_t index) {
  switch (index) {
    case 0: return {kStill0_3m, {899, 100}, kStillWidth3m[0]};
    case 1: return {kStill1_3m, {349, 150}, kStillWidth3m[1]};
    case 2: return {kStill2_3m, {349, 150}, kStillWidth3m[2]};
    default: return {{}, {0, 0}, 0};
  }
}

std::span<const uint16_t> StartTable3m() { return kStartTable3m; }

// The clock divider is already in the table, so the result goes straight to ShutterLines3m. Both
// arguments are clamped to the last row and column.
uint32_t LineF200(uint8_t index, uint16_t level) {
  return kLineF200[std::min<size_t>(index, 2)][std::min<size_t>(level, 5)];
}

HwList SpeedListF200(uint8_t index, uint16_t level, uint16_t target) {
  HwList rows(target);
  if (level >= kClockOfLevel3m.size()) return rows;
  // kTimingF200 has rows for indexes 0 and 1 only; other indexes leave both blanking registers as
  // they are and change just the clock.
  if (index <= 1) rows.Sensor(sensor3m::kHBlank, kTimingF200[index][level]).Sensor(sensor3m::kVBlank, kVBlankF200);
  rows.Sensor(sensor3m::kClockMode, kClockOfLevel3m[level]);
  return rows;
}

HwList WindowListF200(uint8_t index, uint16_t target) {
  HwList rows(target);
  AppendWords3m(rows, kWindowF200);
  if (index <= 1) {
    const uint16_t mode = index == 0 ? 0x00 : 0x11;
    rows.Sensor(sensor3m::kRowMode, mode).Sensor(sensor3m::kColumnMode, mode);
  }
  return rows;
}

std::span<const uint16_t> StartTableF200() { return kStartTableF200; }

// A trailing word without a partner is dropped. Register 0xFFFF is reserved for waits, so no table
// can address a real register by that number.
void AppendWords3m(HwList& rows, std::span<const uint16_t> words) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] == sensor3m::kSleep) {
      rows.Wait(words[i + 1]);
    } else {
      rows.Sensor(words[i], words[i + 1]);
    }
  }
}


}  // namespace ostrel::models::cmos_b

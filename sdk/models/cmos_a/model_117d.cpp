/*
 * Drives two camera models with one class, CModel117D, which takes its sizes, gain law, line
 * lengths, clock bytes and mode rows from a constant Row117D. Free functions do the arithmetic and
 * turn a request into a list of register rows; the class methods then send those lists. A window
 * change stores the height, writes the window and applies the speed again, which stores and writes
 * the line length. The exposure arithmetic needs both values, so an exposure worked out before a
 * window or speed change no longer fits after it. InitSensor runs the whole bring-up in a fixed
 * order.
 */
#include "models/cmos_a/model_117d.h"

#include <algorithm>

#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr uint16_t kSensorPort117D = 0x1000;  // mode, window, shutter and gain registers
constexpr uint32_t kFrameExtra117D = 142;     // lines of a frame beyond twice the window height
constexpr uint16_t kMinRegionWidth117D = 240;
constexpr uint16_t kMinRegionHeight117D = 32;
constexpr int32_t kColumnStep117D = 24;
constexpr int32_t kRowStep117D = 4;

// The high byte of a row's value is the register address and the low byte its data, so 0x0322 puts
// 0x22 into register 0x03.
constexpr FpgaRow Port117D(uint16_t value) { return {kSensorPort117D, value}; }

// The start table, as the camera sends it.
constexpr FpgaRow kStart117D[] = {
    Port117D(0x0800), Port117D(0x0E00), Port117D(0x0F00), Port117D(0x1200), Port117D(0x1A00), Port117D(0x4500),
    Port117D(0x001A), Port117D(0x3E00), {0x1001, 0x2080}, {0x1001, 0x2100}, {0x1001, 0x2202}, {0x1001, 0x2968},
    {0x1001, 0x2A02}, {0x1001, 0x2D02}, {0x1001, 0x0B00}, Port117D(0xEE01)};
static_assert(std::size(kStart117D) == 16);

// The base table: its first three and last two rows and its two waits (15 ms after row
// 25, 10 ms after row 29; each wait is a row of the 52) are the camera's. The rows
// between are placeholders of analogue trim: addresses 0x80 and up of bridges 0x1003,
// 0x1005 and 0x1006 in turn, which no other write of the driver reaches (its own are
// 0x1003's 0x1C and clock rows, 0x1005's clock rows, 0x1006's 0x6C/0x6D). Replace them
// with the sensor maker's values when a real camera is at hand.
constexpr auto kBase117D = [] {
  std::array<FpgaRow, kBaseRows117D> t{};
  // The ports take turns and the address moves on after each round of three: trim 4 gives port
  // 0x1005, address 0x81, value 4. The 45 placeholders end at address 0x8E.
  constexpr uint16_t kTrimPorts117D[] = {0x1003, 0x1005, 0x1006};
  size_t n = 0, trim = 0;
  const auto placeholders = [&](size_t rows) {
    for (size_t i = 0; i < rows; ++i, ++trim) {
      t[n++] = BridgeRow(kTrimPorts117D[trim % 3], uint8_t(0x80 + trim / 3), uint8_t(trim & 0x0F));
    }
  };
  t[n++] = Port117D(0x4C00), t[n++] = Port117D(0x4D03), t[n++] = {0x1003, 0x1C1A};
  placeholders(22);  // rows 4-25
  t[n++] = FpgaWait(15);
  placeholders(3);  // rows 27-29
  t[n++] = FpgaWait(10);
  placeholders(20);  // rows 31-50
  t[n++] = {0x1006, 0x6C00}, t[n++] = {0x1006, 0x6D00};
  // The table is built at compile time, where reaching a throw is an error, so a wrong row count
  // stops the build instead of leaving zero rows at the end.
  if (n != t.size()) throw "base table miscounted";
  return t;
}();
// These indexes count from 0, while the row numbers in the comments above count from 1: index 25
// is the 26th row.
static_assert(kBase117D[25] == FpgaWait(15) && kBase117D[29] == FpgaWait(10));

// Mode tables: every row to 0x1000; 117C's carry the readout select 0x2000 first.
constexpr FpgaRow kMode0_117D[] = {Port117D(0x0322), Port117D(0x0400), Port117D(0x0507), Port117D(0x0600), Port117D(0x07A2),
                              Port117D(0x3701), Port117D(0x6B07), Port117D(0xDD01), Port117D(0xE200), Port117D(0xEE01)};
// Modes 1 to 3 carry their own sensor window, because WindowList117D writes registers 0x38-0x3B,
// 0xDE-0xDF and 0xE0-0xE1 for readout 0 only. Here the 2592 x 1944 window is centred in 3072 x
// 2160, so x is 240 and y is 108. The start column is 240 + 384 = 0x270, the end 240 + 2592 + 408
// = 0xCA8, the margin 108 = 0x6C and half of y 54 = 0x36. A new size in the row needs these bytes
// worked out again.
constexpr FpgaRow kMode1_117D[] = {Port117D(0x0322), Port117D(0x0400), Port117D(0x0507), Port117D(0x0600), Port117D(0x07A2),
                              Port117D(0x3701), Port117D(0x3870), Port117D(0x3902), Port117D(0x3AA8), Port117D(0x3B0C),
                              Port117D(0x6B07), Port117D(0xDD01), Port117D(0xDE6C), Port117D(0xDF00), Port117D(0xE036),
                              Port117D(0xE100), Port117D(0xE200), Port117D(0xEE01)};
constexpr FpgaRow kMode2_117D[] = {Port117D(0x0322), Port117D(0x0400), Port117D(0x0507), Port117D(0x0600), Port117D(0x07A2),
                              Port117D(0x3701), Port117D(0x3880), Port117D(0x3901), Port117D(0x3A98), Port117D(0x3B0D),
                              Port117D(0x6B07), Port117D(0xDD01), Port117D(0xDED8), Port117D(0xDF00), Port117D(0xE06C),
                              Port117D(0xE100), Port117D(0xE200), Port117D(0xEE01)};
constexpr FpgaRow kMode3_117D[] = {Port117D(0x0322), Port117D(0x0400), Port117D(0x0507), Port117D(0x0600), Port117D(0x0702),
                              Port117D(0x3701), Port117D(0x3848), Port117D(0x3903), Port117D(0x3AD0), Port117D(0x3B0B),
                              Port117D(0x6B07), Port117D(0xDD00), Port117D(0xDE00), Port117D(0xDF00), Port117D(0xE000),
                              Port117D(0xE100), Port117D(0xE200), Port117D(0xEE01)};
constexpr FpgaRow kMode117CFull[] = {{0x2000, 0},    Port117D(0x3701), Port117D(0xDD01), Port117D(0x0322), Port117D(0x0400),
                                     Port117D(0x0507), Port117D(0x0600), Port117D(0x07A2), Port117D(0xE200)};
constexpr FpgaRow kMode117CBinned[] = {{0x2000, 1},    Port117D(0x3700), Port117D(0xDD00), Port117D(0x0333), Port117D(0x0402),
                                       Port117D(0x0527), Port117D(0x0600), Port117D(0x07B1), Port117D(0xE202)};

// Inner arrays are indexed by readout; the outer index of lines is the speed group from
// LineLength117D. A fixed_frame of 0 means the frame length follows the window height.
const Row117D kRow117D = {.label = "CModel117D",
                          .resolutions = 4,
                          .sizes = {{{3072, 2160}, {2592, 1944}, {3072, 1728}, {2160, 2160}}},
                          .fixed_frame = {0, 4000, 3560, 4462},
                          .gain = GainLaw117D::kInverse1_2,
                          .lines = {{{2000, 1680, 2000, 1380}, {1540, 1280, 1560, 1080}, {3080, 2560, 3120, 2160}}},
                          .clock_xx = {0x3C, 0x3C, 0x3C, 0x3C},
                          .clock_yy = {0x11, 0x11, 0x11, 0x11},
                          .modes = {kMode0_117D, kMode1_117D, kMode2_117D, kMode3_117D},
                          .start_add = 384,
                          .end_add = 408,
                          .reduced = {.unit = 6, .x_add = 12, .y_add = 30, .from_2 = true},
                          .full_width = 3072,
                          .start_height = 2160};

// Readout 1 is the binned one; any other index takes the full readout's rows.
const Row117D kRow117C = {.label = "CModel117C",
                          .resolutions = 2,
                          .sizes = {{{3840, 2160}, {1920, 1080}}},
                          .fixed_frame = {0, 2226, 0, 0},
                          .gain = GainLaw117D::kNegativeQuotient,
                          .lines = {{{2560, 1400, 1400, 1400}, {1800, 1000, 1000, 1000}, {3840, 2000, 2000, 2000}}},
                          .clock_xx = {0x3C, 0x80, 0x3C, 0x3C},
                          .clock_yy = {0x11, 0x08, 0x11, 0x11},
                          .modes = {kMode117CFull, kMode117CBinned, kMode117CFull, kMode117CFull},
                          .start_add = 0,
                          .end_add = 24,
                          .reduced = {.unit = 4, .x_add = 8, .y_add = 18, .from_2 = false},
                          .full_width = 3840,
                          .start_height = 3840};

// The remainder takes the sign of v, so a negative v would round towards zero, not down.
// AlignRoi117D clamps to 0 before it calls this.
int32_t RoundDown117D(int32_t v, int32_t step) { return v - v % step; }
// A value already on the step stays: with step 24, 48 gives 48 and 49 gives 72.
int32_t RoundUp117D(int32_t v, int32_t step) { return RoundDown117D(v + step - 1, step); }

}  // namespace

const Row117D& RowCModel117D() { return kRow117D; }
const Row117D& RowCModel117C() { return kRow117C; }
// The label is the lookup key, so it has to match a name that FrameRowNamed knows.
const FrameRow& FrameRowOf(const Row117D& row) { return FrameRowNamed(row.label); }

std::span<const FpgaRow> StartTable117D() { return kStart117D; }
std::span<const FpgaRow> BaseTable117D() { return kBase117D; }

// ---- Arithmetic -------------------------------------------------------------------------

Exposure117D ExposureOf117D(const Row117D& row, uint8_t resolution, uint32_t window_height, uint32_t line,
                            uint32_t time_us) {
  // The frame length is settled first, then the shutter value is the part of the frame left over
  // after the exposed lines. A longer exposure therefore gives a smaller shutter value.
  Exposure117D e;
  // The line length is taken as a signed 32-bit number; 0 exposes no line.
  const int64_t l = int32_t(line);
  uint64_t lines = 0;
  if (l != 0) {
    // Line lengths count in 1/36 microsecond, and half a line is added to round to nearest. 10000
    // us at length 2000 is 361000 / 2000 = 180 lines. The product is taken in 64 bits, as 36 times
    // a large time does not fit in 32.
    const uint64_t q = (uint64_t(time_us) * 36 + uint64_t(l / 2)) / uint64_t(l);
    // A quotient beyond 32 bits counts as 0 and so ends up at the minimum line count below.
    lines = q > 0xFFFFFFFFu ? 0 : q;
  }
  e.lines = uint32_t(std::max<uint64_t>(lines, kMinLines117D));
  const uint32_t fixed = resolution < row.fixed_frame.size() ? row.fixed_frame[resolution] : 0;
  // A window height of 2160 gives 2 * 2160 + 142 = 4462 lines.
  uint32_t frame = fixed != 0 ? fixed : 2 * window_height + kFrameExtra117D;
  uint32_t shutter = kShutterMargin117D;
  // The sum is widened so that a huge line count cannot wrap and pass as short. With a frame of
  // 4000 and 180 lines, the shutter value is 3820.
  if (uint64_t(e.lines) + kShutterMargin117D < frame) {
    shutter = frame - e.lines;
  } else {
    // The exposure does not fit, so the frame is stretched to hold it plus the margin, and the
    // shutter value stays at the margin. The sum stops at the 32-bit maximum instead of wrapping
    // to a tiny frame.
    frame = e.lines >= 0xFFFFFFFFu - kShutterMargin117D ? 0xFFFFFFFFu : e.lines + kShutterMargin117D;
  }
  e.frame = frame;
  e.shutter = shutter;
  // The shutter value goes out low byte first and only its low 16 bits are sent; the frame length
  // below is sent in full as two 16-bit halves.
  Bridge(e.list, kSensorPort117D, 0x0C, shutter & 0xFF);
  Bridge(e.list, kSensorPort117D, 0x0D, (shutter >> 8) & 0xFF);
  e.list.Fpga(0x4000, frame >> 16).Fpga(0x5000, frame & 0xFFFF);
  return e;
}

uint16_t GainCode117D(const Row117D& row, uint16_t percent) {
  int32_t b = 0;
  if (row.gain == GainLaw117D::kInverse1_2) {
    // The sensor's unity gain reads 1.2.
    b = GainCodeOf(InverseFractionGain{.full = 2048.0, .scale = 1.2}, percent);
  } else {
    b = int16_t(NegativeGainQuotient(percent));
  }
  // The registers hold 11 bits. A negative code keeps its low bits in two's complement, so -1
  // becomes 0x7FF.
  return uint16_t(b & 0x7FF);
}

HwList GainList117D(const Row117D& row, uint16_t percent) {
  const uint16_t code = GainCode117D(row, percent);
  HwList list;
  Bridge(list, kSensorPort117D, 0x0A, code & 0xFF);
  // The top three of the 11 code bits go here, the low eight to 0x0A.
  return Bridge(list, kSensorPort117D, 0x0B, (code >> 8) & 7);
}

uint16_t LineLength117D(const Row117D& row, uint16_t level, uint8_t resolution) {
  // Level 1 takes the first group and level 2 the second; any other level, 0 included, takes the
  // third, which has the longest lines in both rows.
  const size_t by_level = level == 1 ? 0 : level == 2 ? 1 : 2;
  return row.lines[by_level][std::min<size_t>(resolution, 3)];
}

HwList WindowList117D(const Row117D& row, uint8_t resolution, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  HwList list;
  // Readout 0 moves the window in the sensor itself, so x and y go into sensor registers while
  // 0xA600 and 0xA800 stay constant. The other readouts leave the sensor window alone and pass x
  // and y through those two instead.
  if (resolution == 0) {
    const uint16_t xs = uint16_t(x + row.start_add), xe = uint16_t(x + w + row.end_add), yh = uint16_t(y >> 1);
    // This margin comes from the height alone and is right only for a window centred vertically,
    // which AlignRoi117D arranges. With a full height of 2160, h = 1728 gives 216, equal to the y
    // of such a window.
    const uint16_t vm = uint16_t((int32_t(kFullHeight117D) - int32_t(h)) / 2);
    Bridge(list, kSensorPort117D, 0x38, xs & 0xFF);
    Bridge(list, kSensorPort117D, 0x39, (xs >> 8) & 0x1F);
    Bridge(list, kSensorPort117D, 0x3A, xe & 0xFF);
    Bridge(list, kSensorPort117D, 0x3B, (xe >> 8) & 0x1F);
    Bridge(list, kSensorPort117D, 0xE0, yh & 0xFF);
    Bridge(list, kSensorPort117D, 0xE1, (yh >> 8) & 0xF);
    Bridge(list, kSensorPort117D, 0xDE, vm & 0xFF);
    Bridge(list, kSensorPort117D, 0xDF, (vm >> 8) & 7);
    return list.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, 3).Fpga(0xA800, 36);
  }
  // An empty list leaves the window registers as they are for these readouts.
  if (resolution >= 2 && !row.reduced.from_2) return list;
  // The divisions by unit are exact for aligned windows: x and w are multiples of 24, and 24 and
  // x_add both divide by the row's unit. For 117D, x = 48 gives (48 + 12) / 6 = 10.
  const ReducedWindow117D& r = row.reduced;
  return list.Fpga(0xA200, w / r.unit)
      .Fpga(0xA400, h)
      .Fpga(0xA600, uint16_t(x + r.x_add) / r.unit)
      .Fpga(0xA800, uint16_t(y + r.y_add));
}

RoiRect AlignRoi117D(const Row117D& row, uint8_t resolution, const RoiRect& in) {
  // An all-zero rectangle asks for the full window. For other readouts it passes through as zeros,
  // and WriteRoiRegisters puts in the readout's size.
  if (resolution == 0 && in == RoiRect{}) return {0, 0, row.full_width, kFullHeight117D};
  // Negative coordinates count as 0.
  RoiRect out{std::max(in.left, 0), std::max(in.top, 0), std::max(in.right, 0), std::max(in.bottom, 0)};
  // Edges are rounded outwards, so the result still covers the requested area.
  out.top = RoundDown117D(out.top, kRowStep117D);
  out.bottom = RoundUp117D(out.bottom, kRowStep117D);
  out.left = RoundDown117D(out.left, kColumnStep117D);
  out.right = RoundUp117D(out.right, kColumnStep117D);
  // The minimum size and the vertical centring below apply to readout 0 only.
  if (resolution != 0) return out;
  const int32_t full_w = row.full_width, full_h = kFullHeight117D;
  if ((out.left == 0 && out.right == 0) || out.right - out.left < kMinRegionWidth117D) {
    // A narrow window grows towards the side with more room. For 117D, 100 to 200 is rounded to 96
    // to 216, and as 3072 - 216 is more than 96, the right edge moves to 336. The minimum of 240
    // is a multiple of 24, so the edges stay on the step.
    if (full_w - out.right > out.left) {
      out.right = out.left + kMinRegionWidth117D;
    } else {
      out.left = out.right - kMinRegionWidth117D;
    }
  }
  if (out.bottom - out.top < kMinRegionHeight117D) {
    if (full_h - out.bottom > out.top) {
      out.bottom = out.top + kMinRegionHeight117D;
    } else {
      out.top = out.bottom - kMinRegionHeight117D;
    }
  }
  // The sensor reads the window centred in the full height.
  if (out.top > full_h - out.bottom) {
    out.top = full_h - out.bottom;
  } else {
    // The smaller of the two margins is used on both sides, so centring only ever enlarges the
    // window. With a full height of 2160, 400 to 1000 becomes 400 to 1760.
    out.bottom = full_h - out.top;
  }
  return out;
}

HwList ClockList117D(const Row117D& row, uint8_t resolution) {
  const size_t r = std::min<size_t>(resolution, 3);
  const uint8_t xx = row.clock_xx[r], yy = row.clock_yy[r];
  HwList list;
  // The same pair of bytes goes to four places, two on each bridge; they have to change together.
  Bridge(list, 0x1003, 0x2C, xx), Bridge(list, 0x1003, 0x2D, yy);
  Bridge(list, 0x1003, 0x4A, xx), Bridge(list, 0x1003, 0x4B, yy);
  Bridge(list, 0x1005, 0xB6, xx), Bridge(list, 0x1005, 0xB7, yy);
  Bridge(list, 0x1005, 0xB8, xx), Bridge(list, 0x1005, 0xB9, yy);
  return list;
}

// ---- Driver -------------------------------------------------------------------------------

CModel117D::CModel117D(const Row117D& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path), m_row(row), m_window_h(row.start_height) {}

CModel117D::~CModel117D() = default;

// The result depends on the current readout, window height and line length, so the same time gives
// other register values after one of them changes.
HRESULT CModel117D::SetExpoTimeInternal(uint32_t time) {
  const Exposure117D e = ExposureOf117D(m_row, index(), window_height(), line_length(), time);
  return WriteFpgaList(*this, e.list);
}

HRESULT CModel117D::SetExpoGainInternal(uint16_t gain) { return WriteFpgaEach(*this, GainList117D(m_row, gain)); }

HRESULT CModel117D::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t line = LineLength117D(m_row, level, index());
  // The length is kept because the exposure arithmetic divides by it; the stored value and
  // register 0x8000 have to agree. Relaxed order makes the store atomic but does not order it
  // against the register write for another thread.
  m_line_length.store(line, std::memory_order_relaxed);
  return bWriteFPGA(this, 0x8000, line);
}

RoiRect CModel117D::AlignRoi(const RoiRect& rect) { return AlignRoi117D(m_row, index(), rect); }

void CModel117D::WriteRoiRegisters(const RoiRect& rect) {
  // The casts below keep 16 bits, so coordinates must lie in 0 to 65535 with right and bottom not
  // less than left and top.
  RoiRect r = rect;
  if (r == RoiRect{}) {
    const Size117D full = index() < m_row.resolutions ? m_row.sizes[index()] : Size117D{};
    r = {0, 0, full.width, full.height};
  }
  (void)ProgramWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

HRESULT CModel117D::ProgramWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList list = WindowList117D(m_row, index(), w, h, x, y);
  // The first readout's window goes as one list; the others' writes each go out.
  if (index() == 0) {
    (void)WriteFpgaList(*this, list);
  } else {
    (void)WriteFpgaEach(*this, list);
  }
  // The line length depends on the readout as well as the level, so the unchanged level is applied
  // again: on 117D, level 1 is 2000 at readout 0 but 1680 at readout 1. The caller gets the result
  // of this step.
  return SetSpeed(m_speed, true);
}

HRESULT CModel117D::ProgramMode() {
  const uint8_t r = index();
  // The mode rows go first; for readout 0 the window list that follows then sets the sensor window
  // registers, which its mode rows do not carry.
  if (r < m_row.modes.size()) (void)WriteFpgaRows(*this, m_row.modes[r]);
  const Size117D size = r < m_row.resolutions ? m_row.sizes[r] : Size117D{};
  return ProgramWindow(size.width, size.height, 0, 0);
}

HRESULT CModel117D::InitSensor() {
  win::SleepMs(100);
  (void)ProgramMode();
  // From here on the first failed step ends the bring-up and its result is returned, so the writes
  // to 0x0A00 happen only after the start, clock and base rows have all gone out.
  HRESULT hr = WriteFpgaRows(*this, kStart117D);
  if (FAILED(hr)) return hr;
  hr = WriteFpgaList(*this, ClockList117D(m_row, index()));
  if (FAILED(hr)) return hr;
  hr = WriteFpgaRows(*this, kBase117D);
  if (FAILED(hr)) return hr;
  (void)bWriteFPGA(this, 0x0A00, 0);
  // Register 0x0A00 is cleared first and then set to all ones; the result of this last write is
  // the result of the bring-up.
  return bWriteFPGA(this, 0x0A00, 0xFFFF);
}

}  // namespace ostrel::models::cmos_a

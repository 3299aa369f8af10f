/*
 * Turns the camera state plus a resolution index or region into an ordered list of register steps
 * and a copy of the state as it will stand once those steps have run. The public functions look up
 * the description of the model row, switch on its form and hand over to a builder for that form.
 * Nothing here writes to the sensor or alters the state passed in, so the caller runs the steps in
 * order and then adopts the returned state. The same result also says whether the exposure must be
 * pushed again, because line length or blanking may have moved. Many builders index three-entry
 * tables without a check and rely on the public functions to reject larger indexes.
 */
#include "models/cmos_b/cmosq_window.h"

#include <algorithm>

#include "models/cmos_b/cmosq_17_timing.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr size_t kWinIndexes = 3;

// Index 0 counts as not binning whatever the skipping flag says, so code that picks between two
// values takes the skipping one there.
bool WinBinning(const CmosQState& s) { return (s.index == 1 || s.index == 2) && !s.skipping; }

// ---- Rows 1 and 2 ------------------------------------------------------------------

constexpr std::array<uint16_t, kWinIndexes> kQ01RowStart{0, 12, 48};
constexpr std::array<uint16_t, kWinIndexes> kQ01Blanking{388, 1028, 1348};

struct WinVariable {
  uint16_t address;
  uint16_t value;
};
constexpr WinVariable kQ02Full[] = {{0x2703, 1600}, {0x2705, 1200}, {0x2707, 1600},
                                    {0x2709, 1200}, {0xA702, 1},    {0xA103, 5}};
// Same six addresses as the full-size list, but the order differs, and the loop sends them as
// listed.
constexpr WinVariable kQ02Half[] = {{0x2707, 800}, {0x2709, 600}, {0x2703, 800},
                                    {0x2705, 600}, {0xA702, 0},   {0xA103, 5}};

// An index above 2 still gets the two leading writes, but no window or blanking.
void WinPaged(const CmosQState& s, CmosQSteps& steps) {
  CmosWrites list{Reg(0xF0, 0), Reg(0x01, 8)};
  if (s.index < kWinIndexes) {
    list.insert(list.end(), {Reg(0x03, 1024), Reg(0x04, 1280), Reg(0x20, kQ01RowStart[s.index]),
                             Reg(0x05, kQ01Blanking[s.index])});
  }
  AddCmosQList(steps, std::move(list));
}

// The head goes out on page 0. Each controller variable then selects page 1 by itself and leaves
// it selected, which the last write for index 1 depends on. Index 2 and above match neither list
// and get the head alone.
void WinController(const CmosQState& s, CmosQSteps& steps) {
  const CmosWrite head[] = {Reg(0xF0, 0), Reg(0x03, 1200), Reg(0x04, 1600)};
  AddCmosQSingles(steps, head);
  std::span<const WinVariable> vars;
  if (s.index == 0) vars = kQ02Full;
  if (s.index == 1) vars = kQ02Half;
  for (const WinVariable& v : vars) AddCmosQList(steps, ControllerVariableWrite(v.address, v.value));
  // Still on page 1: the half-size readout's mode register there.
  if (s.index == 1) AddCmosQList(steps, {Reg(0x21, 0x8090)});
}

// ---- Rows 3, 4, 6 ------------------------------------------------------------------

void WinSubsampled(const CmosQSubsampled& d, const CmosQState& s, CmosQSteps& steps) {
  AddCmosQList(steps, CmosWrites(d.sequence.begin(), d.sequence.end()));
  // The moved crop applies to index 1 only and reads a fixed 800 by 600 window, with sizes written
  // less one. An offset of x 10, y 4 gives row start 192 and column start 266. Returning here
  // keeps the mode writes below from replacing the zeros just put in 0x22 and 0x23.
  if (d.crop && s.index == 1 && s.crop_on) {
    AddCmosQList(steps, {Reg(0x22, 0), Reg(0x23, 0), Reg(0x01, uint16_t(188 + s.crop_y)),
                         Reg(0x02, uint16_t(256 + s.crop_x)), Reg(0x03, 599), Reg(0x04, 799)});
    return;
  }
  // A negative mode marks an index that gets no mode writes; it has to be caught before the cast
  // to unsigned.
  if (s.index >= kWinIndexes || d.mode[s.index] < 0) return;
  const uint16_t mode = uint16_t(d.mode[s.index]);
  const CmosWrite modes[] = {Reg(0x22, mode), Reg(0x23, mode)};
  AddCmosQSingles(steps, modes);
}

// ---- Row 5 -------------------------------------------------------------------------

struct WinQ05Index {
  // Both offsets are in sensor units: they are added after the region's start has been multiplied
  // by the row's factor.
  uint16_t row_offset;
  uint16_t column_offset;
  uint16_t mode;  // (22, 23)
};
constexpr std::array<WinQ05Index, kWinIndexes> kQ05Index{{{20, 32, 0}, {20, 32, 0x11}, {22, 36, 0x22}}};

struct WinQ05Timing {
  uint16_t read_mode;  // register 0x0A
  uint16_t h;          // register 5
  uint16_t v;          // register 6
};
// By speed level; index 0, then indexes 1 and 2.
constexpr std::array<std::array<WinQ05Timing, 6>, 2> kQ05Timing{{
    {{{0x8002, 899, 100}, {0x8001, 1299, 150}, {0x8001, 899, 100}, {0x8000, 1299, 200}, {0x8000, 1099, 150},
      {0x8000, 899, 100}}},
    {{{0x8002, 349, 150}, {0x8001, 449, 200}, {0x8001, 349, 150}, {0x8000, 549, 250}, {0x8000, 449, 200},
      {0x8000, 349, 150}}},
}};

// Levels above the table's take its last column.
const WinQ05Timing& Q05TimingOf(uint8_t index, uint16_t speed) {
  // Indexes 1 and 2 share the second table row. Speed 9 at index 2 reads that row's last entry,
  // {0x8000, 349, 150}.
  const auto& row = kQ05Timing[index == 0 ? 0 : 1];
  return row[std::min<size_t>(speed, row.size() - 1)];
}

// Scales a region to sensor units. With k 2, top 100, height 600 and a row offset of 20, the row
// start is 2 * 100 + 20 = 220 and the height register gets 1199.
CmosWrites Q05Window(uint8_t k, const WinQ05Index& at, const RoiRect& r) {
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  return {Reg(0x01, uint16_t(k * r.top + at.row_offset)), Reg(0x02, uint16_t(k * r.left + at.column_offset)),
          Reg(0x03, uint16_t(k * h - 1)), Reg(0x04, uint16_t(k * w - 1)), Reg(0x22, at.mode), Reg(0x23, at.mode)};
}

// Builds the window and timing for a resolution change and for a region alike. The flag decides
// whether the read mode travels inside the window list or as a list of its own straight after it.
CmosQWindow Q05Blanking(const CmosQWindowRow& row, const CmosQState& s, const RoiRect& r, const WinQ05Timing& t,
                        bool read_mode_in_list) {
  CmosQWindow out{.steps = {}, .after = s};
  CmosWrites list = Q05Window(row.factor[s.index], kQ05Index[s.index], r);
  if (read_mode_in_list) list.push_back(Reg(0x0A, t.read_mode));
  AddCmosQList(out.steps, std::move(list));
  if (!read_mode_in_list) AddCmosQList(out.steps, {Reg(0x0A, t.read_mode)});
  const CmosWrite blanking[] = {Reg(0x05, t.h), Reg(0x06, t.v)};
  AddCmosQSingles(out.steps, blanking);
  out.after.blanking = t.h;
  // Width is kept in output pixels, before scaling by the factor, while the blanking above is
  // exactly what went to register 5.
  out.after.width = uint32_t(r.right - r.left);
  return out;
}

// ---- Rows 7, 8, 9, 18 --------------------------------------------------------------

struct WinModeTiming {
  uint16_t row_start;     // R
  uint16_t column_start;  // C
  uint16_t mode;          // S (22, 23)
  uint16_t blanking;      // B, HB (register 5)
};

// Skipping changes nothing at index 0. At index 1 it selects mode 1 with blanking 640, against
// 0x11 with 1860 when binning. Indexes above 2 would fall into the last case, so callers check the
// range first.
WinModeTiming ModeTimingOf(const CmosQState& s) {
  switch (s.index) {
    case 0:
      return {54, 16, 0, 468};
    case 1:
      return {66, 32, uint16_t(s.skipping ? 1 : 0x11), uint16_t(s.skipping ? 640 : 1860)};
    default:
      return {66, 32, uint16_t(s.skipping ? 3 : 0x33), uint16_t(s.skipping ? 500 : 1680)};
  }
}

// The 7 pairs (01, k y0 + R) (02, column) (03, k h - 1) (04, k w - 1) (22, S) (23, S)
// (05, B); `column` is the sensor's first column.
CmosWrites CountedWindow(uint8_t k, const WinModeTiming& t, const RoiRect& r, int32_t column) {
  // The row start is scaled here, but the column arrives ready-made because mirrored sensors count
  // it from the other edge.
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  return {Reg(0x01, uint16_t(k * r.top + t.row_start)), Reg(0x02, uint16_t(column)), Reg(0x03, uint16_t(k * h - 1)),
          Reg(0x04, uint16_t(k * w - 1)), Reg(0x22, t.mode), Reg(0x23, t.mode), Reg(0x05, t.blanking)};
}

// Row 7 reads its columns mirrored: the column start counts from the right edge.
int32_t MirroredColumn(uint8_t k, const WinModeTiming& t, const RoiRect& r, int32_t width) {
  // With k 2, width 800, right edge 300 and column start 32 the result is 2 * 500 + 32 = 1032. A
  // full-width region gives just the column start.
  return k * (width - r.right) + t.column_start;
}

void WinMirrored(const CmosQWindowRow& row, const CmosQState& s, CmosQSteps& steps) {
  const CmosQSize size = row.sizes[s.index];
  const RoiRect full{0, 0, size.width, size.height};
  const WinModeTiming t = ModeTimingOf(s);
  CmosWrites list = CountedWindow(row.factor[s.index], t, full, MirroredColumn(row.factor[s.index], t, full, size.width));
  // The swap works by position, so it depends on CountedWindow keeping the height third and the
  // width fourth.
  std::swap(list[2], list[3]);  // this sensor takes the width before the height
  if (s.index == 0) {
    AddCmosQList(steps, std::move(list));
    return;
  }
  // Splits by position too: the first four writes are the window, the remaining three are the two
  // modes and the blanking.
  AddCmosQList(steps, CmosWrites(list.begin(), list.begin() + 4));
  AddCmosQSingles(steps, std::span(list).subspan(4));
}

// ---- Rows 10-16 --------------------------------------------------------------------

void WinBlock(const CmosQBlock& b, const CmosQState& s, CmosQWindow& out) {
  const CmosQBlockIndex& at = b.at[s.index];
  const bool bin = WinBinning(s);
  // Index 0 never bins and therefore takes line_skip.
  const uint16_t line = bin ? at.line_bin : at.line_skip;
  if (b.mode_request) out.steps.push_back({.kind = CmosQStepKind::kModeRequest, .writes = {}, .mode = s.index});
  CmosWrites list;
  for (const CmosQBlockPair& p : b.layout) {
    // Drops entries the block does not write, so one layout can serve blocks that differ in these
    // two registers.
    if ((p.src == CmosQBlockSrc::kLine && !b.writes_line) || (p.src == CmosQBlockSrc::kSkipMode && !b.writes_skip_mode))
      continue;
    uint16_t v = p.value;
    switch (p.src) {
      case CmosQBlockSrc::kBreak:
        AddCmosQList(out.steps, std::move(list));
        // The list was moved from, so its contents are unspecified until cleared. The continue
        // that follows applies to the loop, so a break entry adds no register write.
        list.clear();
        continue;
      case CmosQBlockSrc::kConst: break;
      case CmosQBlockSrc::kXs: v = at.xs; break;
      case CmosQBlockSrc::kXe: v = at.xe; break;
      case CmosQBlockSrc::kYs: v = at.ys; break;
      case CmosQBlockSrc::kYe: v = at.ye; break;
      case CmosQBlockSrc::kMode: v = uint16_t(at.mode + (bin ? b.mode_bin_add : 0)); break;
      case CmosQBlockSrc::kSkipMode: v = bin ? b.skip_mode_bin : b.skip_mode_skip; break;
      case CmosQBlockSrc::kXo: v = at.xo; break;
      case CmosQBlockSrc::kYo: v = at.yo; break;
      case CmosQBlockSrc::kFrame: v = at.frame; break;
      case CmosQBlockSrc::kLine: v = line; break;
    }
    list.push_back(Reg(p.reg, v));
  }
  AddCmosQList(out.steps, std::move(list));
  // Independent of writes_line: the line length can be recorded for the exposure even when no
  // register receives it.
  if (b.stores_line) out.after.line = line;
}

// ---- Region writes -----------------------------------------------------------------

// Rows 11, 13, 14: the region's window and a line length from its width and the speed.
CmosQWindow RoiLine(const CmosQLineRoi& d, const CmosQState& s, const RoiRect& r) {
  // The terms shrink as the speed rises. At index 0 with width 1000, speed 0 gives 2 * (1000 +
  // 1500) = 5000 and speed 5 gives 2440.
  constexpr std::array<uint16_t, 6> kIndex0Terms{1500, 1250, 1000, 750, 500, 220};  // L = 2 (w + c)
  constexpr std::array<uint16_t, 6> kIndex1Terms{2000, 1800, 1500, 1200, 800, 416};  // L = 2 w + c
  constexpr std::array<uint16_t, kWinIndexes> kFrameTerm{143, 226, 216};
  // Speeds above 5 use the last entry; the same level also indexes the tables for the other two
  // indexes.
  const size_t level = std::min<size_t>(s.speed, kIndex0Terms.size() - 1);
  const uint32_t x0 = uint32_t(r.left), y0 = uint32_t(r.top);
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  const bool bin = WinBinning(s);
  uint32_t xs = 0, xe = 0, ys = 0, ye = 0, line = 0;
  switch (s.index) {
    case 0:
      xs = x0 + d.a[0], xe = xs + w - 1, ys = y0 + d.b[0], ye = ys + h - 1;
      // Narrow regions meet the floor: width 400 at speed 5 gives 1240, raised to 1648.
      line = std::max<uint32_t>(2 * (w + kIndex0Terms[level]), 1648);
      line = std::max<uint32_t>(line, w / 2 + 1134);
      break;
    default: {
      const uint32_t k = s.index == 1 ? 2 : 4;
      // The end lies 2k - 1 below xs + k * w, which is 3 below at index 1 and 7 below at index 2.
      // Width 640 at index 2 ends at xs + 2553.
      xs = k * (x0 + d.a[s.index]), xe = xs + k * w - (k * 2 - 1);
      // The row offset has different units per index: at index 1 it is scaled together with the
      // region, at index 2 it is added after scaling.
      ys = s.index == 1 ? k * (y0 + d.b[1]) : k * y0 + d.b[2], ye = ys + k * h - (k * 2 - 1);
      line = s.index == 1 ? 2 * w + kIndex1Terms[level] : 2 * (w + d.c2[level]);
      line = std::max<uint32_t>(line, s.skipping ? 1134 : 1132);
      // This floor can win at ordinary sizes. Index 1, width 800, speed 5 while skipping gives
      // 2016 from the terms, but 400 + 1648 = 2048 is larger and is used.
      line = std::max<uint32_t>(line, w / 2 + (s.skipping ? 1648 : 1632));
      break;
    }
  }
  constexpr std::array<uint16_t, kWinIndexes> kModeOfIndex{0x41, 0xC3, 0x1C7};
  CmosQWindow out{.steps = {}, .after = s, .push_exposure = true};
  // The first write opens a register hold and the tail closes it, so the window and the line
  // length take effect together. The line length must stay ahead of the release.
  AddCmosQList(out.steps, {Reg(0x0104, 0x100), Reg(0x0344, uint16_t(xs)), Reg(0x0348, uint16_t(xe)),
                           Reg(0x0346, uint16_t(ys)), Reg(0x034A, uint16_t(ye)),
                           Reg(0x3040, uint16_t(kModeOfIndex[s.index] + (bin ? 1024 : 0))),
                           Reg(0x3016, uint16_t(bin ? 0x222 : 0x121)), Reg(0x0400, 0), Reg(0x0404, 16),
                           Reg(0x034C, uint16_t(w)), Reg(0x034E, uint16_t(h)),
                           Reg(0x300A, uint16_t(h + kFrameTerm[s.index]))});
  const CmosWrite tail[] = {Reg(0x300C, uint16_t(line)), Reg(0x0104, 0)};
  AddCmosQSingles(out.steps, tail);
  out.after.line = line;
  return out;
}

// Row 17: stream off, the clock set for the new width, the window, stream on.
CmosQWindow RoiClocked(const CmosQState& s, const RoiRect& r, uint32_t exposure_us) {
  const uint32_t x0 = uint32_t(r.left), y0 = uint32_t(r.top);
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  // The binned readout's window is given in full-size rows and columns and ends two past
  // its doubled size.
  const bool full = s.index == 0;
  const uint32_t xs = full ? x0 : 2 * x0, xe = full ? x0 + w - 1 : 2 * x0 + 2 * w + 1;
  const uint32_t ys = full ? y0 : 2 * y0, ye = full ? y0 + h - 1 : 2 * y0 + 2 * h + 1;
  // The clock and line length depend on the region width, so the timing is computed from a copy
  // carrying the new one; using s would time the previous region.
  CmosQState with_width = s;
  with_width.width = w;
  CmosQWindow out = ApplySensorTiming(with_width, s.speed, s.long_exposure, exposure_us);
  out.push_exposure = true;
  // The timing call has already filled the steps, so stream-off is inserted at the front to
  // precede the clock writes. The window list is appended last and ends by turning the stream on
  // after a pause.
  out.steps.insert(out.steps.begin(), CmosQStep{.kind = CmosQStepKind::kList, .writes = {Reg(0x301A, 0x10D8)}});
  AddCmosQList(out.steps, {Reg(0x3004, uint16_t(xs)), Reg(0x3008, uint16_t(xe)), Reg(0x3002, uint16_t(ys)),
                           Reg(0x3006, uint16_t(ye)), Reg(0x300A, uint16_t(h + 40)),
                           Reg(0x3032, uint16_t(full ? 0 : 2)), Sleep(2),
                           Reg(0x301A, 0x10DE)});
  return out;
}

}  // namespace

// Rows count from 1. Anything outside 1..18, such as 0 or 19, falls back to row 1, so the
// reference is always valid.
const CmosQWindowRow& CmosQWindowRowOf(uint8_t row) {
  return kCmosQWindowRows[row >= 1 && row <= kCmosQRows ? row - 1 : 0];
}

// Selects page 1 first, then gives the address and the value. Page 1 stays selected afterwards, so
// a caller that needs page 0 has to select it again.
CmosWrites ControllerVariableWrite(uint16_t address, uint16_t value) {
  return {Reg(0xF0, 1), Reg(0xC6, address), Reg(0xC8, value)};
}

// Builds the full-frame setup for the current index. Forms whose builders do not check the index
// themselves run only for indexes 0 to 2; otherwise the result has no steps and an unchanged
// state.
CmosQWindow ResolutionWindow(const CmosQState& s) {
  const CmosQWindowRow& row = CmosQWindowRowOf(s.row);
  CmosQWindow out{.steps = {}, .after = s};
  const bool known_index = s.index < kWinIndexes;
  switch (row.window) {
    case CmosQWindowForm::kNone:
      break;
    case CmosQWindowForm::kPaged:
      WinPaged(s, out.steps);
      break;
    case CmosQWindowForm::kController:
      WinController(s, out.steps);
      break;
    case CmosQWindowForm::kSubsampled:
      WinSubsampled(*row.subsampled, s, out.steps);
      break;
    case CmosQWindowForm::kBlanking:
      if (known_index) {
        const CmosQSize size = row.sizes[s.index];
        // Uses the timing of speed level 0 whatever s.speed holds, whereas a region write uses the
        // current level.
        out = Q05Blanking(row, s, {0, 0, size.width, size.height}, Q05TimingOf(s.index, 0), true);
      }
      break;
    case CmosQWindowForm::kMirrored:
      if (known_index) WinMirrored(row, s, out.steps);
      break;
    case CmosQWindowForm::kCounted:
      if (known_index) {
        const CmosQSize size = row.sizes[s.index];
        const RoiRect full{0, 0, size.width, size.height};
        const WinModeTiming t = ModeTimingOf(s);
        AddCmosQList(out.steps, CountedWindow(row.factor[s.index], t, full, t.column_start));
        out.after.blanking = t.blanking;
        out.after.width = size.width;
      }
      break;
    case CmosQWindowForm::kBlock:
      // The alternative block needs both the board flag and a row that defines one; otherwise the
      // ordinary block is used.
      if (known_index) WinBlock(s.device_flag && row.block_flag ? *row.block_flag : *row.block, s, out);
      break;
  }
  return out;
}

// Wraps the window writes in whatever standby or stream handling the row needs. Cases that return
// early leave push_exposure as it was initialised; those that break reach the line that sets it.
CmosQWindow ResolutionSwitch(const CmosQState& s) {
  const CmosQWindowRow& row = CmosQWindowRowOf(s.row);
  CmosQWindow out{.steps = {}, .after = s};
  switch (row.resolution_switch) {
    case CmosQSwitchForm::kNone:
      return out;
    case CmosQSwitchForm::kDeferred:
      // Emits no steps and only reports that a region is still to be applied.
      out.region_pending = true;
      return out;
    case CmosQSwitchForm::kWindow:
      out = ResolutionWindow(s);
      break;
    case CmosQSwitchForm::kMode: {
      // Needed because ModeTimingOf would treat index 3 as index 2.
      if (s.index >= kWinIndexes) return out;
      const WinModeTiming t = ModeTimingOf(s);
      const CmosWrite writes[] = {Reg(0x22, t.mode), Reg(0x23, t.mode), Reg(0x05, t.blanking)};
      AddCmosQSingles(out.steps, writes);
      out.after.blanking = t.blanking;
      break;
    }
    case CmosQSwitchForm::kStandby: {
      const CmosQWindow window = ResolutionWindow(s);
      const CmosWrite hold[] = {Reg(0x0100, 0), Reg(0x0104, 0x100)};
      const CmosWrite release[] = {Reg(0x0104, 0), Reg(0x0100, 0x100)};
      AddCmosQSingles(out.steps, hold);
      // The window goes between hold and release, with the sensor out of streaming, so the new
      // geometry is complete before streaming resumes.
      out.steps.insert(out.steps.end(), window.steps.begin(), window.steps.end());
      AddCmosQSingles(out.steps, release);
      out.after = window.after;
      break;
    }
    case CmosQSwitchForm::kStreamOff: {
      const CmosQWindow window = ResolutionWindow(s);
      AddCmosQList(out.steps, {Reg(0x0100, 0)});
      AddCmosQList(out.steps, {Sleep(10)});
      out.steps.insert(out.steps.end(), window.steps.begin(), window.steps.end());
      // The speed step follows the window and comes before stream-on, so it runs while the stream
      // is stopped.
      out.steps.push_back({.kind = CmosQStepKind::kSpeedForced, .writes = {}, .mode = 0});
      AddCmosQList(out.steps, {Reg(0x0100, 0x100)});
      AddCmosQList(out.steps, {Sleep(10)});
      out.after = window.after;
      break;
    }
  }
  out.push_exposure = true;
  return out;
}

CmosQWindow ApplyRoiWrites(const CmosQState& s, const RoiRect& region, uint32_t exposure_us) {
  const CmosQWindowRow& row = CmosQWindowRowOf(s.row);
  CmosQWindow out{.steps = {}, .after = s};
  // A zero width marks an index the row does not offer; such a call returns no steps and an
  // unchanged state.
  if (s.index >= kWinIndexes || row.sizes[s.index].width == 0) return out;
  const CmosQSize size = row.sizes[s.index];
  const RoiRect r = RegionOrFrame(region, size.width, size.height);
  const uint8_t k = row.factor[s.index];
  switch (row.roi) {
    case CmosQRoiForm::kNone:
      break;
    case CmosQRoiForm::kBlanking:
      // Replaces the whole result, so push_exposure has to be set after this assignment.
      out = Q05Blanking(row, s, r, Q05TimingOf(s.index, s.speed), false);
      out.push_exposure = true;
      break;
    case CmosQRoiForm::kMirrored: {
      const WinModeTiming t = ModeTimingOf(s);
      AddCmosQList(out.steps, CountedWindow(k, t, r, MirroredColumn(k, t, r, size.width)));
      break;
    }
    case CmosQRoiForm::kCounted: {
      const WinModeTiming t = ModeTimingOf(s);
      AddCmosQList(out.steps, CountedWindow(k, t, r, k * r.left + t.column_start));
      out.after.width = uint32_t(r.right - r.left);
      out.push_exposure = true;
      break;
    }
    case CmosQRoiForm::kLine:
      out = RoiLine(*row.line_roi, s, r);
      break;
    case CmosQRoiForm::kClocked:
      out = RoiClocked(s, r, exposure_us);
      out.after.width = uint32_t(r.right - r.left);
      break;
  }
  return out;
}

// Returns nothing when the row defines no alignment step for the index, leaving the choice to the
// caller. Otherwise columns snap to the row's step and rows to 2.
std::optional<RoiRect> CmosQAlignRoi(const CmosQState& s, const RoiRect& requested) {
  const CmosQWindowRow& row = CmosQWindowRowOf(s.row);
  // An index above 2 uses the entries of index 2 here, while ApplyRoiWrites refuses it.
  const size_t at = std::min<size_t>(s.index, kWinIndexes - 1);
  if (row.align_step[at] == 0) return std::nullopt;
  const RoiGrid grid{.column_step = row.align_step[at], .row_step = 2, .min_width = 0, .min_height = 0,
                     .snap_only = true};
  return AlignRegion(requested, grid, row.sizes[at].width, row.sizes[at].height);
}

// Only returns a new state; the offset reaches the sensor when the window for index 1 is next
// written on a row with crop support. Offsets are clamped to 0 up to the limits, so a negative x
// becomes 0, and they are kept even when the crop is disabled.
CmosQState SetCropOffset(const CmosQState& s, int32_t enable, int32_t x, int32_t y) {
  CmosQState out = s;
  out.crop_on = enable != 0;
  out.crop_x = std::clamp(x, 0, kCmosQ03CropMaxX);
  out.crop_y = std::clamp(y, 0, kCmosQ03CropMaxY);
  return out;
}

// Null pointers are skipped, so a caller can ask for just the values it wants.
void GetCropOffset(const CmosQState& s, int32_t* enable, int32_t* x, int32_t* y) {
  if (enable) *enable = s.crop_on ? 1 : 0;
  if (x) *x = s.crop_x;
  if (y) *y = s.crop_y;
}

}  // namespace ostrel::models::cmos_b

/*
 * Checks the window planning of the camera rows first as data, then on a simulated camera. Most
 * tests call the planning functions, which build a CmosQWindow without sending it, and compare its
 * steps as text, or the timing in its `after` state, with values spelled out in case tables. The
 * last tests send such plans through SendCmosQSteps and ApplyCmosQWindow and look at what arrived
 * in the camera's trace. Small helpers build the state of a row and index, turn steps into text
 * and look up the value a plan gives a register.
 */
#include "models/cmos_b/cmosq_window.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "models/cmos_b/cmosq_window_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

// Steps as text, lists apart by " | ", so a failing case shows both sides readably.
std::string WinText(const CmosWrite& w) {
  char buf[48];
  switch (w.op) {
    case CmosOp::kReg:
      // Register in hex and value in decimal, so writing 17 to 0x22 reads "0022=17". The trailing
      // "?" marks a write whose `checked` flag is off, which makes a difference in that flag alone
      // fail the comparison.
      snprintf(buf, sizeof buf, "%04X=%u%s", w.reg, w.value, w.checked ? "" : "?");
      break;
    case CmosOp::kPause:
      snprintf(buf, sizeof buf, "S%u", w.value);
      break;
    case CmosOp::kVendorOut:
      snprintf(buf, sizeof buf, "V%02X/%u", w.reg, w.value);
      break;
  }
  return buf;
}

// List borders are part of the text: "0022=1 | 0023=1" is two lists and "0022=1 0023=1" is one.
// The difference matters because a failed write drops the rest of its own list but not the lists
// after it.
std::string WinText(const CmosQSteps& steps) {
  std::string out;
  for (const CmosQStep& s : steps) {
    if (!out.empty()) out += " | ";
    // The two step kinds without register writes get a word of their own, so their place among the
    // lists is compared too. A plain list adds nothing here, just its writes below.
    if (s.kind == CmosQStepKind::kModeRequest) out += "mode(" + std::to_string(s.mode) + ")";
    if (s.kind == CmosQStepKind::kSpeedForced) out += "speed";
    for (size_t i = 0; i < s.writes.size(); ++i) out += (i ? " " : "") + WinText(s.writes[i]);
  }
  return out;
}

// The expected steps, written as the lists they are.
std::string Lists(std::initializer_list<CmosWrites> lists) {
  // Goes through the same formatter as the actual steps, so both sides share one notation and an
  // expected value can be written as registers instead of text.
  CmosQSteps steps;
  for (const CmosWrites& l : lists) steps.push_back({.kind = CmosQStepKind::kList, .writes = l, .mode = 0});
  return WinText(steps);
}

// Sets just the three fields named here and leaves the others at CmosQState's defaults. With
// `skipping` false the row bins: row 10, index 1 then expects read mode 620 + 1024 and line length
// 4096, the binning column of its table.
CmosQState Row(uint8_t row, uint8_t index, bool skipping = false) {
  CmosQState s;
  s.row = row;
  s.index = index;
  s.skipping = skipping;
  return s;
}

// ---- The window of each row and index ------------------------------------------------

struct WindowCase {
  const char* what;
  CmosQState state;
  // The full expected text from WinText, so order, grouping and values are all compared at once.
  std::string steps;
};

TEST(CmosQWindowTest, EachRowProgramsTheWindowOfItsIndex) {
  // A crop moved as far right as it goes: 256 + 800 = column 1056, row 188 + 0, with 599 and 799
  // as the height and width less one. It replaces the subsampling writes of index 1 and goes out
  // as one list.
  CmosQState q03_crop = Row(3, 1);
  q03_crop.crop_on = true, q03_crop.crop_x = 800, q03_crop.crop_y = 0;
  // The same stored crop at index 0 must change nothing: the crop belongs to index 1, and full
  // size still expects the plain sequence with mode 0.
  CmosQState q03_crop_full = q03_crop;
  q03_crop_full.index = 0;
  // The flag selects row 15's second table. Index 2 then starts at column 286, ends at 286 + 4089
  // + 4 = 4379 and uses read mode 455 + 512 + 1024 = 1991. The 0x3016 pair drops out, and no empty
  // list may remain where it stood between two breaks.
  CmosQState q15_flag = Row(15, 2);
  q15_flag.device_flag = true;
  // Rows 3 and 4 share this sequence. The last two values are one less than the 1200 rows and 1600
  // columns they stand for.
  const CmosWrites q03_head{Reg(0x01, 188), Reg(0x02, 256), Reg(0x03, 1199), Reg(0x04, 1599)};
  // One controller variable as one list: page, address, value. The three have to stay together,
  // since the value goes to whatever address was written before it; a failed address write must
  // keep the value from being sent.
  const auto var = [](uint16_t a, uint16_t v) { return CmosWrites{Reg(0xF0, 1), Reg(0xC6, a), Reg(0xC8, v)}; };
  // The block cases cover what the tables can vary. Row 10 is a single list, while the breaks in
  // the layout of rows 11 and 16 split theirs into three. Row 16 has no 0x300C pair because its
  // block has `writes_line` false. Row 12 carries the extra 0x301A write just before frame and
  // line length.
  const WindowCase cases[] = {
      {"Q01 full", Row(1, 0),
       Lists({{Reg(0xF0, 0), Reg(0x01, 8), Reg(0x03, 1024), Reg(0x04, 1280), Reg(0x20, 0), Reg(0x05, 388)}})},
      {"Q01 quarter", Row(1, 2),
       Lists({{Reg(0xF0, 0), Reg(0x01, 8), Reg(0x03, 1024), Reg(0x04, 1280), Reg(0x20, 48), Reg(0x05, 1348)}})},
      {"Q02 full", Row(2, 0),
       Lists({{Reg(0xF0, 0)}, {Reg(0x03, 1200)}, {Reg(0x04, 1600)}, var(0x2703, 1600), var(0x2705, 1200),
              var(0x2707, 1600), var(0x2709, 1200), var(0xA702, 1), var(0xA103, 5)})},
      {"Q02 half", Row(2, 1),
       Lists({{Reg(0xF0, 0)}, {Reg(0x03, 1200)}, {Reg(0x04, 1600)}, var(0x2707, 800), var(0x2709, 600),
              var(0x2703, 800), var(0x2705, 600), var(0xA702, 0), var(0xA103, 5), {Reg(0x21, 0x8090)}})},
      {"Q02 other", Row(2, 2), Lists({{Reg(0xF0, 0)}, {Reg(0x03, 1200)}, {Reg(0x04, 1600)}})},
      {"Q03 full", Row(3, 0), Lists({q03_head, {Reg(0x22, 0)}, {Reg(0x23, 0)}})},
      {"Q03 skipped", Row(3, 1), Lists({q03_head, {Reg(0x22, 0x11)}, {Reg(0x23, 0x11)}})},
      {"Q03 crop", q03_crop,
       Lists({q03_head,
              {Reg(0x22, 0), Reg(0x23, 0), Reg(0x01, 188), Reg(0x02, 1056), Reg(0x03, 599), Reg(0x04, 799)}})},
      {"Q03 crop at full size", q03_crop_full, Lists({q03_head, {Reg(0x22, 0)}, {Reg(0x23, 0)}})},
      {"Q04 quarter", Row(4, 2), Lists({q03_head, {Reg(0x22, 0x03)}, {Reg(0x23, 0x03)}})},
      {"Q06 half", Row(6, 1),
       Lists({{Reg(0x01, 20), Reg(0x02, 32), Reg(0x04, 2047), Reg(0x03, 1535)}, {Reg(0x22, 0x11)}, {Reg(0x23, 0x11)}})},
      {"Q05 full", Row(5, 0),
       Lists({{Reg(0x01, 20), Reg(0x02, 32), Reg(0x03, 1535), Reg(0x04, 2047), Reg(0x22, 0), Reg(0x23, 0),
               Reg(0x0A, 0x8002)},
              {Reg(0x05, 899)},
              {Reg(0x06, 100)}})},
      {"Q05 third", Row(5, 2),
       Lists({{Reg(0x01, 22), Reg(0x02, 36), Reg(0x03, 1529), Reg(0x04, 2039), Reg(0x22, 0x22), Reg(0x23, 0x22),
               Reg(0x0A, 0x8002)},
              {Reg(0x05, 349)},
              {Reg(0x06, 150)}})},
      {"Q07 full", Row(7, 0),
       Lists({{Reg(0x01, 54), Reg(0x02, 16), Reg(0x04, 2591), Reg(0x03, 1943), Reg(0x22, 0), Reg(0x23, 0),
               Reg(0x05, 468)}})},
      {"Q07 half skipping", Row(7, 1, true),
       Lists({{Reg(0x01, 66), Reg(0x02, 32), Reg(0x04, 2559), Reg(0x03, 1919)},
              {Reg(0x22, 1)},
              {Reg(0x23, 1)},
              {Reg(0x05, 640)}})},
      {"Q07 quarter binning", Row(7, 2),
       Lists({{Reg(0x01, 66), Reg(0x02, 32), Reg(0x04, 2559), Reg(0x03, 1919)},
              {Reg(0x22, 0x33)},
              {Reg(0x23, 0x33)},
              {Reg(0x05, 1680)}})},
      {"Q08 half binning", Row(8, 1),
       Lists({{Reg(0x01, 66), Reg(0x02, 32), Reg(0x03, 1919), Reg(0x04, 2559), Reg(0x22, 0x11), Reg(0x23, 0x11),
               Reg(0x05, 1860)}})},
      {"Q18 quarter skipping", Row(18, 2, true),
       Lists({{Reg(0x01, 66), Reg(0x02, 32), Reg(0x03, 1919), Reg(0x04, 2559), Reg(0x22, 3), Reg(0x23, 3),
               Reg(0x05, 500)}})},
      {"Q10 full", Row(10, 0),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 0), Reg(0x0348, 3263), Reg(0x0346, 8), Reg(0x034A, 2455),
               Reg(0x3040, 548), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 3264), Reg(0x034E, 2448),
               Reg(0x300A, 2560), Reg(0x300C, 4500), Reg(0x0104, 0)}})},
      {"Q10 half binning", Row(10, 1),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 32), Reg(0x0348, 3229), Reg(0x0346, 32), Reg(0x034A, 2429),
               Reg(0x3040, 620 + 1024), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 1600), Reg(0x034E, 1200),
               Reg(0x300A, 1536), Reg(0x300C, 4096), Reg(0x0104, 0)}})},
      {"Q10 quarter skipping", Row(10, 2, true),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 32), Reg(0x0348, 3225), Reg(0x0346, 32), Reg(0x034A, 2425),
               Reg(0x3040, 764), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 800), Reg(0x034E, 600),
               Reg(0x300A, 700), Reg(0x300C, 2560), Reg(0x0104, 0)}})},
      {"Q11 half binning", Row(11, 1),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 156), Reg(0x0348, 3353), Reg(0x0346, 104), Reg(0x034A, 2501),
               Reg(0x3040, 3 * 65 + 1024)},
              {Reg(0x3016, 0x222)},
              {Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 1600), Reg(0x034E, 1200), Reg(0x300C, 5200),
               Reg(0x300A, 1600), Reg(0x0104, 0)}})},
      {"Q16 full: no line length", Row(16, 0),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 72), Reg(0x0348, 3655), Reg(0x0346, 8), Reg(0x034A, 2755),
               Reg(0x3040, 65)},
              {Reg(0x3016, 0x121)},
              {Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 3584), Reg(0x034E, 2748), Reg(0x300A, 2891),
               Reg(0x0104, 0)}})},
      {"Q12 quarter skipping", Row(12, 2, true),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 0), Reg(0x0348, 3481), Reg(0x0346, 0), Reg(0x034A, 2609),
               Reg(0x3040, 7 * 65 + 512), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 872), Reg(0x034E, 654),
               Reg(0x301A, 0x94D0), Reg(0x300A, 900), Reg(0x300C, 2000), Reg(0x0104, 0)}})},
      {"Q12 half binning", Row(12, 1),
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 0), Reg(0x0348, 3485), Reg(0x0346, 0), Reg(0x034A, 2613),
               Reg(0x3040, 3 * 65 + 512 + 1024), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 1744),
               Reg(0x034E, 1308), Reg(0x301A, 0x94D0), Reg(0x300A, 1480), Reg(0x300C, 4500), Reg(0x0104, 0)}})},
      {"Q15 plain half binning", Row(15, 1),
       Lists({{Reg(0x0100, 0), Reg(0x0104, 0x100), Reg(0x0344, 288), Reg(0x0348, 288 + 4093), Reg(0x0346, 32),
               Reg(0x034A, 3317)},
              {Reg(0x3040, 3 * 65 + 2048)},
              {Reg(0x3016, 0x212)},
              {Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 2048), Reg(0x034E, 1644), Reg(0x300A, 1800),
               Reg(0x0104, 0)}})},
      {"Q15 plain full", Row(15, 0),
       Lists({{Reg(0x0100, 0), Reg(0x0104, 0x100), Reg(0x0344, 288), Reg(0x0348, 288 + 4095), Reg(0x0346, 32),
               Reg(0x034A, 3319)},
              {Reg(0x3040, 65)},
              {Reg(0x3016, 0x111)},
              {Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 4096), Reg(0x034E, 3288), Reg(0x300A, 3434),
               Reg(0x0104, 0)}})},
      {"Q15 flag quarter binning", q15_flag,
       "mode(2) | " + Lists({{Reg(0x0100, 0), Reg(0x0104, 0x100), Reg(0x0344, 286), Reg(0x0348, 286 + 4089 + 4),
                              Reg(0x0346, 32), Reg(0x034A, 3313)},
                             {Reg(0x3040, 7 * 65 + 1024 + 512)},
                             {Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 1024 + 4), Reg(0x034E, 822),
                              Reg(0x300A, 980), Reg(0x0104, 0)}})},
      {"Q17 has none", Row(17, 0), ""},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the steps alone; the state a window leaves is checked in the next test.
    EXPECT_EQ(WinText(ResolutionWindow(c.state).steps), c.steps);
  }
}

// The window leaves what the exposure reads: blanking and width (rows 5, 8, 9, 18), the
// line length (rows 10, 11, 13, 14); rows 12, 15, 16 keep none.
TEST(CmosQWindowTest, TheWindowLeavesTheTimingItProgrammed) {
  struct Case {
    CmosQState state;
    // Expected fields of `after`, in the order in which the exposure timing is kept: blanking,
    // window width, line length.
    uint32_t blanking, width, line;
  };
  // None of the timings expected below is 7, so a field that still holds 7 after the call was not
  // stored.
  const uint32_t kUntouched = 7;
  // Writing a value and storing it are separate things. Row 12 sends line length 9000 for index 0
  // and row 7 sends blanking 468, yet both leave the state alone. Row 10 at index 2 stores 2560,
  // its skipping value, where binning would store 3072.
  const Case cases[] = {
      {Row(5, 0), 899, 2048, kUntouched},    {Row(5, 1), 349, 1024, kUntouched},
      {Row(5, 2), 349, 680, kUntouched},     {Row(9, 0), 468, 2592, kUntouched},
      {Row(8, 1, true), 640, 1280, kUntouched}, {Row(18, 2), 1680, 640, kUntouched},
      {Row(10, 2, true), kUntouched, kUntouched, 2560}, {Row(11, 0), kUntouched, kUntouched, 9528},
      {Row(13, 2), kUntouched, kUntouched, 2944}, {Row(14, 1), kUntouched, kUntouched, 5584},
      {Row(12, 0), kUntouched, kUntouched, kUntouched}, {Row(15, 0), kUntouched, kUntouched, kUntouched},
      {Row(16, 1), kUntouched, kUntouched, kUntouched}, {Row(7, 0), kUntouched, kUntouched, kUntouched},
  };
  // Taken by copy because the table is const and the marker value has to be put into the state
  // before the call.
  for (Case c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.state.row) << " index " << int(c.state.index));
    c.state.blanking = c.state.width = c.state.line = kUntouched;
    // `after` starts out from the state passed in, so fields the window does not program carry
    // over; the marker would be lost if it began from an empty state.
    const CmosQState after = ResolutionWindow(c.state).after;
    EXPECT_EQ(after.blanking, c.blanking);
    EXPECT_EQ(after.width, c.width);
    EXPECT_EQ(after.line, c.line);
  }
}

// Finds the first write of `reg` in sending order, and looks at register writes alone, so a pause
// or vendor request with the same number does not match. A register written twice shows its first
// value: 0x0104 would answer 0x100 and not the closing 0. The answer for an absent register lies
// above any 16-bit value, which keeps it apart from a written 0.
uint32_t WinValueOf(const CmosQSteps& steps, uint16_t reg) {
  for (const CmosQStep& s : steps)
    for (const CmosWrite& w : s.writes)
      if (w.op == CmosOp::kReg && w.reg == reg) return w.value;
  return 0xFFFFFFFF;
}

// The window blocks of rows 11, 13, 14 and 16, and the same window written as the whole
// frame's region on the rows that have a region write.
TEST(CmosQWindowTest, WindowBlocksMatchTheirFullFrameRegions) {
  struct Case {
    uint8_t row, index;
    // `line` 0 means that the window must not write 0x300C at all, not that it writes zero.
    uint16_t xs, xe, ys, ye, xo, yo, line, frame;
  };
  // The last column follows from start, output width and factor k as xs + k * xo - (2k - 1). For
  // row 11 that is 232 + 3264 - 1 = 3495 at index 0, 156 + 3200 - 3 = 3353 at index 1 and 96 +
  // 3200 - 7 = 3289 at index 2. Rows are counted the same way, 104 + 2400 - 3 = 2501 at index 1.
  const Case cases[] = {
      {11, 0, 232, 3495, 158, 2605, 3264, 2448, 9528, 2891}, {11, 1, 156, 3353, 104, 2501, 1600, 1200, 5200, 1600},
      {11, 2, 96, 3289, 54, 2447, 800, 600, 2800, 900},      {13, 0, 120, 3607, 74, 2689, 3488, 2616, 9976, 2891},
      {13, 1, 84, 3569, 48, 2661, 1744, 1308, 5488, 1600},   {13, 2, 60, 3541, 28, 2637, 872, 654, 2944, 900},
      {14, 0, 72, 3655, 8, 2755, 3584, 2748, 10168, 2891},   {14, 1, 80, 3661, 16, 2761, 1792, 1374, 5584, 1600},
      {14, 2, 80, 3657, 12, 2741, 896, 684, 2992, 900},      {16, 2, 80, 3657, 12, 2741, 896, 684, 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.row) << " index " << int(c.index));
    // Skipping or binning makes no difference to the registers compared here: on these rows both
    // line length columns of the table are equal, and the read mode is not looked at.
    const CmosQSteps window = ResolutionWindow(Row(c.row, c.index, true)).steps;
    const std::pair<uint16_t, uint32_t> expected[] = {{0x0344, c.xs}, {0x0348, c.xe}, {0x0346, c.ys},
                                                      {0x034A, c.ye}, {0x034C, c.xo}, {0x034E, c.yo},
                                                      {0x300A, c.frame}};
    for (const auto& [reg, value] : expected) EXPECT_EQ(WinValueOf(window, reg), value) << std::hex << reg;
    EXPECT_EQ(WinValueOf(window, 0x300C), c.line ? c.line : 0xFFFFFFFF);
    if (c.row == 16) continue;  // no region write of its own
    // An empty region stands for the whole frame. The exposure time can be 0 because it is row
    // 17's clock set that uses it.
    const CmosQSteps roi = ApplyRoiWrites(Row(c.row, c.index, true), {}, 0).steps;
    for (const auto& [reg, value] : expected) {
      // The frame register is left out because the region write has its own value for it: a
      // 480-row region of row 11 expects 623, where the window table holds 2891 at the same index.
      if (reg != 0x300A) {
        EXPECT_EQ(WinValueOf(roi, reg), value) << "region " << std::hex << reg;
      }
    }
  }
}

// ---- Resolution switch ---------------------------------------------------------------

TEST(CmosQWindowTest, ResolutionSwitchFormsOfTheRows) {
  // The windows come from ResolutionWindow, whose content is tested above, so the switch cases
  // below check what is put around the window and in which order.
  const std::string q10_window = WinText(ResolutionWindow(Row(10, 0)).steps);
  const std::string q15_window = WinText(ResolutionWindow(Row(15, 1)).steps);
  const std::string q07_window = WinText(ResolutionWindow(Row(7, 1)).steps);
  struct Case {
    const char* what;
    CmosQState state;
    std::string steps;
    // `push` asks for the exposure to be set again after the steps, `pending` for the
    // region-pending byte to be raised. A deferred row has the second without any steps, and a row
    // without a switch of its own has neither.
    bool push, pending;
  };
  // Row 10 closes in the reverse order of its opening: 0x0100 and 0x0104 before the window, 0x0104
  // and 0x0100 after it. Each of these is a list of its own, so a window that fails halfway does
  // not keep streaming from being turned on again. Row 15 puts its forced speed after the window
  // and before streaming starts.
  const Case cases[] = {
      {"Q08 to full size", Row(8, 0), Lists({{Reg(0x22, 0)}, {Reg(0x23, 0)}, {Reg(0x05, 468)}}), true, false},
      {"Q09 to half binning", Row(9, 1), Lists({{Reg(0x22, 0x11)}, {Reg(0x23, 0x11)}, {Reg(0x05, 1860)}}), true,
       false},
      {"Q07: the window", Row(7, 1), q07_window, true, false},
      {"Q10: window held", Row(10, 0),
       Lists({{Reg(0x0100, 0)}, {Reg(0x0104, 0x100)}}) + " | " + q10_window + " | " +
           Lists({{Reg(0x0104, 0)}, {Reg(0x0100, 0x100)}}),
       true, false},
      {"Q15: stream off, forced speed", Row(15, 1),
       Lists({{Reg(0x0100, 0)}, {Sleep(10)}}) + " | " + q15_window + " | speed | " +
           Lists({{Reg(0x0100, 0x100)}, {Sleep(10)}}),
       true, false},
      {"Q11: deferred", Row(11, 1), "", false, true},
      {"Q14: deferred", Row(14, 2), "", false, true},
      {"Q03: not overridden", Row(3, 1), "", false, false},
      {"Q17: not overridden", Row(17, 1), "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CmosQWindow w = ResolutionSwitch(c.state);
    EXPECT_EQ(WinText(w.steps), c.steps);
    EXPECT_EQ(w.push_exposure, c.push);
    EXPECT_EQ(w.region_pending, c.pending);
  }
  // Row 8's switch stores the new blanking and keeps the window width.
  CmosQState q08 = Row(8, 0);
  // Both values differ from those of a full-size window, 468 and 2592. The switch sends mode and
  // blanking but no window, so the blanking must change while the width of the window still in
  // place must stay.
  q08.blanking = 1860, q08.width = 640;
  const CmosQState after = ResolutionSwitch(q08).after;
  EXPECT_EQ(after.blanking, 468u);
  EXPECT_EQ(after.width, 640u);
}

// ---- Regions -------------------------------------------------------------------------

CmosQState Speed(CmosQState s, uint16_t speed) {
  // Works on a copy and returns it, so that a speed can be set inside a case table: Speed(Row(11,
  // 0), 5).
  s.speed = speed;
  return s;
}

TEST(CmosQWindowTest, RegionWritesOfTheRows) {
  struct Case {
    const char* what;
    CmosQState state;
    // Left, top, right and bottom in output pixels, with right and bottom just outside the region:
    // {10, 20, 110, 220} is 100 columns by 200 rows.
    RoiRect region;
    std::string steps;
  };
  // Offsets and sizes are scaled by the index's factor. Row 8 at index 1 doubles {8, 6, 264, 206}:
  // row 66 + 12 = 78, column 32 + 16 = 48, then 2 * 200 - 1 = 399 and 2 * 256 - 1 = 511. Row 7
  // counts its columns from the right edge, so a region ending at 110 of 1280 starts at 2 * 1170 +
  // 32 = 2372. Rows 11, 13 and 14 end with 0x0104 = 0 in a list of its own, which is still sent
  // when the block before it fails.
  const Case cases[] = {
      // The column start counts from the right edge: 16 + 2592 - 100.
      {"Q07 mirrored", Row(7, 0), {0, 0, 100, 100},
       Lists({{Reg(0x01, 54), Reg(0x02, 2508), Reg(0x03, 99), Reg(0x04, 99), Reg(0x22, 0), Reg(0x23, 0),
               Reg(0x05, 468)}})},
      {"Q07 half skipping", Row(7, 1, true), {10, 4, 110, 54},
       Lists({{Reg(0x01, 8 + 66), Reg(0x02, 2 * 1170 + 32), Reg(0x03, 99), Reg(0x04, 199), Reg(0x22, 1),
               Reg(0x23, 1), Reg(0x05, 640)}})},
      {"Q05 half at speed 0", Row(5, 1), {0, 0, 512, 384},
       Lists({{Reg(0x01, 20), Reg(0x02, 32), Reg(0x03, 767), Reg(0x04, 1023), Reg(0x22, 0x11), Reg(0x23, 0x11)},
              {Reg(0x0A, 0x8002)},
              {Reg(0x05, 349)},
              {Reg(0x06, 150)}})},
      {"Q05 full at speed 3", Speed(Row(5, 0), 3), {10, 20, 110, 220},
       Lists({{Reg(0x01, 40), Reg(0x02, 42), Reg(0x03, 199), Reg(0x04, 99), Reg(0x22, 0), Reg(0x23, 0)},
              {Reg(0x0A, 0x8000)},
              {Reg(0x05, 1299)},
              {Reg(0x06, 200)}})},
      {"Q05 third at speed 4", Speed(Row(5, 2), 4), {6, 2, 66, 52},
       Lists({{Reg(0x01, 6 + 22), Reg(0x02, 18 + 36), Reg(0x03, 149), Reg(0x04, 179), Reg(0x22, 0x22),
               Reg(0x23, 0x22)},
              {Reg(0x0A, 0x8000)},
              {Reg(0x05, 449)},
              {Reg(0x06, 200)}})},
      {"Q08 half skipping", Row(8, 1, true), {8, 6, 264, 206},
       Lists({{Reg(0x01, 78), Reg(0x02, 48), Reg(0x03, 399), Reg(0x04, 511), Reg(0x22, 1), Reg(0x23, 1),
               Reg(0x05, 640)}})},
      // 2 (640 + 220) = 1720 passes both floors (1648 and 320 + 1134).
      {"Q11 full at speed 5, 640 wide", Speed(Row(11, 0), 5), {0, 0, 640, 480},
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 232), Reg(0x0348, 871), Reg(0x0346, 158), Reg(0x034A, 637),
               Reg(0x3040, 0x41), Reg(0x3016, 0x121), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 640),
               Reg(0x034E, 480), Reg(0x300A, 623)},
              {Reg(0x300C, 1720)},
              {Reg(0x0104, 0)}})},
      {"Q13 quarter binning", Row(13, 2), {8, 4, 108, 54},
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 92), Reg(0x0348, 485), Reg(0x0346, 44), Reg(0x034A, 237),
               Reg(0x3040, 0x5C7), Reg(0x3016, 0x222), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 100),
               Reg(0x034E, 50), Reg(0x300A, 266)},
              {Reg(0x300C, 50 + 1632)},  // 1400 under w/2 + 1632
              {Reg(0x0104, 0)}})},
      {"Q14 half skipping", Speed(Row(14, 1, true), 2), {4, 2, 404, 302},
       Lists({{Reg(0x0104, 0x100), Reg(0x0344, 88), Reg(0x0348, 88 + 797), Reg(0x0346, 20), Reg(0x034A, 20 + 597),
               Reg(0x3040, 0xC3), Reg(0x3016, 0x121), Reg(0x0400, 0), Reg(0x0404, 16), Reg(0x034C, 400),
               Reg(0x034E, 300), Reg(0x300A, 526)},
              {Reg(0x300C, 2300)},
              {Reg(0x0104, 0)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WinText(ApplyRoiWrites(c.state, c.region, 0).steps), c.steps);
  }
}

// What each region write leaves: row 5 its blanking and width, rows 8/9/18 the width
// (not the blanking), rows 11/13/14 the line length, row 7 nothing; and which of them
// push the exposure again.
TEST(CmosQWindowTest, RegionWritesLeaveWidthBlankingAndLine) {
  struct Case {
    CmosQState state;
    RoiRect region;
    uint32_t blanking, width, line;
    bool push;
  };
  // The width stored is that of the region, in output pixels: {8, 2, 72, 42} leaves 64. An empty
  // region leaves the frame's width, 2592 for row 18 at index 0. Row 10 has no region write, so
  // its state comes back unchanged and no exposure push is asked for.
  const Case cases[] = {
      {Row(5, 1), {0, 0, 512, 384}, 349, 512, 9, true},
      {Row(7, 0), {0, 0, 100, 100}, 9, 9, 9, false},
      {Row(9, 2), {8, 2, 72, 42}, 9, 64, 9, true},
      {Row(18, 0), {}, 9, 2592, 9, true},
      {Speed(Row(11, 0), 5), {0, 0, 640, 480}, 9, 9, 1720, true},
      {Row(10, 0), {0, 0, 640, 480}, 9, 9, 9, false},  // no region write of its own
  };
  for (Case c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.state.row));
    // 9 differs from all the programmed values expected above, so it marks a field the region
    // write left alone.
    c.state.blanking = c.state.width = c.state.line = 9;
    const CmosQWindow w = ApplyRoiWrites(c.state, c.region, 0);
    EXPECT_EQ(w.after.blanking, c.blanking);
    EXPECT_EQ(w.after.width, c.width);
    EXPECT_EQ(w.after.line, c.line);
    EXPECT_EQ(w.push_exposure, c.push);
  }
}

// The line length of rows 11, 13, 14 by index, width, speed and bin/skip mode, with its
// floors.
TEST(CmosQWindowTest, RegionLineLengthFollowsWidthAndSpeedAboveItsFloors) {
  struct Case {
    uint8_t row, index;
    bool skipping;
    uint16_t speed;
    int32_t width;
    uint32_t line;
  };
  // The starting value is 2 * (width + c), with c falling as the speed rises; two floors then
  // apply, the second at half the width plus 1648 when skipping or 1632 when binning at index 1
  // and 2. Row 14 at index 2 and speed 5 has c = 104: 896 columns give 2 * 1000 = 2000, and 448 +
  // 1632 = 2080 wins. Row 11 at index 2 and speed 3 keeps its 2 * 1150 = 2300, since 400 + 1632 =
  // 2032 lies below.
  const Case cases[] = {
      {11, 0, false, 5, 64, 1648},                // 568 under the first floor
      {11, 0, false, 0, 3264, 2 * (3264 + 1500)}, // no floor bites
      {11, 0, false, 3, 2000, 2 * (2000 + 750)},
      {11, 0, false, 7, 640, 1720},               // levels above 5 take level 5's term
      {13, 1, true, 5, 200, 100 + 1648},          // 816, then 1134, then w/2 + 1648
      {13, 1, false, 5, 200, 100 + 1632},
      {13, 1, false, 0, 1000, 2 * 1000 + 2000},
      {14, 2, false, 5, 896, 448 + 1632},         // 2000 under w/2 + 1632
      {11, 2, false, 3, 800, 2 * (800 + 350)},
      {14, 2, true, 5, 40, 20 + 1648},            // 288, floors 1134 then w/2 + 1648
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.row) << " index " << int(c.index) << " w " << c.width);
    // The height stays at 20 in all cases, as the line length depends on width, speed, index and
    // mode.
    const CmosQWindow w = ApplyRoiWrites(Speed(Row(c.row, c.index, c.skipping), c.speed), {0, 0, c.width, 20}, 0);
    // State and register have to agree, because the exposure is later divided by the stored line
    // length while the sensor runs with the written one.
    EXPECT_EQ(w.after.line, c.line);
    EXPECT_EQ(WinValueOf(w.steps, 0x300C), c.line);
  }
}

// All zero, empty or outside the frame: the whole frame of the current index, on every
// row with a region write.
TEST(CmosQWindowTest, AnAllZeroRegionProgramsTheWholeFrame) {
  for (uint8_t row : {5, 7, 8, 9, 11, 13, 14, 17, 18}) {
    for (uint8_t index = 0; index < 3; ++index) {
      const CmosQSize size = CmosQWindowRowOf(row).sizes[index];
      // Row 17 has no third resolution; its size there is 0 x 0 and there is no whole frame to
      // compare with.
      if (size.width == 0) continue;
      SCOPED_TRACE(::testing::Message() << "row " << int(row) << " index " << int(index));
      const CmosQState s = Row(row, index);
      // The explicit full-size region is the yardstick for the four fallbacks below: all zero,
      // right edge two columns past the frame, left equal to right, and a negative left edge.
      const std::string full = WinText(ApplyRoiWrites(s, {0, 0, size.width, size.height}, 0).steps);
      // Without this check, plans that are all empty would count as equal and the test would pass
      // on a row that writes nothing.
      EXPECT_FALSE(full.empty());
      EXPECT_EQ(WinText(ApplyRoiWrites(s, {}, 0).steps), full);
      EXPECT_EQ(WinText(ApplyRoiWrites(s, {0, 0, size.width + 2, 16}, 0).steps), full);
      EXPECT_EQ(WinText(ApplyRoiWrites(s, {8, 8, 8, 16}, 0).steps), full);
      EXPECT_EQ(WinText(ApplyRoiWrites(s, {-2, 0, 16, 16}, 0).steps), full);
    }
  }
}

TEST(CmosQWindowTest, RowsWithoutARegionWriteAndIndexesWithoutAResolutionWriteNothing) {
  // These are the rows whose table entry leaves the region form at kNone; a valid region must
  // still give them no steps.
  for (uint8_t row : {1, 2, 3, 4, 6, 10, 12, 15, 16}) {
    SCOPED_TRACE(int(row));
    EXPECT_TRUE(ApplyRoiWrites(Row(row, 0), {0, 0, 64, 64}, 0).steps.empty());
  }
  // Index 2 of row 17 exists in the table but has size 0 x 0, so there is no frame an empty region
  // could stand for.
  EXPECT_TRUE(ApplyRoiWrites(Row(17, 2), {}, 0).steps.empty());
  // Index 3 lies past the three-entry arrays of the row table, so it has to be turned away before
  // any of them is read.
  EXPECT_TRUE(ApplyRoiWrites(Row(8, 3), {}, 0).steps.empty());
}

// Row 17: stream off, the clock set for the region's width, the window, stream on.
TEST(CmosQWindowTest, Row17RegionRunsItsClockSetBetweenStreamOffAndOn) {
  // The whole frame at index 0, 1280 x 960, with an exposure time of 1000 microseconds. The
  // opening 0x301A write and the clock set are separate lists, so the last list, which turns the
  // stream on again, is sent even when the clock set fails.
  const CmosQWindow full = ApplyRoiWrites(Row(17, 0), {}, 1000);
  EXPECT_EQ(WinText(full.steps),
            Lists({{Reg(0x301A, 0x10D8)},
                   {Reg(0x3030, 40), Reg(0x302E, 2), Reg(0x302C, 2), Reg(0x302A, 8), Reg(0x300C, 2300)},
                   {Reg(0x3004, 0), Reg(0x3008, 1279), Reg(0x3002, 0), Reg(0x3006, 959), Reg(0x300A, 1000),
                    Reg(0x3032, 0), Sleep(2), Reg(0x301A, 0x10DE)}}));
  EXPECT_EQ(full.after.width, 1280u);
  EXPECT_EQ(full.after.line, 2300u);
  // The line length is kept twice, and after a region write both fields hold the value that went
  // to 0x300C.
  EXPECT_EQ(full.after.line_written, 2300u);
  EXPECT_TRUE(full.push_exposure);

  // The region's width picks the line length: 1100 columns the second column.
  EXPECT_EQ(WinValueOf(ApplyRoiWrites(Row(17, 0), {0, 0, 1100, 960}, 1000).steps, 0x300C), 2000u);

  // Index 1 doubles the region: columns 20 to 20 + 200 + 1 = 221, rows 40 to 40 + 200 + 1 = 241.
  // The 0x300A value is the height plus 40, 100 + 40 = 140 here and 960 + 40 = 1000 in the full
  // frame above. Speed 3 with `high_depth` selects another clock set, seen in 0x302A = 16 and line
  // length 2400.
  CmosQState deep = Speed(Row(17, 1), 3);
  deep.high_depth = true;
  EXPECT_EQ(WinText(ApplyRoiWrites(deep, {10, 20, 110, 120}, 1000).steps),
            Lists({{Reg(0x301A, 0x10D8)},
                   {Reg(0x3030, 40), Reg(0x302E, 2), Reg(0x302C, 2), Reg(0x302A, 16), Reg(0x300C, 2400)},
                   {Reg(0x3004, 20), Reg(0x3008, 221), Reg(0x3002, 40), Reg(0x3006, 241), Reg(0x300A, 140),
                    Reg(0x3032, 2), Sleep(2), Reg(0x301A, 0x10DE)}}));

  // With `long_exposure` set and an exposure of 100 seconds, the clock set changes too: 0x302A
  // becomes 12 where the 1000-microsecond case above has 8.
  CmosQState long_set = Row(17, 0);
  long_set.long_exposure = true;
  EXPECT_EQ(WinValueOf(ApplyRoiWrites(long_set, {}, 100000000).steps, 0x302A), 12u);
}

// ---- Alignment -----------------------------------------------------------------------

TEST(CmosQWindowTest, OwnAlignmentEvensRowsAndSnapsColumnsToTheIndexStep) {
  struct Case {
    uint8_t row, index;
    RoiRect in;
    // nullopt means that the row has no alignment of its own and the caller should use CUsb's.
    // That is a different answer from a rectangle that comes back unchanged.
    std::optional<RoiRect> out;
  };
  // Edges move outward: left and top down, right and bottom up. Rows go to even numbers and
  // columns to the index's step, so step 6 turns 7..13 into 6..18 and step 8 turns 9..17 into
  // 8..24. The right edge is held at the frame: 680 is no multiple of 6, and rounding it up would
  // give 684 on a 680-wide frame. An empty rectangle stays empty.
  const Case cases[] = {
      {5, 0, {3, 5, 7, 9}, RoiRect{3, 4, 7, 10}},
      {5, 1, {3, 5, 7, 9}, RoiRect{2, 4, 8, 10}},
      {5, 2, {7, 1, 13, 3}, RoiRect{6, 0, 18, 4}},
      {5, 2, {600, 0, 680, 510}, RoiRect{600, 0, 680, 510}},  // stays on the 680-wide frame
      {7, 1, {5, 2, 9, 4}, RoiRect{4, 2, 12, 4}},
      {9, 2, {9, 3, 17, 5}, RoiRect{8, 2, 24, 6}},
      {18, 0, {1, 1, 3, 3}, RoiRect{0, 0, 4, 4}},
      {8, 2, {8, 2, 16, 4}, RoiRect{8, 2, 16, 4}},
      {8, 0, {}, RoiRect{}},
      {11, 0, {1, 1, 3, 3}, std::nullopt},
      {17, 0, {1, 1, 3, 3}, std::nullopt},
      {1, 0, {1, 1, 3, 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << int(c.row) << " index " << int(c.index));
    EXPECT_EQ(CmosQAlignRoi(Row(c.row, c.index), c.in), c.out);
  }
}

// ---- Row 3's crop --------------------------------------------------------------------

TEST(CmosQWindowTest, CropOffsetIsClampedStoredAndReadBack) {
  struct Case {
    int32_t enable, x, y;
    bool on;
    int32_t stored_x, stored_y;
  };
  // The limits keep the 800 x 600 crop inside the 1600 x 1200 area: at offset 800 it ends at
  // column 1600. The offsets are stored, and clamped, even with `enable` 0, and an `enable` of 5
  // counts as on and reads back as 1.
  const Case cases[] = {{1, 900, -5, true, 800, 0}, {0, 100, 700, false, 100, 600}, {5, 400, 300, true, 400, 300}};
  for (const Case& c : cases) {
    const CmosQState s = SetCropOffset(Row(3, 1), c.enable, c.x, c.y);
    EXPECT_EQ(s.crop_on, c.on);
    EXPECT_EQ(s.crop_x, c.stored_x);
    EXPECT_EQ(s.crop_y, c.stored_y);
    // Starts from -1, a value none of the readings can have, so an output that was not written
    // shows up.
    int32_t enable = -1, x = -1, y = -1;
    GetCropOffset(s, &enable, &x, &y);
    EXPECT_EQ(enable, c.on ? 1 : 0);
    EXPECT_EQ(x, c.stored_x);
    EXPECT_EQ(y, c.stored_y);
  }
  // The null pointers must be skipped, and the one given must still be filled.
  int32_t only_y = -1;
  GetCropOffset(SetCropOffset(Row(3, 1), 1, 10, 20), nullptr, nullptr, &only_y);
  EXPECT_EQ(only_y, 20);
  // Stored, then read by the next window: index 1 at column 1056, row 188, 800 x 600.
  const CmosQSteps steps = ResolutionWindow(SetCropOffset(Row(3, 1), 1, 900, -5)).steps;
  // Stops the test here if the crop list is missing, since the next check reads the second step.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].writes,
            (CmosWrites{Reg(0x22, 0), Reg(0x23, 0), Reg(0x01, 188), Reg(0x02, 1056), Reg(0x03, 599), Reg(0x04, 799)}));
}

// ---- On the simulated camera ---------------------------------------------------------

using CmosQWindowSimTest = CmosQSimTest;

// A failed window list leaves width, blanking and line length as they were; the same
// list sent whole stores them.
TEST_F(CmosQWindowSimTest, AFailedWindowLeavesTheStoredTimingAsItWas) {
  struct Case {
    const char* what;
    CmosQState state;
    CmosQWindow window;
  };
  // Starting values unlike those the operation would store (468, and 2592 for the window), so
  // taking the new state after a failure would be noticed.
  CmosQState q08 = Row(8, 0);
  q08.blanking = 1860, q08.width = 640;
  CmosQState q11 = Speed(Row(11, 0), 5);
  // 6968 is the full frame's line length at speed 5, 2 * (3264 + 220); the 640-wide region planned
  // below would replace it with 1720.
  q11.line = 6968;
  CmosQState q10 = Row(10, 1);
  // 4500 is index 0's line length; the switch to index 1 when binning stores 4096.
  q10.line = 4500;
  // The plans are built before anything is sent, so one plan can be sent twice: first with a
  // fault, then whole.
  const Case cases[] = {{"Q08 window", q08, ResolutionWindow(q08)},
                        {"Q08 switch", q08, ResolutionSwitch(q08)},
                        {"Q11 region", q11, ApplyRoiWrites(q11, {0, 0, 640, 480}, 0)},
                        {"Q10 switch", q10, ResolutionSwitch(q10)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CmosQState state = c.state;
    const CmosQState before = state;
    // One stalled transfer hits the first list, and the later lists still get through. The
    // operation must answer a failure all the same, or the state would be taken after a window
    // that is partly missing.
    cam->SetFaults({.stall_next = 1});
    EXPECT_TRUE(FAILED(ApplyCmosQWindow(*cmos, c.window, state)));
    EXPECT_EQ(state.width, before.width);
    EXPECT_EQ(state.blanking, before.blanking);
    EXPECT_EQ(state.line, before.line);
    // The fault was used up by the first attempt, so the same plan now goes through and its timing
    // is stored.
    EXPECT_EQ(ApplyCmosQWindow(*cmos, c.window, state), S_OK);
    EXPECT_EQ(state.width, c.window.after.width);
    EXPECT_EQ(state.blanking, c.window.after.blanking);
    EXPECT_EQ(state.line, c.window.after.line);
  }
}

// A failed list ends only itself: the single writes after it still reach the sensor,
// and the operation answers the failure.
TEST_F(CmosQWindowSimTest, AFailedListEndsOnlyItselfAndIsAnswered) {
  // This plan has three lists: the window block, the line length in 0x300C, and the closing 0x0104
  // = 0.
  const CmosQWindow w = ApplyRoiWrites(Speed(Row(11, 0), 5), {0, 0, 640, 480}, 0);
  // Marks the place in the trace, so that writes from setting up the camera are not counted.
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(SendCmosQSteps(*cmos, w.steps)));
  // The stall hits the first write of the block and takes the rest of that list with it. The two
  // single writes arrive, so the registers are released again with 0x0104 = 0.
  EXPECT_EQ(WritesSinceCmosB(*cam, mark), (WritesCmosB{{0x300C, 1720}, {0x0104, 0}}));
}

// Row 15 with the device flag asks the board's readout mode first (request 0x2F, value =
// index); its switch runs the pipeline's forced speed between window and stream on.
TEST_F(CmosQWindowSimTest, Row15SendsTheModeRequestAndRunsTheForcedSpeed) {
  AllowUnknownRequests();
  CmosQState s = Row(15, 2);
  s.device_flag = true;
  const size_t mark = cam->trace().Mark();
  int speed_calls = 0;
  size_t writes_before_speed = 0;
  // Takes the place of the driver's speed call. It records how many writes had reached the sensor
  // when it ran, and fails on purpose to show that the steps after it are still sent.
  const auto speed = [&] {
    ++speed_calls;
    writes_before_speed = WritesSinceCmosB(*cam, mark).size();
    return E_FAIL;
  };
  // Getting exactly E_FAIL back also shows that the steps before the speed call succeeded, as an
  // earlier failure would have been answered instead.
  EXPECT_EQ(SendCmosQSteps(*cmos, ResolutionSwitch(s).steps, speed), E_FAIL);
  EXPECT_EQ(speed_calls, 1);
  const auto requests = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  ASSERT_FALSE(requests.empty());
  bool mode_seen = false;
  // The trace may hold other vendor requests besides this one, so the loop looks for a single
  // match on request and value. The value 2 is the resolution index of the state.
  for (const camsim::Op& op : requests) mode_seen |= op.request == 0x2F && op.wire_value == 2;
  EXPECT_TRUE(mode_seen);
  const WritesCmosB writes = WritesSinceCmosB(*cam, mark);
  // Keeps `back()` below from reading an empty list.
  ASSERT_GE(writes.size(), 2u);
  // The failing speed step ends nothing: streaming goes back on after it.
  EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x0100, 0x100}));
  // Exactly one register write follows the speed call, the one that turns streaming on; the pause
  // after it is not a register write.
  EXPECT_EQ(writes_before_speed, writes.size() - 1);
  // Without a speed function that step answers E_NOTIMPL, which becomes the result because nothing
  // before it failed.
  EXPECT_EQ(SendCmosQSteps(*cmos, ResolutionSwitch(s).steps), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel::models::cmos_b

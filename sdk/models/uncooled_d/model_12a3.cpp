/*
 * Builds the row that CPid12A3 runs on: shared frame and I/O data, this camera's caps and a
 * start-up kept as a step table. The start-up ends in one of two constant run lists chosen by
 * depth, and RunList12A3 reads those same lists, so both give identical pairs.
 */
#include "models/uncooled_d/model_12a3.h"

#include <iterator>

#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_14e5.h"

namespace ostrel::models::uncooled_d {

using uncooled_a::PageWord;

namespace {

// ---- Start-up as a step list --------------------------------------------------------------------

constexpr ListTriple RunRow12A3(bool deep, size_t i) {
  // Depth changes only the first row: PageWord(0x58, 0x10) is 0x5810 when deep, against 0x5804 at
  // 8 bits.
  const ListTriple rows[] = {step::Pair(0x1004, PageWord(0x58, deep ? 0x10 : 0x04)), step::Pair(0x1004, PageWord(0x59, 0x00)),
                             step::Pair(0x1002, PageWord(0x00, 0x00)), step::Sleep(10), step::Pair(0x0A00, 0xFFFF)};
  return rows[i];
}
// Both tables name their rows by index, so a row added to RunRow12A3 is not sent until it is
// listed in each.
constexpr ListTriple kRun8Bit12A3[] = {RunRow12A3(false, 0), RunRow12A3(false, 1), RunRow12A3(false, 2),
                                       RunRow12A3(false, 3), RunRow12A3(false, 4)};
constexpr ListTriple kRunDeep12A3[] = {RunRow12A3(true, 0), RunRow12A3(true, 1), RunRow12A3(true, 2),
                                       RunRow12A3(true, 3), RunRow12A3(true, 4)};

// Standby, the clocks, the depth word and the set-up end the start-up at a refusal; the
// readout rows and the window are not looked at; the run list's result is the start-up's.
constexpr Step kStartUp12A3[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(kClocks1920, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyStartTable1920, OnFail::kReturn),
    step::BulkPairs(kReadout1920, OnFail::kIgnore),
    step::Body(kBodyFullWindow1920, OnFail::kIgnore),
    step::Result0(),
    step::When(step_src::kDepth, Cond::kZero, 0, 1),
    step::Table(kRun8Bit12A3, OnFail::kReturn),
    step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
    step::Table(kRunDeep12A3, OnFail::kReturn),
};

}  // namespace

HwList SensorWindowList12A3(uint32_t w, uint32_t h, uint32_t x, uint32_t y) { return SensorWindowList1920(w, h, x, y); }

HwList RunList12A3(bool deep) {
  HwList l;
  // The sleep row goes through Fpga like the others and appears in the list as the pair 0xFFFF,
  // 10.
  for (const ListTriple& t : deep ? kRunDeep12A3 : kRun8Bit12A3) l.Fpga(t.reg, t.value);
  return l;
}

// ---- Row -------------------------------------------------------------------------------------

const Row12A3& RowCPid12A3() {
  // Built once, on the first call; later calls return the same object.
  static const Row12A3 row = [] {
    Row12A3 r;
    r.frame = uncooled_c::RequireFrameRow("CPid12A3");
    // Must follow the frame assignment, which would otherwise overwrite it.
    r.frame.caps = kCaps12A3;
    // The 50.0 is the MHz behind kFrameNumerator12A3 (50 x 10,000,000 = 500,000,000); the two have
    // to change together.
    r.io = uncooled_c::IoLine14E5(50.0, uncooled_a::PulseForm::kRegisterByRegister);
    r.startup = kStartUp12A3;
    return r;
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_d

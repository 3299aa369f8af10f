#include "models/uncooled_f/model_1382.h"

#include <array>
#include <iterator>


namespace ostrel::models::uncooled_f {

namespace {

using uncooled_e::Row13c6;

// ---- Start tables ---------------------------------------------------------------------------

// A row this sensor set-up adds to camera 13C6's table A: after `after` where the table has
// it, else where window order puts it (before the first row of a higher window).
struct AddedRow1382 {
  ListTriple after;
  ListTriple row;
};
constexpr AddedRow1382 kAdded1382[] = {{step::Pair(0x1002, 0xE510), step::Pair(0x1004, 0x0024)},
                                       {step::Pair(0x1006, 0x1502), step::Pair(0x1006, 0x3001)}};

std::array<ListTriple, 110> TableA1382() {
  const std::span<const ListTriple> base = uncooled_e::StartTableA13c6();
  std::array<ListTriple, 110> t{};
  size_t n = 0;
  for (const ListTriple& r : base) t[n++] = r;
  for (const AddedRow1382& a : kAdded1382) {
    size_t at = n;
    for (size_t i = 0; i < n; ++i) {
      if (t[i].reg == a.after.reg && t[i].value == a.after.value) {
        at = i + 1;
        break;
      }
      if (t[i].reg > a.row.reg) {
        at = i;
        break;
      }
    }
    for (size_t i = n; i > at; --i) t[i] = t[i - 1];
    t[at] = a.row;
    ++n;
  }
  return t;
}
const std::array<ListTriple, 110> kTableA1382 = TableA1382();

// Camera 13B5's set-up with the trigger word off at 0x3061.
constexpr ListTriple kSetup1382[] = {
    step::Pair(0x1002, 0xDC01), step::Pair(0x1004, 0x0402), step::Pair(0x1004, 0x26A3), step::Pair(0x1004, 0x3061),
    step::Pair(0x1004, 0x3100), step::Pair(0x1006, 0x3CC0), step::Pair(0x1006, 0x4403), step::Pair(0x1006, 0x4504),
    step::Pair(0x1007, 0x0208), step::Pair(0x1007, 0xC000), step::Pair(0x1007, 0xC100), step::Pair(0x1007, 0x201F),
    step::Pair(0x1007, 0x4000), step::Pair(0x1007, 0x1001)};
static_assert(std::size(kSetup1382) == 14);
// Table C under the hold, with the sensor's depth bytes at their 8-bit values.
constexpr ListTriple kTableC1382[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C08),
                                      step::Pair(0x1002, 0xE210), step::Pair(0x1002, 0xE310),
                                      step::Pair(0x1002, 0x3400)};

// Camera 13B5's start-up over these tables: table A, 5 ms, table B, 10 ms, the sample
// depth and the set-up (each failure ends the start), table C and the whole window (not
// looked at), standby off, 25 ms and register 0x0C cleared, which answers.
const Step kStart1382[] = {step::BulkPairs(kTableA1382),
                           step::Wait(5),
                           step::BulkPairs(uncooled_e::kTableB13c6),
                           step::Wait(10),
                           Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                           step::BulkPairs(kSetup1382),
                           step::BulkPairs(kTableC1382, OnFail::kIgnore),
                           step::Body(uncooled_e::kBodyWindow13c6, OnFail::kIgnore),
                           step::Write(0x1002, 0x0000, OnFail::kIgnore),
                           step::Wait(25),
                           step::Write(0x1002, 0x0C00, OnFail::kReturn)};

}  // namespace

std::span<const ListTriple> StartTableA1382() { return kTableA1382; }
std::span<const Step> StartList1382() { return kStart1382; }

// Camera 13B5's row (map B, its open, margin, floor, pulse and thermometer) under this
// camera's label and ids, with 13C6's trigger word, a 16-line margin, its own start-up and
// the quarter clock from revision 0x200.
const Row13c6& RowCPid1382() {
  static const Row13c6 row = [] {
    Row13c6 r = uncooled_e::RowCPid13B5();
    r.frame.label = "CPid1382";
    r.frame.subsystem = 40;
    r.frame.pids = {0x1382, 0x1383};
    r.margin = 16;
    r.trigger_word = 0x3061;
    r.start = kStart1382;
    r.slow_clock_from = 0x200;
    r.slow_bases = {.usb3 = {330, 330}, .usb2 = {1300, 1300}};
    return r;
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_f

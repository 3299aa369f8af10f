#include "models/uncooled_f/model_12a5.h"

#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_a::PageWord;
using uncooled_d::kBodyFullWindow1920;
using uncooled_d::kBodyIsp1920;
using uncooled_d::kBodyStartTable1920;

// Standby, the clocks, the depth word and the start table end the start-up at a refusal;
// a refused mode row ends those rows only; the window is not looked at; a refused run row
// ends it; the colour processor's result is the start-up's.
constexpr Step kStartUp12A5[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(uncooled_d::kClocks1920, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyStartTable1920, OnFail::kReturn),
    step::Table(uncooled_d::kReadout1920, OnFail::kIgnore),
    step::Body(kBodyFullWindow1920, OnFail::kIgnore),
    step::Result0(),
    step::Table(uncooled_d::kRun12A7, OnFail::kReturn),
    step::Body(kBodyIsp1920, OnFail::kKeep),
};

}  // namespace

std::span<const Step> StartUpSteps12A5() { return kStartUp12A5; }

// Camera 12A7's row (its open on 0x249B, the version's clocks and trailer, the I/O block)
// under this camera's label and ids, row by row, with its own start-up.
const uncooled_d::Row12A7& RowCPid12A5() {
  static const uncooled_d::Row12A7 row = [] {
    uncooled_d::Row12A7 r = uncooled_d::RowCPid12A7();
    r.frame.label = "CPid12A5";
    r.frame.subsystem = 40;
    r.frame.pids = {0x12A5, 0x12A6};
    r.writes = uncooled_d::WriteForm1920::kRowByRow;
    r.startup = kStartUp12A5;
    return r;
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_f

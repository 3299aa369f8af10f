#include "models/uncooled_d/model_1335.h"

#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_d {

namespace {

using uncooled_a::PageWord;

// The black level's start value 0x00 (camera 12A7 writes 0x10), standby off, 10 ms, the
// FPGA's continuous frame count.
constexpr ListTriple kRun1335[] = {step::Pair(0x1004, PageWord(0x58, 0x00)), step::Pair(0x1004, PageWord(0x59, 0x00)),
                                   step::Pair(0x1002, PageWord(0x00, 0x00)), step::Sleep(10), step::Pair(0x0A00, 0xFFFF)};

// Standby, the clocks, the depth word and the start table (row by row) end the start-up at a
// refusal; a refused readout row ends those rows only; the window is not looked at; the run
// rows' result is the start-up's.
constexpr Step kStartUp1335[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(kClocks1920, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyStartTable1920, OnFail::kReturn),
    step::Table(kReadout1920, OnFail::kIgnore),
    step::Body(kBodyFullWindow1920, OnFail::kIgnore),
    step::Result0(),
    step::Table(kRun1335, OnFail::kReturn),
};

// As camera 12A7's start, except that the kept trigger source's write is not looked at.
constexpr Step kStart1335[] = {
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 8),
    step::Body(kBodySyncOn1920, OnFail::kReturn),
    step::Body(kBodyWriteSource1920, OnFail::kIgnore),
    step::Body(kBodyShortExposure1920, OnFail::kIgnore),
    step::Table(kPulse1920, OnFail::kReturn),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodyStoredSource1920, OnFail::kIgnore),
    step::Wait(5),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn},
    step::Result0(),
    step::Write(0xEE00, 1, OnFail::kReturn),
};

}  // namespace

std::span<const Step> StartUpSteps1335() { return kStartUp1335; }
std::span<const Step> StartSteps1335() { return kStart1335; }

// Camera 12A7's row (its open on 0x249B, the revision's clocks and trailer, the I/O block)
// under this camera's label and ids, with the row-by-row form.
const Row12A7& RowCPid1335() {
  static const Row12A7 row = [] {
    Row12A7 r = RowCPid12A7();
    r.frame.label = "CPid1335";
    r.frame.subsystem = 40;
    r.frame.pids = {0x1335, 0x1336};
    r.writes = WriteForm1920::kRowByRow;
    r.start = kStart1335;
    r.startup = kStartUp1335;
    return r;
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_d

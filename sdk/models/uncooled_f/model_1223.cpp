#include "models/uncooled_f/model_1223.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "models/common/model_1386.h"
#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_e::Row1408;
namespace body = uncooled_e::body1408;

static_assert(kMapChange1223 == uncooled_e::kRevision1792, "the 0x178B cameras change their map alike");

constexpr Step Ign1223(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret1223(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

template <size_t... N>
constexpr auto Join1223(const std::array<Step, N>&... parts) {
  std::array<Step, (N + ...)> all{};
  size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + i), i += N), ...);
  return all;
}

// ---- Start lists -------------------------------------------------------------------------

constexpr std::array<Step, 1> kDepthWord1223{{{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                           .fail = OnFail::kReturn}}};
// 1223 only: the sensor's clocks and the readout select 3 before the tables.
constexpr std::array<Step, 3> kClockSetUp1223{{Ret1223(step::I2c(0x3000, 0x07)), Ret1223(step::I2c(0x3004, 0x0F)),
                                           step::Write(0x2000, 3, OnFail::kReturn)}};
// Tables A, B and C, the readout mode (not answered) and table D: the hold released, the
// sensor in standby for 5 ms, then operating for 25 ms; then the output free running.
constexpr std::array<Step, 10> kTables1223{{step::Body(body::kTableA, OnFail::kReturn),
                                        step::Body(body::kTableB, OnFail::kReturn),
                                        step::Body(body::kTableC, OnFail::kReturn),
                                        Ign1223(step::Body(body::kReadoutRowsApart)),
                                        Ret1223(step::I2c(0x3007, 0)), Ret1223(step::I2c(0x3000, 0x06)), step::Wait(5),
                                        Ret1223(step::I2c(0x3000, 0x00)), step::Wait(25),
                                        step::Write(0x0A00, 0xFFFF, OnFail::kReturn)}};
// 1221: the camera's Bayer processing.
constexpr std::array<Step, 1> kIsp1223{{step::Body(body::kIsp, OnFail::kReturn)}};
// Frames on; in a trigger mode the trigger armed with the kept source and the flush, not
// looked at.
constexpr std::array<Step, 7> kStreamOn1223{{step::Write(0xEE00, 1, OnFail::kReturn),
                                         step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
                                         Ign1223(step::Body(body::kTriggerOn)),
                                         Ign1223(step::Body(body::kKeptSource)),
                                         step::Wait(5), Ign1223(step::DdrFlush()), step::Result0()}};

constexpr auto kStart1223 = Join1223(kDepthWord1223, kClockSetUp1223, kTables1223, kStreamOn1223);
constexpr auto kStart1221 = Join1223(kDepthWord1223, kTables1223, kIsp1223, kStreamOn1223);

// ---- Rows -----------------------------------------------------------------------------------

// The 68-byte trailer; its tick count runs at 103.846 MHz below FPGA 0x0700, 100 MHz from it.
constexpr VersionedTrailer kTrailer1223[] = {{0, TrailerFromEnd(68, 103.846)},
                                             {kMapChange1223, TrailerFromEnd(68, 100.0)}};

// The sensor's standby (0x3009 = 1, 10 ms) is the frame's stop form 5; no still form.
constexpr uint8_t kStopStandby1223 = 5;

constexpr FrameRow FrameRow1223(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = uncooled_e::kClock178b,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = uncooled_e::OpenUSB178B.chip_id,
          .open = &uncooled_e::OpenUSB178B.form,
          .trailer = kTrailer1223,
          .start_form = kOwnForm,
          .stop_form = kStopStandby1223,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// 1223 crops binned from x + 4 (1408 from x + 8).
constexpr Row1408 kRow1223{.frame = FrameRow1223("CPid1223", 0x1223),
                           .start = kStart1223,
                           .table_a_wait = true,
                           .crop = {.full_row = 20, .binned_column = 4, .binned_row = 10}};
constexpr Row1408 kRow1221{.frame = FrameRow1223("CPid1221", 0x1221),
                           .start = kStart1221,
                           .black_level = true,
                           .crop = {.full_row = 19, .binned_column = 8, .binned_row = 9},
                           .full_line = 215};

}  // namespace

const Row1408& RowCPid1223() { return kRow1223; }
const Row1408& RowCPid1221() { return kRow1221; }

}  // namespace ostrel::models::uncooled_f

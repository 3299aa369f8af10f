#include "models/common/model_13d4.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_math.h"
#include "models/common/chip_264a.h"
#include "models/common/model_1209.h"
#include "models/common/model_1264.h"
#include "models/common/model_1455.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_window.h"
#include "models/common/model_1479.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// The I/O block of 1455's design (trigger 0xEC00, frames 0xEC03, pulse 0xEC0A, mixed
// 0xEC29, sequencer 0xEC50 / 0xEC52) with its lists going out as register pairs. The
// engine's timing and sequencer steps go through the row's FPGA map, not this block.
constexpr uncooled_a::IoLineRow kIoLine13d4{.form = uncooled_a::IoListForm::kPairs};

// ---- Sensor set-up ---------------------------------------------------------------------------

// The set-up's first row as given; the 192 rows after it are placeholder trims of sensor
// page 0x11 from address 0x10 (the sensor maker's values are not part of this
// description, no operation of this driver writes that page, and the simulator takes any
// value); the last row as given.
constexpr ListTriple kHeadSetUp13d4[] = {step::Pair(0x1002, 0x01D0)};
constexpr std::array<ListTriple, 194> SetUpRows13d4() {
  const auto head = uncooled_c::SetUpTable120B<193>(kHeadSetUp13d4);
  std::array<ListTriple, 194> t{};
  for (size_t i = 0; i < head.size(); ++i) t[i] = head[i];
  t[193] = step::Pair(0x1003, 0xEA00);
  return t;
}
constexpr auto kSetUp13d4 = SetUpRows13d4();
static_assert(kSetUp13d4[0].reg == 0x1002 && kSetUp13d4[193].value == 0xEA00);

// The readout mode's rows, one register at a time.
constexpr ListTriple kBinnedMode13d4[] = {step::Pair(0x0400, 1), step::Pair(0x1005, 0x0000),
                                          step::Pair(0x1002, 0x0D11)};
constexpr ListTriple kFullMode13d4[] = {step::Pair(0x0400, 0), step::Pair(0x1005, 0x0003),
                                        step::Pair(0x1002, 0x0D00)};


// 50 ms; standby and depth (answered); the clocks, 10 ms, the set-up and the fixed rows
// (each answered); the readout mode (a refused row ends those rows only); the window; the
// sensor reading out, the colour block and the processor, 0xEE00, 0x1F01, 0x1F02 (each
// answered); in a trigger mode the sensor's switch and the source kept (answered); the
// flush.
constexpr Step kStart13d4[] = {
    step::Wait(50),
    step::Write(0x1002, 0x0001, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::BulkPairs(uncooled_a::kPrefix264a, OnFail::kReturn),
    step::Wait(10),
    step::BulkPairs(kSetUp13d4, OnFail::kReturn),
    step::BulkPairs(uncooled_c::tables1209::kFixedC1260, OnFail::kReturn),
    step::When(step_src::kResolution, Cond::kEqual, 1, 1),
    step::Table(kBinnedMode13d4, OnFail::kIgnore),
    step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
    step::Table(kFullMode13d4, OnFail::kIgnore),
    step::Body(uncooled_c::kBodyWindow1455, OnFail::kIgnore),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::Write(0x1002, 0x0A00, OnFail::kReturn),
    step::When(uncooled_c::kSrcColour1455, Cond::kNonZero, 0, 1),
    step::Write(0x8000, 0x0008, OnFail::kReturn),
    step::When(uncooled_c::kSrcProcessor1455, Cond::kNonZero, 0, 1),
    step::Body(uncooled_c::kBodyIsp1455, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kReturn),
    step::Write(0x1F01, 0x0001, OnFail::kReturn),
    step::Write(0x1F02, 0x0000, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
    step::Body(uncooled_c::kBodySyncOn1455, OnFail::kIgnore),
    step::Body(uncooled_c::kBodySource1455, OnFail::kReturn),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
};

// ---- Rows ------------------------------------------------------------------------------------

// The 68-byte trailer at 100 ticks a microsecond.
constexpr VersionedTrailer kTrailer13d4[] = {{0, TrailerFromEnd(68, 100.0)}};

// The stop: standby, 10 ms (stop form 1).
constexpr uint8_t kStopStandby13d4 = 1;

constexpr uint32_t kCaps13d4 = 0x30000043;

// The frame row of this FPGA for the camera `label` at `pid` and its USB 2 twin pid + 1:
// the chip-id poll at 0xFF00, the capability byte (request 0x10), the revision word at
// 0xFE00, whose read answers the open; the trailer; the standby stop.
constexpr FrameRow FrameRow13d4(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 39,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = uncooled_c::kIoClock1455,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x264A,
          .open = &uncooled_d::kOpenFf00ByteFe00,
          .trailer = kTrailer13d4,
          .start_form = kOwnForm,
          .stop_form = kStopStandby13d4,
          .caps = kCaps13d4,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

}  // namespace

uint32_t StrobeDelayTicks13d4(bool trigger, uint32_t time_us, uint32_t shs, uint32_t line_length) {
  return uncooled_d::StrobePreDelayTicks1479(time_us, trigger, line_length, shs);
}

uint32_t StrobeDurationTicks13d4(bool trigger, uint32_t time_us, uint32_t vmax, uint32_t line_length) {
  return uncooled_d::StrobeDelayTicks1479(time_us, trigger, line_length, vmax);
}

namespace {

constexpr FrameRow kFrame13d4 = FrameRow13d4("CPid13D4", 0x13D4);
constexpr FrameRow kFrame140a = FrameRow13d4("CPid140A", 0x140A);
constexpr FrameRow kFrame13d2 = FrameRow13d4("CPid13D2", 0x13D2);

// What the three cameras share: the pair lists, the family's I/O block, crop row and
// thermometer, the later capability bits and the 1479 strobe ticks.
constexpr uncooled_c::Row1455 Row13d4(const FrameRow& frame) {
  return {.frame = &frame,
          .io = &kIoLine13d4,
          .lists = uncooled_c::ListForm1455::kBulkPairs,
          .start = kStart13d4,
          .crop_row = 10,
          .thermometer = uncooled_d::ReadTemp111E,
          .strobe_delay = StrobeDelayTicks13d4,
          .strobe_duration = StrobeDurationTicks13d4,
          .revision_caps = true,
          .timing_failure_ends = true,
          .image = &cooled_d::kMap2};
}

}  // namespace

constexpr uncooled_c::Row1455 kRow13d4 = [] {
  uncooled_c::Row1455 r = Row13d4(kFrame13d4);
  // The monochrome camera has no colour block: its denoise level takes the control's place.
  r.denoise_level = 0x9F00;
  return r;
}();
constexpr uncooled_c::Row1455 kRow140a = [] {
  uncooled_c::Row1455 r = Row13d4(kFrame140a);
  r.colour = true;
  return r;
}();
constexpr uncooled_c::Row1455 kRow13d2 = [] {
  uncooled_c::Row1455 r = Row13d4(kFrame13d2);
  r.colour = true;
  r.processor = true;
  return r;
}();

const FrameRow& FrameRowOf(const uncooled_c::Row1455& row) { return *row.frame; }

std::span<const ListTriple> SetUpTable13d4() { return kSetUp13d4; }

std::span<const Step> StartList13d4() { return kStart13d4; }

}  // namespace ostrel::models::uncooled_e

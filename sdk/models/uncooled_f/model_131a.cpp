#include "models/uncooled_f/model_131a.h"

#include <algorithm>
#include <array>

#include "models/frame/usb_constants.h"
#include "models/common/chip_264a.h"
#include "models/common/open_forms.h"
#include "models/common/model_1209.h"
#include "models/common/model_1455.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_c::kBodyIsp1455;
using uncooled_c::kBodySource1455;
using uncooled_c::kBodyWindow1455;

// ---- Start-up -------------------------------------------------------------------------------

// Camera 13D4's set-up table with the rows (counted from 1) that this FPGA sends to the
// sensor's window 0x1010 instead of 0x1012; values unchanged.
constexpr size_t kMovedRows131a[] = {6, 9, 10, 11, 12, 45, 46, 48, 49};
constexpr uint16_t kMovedWindow131a = 0x1010;

std::array<ListTriple, 194> SetUpRows131a() {
  const std::span<const ListTriple> base = uncooled_e::SetUpTable13d4();
  std::array<ListTriple, 194> t{};
  std::copy(base.begin(), base.end(), t.begin());
  for (const size_t row : kMovedRows131a) t[row - 1].reg = kMovedWindow131a;
  return t;
}
const std::array<ListTriple, 194> kSetUp131a = SetUpRows131a();

// The readout mode's rows, each written and none looked at.
constexpr ListTriple kBinnedMode131a[] = {step::Pair(0x2000, 1), step::Pair(0x1005, 0x0000),
                                          step::Pair(0x1002, 0x0D11)};
constexpr ListTriple kFullMode131a[] = {step::Pair(0x2000, 0), step::Pair(0x1005, 0x0003),
                                        step::Pair(0x1002, 0x0D00)};

constexpr Step Ignored131a(const ListTriple& row) { return step::Write(row.reg, row.value, OnFail::kIgnore); }

// 50 ms; standby and depth (answered); one register at a time the clocks and 10 ms, the
// set-up and the fixed rows (the first refused row answers); the readout mode's writes
// (none looked at); the window; the sensor reading out, the processor (Bayer 4,
// interpolation 2), 0x4200 = 14 and 0xEE00 (each answered); in a trigger mode the
// sensor's switch and the source kept (answered); the flush.
const Step kStart131a[] = {
    step::Wait(50),
    step::Write(0x1002, 0x0001, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Table(uncooled_c::tables1209::kClocksA123F, OnFail::kReturn),
    step::Table(kSetUp131a, OnFail::kReturn),
    step::Table(uncooled_c::tables1209::kFixedC1260, OnFail::kReturn),
    step::When(step_src::kResolution, Cond::kEqual, 1, 3),
    Ignored131a(kBinnedMode131a[0]),
    Ignored131a(kBinnedMode131a[1]),
    Ignored131a(kBinnedMode131a[2]),
    step::When(step_src::kResolution, Cond::kNotEqual, 1, 3),
    Ignored131a(kFullMode131a[0]),
    Ignored131a(kFullMode131a[1]),
    Ignored131a(kFullMode131a[2]),
    step::Body(kBodyWindow1455, OnFail::kIgnore),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::Write(0x1002, 0x0A00, OnFail::kReturn),
    step::Body(kBodyIsp1455, OnFail::kReturn),
    step::Write(0x4200, 14, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
    step::Body(uncooled_c::kBodySyncOn1455, OnFail::kIgnore),
    step::Body(kBodySource1455, OnFail::kReturn),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
};

// ---- Rows -----------------------------------------------------------------------------------

// The image block's registers: unsharp at 0x4A00 / 0x4C00 and the denoise weights; the
// level takes the last pair at 0x9400. No other register of the map is used.
constexpr cooled_d::RegisterMap kImage131a = [] {
  cooled_d::RegisterMap map{};
  map.usm_a = 0x4A00;
  map.usm_b = 0x4C00;
  map.denoise_range = {0xA000, 0x4600, 0x4800, 0x5200, 0x5400, 0x5600, 0x5800, 0x5A00, 0xC000, 0xC200, 0xC400,
                       0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0x8200, 0x8400, 0x8600, 0xDA00};
  map.denoise_spatial = {0xDC00, 0xDE00, 0xF000, 0x8800, 0x8A00, 0x8C00};
  return map;
}();

// The I/O block of 1455's design; every software pulse goes register by register. This
// FPGA's readout and sequencer registers are in its map (kTiming131a).
constexpr uncooled_a::IoLineRow kIoLine131a{.form = uncooled_a::IoListForm::kPairs,
                                            .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                                            .continuous_pulse = uncooled_a::PulseForm::kRegisterByRegister};

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the revision word at
// 0xFEFF, whose read answers the open; the 68-byte trailer at 103.846 ticks a microsecond;
// the stop is standby and 10 ms (stop form 1).
constexpr VersionedTrailer kTrailer131a[] = {{0, TrailerFromEnd(68, 103.846)}};
constexpr uint32_t kCaps131a = 0x3000006B;

constexpr FrameRow kFrame131a{.label = "CPid131A",
                              .subsystem = 40,
                              .pids = {0x131A, 0x131B},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = uncooled_c::kIoClock1455,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = 0x264A,
                              .open = &uncooled_b::kOpenUsb485A,
                              .trailer = kTrailer131a,
                              .start_form = kOwnForm,
                              .stop_form = 1,
                              .caps = kCaps131a,
                              .ring_bytes = kFrameMemoryBytes,
                              .ring_margin = kRingMargin};

constexpr uncooled_c::FpgaMap1455 kTiming131a{.ticks_high = 0xEC05,
                                              .ticks_low = 0xEC06,
                                              .readout_high = 0xEC24,
                                              .readout_low = 0xEC25,
                                              .seq_step = 0xEC52,
                                              .seq_ticks_high = 0xEC41,
                                              .seq_ticks_low = 0xEC42,
                                              .seq_gain_high = 0,
                                              .seq_gain_low = 0xEC40,
                                              .crop = {0xA200, 0xA400, 0xA600, 0xA800},
                                              .crop_column_full = 0,
                                              .crop_column_bias = 0,
                                              .packing = {0x5C00, 0x5E00},
                                              .ring_words = true,
                                              .ring_margin = 2056,
                                              .ring_memory = 256000000};

}  // namespace

const uncooled_c::Row1455 kRow131a{.frame = &kFrame131a,
                                   .io = &kIoLine131a,
                                   .lists = uncooled_c::ListForm1455::kRegisterList,
                                   .start = kStart131a,
                                   .timing = kTiming131a,
                                   .crop_row = 6,
                                   .thermometer = uncooled_d::ReadTemp301E,
                                   .strobe_delay = uncooled_e::StrobeDelayTicks13d4,
                                   .strobe_duration = uncooled_e::StrobeDurationTicks13d4,
                                   .legacy_depth = false,
                                   .timing_failure_ends = true,
                                   .line_pace = {900, 9000},
                                   .image = &kImage131a,
                                   .denoise_level = 0x9400};

std::span<const ListTriple> SetUpTable131a() { return kSetUp131a; }
std::span<const Step> StartList131a() { return kStart131a; }

}  // namespace ostrel::models::uncooled_f

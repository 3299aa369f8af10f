/*
 * Builds, at compile time, the start tables and constant rows that fit camera 13C8's class to this
 * camera. Table A is derived from 13C8's by inserting two rows, while table C is written out in
 * full. The frame row ties in the open form and the trailer, and the camera row then points to the
 * frame row and both tables. The three functions at the end hand out these constants, so there is
 * no mutable state and no order of calls to keep.
 */
#include "models/uncooled_f/model_1384.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "models/common/model_13b3.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_e::Pair13c8;

// A row placed before row `before` of the earlier table.
struct Insertion1384 {
  // Index into the earlier table, not into the result: 0 goes before its first row, and the
  // table's length goes after its last.
  size_t before;
  HwTriple row;
};

// The earlier table with its insertions (in order of `before`), no row copied by hand.
template <size_t kBase, size_t kInserted>
constexpr std::array<HwTriple, kBase + kInserted> WithInsertions1384(const HwTriple (&base)[kBase],
                                                                   const Insertion1384 (&changes)[kInserted]) {
  std::array<HwTriple, kBase + kInserted> t{};
  size_t n = 0, next = 0;
  // Runs one past the last base row so that an insertion at kBase is still placed. With insertions
  // at 0 and 3, t[0] is inserted, base rows 0-2 land in t[1]-t[3], the second insertion in t[4]
  // and base row 3 in t[5].
  for (size_t i = 0; i <= kBase; ++i) {
    while (next < kInserted && changes[next].before == i) t[n++] = changes[next++].row;
    if (i < kBase) t[n++] = base[i];
  }
  return t;
}

// The sensor's depth words are those of deep samples, fixed in table A.
constexpr Insertion1384 kDepthWords1384[] = {{0, Pair13c8(0x1002, 0x0C01)}, {3, Pair13c8(0x1002, 0x1601)}};
constexpr auto kTableA1384 = WithInsertions1384(uncooled_e::kTableA13c8, kDepthWords1384);
// 26 base rows plus 2 insertions; a change in the length of 13C8's table stops the build here.
static_assert(kTableA1384.size() == 28);

// Repeats the depth words 0x0C01 and 0x1601 inserted into table A, so a change to either belongs
// in both tables.
constexpr HwTriple kTableC1384[] = {
    Pair13c8(0x1002, 0x0531), Pair13c8(0x1002, 0x0C01), Pair13c8(0x1002, 0x0E01), Pair13c8(0x1002, 0x1601),
    Pair13c8(0x1002, 0x1B01), Pair13c8(0x1002, 0x1C40), Pair13c8(0x1002, 0x36C0), Pair13c8(0x1004, 0x5400),
    Pair13c8(0x1004, 0x5500), Pair13c8(0x1002, 0x22F0), Pair13c8(0x1004, 0x1208)};
static_assert(std::size(kTableC1384) == 11);

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the version word at
// 0xFEFF, whose read answers the open.
constexpr const uncooled_d::ServiceOpen& kOpen1384 = uncooled_d::OpenUSB287A;
constexpr VersionedTrailer kTrailer1384[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow kFrame1384{.label = "CPid1384",
                              .subsystem = 40,
                              .pids = {0x1384, 0x1385},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = uncooled_e::kIoClock13c8,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = kOpen1384.chip_id,
                              .open = &kOpen1384.form,
                              .trailer = kTrailer1384,
                              .start_form = kOwnForm,
                              .stop_form = kOwnForm,
                              .caps = uncooled_e::kCaps13c8,
                              .ring_bytes = kFrameMemoryBytes,
                              .ring_margin = kRingMargin};

// The depth flag goes with the depth words fixed in the tables, and each line-length pair holds
// one value twice for the same reason.
constexpr uncooled_e::Row13c8 kRow1384{
    .label = "CPid1384",
    .frame = &kFrame1384,
    .regs = {.exposure = {{0xEC05, 0xEC06, 0}},
             .frame_time = {{0xEC24, 0xEC25, 0}},
             .output = {0xA200, 0xA400, 0xA600, 0xA800},
             .packing = {0x5C00, 0x5E00}},
    .io = {.ticks_per_us = uncooled_e::kIoClock13c8,
           .form = uncooled_a::IoListForm::kPairs,
           .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
           .step_exposure = {{0xEC41, 0xEC42, 0}},
           .step_gain = 0xEC40},
    .depth_in_tables = true,
    .table_a = kTableA1384,
    .table_c = kTableC1384,
    .start_pulse = uncooled_a::PulseForm::kRegisterByRegister,
    .packing = uncooled_e::Packing13c8::kBlocks,
    .blank_lines = 90,
    .usb3_base = {1472, 1472},
    .usb2_base = {5880, 5880},
    .thermometer = uncooled_d::kOnChipTemperature301E};

}  // namespace

const uncooled_e::Row13c8& RowCPid1384() { return kRow1384; }
// The span views a constant with static storage, so it stays valid for the whole program.
std::span<const HwTriple> StartTableA1384() { return kTableA1384; }
std::span<const HwTriple> StartTableC1384() { return kTableC1384; }

}  // namespace ostrel::models::uncooled_f

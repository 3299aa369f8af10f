#include "models/uncooled_f/model_1316.h"

#include <array>
#include <cstdint>
#include <string>

#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {
namespace {

constexpr HwTriple SensorRow(uint16_t window, uint16_t address, uint16_t data) {
  return {0, window, uint16_t(address << 8 | data)};
}

// A run of placeholder rows: value 0 at `count` consecutive addresses of one window.
struct Run {
  uint16_t window, first, count;
};

template <size_t N>
constexpr void AppendRuns(std::array<HwTriple, N>& t, size_t& n, std::span<const Run> runs) {
  for (const Run& r : runs) {
    for (uint16_t i = 0; i < r.count; ++i) t[n++] = SensorRow(r.window, uint16_t(r.first + i), 0);
  }
}

// The full readout's table of one depth: the readout select 0x2000, then the depth's
// values on the windows 0x1000, 0x1005, 0x1006 and 0x100A.
constexpr std::array<HwTriple, 49> FullReadoutTable(bool deep) {
  constexpr Run kRuns[] = {{0x1000, 0x60, 12}, {0x1005, 0x00, 12}, {0x1006, 0x00, 12}, {0x100A, 0x20, 10}};
  std::array<HwTriple, 49> t{};
  size_t n = 0;
  t[n++] = {0, 0x2000, uint16_t(deep ? 0x0000 : 0x0001)};
  t[n++] = SensorRow(0x1000, 0x02, deep ? 0x80 : 0x54);
  AppendRuns(t, n, kRuns);
  t[n++] = SensorRow(0x100A, 0x37, deep ? 0x01 : 0x00);
  return t;
}

// The common table after the full readout's: windows 0x1000-0x1002, 0x1004-0x1007, 0x100A.
constexpr std::array<HwTriple, 76> CommonTable() {
  constexpr Run kRuns[] = {{0x1000, 0x70, 14}, {0x1001, 0x40, 10}, {0x1002, 0x40, 10}, {0x1004, 0x40, 10},
                           {0x1005, 0x40, 10}, {0x1006, 0x40, 10}, {0x1007, 0x40, 9}};
  std::array<HwTriple, 76> t{};
  size_t n = 0;
  t[n++] = SensorRow(0x1000, 0x0E, 0x18);
  t[n++] = SensorRow(0x1000, 0x2A, 0x0A);
  AppendRuns(t, n, kRuns);
  t[n++] = SensorRow(0x100A, 0x7B, 0x00);
  return t;
}

constexpr auto kFull8 = FullReadoutTable(false);
constexpr auto kFullDeep = FullReadoutTable(true);
constexpr auto kCommon = CommonTable();

// Window, then sensor address: the order the reduced readouts' table keeps.
constexpr bool Before(const HwTriple& a, const HwTriple& b) {
  return a.reg != b.reg ? a.reg < b.reg : (a.value >> 8) < (b.value >> 8);
}

// A reduced readout's table: its readout select and readout word, then the 8-bit full
// readout's rows after its select and the common rows merged, the readout word
// 0x1000 = 0x2A0A taken as 0x2A04.
constexpr std::array<HwTriple, 126> ReducedTable(uint16_t select, uint16_t readout_word) {
  std::array<HwTriple, 126> t{};
  size_t n = 0, a = 1, b = 0;
  t[n++] = {0, 0x2000, select};
  t[n++] = {0, 0x1000, readout_word};
  while (a < kFull8.size() || b < kCommon.size()) {
    const bool take_full = b == kCommon.size() || (a < kFull8.size() && Before(kFull8[a], kCommon[b]));
    HwTriple row = take_full ? kFull8[a++] : kCommon[b++];
    if (row == HwTriple{0, 0x1000, 0x2A0A}) row.value = 0x2A04;
    t[n++] = row;
  }
  return t;
}

constexpr auto kReduced2 = ReducedTable(0x0002, 0x0105);
constexpr auto kReduced3 = ReducedTable(0x0003, 0x0107);

constexpr bool Sorted(std::span<const HwTriple> rows) {
  for (size_t i = 1; i < rows.size(); ++i) {
    if (!Before(rows[i - 1], rows[i])) return false;
  }
  return true;
}
// The merge needs both source tables in window and address order (after the select).
static_assert(Sorted(std::span(kFull8).subspan(1)) && Sorted(kCommon));
static_assert(kReduced2.back() == HwTriple{0, 0x100A, 0x7B00});

constexpr group2::Cm2811Tables kTables1316{
    .mode0_shallow = kFull8, .mode0_deep = kFullDeep, .common = kCommon, .mode1 = kReduced2, .mode2 = kReduced3};

// The 68-byte footer: counter at 48, ticks at 56.
constexpr VersionedTrailer kFooter1316[] = {{0,
                                             {.length = 68,
                                              .from = FieldFrom::kTrailerStart,
                                              .counter_at = 48,
                                              .stamp_at = 56,
                                              .divisor = kStampClock1316}}};

// clang-format off
const group2::Cm2811Row kRow1316{
    .frame = {.label = "CPid1316", .subsystem = 40, .pids = {0x1316, 0x1317}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = UsbConstantsOf(SensorBase::kSonyCmos),
              .chip_id = uncooled_d::OpenUSB1291.chip_id, .open = &uncooled_d::OpenUSB1291.form,
              .trailer = kFooter1316, .start_form = group2::kStartSensor, .stop_form = group2::kStopLinkIdle,
              .still_form = kOwnForm, .caps = 0x00000001},
    .bulk_tables = true,
    .video_start_checked = true,
    .isp_at_start = false,
    .tables = &kTables1316,
    .reduced3_row_step = 2,
    .stop_answered = true,
};
// clang-format on

}  // namespace

const group2::Cm2811Row& RowCPid1316() { return kRow1316; }
const group2::Cm2811Tables& ReadoutTables1316() { return kTables1316; }

}  // namespace ostrel::models::uncooled_f

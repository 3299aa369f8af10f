#include "models/uncooled_f/model_1291.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_math.h"
#include "models/frame/usb_constants.h"
#include "models/common/cm2809_driver.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {
namespace {

using Rows = std::span<const HwTriple>;

// Port 0x1000 + bank, sensor address high, data low; written as {register, value} pairs.
constexpr HwTriple Sensor(uint16_t bank, uint16_t address, uint16_t data) {
  return {0, uint16_t(0x1000 + bank), uint16_t(address << 8 | data)};
}
constexpr HwTriple Fpga(uint16_t reg, uint16_t value) { return {0, reg, value}; }

// Placeholder row i: value `data` at address 0x40 + i % 32 of banks 1, 2, 3, 4 and 6 in
// turn, none of which another write of the driver touches (its own sensor writes are
// bank 0's standby, start, mode word, window, shutter and gain, bank 1's 0x13 and 0x9E).
constexpr HwTriple Placeholder(size_t i, uint16_t data) {
  constexpr uint16_t kBanks[] = {1, 2, 3, 4, 6};
  return Sensor(kBanks[(i / 32) % 5], uint16_t(0x40 + i % 32), data);
}

// `head` verbatim, then placeholders of `data`; the first `altered` of them take `data` ^ 1.
template <size_t N>
constexpr std::array<HwTriple, N> Table(Rows head, uint16_t data, size_t altered = 0) {
  std::array<HwTriple, N> t{};
  size_t n = 0;
  for (const HwTriple& r : head) t[n++] = r;
  for (size_t i = 0; n < N; ++i) t[n++] = Placeholder(i, uint16_t(i < altered ? data ^ 1 : data));
  return t;
}

// The start list, row by row: 0x0300, 100 ms, the sensor's start words.
constexpr HwTriple kStart[] = {Fpga(0x0300, 0x0001),   Fpga(0xFFFF, 100),      Sensor(0, 0x40, 0x00),
                               Sensor(0, 0x41, 0x00),  Sensor(0, 0x42, 0x00),  Sensor(0, 0x43, 0x00),
                               Sensor(1, 0x9E, 0x01),  Sensor(0, 0x00, 0x04),  Sensor(0, 0x02, 0x10),
                               Sensor(0, 0x4F, 0x08),  Sensor(1, 0x13, 0x00),  Sensor(0, 0x05, 0x01)};
static_assert(std::size(kStart) == 12);

// The full readout's head by depth: select, mode word, two of the depth's values.
constexpr HwTriple kFullDeepHead[] = {Fpga(0x2000, 0x0000), Sensor(0, 0x01, 0x00), Sensor(5, 0x12, 0x70),
                                      Sensor(6, 0x6D, 0x33)};
constexpr HwTriple kFull8Head[] = {Fpga(0x2000, 0x0001), Sensor(0, 0x01, 0x80), Sensor(5, 0x12, 0xD2),
                                   Sensor(6, 0x6D, 0x00)};
constexpr HwTriple kCommonHead[] = {Sensor(0, 0x0A, 0x01), Sensor(0, 0x0C, 0x18), Sensor(0, 0x25, 0x0A),
                                    Sensor(0, 0x28, 0x0A)};

// A reduced readout's head: select, mode word, then the rows in which the 9x readout
// differs from the 2x and 3x ones (bank 0 0xCC, bank 5 0x74-0x77, bank 10 0x80-0x88).
constexpr std::array<HwTriple, 16> ReducedHead(uint16_t select, uint8_t mode, uint8_t cc, uint8_t b5,
                                               std::array<uint8_t, 9> b10) {
  std::array<HwTriple, 16> h{};
  h[0] = Fpga(0x2000, select);
  h[1] = Sensor(0, 0x01, mode);
  h[2] = Sensor(0, 0xCC, cc);
  for (uint16_t i = 0; i < 4; ++i) h[3 + i] = Sensor(5, uint16_t(0x74 + i), b5);
  for (uint16_t i = 0; i < 9; ++i) h[7 + i] = Sensor(10, uint16_t(0x80 + i), b10[i]);
  return h;
}
constexpr std::array<uint8_t, 9> kBank10Reduced = {0x62, 0x02, 0xE6, 0x02, 0x78, 0x04, 0x3A, 0x05, 0x03};
constexpr auto kRes1Head = ReducedHead(0x0002, 0x86, 0x7E, 0x0D, kBank10Reduced);
constexpr auto kRes2Head = ReducedHead(0x0003, 0x89, 0x7E, 0x0D, kBank10Reduced);
constexpr auto kRes3Head = ReducedHead(0x0004, 0xB7, 0x6B, 0x0F, {});
// The 9x readout differs from the 2x one in 42 rows: 14 of its head and 28 placeholders.
constexpr size_t kRes3Altered = 28;

constexpr auto kFullDeepTable1291 = Table<72>(kFullDeepHead, 0x01);
constexpr auto kFull8Table1291 = Table<72>(kFull8Head, 0x00);
constexpr auto kCommonTable1291 = Table<85>(kCommonHead, 0x00);
constexpr auto kRes1 = Table<147>(kRes1Head, 0x00);
constexpr auto kRes2 = Table<147>(kRes2Head, 0x00);
constexpr auto kRes3 = Table<147>(kRes3Head, 0x00, kRes3Altered);

constexpr HwTriple kPulse1291[] = {Fpga(0xEC0A, 0), Fpga(0xEC0A, 1), Fpga(0xEC0A, 0)};

// Map A carries no low-noise readout: its two slots repeat the normal tables.
constexpr group2::Cm2814Tables kTables1291 = {.start = kStart,
                                              .full = {kFullDeepTable1291, kFull8Table1291, kFullDeepTable1291, kFull8Table1291},
                                              .full_common = kCommonTable1291,
                                              .reduced = {kRes1, kRes2, kRes3},
                                              .pulse = kPulse1291};

// The 68-byte footer: counter at 48, ticks at 56.
constexpr VersionedTrailer kFooter1291[] = {{0,
                                             {.length = 68,
                                              .from = FieldFrom::kTrailerStart,
                                              .counter_at = 48,
                                              .stamp_at = 56,
                                              .divisor = kStampClock1291}}};

FrameRow FrameRow1291(std::string_view label, uint16_t pid) {
  return {.label = label, .subsystem = 40, .pids = {pid, uint16_t(pid + 1)}, .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x1291, .open = &uncooled_d::OpenUSB1291.form,
          .trailer = kFooter1291, .start_form = kOwnForm, .stop_form = kOwnForm, .still_form = kOwnForm,
          .caps = group2::kCapsBodyC, .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin};
}

}  // namespace

// clang-format off
const group2::Cm2814Row kRow1291 = {.frame = FrameRow1291("CPid1291", 0x1291), .map = &group2::kMapA,
                                    .model = {.res1_x_add = 0, .res2_line = 590}, .rows_one_by_one = true,
                                    .start_end = group2::StartEnd::kIspInit, .tables = &kTables1291,
                                    .answers_failures = true};
const group2::Cm2814Row kRow128F = {.frame = FrameRow1291("CPid128F", 0x128F), .map = &group2::kMapA,
                                    .model = {.res1_x_add = 1, .res2_line = 610}, .rows_one_by_one = false,
                                    .start_end = group2::StartEnd::kIspOff, .tables = &kTables1291,
                                    .answers_failures = true};
// clang-format on

const group2::Cm2814Row& RowCPid1291() { return kRow1291; }
const group2::Cm2814Row& RowCPid128F() { return kRow128F; }
const group2::Cm2814Tables& ReadoutTables1291() { return kTables1291; }

}  // namespace ostrel::models::uncooled_f

/*
 * Holds the constant data and two small functions that set five cameras apart from the sensor-port
 * cameras they build on. Register tables are put together at compile time in the unnamed namespace
 * and reach callers only as spans in the kStart objects, while the kWindow objects carry frame
 * sizes and line timing. WindowList1209 turns a region into an ordered register list for the one
 * camera with its own window writer, and FrameMemory1262 hands its work to RingOf14E5. Several
 * cameras share a table or a form, so an edit to one row can change more than one camera.
 */
#include "models/uncooled_c/model_1209.h"

#include <utility>

#include "models/uncooled_a/chip_264a.h"
#include "models/uncooled_a/uncooled_a_common.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;
using step::Sleep;

// The sensor clocks: 1209 as 120B, the others as 10C8.
constexpr ListTriple kClocksA1209[] = {Pair(0x1002, 0x89B0), Pair(0x1002, 0x8A0F),
                                       Pair(0x1002, 0x8BB0), Pair(0x1002, 0x8C0C), Sleep(10)};
// A table's rows, then a host pause of `ms`.
template <size_t N>
constexpr std::array<ListTriple, N + 1> ThenPause1209(const ListTriple (&rows)[N], uint16_t ms) {
  // The size is one more than the input so that the pause gets the last slot: a table of 4 rows
  // gives 5, with the sleep at index 4.
  std::array<ListTriple, N + 1> t{};
  for (size_t i = 0; i < N; ++i) t[i] = rows[i];
  t[N] = Sleep(ms);
  return t;
}
constexpr auto kClocksA123F = ThenPause1209(uncooled_a::kPrefix264a, 10);

// Each row packs a page in the low byte of the first word, then register and value in the second:
// Pair(0x1012, 0x0E58) is page 0x12, register 0x0E, value 0x58. Rows run by register number, not
// by page, so 0xA2 on page 0x0A and 0xA2 on page 0x12 are different registers.
constexpr ListTriple kSetUpB1209[] = {
    Pair(0x100C, 0x0080), Pair(0x1012, 0x0E58), Pair(0x1012, 0x141C), Pair(0x1004, 0x1A00),
    Pair(0x1004, 0x2602), Pair(0x100A, 0x32F5), Pair(0x100A, 0x3300), Pair(0x1012, 0x412A),
    Pair(0x100F, 0x48A3), Pair(0x100F, 0x4900), Pair(0x100F, 0x4A85), Pair(0x100F, 0x4B00),
    Pair(0x1009, 0x58A3), Pair(0x1009, 0x5900), Pair(0x1009, 0x5A85), Pair(0x1009, 0x5B00),
    Pair(0x1003, 0x6500), Pair(0x1003, 0x6910), Pair(0x1003, 0x6A02), Pair(0x1002, 0x7908),
    Pair(0x100A, 0xA2F6), Pair(0x1012, 0xA206), Pair(0x100A, 0xA300), Pair(0x1002, 0xAF0D),
    Pair(0x1012, 0xC1F6), Pair(0x1012, 0xC70F), Pair(0x1012, 0xC800), Pair(0x1003, 0xC8F3),
    Pair(0x1003, 0xD0F4)};

// The long tables' given heads (the rest are placeholders).
constexpr ListTriple kHeadB123F[] = {Pair(0x1002, 0x01C0), Pair(0x100F, 0x026E),
                                     Pair(0x100F, 0x04E3), Pair(0x1010, 0x049D),
                                     Pair(0x100F, 0x0500), Pair(0x1012, 0x05FF)};
constexpr ListTriple kHeadB1260[] = {Pair(0x1002, 0x01D0), Pair(0x1002, 0x02AA),
                                     Pair(0x1002, 0x1028), Pair(0x1002, 0x1106),
                                     Pair(0x1002, 0x144E), Pair(0x1002, 0x1503)};
constexpr ListTriple kHeadB1262[] = {Pair(0x1002, 0x01D0), Pair(0x1002, 0x02AA),
                                     Pair(0x100F, 0x026E), Pair(0x1012, 0x0355),
                                     Pair(0x100F, 0x04E3), Pair(0x1010, 0x049D)};
constexpr auto kSetUpB123F = SetUpTable120B<188>(kHeadB123F);
constexpr auto kSetUpB1260 = SetUpTable120B<200>(kHeadB1260);
// 123D takes 123F's head unchanged; only the template argument differs, 186 against 188.
constexpr auto kSetUpB123D = SetUpTable120B<186>(kHeadB123F);
constexpr auto kSetUpB1262 = SetUpTable120B<194>(kHeadB1262);

constexpr ListTriple kFixedC1209[] = {
    Pair(0x1002, 0x0501), Pair(0x1002, 0x0C00), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1600),
    Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C10), Pair(0x1002, 0xB000), Pair(0x1002, 0x22F0),
    Pair(0x1004, 0x5410), Pair(0x1004, 0x5500), Pair(0x1004, 0x1208), Pair(0x1002, 0x36C0)};
// kFixedC123D copies these rows by position. With fewer than 16 rows its initialiser no longer
// compiles, and a row added past the 16th would not reach 123D.
constexpr ListTriple kFixedC123F[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0B00), Pair(0x1002, 0x0D00), Pair(0x1002, 0x0C01),
    Pair(0x1002, 0x0E01), Pair(0x1002, 0x1601), Pair(0x1002, 0x1900), Pair(0x1002, 0x1B00),
    Pair(0x1002, 0x1C10), Pair(0x1002, 0x9E0A), Pair(0x1002, 0xA008), Pair(0x1004, 0x5410),
    Pair(0x1004, 0x5500), Pair(0x1004, 0x1208), Pair(0x1002, 0x36C0), Pair(0x1002, 0xAF0E)};
// 123F's rows with page 2 0x16 before 0x0E.
constexpr std::array<ListTriple, 16> kFixedC123D = [] {
  std::array<ListTriple, 16> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kFixedC123F[i];
  // Index 4 holds 0x0E01 and index 5 holds 0x1601. A row inserted ahead of them in kFixedC123F
  // would make this swap the wrong pair.
  std::swap(t[4], t[5]);
  return t;
}();
// Used by both 1260 and 1262. Against 123F's rows it leaves out page 2 registers 0x05, 0x0C, 0x16,
// 0x1B and 0x1C, and gives 0x9E and 0xA0 other values.
constexpr ListTriple kFixedC1260[] = {
    Pair(0x1002, 0x0B00), Pair(0x1002, 0x0D00), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1900),
    Pair(0x1002, 0x9E08), Pair(0x1002, 0xA004), Pair(0x1004, 0x5410), Pair(0x1004, 0x5500),
    Pair(0x1004, 0x1208), Pair(0x1002, 0x36C0), Pair(0x1002, 0xAF0E)};

// 1209's sensor reads 1456 columns whatever the region.
constexpr uint32_t kSensorColumns1209 = 1456;

}  // namespace

// In this row and the four below, binned_min equals half the full height plus the margin, here
// 1080 / 2 + 46 = 586. A change to the height or the margin has to carry through to it.
const Window120B kWindow1209{.full_width = 1440,
                             .full_height = 1080,
                             .min_width = 64,
                             .band = {.usb3_full = {290, 580},
                                      .usb3_binned = {250, 290},
                                      .usb2_full = {3284, 6568},
                                      .usb2_binned = {1583, 3166},
                                      .margin = 46,
                                      .binned_min = 586,
                                      .ec28 = {900, 9000}}};
const Window120B kWindow123F{.full_width = 2048,
                             .full_height = 1536,
                             .min_width = 256,
                             .form = kWindow10C8.form,
                             .band = {.usb3_full = {408, 816},
                                      .usb3_binned = {396, 410},
                                      .usb2_full = {4692, 9384},
                                      .usb2_binned = {2290, 4580},
                                      .margin = 46,
                                      .binned_min = 814,
                                      .ec28 = {800, 8000}}};
// On USB3 both depths have the same line length, whereas on USB2 the deep one is double the 8-bit
// one.
const Window120B kWindow1260{
    .full_width = 2048,
    .full_height = 1536,
    .min_width = 256,
    .form = {.unit_always_4 = true, .binned_from_8 = true, .binned_row = BinnedRow12::kFromNewFpga},
    .band = {.usb3_full = {846, 846},
             .usb3_binned = {792, 792},
             .usb2_full = {4692, 9384},
             .usb2_binned = {2290, 4580},
             .margin = 46,
             .binned_min = 814,
             .ec28 = {800, 8000}}};
const Window120B kWindow123D{
    .full_width = 2448,
    .full_height = 2048,
    .min_width = 256,
    .form = {.binned_from_8 = true, .binned_row = BinnedRow12::kFromNewFpga},
    .band = {.usb3_full = {498, 996},
             .usb3_binned = {396, 496},
             .usb2_full = {5200, 10400},
             .usb2_binned = {2600, 5200},
             .margin = 46,
             .binned_min = 1070,
             .ec28 = {900, 9000}}};
// Copies the form from kWindow1260, so it stays below that object: objects in one file are
// initialised in the order they are defined.
const Window120B kWindow1262{.full_width = 2448,
                             .full_height = 2048,
                             .min_width = 256,
                             .form = kWindow1260.form,
                             .band = {.usb3_full = {996, 996},
                                      .usb3_binned = {792, 792},
                                      .usb2_full = {5200, 10400},
                                      .usb2_binned = {2600, 5200},
                                      .margin = 46,
                                      .binned_min = 1070,
                                      .ec28 = {900, 9000}}};

HwList WindowList1209(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Arguments are cut to 16 bits before the offsets are added, so an x of 0x10000 counts as 0.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  // Binned, no sensor bytes are sent and the FPGA crops both ways, so y goes into 0xA800. For w
  // 640, h 480, x 100, y 50 the four values are 160, 480, 26 and 60.
  if (index != 0)
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 4) >> 2).Fpga(0xA800, y + 10);
  // The helper adds 16 to the width and 8 to the height, hence the 16 taken off here to arrive at
  // 1456. The horizontal start stays 0 because x is left to the FPGA.
  uncooled_a::SensorWindowBytes(l, 5, 0x10, kSensorColumns1209 - 16, h, 0, y);
  // The sensor already starts at y, so the FPGA's row offset is a fixed 10. The same 640 x 480
  // region at x 100 gives 160, 480, 27 and 10; the shifts drop the low two bits.
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 8) >> 2).Fpga(0xA800, 10);
}

// Does not look at the FPGA version; the caller compares it with kFrameMemoryVersion1262 first.
Ring14E5 FrameMemory1262(uint32_t w, uint32_t h, bool deep, bool realtime) {
  return RingOf14E5(w, h, deep, realtime, kRingMarginWide, Packing14E5::kBlocks512);
}

// The members are spans over the tables above, not copies, so those tables need static storage.
// All three have the same type, so arguments in the wrong order would still compile.
const StartTables1209 kStart1209{kClocksA1209, kSetUpB1209, kFixedC1209};
const StartTables1209 kStart123F{kClocksA123F, kSetUpB123F, kFixedC123F};
const StartTables1209 kStart1260{kClocksA123F, kSetUpB1260, kFixedC1260};
const StartTables1209 kStart123D{kClocksA123F, kSetUpB123D, kFixedC123D};
const StartTables1209 kStart1262{kClocksA123F, kSetUpB1262, kFixedC1260};

}  // namespace ostrel::models::uncooled_c

/*
 * Holds the geometry and line-timing rows of five cameras, plus two functions that build register
 * lists without sending them. The shared sensor-port code reads the rows to align regions, place
 * windows and pick line lengths. 1209 bypasses the shared window writer, and 1262 adds a frame
 * memory sized by 14E5's ring code.
 */
#include "models/common/model_1209.h"

#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

namespace {

// 1209's sensor reads 1456 columns whatever the region.
constexpr uint32_t kSensorColumns1209 = 1456;

}  // namespace

// Line-length pairs give the 8-bit value, then the deep one; ec28 gives USB 3, then USB 2. Binned
// deep at 60 %, 290 / 0.6 = 483 is raised to the even 484. The full frame's minimum is 1080 + 46 =
// 1126.
const Window120B kWindow1209{.full_width = 1440,
                             .full_height = 1080,
                             .min_width = 64,
                             .form = {.unit_always_4 = true, .binned_row = BinnedRow12::kFromNewFpga},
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
// With no fixed unit, a binned x of 100 becomes (100 + 8) / 4 = 27 on a new FPGA but 108 / 8 = 13
// on an old one.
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
// A change to 1260's form moves this camera's crop too.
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
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  // Binned, the sensor's window stays untouched and the FPGA crops both axes: x = 100, y = 40 give
  // 26 and 50.
  if (index != 0)
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 4) >> 2).Fpga(0xA800, y + 10);
  // The helper adds 16 columns and 8 rows, so 16 comes off first to land on 1456. The sensor
  // already starts at y, which leaves the FPGA's row start fixed at 10.
  uncooled_a::SensorWindowBytes(l, 5, 0x10, kSensorColumns1209 - 16, h, 0, y);
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 8) >> 2).Fpga(0xA800, 10);
}

Ring14E5 FrameMemory1262(uint32_t w, uint32_t h, bool deep, bool realtime) {
  // In realtime mode the returned count stays nonzero although 0xB600 is 0, so leaving that mode
  // can restore it.
  return RingOf14E5(w, h, deep, realtime, kRingMarginWide, Packing14E5::kBlocks512);
}

}  // namespace ostrel::models::uncooled_c

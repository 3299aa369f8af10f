#include "models/common/sensor_port_window.h"

#include "models/frame/roi_align.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

// The sensors read 16 columns and 8 lines more than the output; the FPGA drops them.
const Window120B kWindow120B{
    .full_width = 1440,
    .full_height = 1080,
    .min_width = 64,
    .form = {.binned_from_8 = true, .binned_row = BinnedRow12::kAlways12, .full_row = {14, 12}},
    .band = {.usb3_full = {290, 580},
             .usb3_binned = {250, 396},
             .usb2_full = {3216, 6432},
             .usb2_binned = {1600, 3200},
             .margin = 46,
             .binned_min = 586},
    .depth = DepthForm120B::kStandbyWords};
const Window120B kWindow10C8{.full_width = 2048,
                             .full_height = 1536,
                             .min_width = 264,
                             .form = {.binned_row = BinnedRow12::kFromNewFpga},
                             .band = {.usb3_full = {424, 848},
                                      .usb3_binned = {390, 410},
                                      .usb2_full = {4270, 8540},
                                      .usb2_binned = {2285, 4570},
                                      .margin = 46,
                                      .binned_min = 814,
                                      .ec28 = {800, 8000}}};
const Window120B kWindow125C{.full_width = 2048,
                             .full_height = 1536,
                             .min_width = 264,
                             .form = {.unit_always_4 = true, .binned_from_8 = true},
                             .band = {.usb3_full = {846, 846},
                                      .usb3_binned = {792, 792},
                                      .usb2_full = {4270, 8540},
                                      .usb2_binned = {2285, 4570},
                                      .margin = 46,
                                      .binned_min = 814,
                                      .ec28 = {800, 8000}}};
const Window120B kWindow10CA{.full_width = 2448, .full_height = 2048, .min_width = 256, .form = {}, .band = kBand14D5};
const Window120B kWindow125E{.full_width = 2448,
                             .full_height = 2048,
                             .min_width = 256,
                             .form = {.unit_always_4 = true, .binned_from_8 = true, .full_row = {12, 12}},
                             .band = {.usb3_full = {996, 996},
                                      .usb3_binned = {792, 792},
                                      .usb2_full = {5470, 10940},
                                      .usb2_binned = {2780, 5560},
                                      .margin = 46,
                                      .binned_min = 1070}};
// One resolution: the binned columns are never read.
const Window120B kWindow1266{.full_width = 800,
                             .full_height = 620,
                             .min_width = 32,
                             .form = {.page = 3, .first = 0x20, .unit_always_4 = true, .full_row = {32, 32}},
                             .band = {.usb3_full = {648, 648},
                                      .usb3_binned = {648, 648},
                                      .usb2_full = {1541, 3082},
                                      .usb2_binned = {1541, 3082},
                                      .margin = 68,
                                      .binned_min = 688,
                                      .ec28 = {750, 1500},
                                      .hold = 0x34,
                                      .line_first = 0xD8}};

RoiRect AlignRoi120B(const Window120B& row, const RoiRect& rect, uint8_t index) {
  const int32_t w = int32_t(index == 0 ? row.full_width : row.full_width / 2);
  const int32_t h = int32_t(index == 0 ? row.full_height : row.full_height / 2);
  return AlignRegion(rect,
                     {.column_step = 8, .row_step = 4, .min_width = row.min_width, .min_height = 32,
                      .snap_only = index != 0},
                     w, h);
}

WindowPlace120B WindowOfRegion120B(const Window120B& row, const RoiRect& rect, uint8_t index, uint32_t frame_w,
                                   uint32_t frame_h) {
  const RoiRect g = RegionOrFrame(rect, frame_w, frame_h);
  const uint32_t y = index == 0 ? row.full_height - uint32_t(g.bottom) : uint32_t(g.top);
  return {uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y};
}

HwList DepthList120B(const Window120B& row, bool deep) {
  HwList l;
  if (row.depth == DepthForm120B::kDepthWord) return l.Fpga(0x0200, deep ? 1 : 0);
  uncooled_a::Page(l, 2, 0x00, 1);
  l.Fpga(0x0200, deep ? 1 : 0);
  uncooled_a::Page(l, 2, 0x0C, deep ? 1 : 2);
  uncooled_a::Page(l, 2, 0x16, deep ? 1 : 2);
  return uncooled_a::Page(l, 2, 0x00, 0);
}

}  // namespace ostrel::models::uncooled_c

#include "models/uncooled_c/model_10c1.h"

#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c {

namespace {

// 1596's build of the sensor: its first start list takes 0x3016 = 0x08 and 0x329B = 0xE1
// and leaves 0x30B8 out.
constexpr SensorPair3054 kOwnStartRows1596[] = {{0x3016, 0x08}, {0x329B, 0xE1}};
constexpr StartTable3054 kStart1Of1596 = MakeStartTable3054({.own = kOwnStartRows1596, .without = 0x30B8});
static_assert(kStart1Of1596.size == 2 * 40 && kStart1Of1596.words[2 * 35] == 0x305C);
// The identification pairs after the depth, with the sensor's 0x3007 first.
constexpr uint16_t kStart2Of1596[] = {0x3007, 0x40, 0x3044, 0xE1, 0x300A, 0x00, 0x300B, 0x00, 0x3054, 0x67};

}  // namespace

// Ua04's clocks, line lengths, read-out words, bin/skip choice and start tables; the
// open without a version read and the four-byte trailer of its own frame row; the
// version word read on every call. The open's version word stays 0 for the driver, so
// 0x2000 is 0 and 0x5200 is never written.
const uncooled_a::Row3054 kCModel10C1 = [] {
  uncooled_a::Row3054 row = uncooled_a::Ua04Columns3054(RequireFrameRow("CModel10C1"));
  row.version_each_call = true;
  return row;
}();

HwTriple SensorBridge1596(uint16_t reg, uint8_t data) {
  // 0x30xx is page 2, 0x31xx page 3, 0x32xx page 4.
  return BridgeTriple(uint8_t((reg >> 8) - 0x2E), uint8_t(reg & 0xFF), data);
}

// One 24.609 MHz clock at both indexes; USB 2 line lengths from a table, all doubled at
// high depth; the half-size read-out (0x2000 = 1) at index 1 whatever the version word;
// the sensor's build keeps the shutter's and gain's high bytes whole, y and h + 16 with
// three high bits, and writes the window x first; the second start list's refusal only
// ends that list.
const uncooled_a::Row3054 kCModel1596{.frame = RequireFrameRow("CModel1596"),
                                      .clock_full = 24.609,
                                      .clock_part = 24.609,
                                      .clock_part_skip = 24.609,
                                      .lines = {.usb3_full_add = {496, 200, 88},
                                                .usb3_part = {{720, 540, 360}, {720, 540, 360}},
                                                .usb2_full = {4200, 3152, 2100},
                                                .usb2_part = {{1920, 1440, 960}, {1920, 1440, 960}},
                                                .usb2_deep_doubles_all = true},
                                      .readout = {{0x01, 0x00, 0x40, 0x11}, {0x01, 0x33, 0x00, 0x11}, {0x01, 0x33, 0x00, 0x11}},
                                      .mode_from_version = false,
                                      .start2 = kStart2Of1596,
                                      .sensor = {.start = kStart1Of1596.pairs(),
                                                 .shutter_high = 0xFF,
                                                 .gain_high = 0xFF,
                                                 .window_yh_high = 7,
                                                 .window_x_first = true},
                                      .bridge = SensorBridge1596,
                                      .identity_reg = 0xFF00,
                                      .identity_value = 0x230B,
                                      .standby_hold = true,
                                      .start2_checked = false};

}  // namespace ostrel::models::uncooled_c

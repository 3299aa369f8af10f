#include "models/uncooled_c/model_10c7.h"

#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_c {

namespace {

// Readout-mode pairs: 0x3061, 0x316C and 0x3171 tell the full frame from the crop.
constexpr uint16_t kListA0_10C7[] = {0x3061, 0xB1, 0x3062, 0x00, 0x316C, 0x2C,
                                     0x316D, 0x09, 0x3170, 0x61, 0x3171, 0x2C};
constexpr uint16_t kListA1_10C7[] = {0x3061, 0xA1, 0x3062, 0x00, 0x316C, 0x20,
                                     0x316D, 0x09, 0x3170, 0x61, 0x3171, 0x20};
// The list before the speed: Ua12's with 0x300A = 0x10.
constexpr uint16_t kListC10C7[] = {0x3000, 0x01,   0x3005, 0x03,   0x3009, 0x01,   0x3007,
                                   0x02,   0x300A, 0x10,   0x300B, 0x00,   0x3130, 0x89,
                                   0x31EB, 0x80,   0x3010, 0x01,   0x3049, 0x0A};

}  // namespace

// The sensor's 70-pair set-up is Ua12's (uncooled_a::kSensorSetupUa12): the same sensor,
// its first five and last two pairs those this camera is known to write. The camera
// sends whole frames whatever region is set.
const uncooled_a::RowUa12 kCModel10C7{.frame = RequireFrameRow("CModel10C7"),
                                      .full_frame_factor = kFullFrameFactor10C7,
                                      .line_bases = kLineBases10C7,
                                      .list_a = {kListA0_10C7, kListA1_10C7},
                                      .list_c = kListC10C7,
                                      .whole_frame_region = true};

uncooled_a::ShutterTiming Exposure10C7(uint32_t time_us, uint32_t line_length, uint8_t index) {
  return uncooled_a::ExposureUa12(time_us, line_length, index, kFullFrameFactor10C7);
}

uint32_t LineLength10C7(uint16_t level, bool usb3, bool deep) {
  return uncooled_a::LineLengthUa12(level, usb3, deep, kLineBases10C7);
}

}  // namespace ostrel::models::uncooled_c

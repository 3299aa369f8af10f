#include "models/onboard_isp/chip_264a_isp.h"

#include "models/common/onboard_isp.h"

namespace ostrel::models::onboard_isp {

namespace {

constexpr ProcessorRow kProcessorOc264a{.lower = 0x0200, .codes = {2, 4}, .legacy = {4, 2}, .trailer_length = 60,
                                        .clock_mhz = 91.201};
constexpr IspTrailerRows kTrailersOc264a = IspTrailers(kProcessorOc264a);

constexpr uncooled_a::Row264a RowOc264a(std::string_view label, uint16_t pid, uncooled_a::Model264a sensor) {
  uncooled_a::Row264a row = uncooled_a::Row264aOf(
      sensor, IspFrameRow(label, pid, uint16_t(pid + 1), uncooled_a::kChipId264a, kTrailersOc264a,
                          &uncooled_a::kOpenUsb264aFpga));
  row.processor = &kProcessorOc264a;
  return row;
}

}  // namespace

constinit const uncooled_a::Row264a kOc04 = RowOc264a("Oc04", 0x1138, uncooled_a::Model264a::kUa11);
constinit const uncooled_a::Row264a kOc07 = [] {
  uncooled_a::Row264a row = RowOc264a("Oc07", 0x114C, uncooled_a::Model264a::kUa14);
  row.binned_past_index_1 = true;
  return row;
}();

}  // namespace ostrel::models::onboard_isp

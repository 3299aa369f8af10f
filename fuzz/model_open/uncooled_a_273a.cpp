// The open, start and frame reads of the uncooled 1440 x 1080 camera on the 0x273A
// sensor in both readout modes against simulated cameras whose chip id, version byte,
// thermometer and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_273a.h"

namespace open_fuzz_uncooled_a_273a {

using ostrel::models::uncooled_a::CUa06;
using ostrel::models::uncooled_a::Row273a;

constexpr fuzz_models::FuzzRecord<Row273a> kRecords[] = {{285, "SIM-M11CE", &ostrel::models::uncooled_a::kUa06},
                                                          {286, "SIM-M11CE-USB2", &ostrel::models::uncooled_a::kUa06}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa06, Row273a>(data, size, kRecords, "uncooled_a_273a_open_fuzz");
}

}  // namespace open_fuzz_uncooled_a_273a

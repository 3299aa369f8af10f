// The open, start and frame reads of the 0x250A cameras, against simulated cameras whose
// chip id, revision byte, version word, thermometer and other register answers and frame
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks
// one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_250a.h"

namespace open_fuzz_uncooled_a_250a {

using ostrel::models::uncooled_a::CUa250a;
using ostrel::models::uncooled_a::Row250a;

constexpr fuzz_models::FuzzRecord<Row250a> kRecords[] = {
    {299, "SIM-M10A9", &ostrel::models::uncooled_a::kUa13},
    {300, "SIM-M10A9-USB2", &ostrel::models::uncooled_a::kUa13},
    {303, "SIM-M10A8", &ostrel::models::uncooled_a::kUa15},
    {304, "SIM-M10A8-USB2", &ostrel::models::uncooled_a::kUa15},
    {314, "SIM-M1201", &ostrel::models::uncooled_a::kUa21},
    {315, "SIM-M1201-USB2", &ostrel::models::uncooled_a::kUa21}};

constexpr const char* kName = "uncooled_a_250a_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa250a, Row250a>(data, size, kRecords, kName);
}

}  // namespace open_fuzz_uncooled_a_250a

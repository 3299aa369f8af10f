// The open, start and frame reads of the 0x264A cameras, against simulated cameras whose
// chip id, revision byte, version word, thermometer and other register answers and frame
// trailers come from the input (model_open_fuzz.h gives the input's layout; [0] picks
// one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_264a.h"

namespace open_fuzz_uncooled_a_264a {

using ostrel::models::uncooled_a::CUa264a;
using ostrel::models::uncooled_a::Row264a;

constexpr fuzz_models::FuzzRecord<Row264a> kRecords[] = {
    {295, "SIM-M1174", &ostrel::models::uncooled_a::kUa11},
    {296, "SIM-M1174-USB2", &ostrel::models::uncooled_a::kUa11},
    {301, "SIM-M1172", &ostrel::models::uncooled_a::kUa14},
    {302, "SIM-M1172-USB2", &ostrel::models::uncooled_a::kUa14}};

constexpr const char* kName = "uncooled_a_264a_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa264a, Row264a>(data, size, kRecords, kName);
}

}  // namespace open_fuzz_uncooled_a_264a

// The open, start and frame reads of the uncooled 720 x 540 cameras on the 0x287A sensor
// against simulated cameras whose chip id, thermometer and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_287a.h"

namespace open_fuzz_uncooled_a_287a {

using ostrel::models::uncooled_a::CUa287a;
using ostrel::models::uncooled_a::Row287a;

constexpr fuzz_models::FuzzRecord<Row287a> kRecords[] = {
    {277, "SIM-M116E", &ostrel::models::uncooled_a::kUa02}, {278, "SIM-M116E-USB2", &ostrel::models::uncooled_a::kUa02},
    {279, "SIM-M1170", &ostrel::models::uncooled_a::kUa03}, {280, "SIM-M1170-USB2", &ostrel::models::uncooled_a::kUa03},
    {418, "SIM-M117E", &ostrel::models::uncooled_a::kUa29}, {419, "SIM-M117E-USB2", &ostrel::models::uncooled_a::kUa29},
    {420, "SIM-M1180", &ostrel::models::uncooled_a::kUa30}, {421, "SIM-M1180-USB2", &ostrel::models::uncooled_a::kUa30}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa287a, Row287a>(data, size, kRecords, "uncooled_a_287a_open_fuzz");
}

}  // namespace open_fuzz_uncooled_a_287a

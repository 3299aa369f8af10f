// The open, start and frame reads of the 0x1200 and 0x1252 cameras, against simulated
// cameras whose chip id, version word and other register answers and frame trailers come
// from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_1200.h"

namespace open_fuzz_uncooled_a_1200 {

using ostrel::models::uncooled_a::CUa1200;
using ostrel::models::uncooled_a::Row1200;

constexpr fuzz_models::FuzzRecord<Row1200> kRecords[] = {
    {312, "SIM-M4002", &ostrel::models::uncooled_a::kUa20},
    {313, "SIM-M4002-USB2", &ostrel::models::uncooled_a::kUa20},
    {322, "SIM-M1233", &ostrel::models::uncooled_a::kUa25},
    {323, "SIM-M1233-USB2", &ostrel::models::uncooled_a::kUa25}};

constexpr const char* kName = "uncooled_a_1200_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa1200, Row1200>(data, size, kRecords, kName);
}

}  // namespace open_fuzz_uncooled_a_1200

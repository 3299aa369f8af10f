// The open, start and frame reads of the 0x3054 cameras, against simulated cameras whose
// sensor identification, version word and other register answers and frame trailers
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_3054.h"

namespace {

using ostrel::models::uncooled_a::CUa3054;
using ostrel::models::uncooled_a::Row3054;

constexpr fuzz_models::FuzzRecord<Row3054> kRecords[] = {
    {281, "SIM-M110D", &ostrel::models::uncooled_a::kUa04},
    {282, "SIM-M110D-USB2", &ostrel::models::uncooled_a::kUa04},
    {283, "SIM-M11F8", &ostrel::models::uncooled_a::kUa05},
    {284, "SIM-M11F8-USB2", &ostrel::models::uncooled_a::kUa05}};

constexpr const char* kName = "uncooled_a_3054_open_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa3054, Row3054>(data, size, kRecords, kName);
}

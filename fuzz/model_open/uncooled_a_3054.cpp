// The open, start and frame reads of the 0x3054 and 0x3010 cameras, against simulated
// cameras whose sensor identification, version word and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below, the 0x3054 ones first).
#include "model_open_fuzz.h"
#include "models/common/chip_3054.h"
#include "models/uncooled_a/chip_3010.h"

namespace open_fuzz_uncooled_a_3054 {

using ostrel::models::uncooled_a::CUa3010;
using ostrel::models::uncooled_a::CUa3054;
using ostrel::models::uncooled_a::Row3010;
using ostrel::models::uncooled_a::Row3054;

constexpr fuzz_models::FuzzRecord<Row3054> kRecords3054[] = {
    {281, "SIM-M110D", &ostrel::models::uncooled_a::kUa04},
    {282, "SIM-M110D-USB2", &ostrel::models::uncooled_a::kUa04},
    {283, "SIM-M11F8", &ostrel::models::uncooled_a::kUa05},
    {284, "SIM-M11F8-USB2", &ostrel::models::uncooled_a::kUa05}};
constexpr fuzz_models::FuzzRecord<Row3010> kRecords3010[] = {
    {291, "SIM-M3723", &ostrel::models::uncooled_a::kUa09},
    {292, "SIM-M3723-USB2", &ostrel::models::uncooled_a::kUa09},
    {424, "SIM-M400C", &ostrel::models::uncooled_a::kUa32},
    {425, "SIM-M400C-USB2", &ostrel::models::uncooled_a::kUa32}};

constexpr const char* kName = "uncooled_a_3054_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CUa3054>(kRecords3054),
                                        fuzz_models::FamilyOf<CUa3010>(kRecords3010));
}

}  // namespace open_fuzz_uncooled_a_3054

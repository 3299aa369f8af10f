// The open, start and frame reads of camera 1596, whose sensor sits behind the FPGA's
// bridge and is identified at start by FPGA register 0xFF00, against simulated cameras
// whose identification, register answers, version word and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks the USB 3 record or
// its USB 2 twin).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_10c1.h"

namespace open_fuzz_uncooled_c_1596 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<ostrel::models::uncooled_a::Row3054> kRecords1596[] = {
    {860, "SIM-M1596", &uc::kCModel1596}, {861, "SIM-M1596-USB2", &uc::kCModel1596}};

constexpr const char* kName1596 = "uncooled_c_1596_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<ostrel::models::uncooled_a::CUa3054, ostrel::models::uncooled_a::Row3054>(data, size, kRecords1596,
                                                                                         kName1596);
}

}  // namespace open_fuzz_uncooled_c_1596

// The open, start and frame reads of camera 10C1, whose sensor is identified at start on
// its own I2C address 0x3054, against simulated cameras whose register answers, sensor
// reads with their status bytes, identification byte, version word and frame trailers
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks the USB 3
// record or its USB 2 twin).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_10c1.h"

namespace open_fuzz_uncooled_c_10c1 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<ostrel::models::uncooled_a::Row3054> kRecords10C1[] = {
    {858, "SIM-M10C1", &uc::kCModel10C1}, {859, "SIM-M10C1-USB2", &uc::kCModel10C1}};

constexpr const char* kName10C1 = "uncooled_c_10c1_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<ostrel::models::uncooled_a::CUa3054, ostrel::models::uncooled_a::Row3054>(data, size, kRecords10C1,
                                                                                         kName10C1);
}

}  // namespace open_fuzz_uncooled_c_10c1

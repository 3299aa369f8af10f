// The open, start and frame reads of camera 10C7, whose sensor is identified at start on
// its own I2C addresses, against simulated cameras whose register answers, sensor reads
// with their status bytes, identification bytes, version words and frame trailers come
// from the input (model_open_fuzz.h gives the input's layout; [0] picks the USB 3 record
// or its USB 2 twin).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_10c7.h"

namespace open_fuzz_uncooled_c_10c7 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<ostrel::models::uncooled_a::RowUa12> kRecords10C7[] = {
    {874, "SIM-M10C7", &uc::kCModel10C7}, {875, "SIM-M10C7-USB2", &uc::kCModel10C7}};

constexpr const char* kName10C7 = "uncooled_c_10c7_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<uc::CModel10C7, ostrel::models::uncooled_a::RowUa12>(data, size, kRecords10C7,
                                                                                         kName10C7);
}

}  // namespace open_fuzz_uncooled_c_10c7

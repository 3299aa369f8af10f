// The open, start and frame reads of the cameras whose sensor is identified at start on
// its own I2C addresses (the 0x3037 cameras, Ua12) or never (Ua37), against simulated
// cameras whose register answers, sensor reads with their status bytes, version words
// and frame trailers come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/common/chip_3037.h"
#include "models/common/ua12.h"
#include "models/uncooled_a/ua37.h"

namespace open_fuzz_uncooled_a_3037 {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::Row3037> kRecords3037[] = {
    {307, "SIM-M10F8", &ua::kUa17},      {308, "SIM-M10F8-USB2", &ua::kUa17}, {310, "SIM-M4000", &ua::kUa19},
    {311, "SIM-M4000-USB2", &ua::kUa19}, {428, "SIM-M1150", &ua::kUa34},      {429, "SIM-M1150-USB2", &ua::kUa34},
    {430, "SIM-M1100", &ua::kUa35},      {431, "SIM-M1100-USB2", &ua::kUa35}};
constexpr fuzz_models::FuzzRecord<ua::RowUa12> kRecordsUa12[] = {{297, "SIM-M4008", &ua::kUa12},
                                                                 {298, "SIM-M4008-USB2", &ua::kUa12}};
constexpr fuzz_models::FuzzRecord<ua::RowUa37> kRecordsUa37[] = {{1060, "SIM-M3731", &ua::kUa37},
                                                                 {1061, "SIM-M3731-USB2", &ua::kUa37}};

constexpr const char* kName = "uncooled_a_3037_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                        fuzz_models::FamilyOf<ua::CUa3037, ua::Row3037>(kRecords3037),
                                        fuzz_models::FamilyOf<ua::CUa12, ua::RowUa12>(kRecordsUa12),
                                        fuzz_models::FamilyOf<ua::CUa37, ua::RowUa37>(kRecordsUa37));
}

}  // namespace open_fuzz_uncooled_a_3037

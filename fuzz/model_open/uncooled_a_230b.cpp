// The open, start and frame reads of the uncooled cameras on the 0x230B sensor (the
// sensor-window members Ua07, Ua10, Ua31, Ua33 and the I2C member Ua18) against
// simulated cameras whose chip id, version byte and word, thermometer, focus and other
// register answers and frame words and trailers come from the input (model_open_fuzz.h
// gives the input's layout; [0] picks one of the records below). The version byte from
// the input turns the sensor-window members' frame words check on and off.
#include "model_open_fuzz.h"
#include "models/common/chip_230b_i2c.h"
#include "models/uncooled_a/chip_230b.h"

namespace open_fuzz_uncooled_a_230b {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::Row230b> kWindowRecords[] = {
    {287, "SIM-M1144", &ua::kUa07}, {288, "SIM-M1144-USB2", &ua::kUa07}, {293, "SIM-M4006", &ua::kUa10},
    {294, "SIM-M4006-USB2", &ua::kUa10}, {422, "SIM-M1152", &ua::kUa31}, {423, "SIM-M1152-USB2", &ua::kUa31},
    {426, "SIM-M1154", &ua::kUa33}, {427, "SIM-M1154-USB2", &ua::kUa33}};
constexpr fuzz_models::FuzzRecord<ua::Row230bI2c> kI2cRecords[] = {{309, "SIM-M136E", &ua::kUa18}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_a_230b_open_fuzz",
                                        fuzz_models::FamilyOf<ua::CUa230b>(kWindowRecords),
                                        fuzz_models::FamilyOf<ua::CUa18>(kI2cRecords));
}

}  // namespace open_fuzz_uncooled_a_230b

// The open, training, start and frame reads of the cooled 2048 x 2048 family, against
// simulated cameras whose chip id, version word, link-training state, thermometer and
// other register answers (the HDR camera's EEPROM reads among them) and frame trailers
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/cooled_d/hdr_2048.h"
#include "models/cooled_d/variant_1.h"
#include "models/cooled_d/variant_2.h"
#include "models/cooled_d/variant_3.h"

namespace open_fuzz_cooled_d_2048 {

using ostrel::models::cooled_d::CCooledD01;
using ostrel::models::cooled_d::CCooledD02;
using ostrel::models::cooled_d::CCooledD03;
using ostrel::models::cooled_d::CCooledD07;
using ostrel::models::cooled_d::FamilyRow;
using ostrel::models::cooled_d::Variant1Row;
using ostrel::models::cooled_d::Variant2Row;
using ostrel::models::cooled_d::Variant3Row;

constexpr fuzz_models::FuzzRecord<Variant1Row> kRecords[] = {
    {634, "SIM-M13C4", &ostrel::models::cooled_d::kD01},
    {635, "SIM-M13C4-USB2", &ostrel::models::cooled_d::kD01},
    {825, "SIM-M12EE", &ostrel::models::cooled_d::kD08},
    {826, "SIM-M12EE-USB2", &ostrel::models::cooled_d::kD08}};
constexpr fuzz_models::FuzzRecord<Variant2Row> kVariant2Records[] = {
    {636, "SIM-M13D6", &ostrel::models::cooled_d::kD02},
    {637, "SIM-M13D6-USB2", &ostrel::models::cooled_d::kD02},
    {827, "SIM-M12F0", &ostrel::models::cooled_d::kD09},
    {828, "SIM-M12F0-USB2", &ostrel::models::cooled_d::kD09}};
constexpr fuzz_models::FuzzRecord<Variant3Row> kVariant3Records[] = {
    {638, "SIM-M13D8", &ostrel::models::cooled_d::kD03},
    {639, "SIM-M13D8-USB2", &ostrel::models::cooled_d::kD03},
    {829, "SIM-M12F2", &ostrel::models::cooled_d::kD10},
    {830, "SIM-M12F2-USB2", &ostrel::models::cooled_d::kD10}};
constexpr fuzz_models::FuzzRecord<FamilyRow> kHdrRecords[] = {
    {668, "SIM-M14A5", &ostrel::models::cooled_d::kD07},
    {669, "SIM-M14A5-USB2", &ostrel::models::cooled_d::kD07}};

constexpr const char* kName = "cooled_d_2048_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<CCooledD01>(kRecords),
                                        fuzz_models::FamilyOf<CCooledD02>(kVariant2Records),
                                        fuzz_models::FamilyOf<CCooledD03>(kVariant3Records),
                                        fuzz_models::FamilyOf<CCooledD07>(kHdrRecords));
}

}  // namespace open_fuzz_cooled_d_2048

// The open, start and frame reads of the cooled 1920 x 1200 pair, the cooled
// 3840 x 2160 colour camera (with and without its position receiver) and the fourth
// board revision and the first boards of the cooled 4128 x 2808 camera against
// simulated cameras whose chip id, version word (and with it the window layout),
// receiver word, thermometer and other register answers and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the eighteen
// records below).
#include "models/cooled_a/family_a2.h"
#include "models/cooled_a/family_a4.h"
#include "models/cooled_a/family_a6.h"
#include "model_open_fuzz.h"

namespace open_fuzz_cooled_a2_a4_a6 {

using ostrel::models::cooled_a::A2Row;
using ostrel::models::cooled_a::A4Row;
using ostrel::models::cooled_a::A6FirstRow;
using ostrel::models::cooled_a::A6Rev4Row;
using ostrel::models::cooled_a::CTecA2;
using ostrel::models::cooled_a::CTecA4;
using ostrel::models::cooled_a::CTecA6First;
using ostrel::models::cooled_a::CTecA6Rev4;

constexpr fuzz_models::FuzzRecord<A2Row> kRecordsA2[] = {
    {159, "SIM-M1509", &ostrel::models::cooled_a::kCTecA2Mono},
    {160, "SIM-M1509-USB2", &ostrel::models::cooled_a::kCTecA2Mono},
    {161, "SIM-M1485", &ostrel::models::cooled_a::kCTecA2Color},
    {162, "SIM-M1485-USB2", &ostrel::models::cooled_a::kCTecA2Color}};
constexpr fuzz_models::FuzzRecord<A4Row> kRecordsA4[] = {
    {169, "SIM-M1435", &ostrel::models::cooled_a::kCTecA4Color},
    {170, "SIM-M1435-USB2", &ostrel::models::cooled_a::kCTecA4Color},
    {169, "SIM-M1435-GPS", &ostrel::models::cooled_a::kCTecA4Color},
    {170, "SIM-M1435-GPS-USB2", &ostrel::models::cooled_a::kCTecA4Color}};
constexpr fuzz_models::FuzzRecord<A6Rev4Row> kRecordsA6[] = {
    {181, "SIM-M143F", &ostrel::models::cooled_a::kCTecA6MonoRev4},
    {182, "SIM-M143F-USB2", &ostrel::models::cooled_a::kCTecA6MonoRev4},
    {187, "SIM-M1433", &ostrel::models::cooled_a::kCTecA6ColorRev4},
    {188, "SIM-M1433-USB2", &ostrel::models::cooled_a::kCTecA6ColorRev4}};
constexpr fuzz_models::FuzzRecord<A6FirstRow> kRecordsA6First[] = {
    {179, "SIM-M12CF", &ostrel::models::cooled_a::kCTecA6Mono},
    {180, "SIM-M12CF-USB2", &ostrel::models::cooled_a::kCTecA6Mono},
    {183, "SIM-M11FD", &ostrel::models::cooled_a::kCTecA6Color},
    {184, "SIM-M11FD-USB2", &ostrel::models::cooled_a::kCTecA6Color},
    {185, "SIM-M121A", &ostrel::models::cooled_a::kCTecA6ColorRev2},
    {186, "SIM-M121A-USB2", &ostrel::models::cooled_a::kCTecA6ColorRev2}};

constexpr const char* kNameOfTarget = "cooled_a2_a4_a6_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kNameOfTarget,
                                         fuzz_models::FamilyOf<CTecA2>(kRecordsA2),
                                         fuzz_models::FamilyOf<CTecA4>(kRecordsA4),
                                         fuzz_models::FamilyOf<CTecA6Rev4>(kRecordsA6),
                                         fuzz_models::FamilyOf<CTecA6First>(kRecordsA6First));
}

}  // namespace open_fuzz_cooled_a2_a4_a6

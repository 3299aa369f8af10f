// The open, start and frame reads of the cooled 1600 x 1100 camera on both boards (the
// monochrome fourth revision also with its position receiver), the cooled 3008 x 3008
// and the cooled 3200 x 2200 cameras on both boards, against simulated cameras whose
// chip id, version word, receiver word, thermometer and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_a/family_a1.h"
#include "models/cooled_a/family_a3.h"
#include "models/cooled_a/family_a5.h"

namespace open_fuzz_cooled_a1_a5_a3 {

using ostrel::models::cooled_a::A1Row;
using ostrel::models::cooled_a::A3Row;
using ostrel::models::cooled_a::A5Row;
using ostrel::models::cooled_a::CTecA1;
using ostrel::models::cooled_a::CTecA3;
using ostrel::models::cooled_a::CTecA5;

constexpr fuzz_models::FuzzRecord<A1Row> kRecordsA1[] = {
    {151, "SIM-M124D", &ostrel::models::cooled_a::kCTecA1Mono},
    {152, "SIM-M124D-USB2", &ostrel::models::cooled_a::kCTecA1Mono},
    {153, "SIM-M14DF", &ostrel::models::cooled_a::kCTecA1MonoRev4},
    {154, "SIM-M14DF-USB2", &ostrel::models::cooled_a::kCTecA1MonoRev4},
    {153, "SIM-M14DF-GPS", &ostrel::models::cooled_a::kCTecA1MonoRev4},
    {155, "SIM-M1249", &ostrel::models::cooled_a::kCTecA1Color},
    {156, "SIM-M1249-USB2", &ostrel::models::cooled_a::kCTecA1Color},
    {157, "SIM-M1465", &ostrel::models::cooled_a::kCTecA1ColorRev4},
    {158, "SIM-M1465-USB2", &ostrel::models::cooled_a::kCTecA1ColorRev4}};
constexpr fuzz_models::FuzzRecord<A5Row> kRecordsA5[] = {
    {171, "SIM-M13AF", &ostrel::models::cooled_a::kCTecA5Mono},
    {172, "SIM-M13AF-USB2", &ostrel::models::cooled_a::kCTecA5Mono},
    {173, "SIM-M1424", &ostrel::models::cooled_a::kCTecA5MonoRev4},
    {174, "SIM-M1424-USB2", &ostrel::models::cooled_a::kCTecA5MonoRev4},
    {175, "SIM-M12BB", &ostrel::models::cooled_a::kCTecA5Color},
    {176, "SIM-M12BB-USB2", &ostrel::models::cooled_a::kCTecA5Color},
    {177, "SIM-M1426", &ostrel::models::cooled_a::kCTecA5ColorRev4},
    {178, "SIM-M1426-USB2", &ostrel::models::cooled_a::kCTecA5ColorRev4}};
constexpr fuzz_models::FuzzRecord<A3Row> kRecordsA3[] = {
    {163, "SIM-M1245", &ostrel::models::cooled_a::kCTecA3Mono},
    {164, "SIM-M1245-USB2", &ostrel::models::cooled_a::kCTecA3Mono},
    {165, "SIM-M1241", &ostrel::models::cooled_a::kCTecA3Color},
    {166, "SIM-M1241-USB2", &ostrel::models::cooled_a::kCTecA3Color},
    {167, "SIM-M1441", &ostrel::models::cooled_a::kCTecA3ColorRev4},
    {168, "SIM-M1441-USB2", &ostrel::models::cooled_a::kCTecA3ColorRev4}};

constexpr const char* kName = "cooled_a1_a5_a3_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTecA1>(kRecordsA1),
                                         fuzz_models::FamilyOf<CTecA5>(kRecordsA5),
                                         fuzz_models::FamilyOf<CTecA3>(kRecordsA3));
}

}  // namespace open_fuzz_cooled_a1_a5_a3

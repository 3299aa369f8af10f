// The open, start and frame reads of the cooled 3200 x 2200 camera on the boards with the
// I/O block and on the later board without it, against simulated cameras whose chip id,
// version word, thermometer and other register answers and frame trailers come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_3200.h"
#include "models/cooled_b/family_3200_io.h"

namespace open_fuzz_cooled_b_3200 {

using ostrel::models::cooled_b::CTb3200Io;
using ostrel::models::cooled_b::CTb3200Later;
using ostrel::models::cooled_b::Sensor3200LaterRow;
using ostrel::models::cooled_b::Sensor3200Row;

constexpr fuzz_models::FuzzRecord<Sensor3200Row> kRecordsIo[] = {
    {265, "SIM-M13EC", &ostrel::models::cooled_b::kTB05}, {266, "SIM-M13EC-USB2", &ostrel::models::cooled_b::kTB05},
    {267, "SIM-M13EE", &ostrel::models::cooled_b::kTB06}, {268, "SIM-M13EE-USB2", &ostrel::models::cooled_b::kTB06},
    {652, "SIM-M13E4", &ostrel::models::cooled_b::kTB13}, {653, "SIM-M13E4-USB2", &ostrel::models::cooled_b::kTB13},
    {977, "SIM-M13E6", &ostrel::models::cooled_b::kTB32}, {978, "SIM-M13E6-USB2", &ostrel::models::cooled_b::kTB32}};
constexpr fuzz_models::FuzzRecord<Sensor3200LaterRow> kRecordsNoIo[] = {
    {975, "SIM-M1247", &ostrel::models::cooled_b::kTB31}, {976, "SIM-M1247-USB2", &ostrel::models::cooled_b::kTB31},
    {979, "SIM-M1243", &ostrel::models::cooled_b::kTB33}, {980, "SIM-M1243-USB2", &ostrel::models::cooled_b::kTB33}};

constexpr const char* kName = "cooled_b_3200_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTb3200Io>(kRecordsIo),
                                         fuzz_models::FamilyOf<CTb3200Later>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_3200

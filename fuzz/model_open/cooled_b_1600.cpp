// The open, start and frame reads of the cooled 1600 x 1100 camera on the first board
// and on the later boards with and without the I/O block, against simulated cameras whose chip id,
// version word, thermometer and other register answers and frame trailers come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_b/family_1600_first.h"
#include "models/cooled_b/family_1600_later.h"
#include "models/cooled_b/family_1600_later_io.h"

namespace open_fuzz_cooled_b_1600 {

using ostrel::models::cooled_b::CTb1600First;
using ostrel::models::cooled_b::CTb1600Later;
using ostrel::models::cooled_b::CTb1600LaterIo;
using ostrel::models::cooled_b::Sensor1600LaterRow;
using ostrel::models::cooled_b::Sensor1600Row;

constexpr fuzz_models::FuzzRecord<Sensor1600Row> kRecordsFirst[] = {
    {261, "SIM-M147B", &ostrel::models::cooled_b::kTB03},
    {262, "SIM-M147B-USB2", &ostrel::models::cooled_b::kTB03},
    {263, "SIM-M147D", &ostrel::models::cooled_b::kTB04},
    {264, "SIM-M147D-USB2", &ostrel::models::cooled_b::kTB04}};
constexpr fuzz_models::FuzzRecord<Sensor1600Row> kRecordsLater[] = {
    {646, "SIM-M14F1", &ostrel::models::cooled_b::kTB10},
    {647, "SIM-M14F1-USB2", &ostrel::models::cooled_b::kTB10},
    {971, "SIM-M14F3", &ostrel::models::cooled_b::kTB29},
    {972, "SIM-M14F3-USB2", &ostrel::models::cooled_b::kTB29}};
constexpr fuzz_models::FuzzRecord<Sensor1600LaterRow> kRecordsNoIo[] = {
    {967, "SIM-M124F", &ostrel::models::cooled_b::kTB28},
    {969, "SIM-M124F-USB2", &ostrel::models::cooled_b::kTB28},
    {973, "SIM-M124B", &ostrel::models::cooled_b::kTB30},
    {974, "SIM-M124B-USB2", &ostrel::models::cooled_b::kTB30}};

constexpr const char* kName = "cooled_b_1600_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, kName,
                                         fuzz_models::FamilyOf<CTb1600First>(kRecordsFirst),
                                         fuzz_models::FamilyOf<CTb1600LaterIo>(kRecordsLater),
                                         fuzz_models::FamilyOf<CTb1600Later>(kRecordsNoIo));
}

}  // namespace open_fuzz_cooled_b_1600

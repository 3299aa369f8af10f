// The open, start and frame reads of the I/O-line cameras on the 0x541A sensors (Ua16,
// Ua22, Ua26), against simulated cameras whose identification, version byte and word and
// other register answers and frame trailers come from the input (model_open_fuzz.h gives
// the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/io_line_541a.h"

namespace open_fuzz_uncooled_a_541a {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::Row541a> kRecords541a[] = {
    {305, "SIM-M14B2", &ua::kUa16}, {306, "SIM-M14B2-USB2", &ua::kUa16}, {316, "SIM-M14B6", &ua::kUa22},
    {317, "SIM-M14B6-USB2", &ua::kUa22}, {324, "SIM-M14BA", &ua::kUa26}, {325, "SIM-M14BA-USB2", &ua::kUa26}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_a_541a_open_fuzz",
                                        fuzz_models::FamilyOf<ua::CUa541a>(kRecords541a));
}

}  // namespace open_fuzz_uncooled_a_541a

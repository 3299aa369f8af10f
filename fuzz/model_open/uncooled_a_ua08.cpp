// The open, start and frame reads of the I/O-line camera on the 0x174A sensor (Ua08),
// against simulated cameras whose chip id, version word and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/ua08.h"

namespace open_fuzz_uncooled_a_ua08 {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::RowUa08> kRecords[] = {{289, "SIM-M14D2", &ua::kUa08},
                                                             {290, "SIM-M14D2-USB2", &ua::kUa08}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_a_ua08_open_fuzz",
                                        fuzz_models::FamilyOf<ua::CUa08>(kRecords));
}

}  // namespace open_fuzz_uncooled_a_ua08

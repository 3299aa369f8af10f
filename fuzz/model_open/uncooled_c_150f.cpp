// The open, start and frame reads of camera 150F, against simulated cameras whose chip
// id, version byte and word and other register answers and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_150f.h"

namespace open_fuzz_uncooled_c_150f {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row150F> kRecords150F[] = {{462, "SIM-M150F", &uc::kCModel150F},
                                                                  {463, "SIM-M150F-USB2", &uc::kCModel150F}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_c_150f_open_fuzz",
                                        fuzz_models::FamilyOf<uc::CModel150F>(kRecords150F));
}

}  // namespace open_fuzz_uncooled_c_150f

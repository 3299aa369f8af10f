// The open, start and frame reads of camera 1455, against simulated cameras whose chip
// id, version byte and word and other register answers and frame trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_1455.h"

namespace open_fuzz_uncooled_c_1455 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row150F> kRecords1455[] = {{910, "SIM-M1455", &uc::kCModel1455},
                                                                  {911, "SIM-M1455-USB2", &uc::kCModel1455}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_c_1455_open_fuzz",
                                        fuzz_models::FamilyOf<uc::CModel1455>(kRecords1455));
}

}  // namespace open_fuzz_uncooled_c_1455

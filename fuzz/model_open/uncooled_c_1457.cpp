// The open, start and frame reads of the uncooled 3072 x 2048 colour camera on the 27 MHz
// design (CModel1457: the chip id 0x178A polled at 0xFFFF for 2 s, the revision byte and
// the version word, two readouts, the 68-byte trailer with its frame counter 20 and its
// time stamp 12 bytes before the end) against simulated cameras whose chip id and other
// register answers and trailer bytes come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_1457.h"

namespace open_fuzz_uncooled_c_1457 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row1457> k1457Records[] = {{488, "SIM-M1457", &uc::kCModel1457},
                                                                 {489, "SIM-M1457-USB2", &uc::kCModel1457}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_c_1457_open_fuzz",
                                        fuzz_models::FamilyOf<uc::CModel1457>(k1457Records));
}

}  // namespace open_fuzz_uncooled_c_1457

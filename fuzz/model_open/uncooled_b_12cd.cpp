// The open, start and frame reads of the uncooled 5280 x 3956 camera with the 8-bit-
// register sensor (CModel12CD: the chip id 0x1258 polled for 2 s, five readouts, the
// 68-byte trailer with its frame counter 20 and its time stamp 12 bytes before the end)
// against simulated cameras whose chip id and other register answers and trailer bytes
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_12cd.h"

namespace open_fuzz_uncooled_b_12cd {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row12CD> k12CDRecords[] = {{746, "SIM-M12CD", &ub::kCModel12CD},
                                                                 {747, "SIM-M12CD-USB2", &ub::kCModel12CD}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_12cd_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel12CD>(k12CDRecords));
}

}  // namespace open_fuzz_uncooled_b_12cd

// The open, start and frame reads of the 0x294A camera (Ua28) and its 0x492A sibling
// (Ua27), against simulated cameras whose chip id, version byte and word and other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/common/chip_294a.h"
#include "models/uncooled_a/chip_492a.h"

namespace open_fuzz_uncooled_a_294a {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::Row294a> kRecords294a[] = {{328, "SIM-M1343", &ua::kUa28},
                                                                 {329, "SIM-M1343-USB2", &ua::kUa28}};
constexpr fuzz_models::FuzzRecord<ua::Row492a> kRecords492a[] = {{326, "SIM-M12E6", &ua::kUa27},
                                                                 {327, "SIM-M12E6-USB2", &ua::kUa27}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_a_294a_open_fuzz",
                                        fuzz_models::FamilyOf<ua::CUa28>(kRecords294a),
                                        fuzz_models::FamilyOf<ua::CUa27>(kRecords492a));
}

}  // namespace open_fuzz_uncooled_a_294a

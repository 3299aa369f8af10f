// The open, start and frame reads of the uncooled cameras on the 0x183A sensor (the
// speed-level Ua23, Ua24 and Ua36, and the frame-memory Ua01 with its 68-byte trailer) at
// every resolution against simulated cameras whose chip id, version byte and word, other
// register answers and frame trailers come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_183a.h"
#include "models/uncooled_a/chip_183a_frame_memory.h"

namespace open_fuzz_uncooled_a_183a {

namespace ua = ostrel::models::uncooled_a;

constexpr fuzz_models::FuzzRecord<ua::Row183aMemory> kMemoryRecords[] = {{275, "SIM-M14FB", &ua::kUa01},
                                                                         {276, "SIM-M14FB-USB2", &ua::kUa01}};
constexpr fuzz_models::FuzzRecord<ua::Row183a> kRecords[] = {
    {318, "SIM-M11DE", &ua::kUa23}, {319, "SIM-M11DE-USB2", &ua::kUa23}, {320, "SIM-M1110", &ua::kUa24},
    {321, "SIM-M1110-USB2", &ua::kUa24}, {432, "SIM-M114E", &ua::kUa36}, {433, "SIM-M114E-USB2", &ua::kUa36}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_a_183a_open_fuzz",
                                        fuzz_models::FamilyOf<ua::CUa01>(kMemoryRecords),
                                        fuzz_models::FamilyOf<ua::CUa183a>(kRecords));
}

}  // namespace open_fuzz_uncooled_a_183a

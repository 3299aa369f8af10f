// The open, start and frame reads of the 0x294A camera, against simulated cameras whose
// chip id, version byte and other register answers and frame trailers come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_a/chip_294a.h"

namespace {

using ostrel::models::uncooled_a::CUa28;
using ostrel::models::uncooled_a::Row294a;

constexpr fuzz_models::FuzzRecord<Row294a> kRecords[] = {{328, "SIM-M1343", &ostrel::models::uncooled_a::kUa28},
                                                         {329, "SIM-M1343-USB2", &ostrel::models::uncooled_a::kUa28}};

constexpr const char* kName = "uncooled_a_294a_open_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CUa28, Row294a>(data, size, kRecords, kName);
}

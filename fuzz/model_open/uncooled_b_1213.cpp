// The open, start and frame reads of the colour 4640 x 3506 camera without cooling on
// the third board (CModel1213: the chip id 0x1200 polled for 3 s, the version word at
// 0xFEFF, the 20-byte trailer below version 0x0300 and the stamped 68-byte one from it,
// the mode's 20 further rows), then its long single frame with the footer registers'
// answer: each input runs both. The first run reads the input as model_open_fuzz.h
// says, the second as a7_footer_fuzz.h says ([0] picks one of the records below in
// both; [1] bit 0 keeps the true chip id, [2-3] flip the chip id in the first run and
// are the footer in the second).
#include "a7_footer_fuzz.h"
#include "model_open_fuzz.h"
#include "models/uncooled_b/uncooled_4640.h"

namespace open_fuzz_uncooled_b_1213 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Uncooled4640Row> k1213Records[] = {{732, "SIM-M1213", &ub::kCModel1213},
                                                                  {733, "SIM-M1213-USB2", &ub::kCModel1213}};
constexpr const char* kName = "uncooled_b_1213_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<ub::CUncooled4640>(k1213Records));
  if (size < fuzz_models::kFooterHeader) return 0;
  win::VirtualClockScope clock;
  fuzz_models::FuzzFooter<ub::CUncooled4640>(data, size, k1213Records[data[0] % std::size(k1213Records)], kName);
  return 0;
}

}  // namespace open_fuzz_uncooled_b_1213

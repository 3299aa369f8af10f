// The open, start and frame reads of the colour 4640 x 3506 camera without cooling on
// the third board (1213: the chip id 0x1200 polled for 3 s, the version word at
// 0xFEFF, the 20-byte trailer below version 0x0300 and the stamped 68-byte one from it,
// the mode's 20 further rows), then its long single frame with the footer registers'
// answer: each input runs both. The first run reads the input as model_open_fuzz.h
// says, the second as a7_footer_fuzz.h says ([0] picks one of the records below in
// both; [1] bit 0 keeps the true chip id, [2-3] flip the chip id in the first run and
// are the footer in the second).
#include <iterator>

#include "footer_4640_camera.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_1213 {

constexpr fuzz_models::CameraRecord k1213Records[] = {{732, "SIM-M1213", 0xFFFF, 0x1200},
                                                      {733, "SIM-M1213-USB2", 0xFFFF, 0x1200}};
constexpr const char* kName = "uncooled_b_1213_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k1213Records), kName);
  if (size < fuzz_models::kFooterHeader) return 0;
  win::VirtualClockScope clock;
  // The third board: the short trailer below version 0x0300.
  fuzz_models::FuzzFooterCamera(data, size, k1213Records[data[0] % std::size(k1213Records)], true, kName);
  return 0;
}

}  // namespace open_fuzz_uncooled_b_1213

// The open, start and frame reads of the 4640 x 3506 camera without cooling on the third
// board's FPGA layout (1215: the chip id 0x1200 polled for 3 s, the mode's 20
// further rows, the 20-byte trailer) and its long single frame, whose footer registers
// 0xE200 and 0xE400 move the picture start, against simulated cameras whose chip id,
// register answers, footer and trailer bytes come from the input. Flags bit 5 ([1] &
// 0x20) runs the long-exposure leg (a7_footer_fuzz.h gives its layout); otherwise the
// input reads as model_open_fuzz.h says. [0] picks one of the records below.
#include <iterator>

#include "footer_4640_camera.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_1215 {

constexpr fuzz_models::CameraRecord k1215Records[] = {{726, "SIM-M1215", 0xFFFF, 0x1200},
                                                      {727, "SIM-M1215-USB2", 0xFFFF, 0x1200}};
constexpr const char* kName = "uncooled_b_1215_open_fuzz";
constexpr uint8_t kLongExposureLeg = 0x20;

int Run(const uint8_t* data, size_t size) {
  if (size >= fuzz_models::kFooterHeader && (data[1] & kLongExposureLeg) != 0) {
    fuzz_models::EnsureRegistered();
    win::VirtualClockScope clock;
    // The 20-byte trailer whatever the version.
    fuzz_models::FuzzFooterCamera(data, size, k1215Records[data[0] % std::size(k1215Records)], false, kName);
    return 0;
  }
  return fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k1215Records), kName);
}

}  // namespace open_fuzz_uncooled_b_1215

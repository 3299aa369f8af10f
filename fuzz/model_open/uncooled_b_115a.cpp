// The open, start and frame reads of the 3040 x 2048 cameras on the later 0x230B board
// (115A, 11CA, 115C, 11CC; the chip id polled for 2 s, both
// readouts and depths, four bytes after each frame that are not decoded) against
// simulated cameras whose chip id and other register answers and trailer bytes come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below). Flags bit 3 also reads the board thermometer of 11CA and 11CC after the open,
// its answer at random with flags bit 1.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_b_115a {

constexpr fuzz_models::CameraRecord k115ARecords[] = {
    {748, "SIM-M115A", 0xFFFF, 0x230B}, {749, "SIM-M115A-USB2", 0xFFFF, 0x230B},
    {750, "SIM-M11CA", 0xFFFF, 0x230B}, {751, "SIM-M11CA-USB2", 0xFFFF, 0x230B},
    {752, "SIM-M115C", 0xFFFF, 0x230B}, {753, "SIM-M115C-USB2", 0xFFFF, 0x230B},
    {754, "SIM-M11CC", 0xFFFF, 0x230B}, {755, "SIM-M11CC-USB2", 0xFFFF, 0x230B}};
// 11CA and 11CC read the board's thermometer; the others answer none.
constexpr bool kBoardThermometer[] = {false, false, true, true, false, false, true, true};
static_assert(std::size(kBoardThermometer) == std::size(k115ARecords));

constexpr const char* kName = "uncooled_b_115a_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(k115ARecords), kName);
  if (size < fuzz_models::kOpenHeader || (data[1] & 8) == 0) return 0;
  const size_t pick = data[0] % std::size(k115ARecords);
  if (!kBoardThermometer[pick]) return 0;
  win::VirtualClockScope clock;
  fuzz_models::OnOpenedCamera(
      k115ARecords[pick], kName, data, [](camsim::Profile&, std::vector<camsim::Responder>&) {},
      [](fuzz_models::OpenedCamera& d) {
        int16_t tenths = 0;
        for (int i = 0; i < 2; ++i) (void)d.GetTemperature(&tenths);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_b_115a

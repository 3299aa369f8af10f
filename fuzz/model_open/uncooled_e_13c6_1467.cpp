// The open, start and frame reads of cameras 13C6, 13B5, 13D0 (the 800 x 620 sensor on
// both register maps) and 1467 (the 800 x 600 sensor), all eight records, against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below); then,
// on a camera that opened, a start at the readout [5] and depth [6], a bandwidth of [4]
// and a frame rate of [11] (0 included), a strobe delay of [15-16] and duration of [17-18]
// kept across an exposure of [7-10] microseconds, gain, a region of [13-14] x 8 pixels,
// the thermometer, the sequencer and a trigger count of [12], in video and both trigger
// modes, with the mode changes and the cancel between.
#include "model_open_fuzz.h"
#include "settings_13c6_1382.h"
#include "models/uncooled_e/model_13c6.h"
#include "models/uncooled_e/model_1467.h"

namespace open_fuzz_uncooled_e_13c6_1467 {

namespace ue = ostrel::models::uncooled_e;

const fuzz_models::FuzzRecord<ue::Row13c6> kRecords13c6[] = {
    {596, "SIM-M13C6", &ue::RowCPid13C6()}, {597, "SIM-M13C6-USB2", &ue::RowCPid13C6()},
    {598, "SIM-M13B5", &ue::RowCPid13B5()}, {599, "SIM-M13B5-USB2", &ue::RowCPid13B5()},
    {600, "SIM-M13D0", &ue::RowCPid13D0()}, {601, "SIM-M13D0-USB2", &ue::RowCPid13D0()}};
const fuzz_models::FuzzRecord<ue::Row1467> kRecords1467[] = {{594, "SIM-M1467", &ue::RowCPid1467()},
                                                             {595, "SIM-M1467-USB2", &ue::RowCPid1467()}};
constexpr const char* kName13c6 = "uncooled_e_13c6_1467_open_fuzz";
constexpr size_t kStrobeWords13c6 = fuzz_models::kOpenHeader;

// The settings pass of either class: both answer the same operations.
template <class Driver, class Row>
void RunSettings13c6(const fuzz_models::FuzzRecord<Row>& record, const uint8_t* data, size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<Driver>(record, kName13c6, data, keep, [&](Driver& d) {
    fuzz_models::StartAtInputSettings(d, data, data[5] % 2);
    fuzz_models::TriggerModeRounds800x620(d, data, size, kStrobeWords13c6);
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName13c6, fuzz_models::FamilyOf<ue::CPid13C6>(kRecords13c6),
                                       fuzz_models::FamilyOf<ue::CPid1467>(kRecords1467));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % (std::size(kRecords13c6) + std::size(kRecords1467));
  if (pick < std::size(kRecords13c6)) {
    RunSettings13c6<ue::CPid13C6>(kRecords13c6[pick], data, size);
  } else {
    RunSettings13c6<ue::CPid1467>(kRecords1467[pick - std::size(kRecords13c6)], data, size);
  }
  return 0;
}

}  // namespace open_fuzz_uncooled_e_13c6_1467

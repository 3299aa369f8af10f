// The open, start and frame reads of the 3040 x 2048 cameras on the later 0x230B board
// (rows of CBoard230bModel: 115A, 11CA, 115C, 11CC; the chip id polled for 2 s, both
// readouts and depths, four bytes after each frame that are not decoded) against
// simulated cameras whose chip id and other register answers and trailer bytes come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the records
// below). Flags bit 3 also reads the board thermometer of 11CA and 11CC after the open,
// its answer at random with flags bit 1.
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_115a.h"

namespace open_fuzz_uncooled_b_115a {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Board230bRow> k115ARecords[] = {
    {748, "SIM-M115A", &ub::kCModel115A}, {749, "SIM-M115A-USB2", &ub::kCModel115A},
    {750, "SIM-M11CA", &ub::kCModel11CA}, {751, "SIM-M11CA-USB2", &ub::kCModel11CA},
    {752, "SIM-M115C", &ub::kCModel115C}, {753, "SIM-M115C-USB2", &ub::kCModel115C},
    {754, "SIM-M11CC", &ub::kCModel11CC}, {755, "SIM-M11CC-USB2", &ub::kCModel11CC}};

constexpr const char* kName = "uncooled_b_115a_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<ub::CBoard230bModel>(k115ARecords));
  if (size < fuzz_models::kOpenHeader || (data[1] & 8) == 0) return 0;
  const fuzz_models::FuzzRecord<ub::Board230bRow>& r = k115ARecords[data[0] % std::size(k115ARecords)];
  if (r.row->thermometer != ub::Thermometer230b::kBoard) return 0;
  win::VirtualClockScope clock;
  fuzz_models::OnOpenedDriver<ub::CBoard230bModel>(
      r, kName, data, [](camsim::Profile&, std::vector<camsim::Responder>&) {},
      [](ub::CBoard230bModel& d) {
        int16_t tenths = 0;
        for (int i = 0; i < 2; ++i) (void)d.GetTemperature(&tenths);
      });
  return 0;
}

}  // namespace open_fuzz_uncooled_b_115a

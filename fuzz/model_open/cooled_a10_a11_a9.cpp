// The open, start and frame reads of the cooled 6224 x 4168 camera on both boards, the
// cooled 6064 x 4040 colour camera and the cooled 5280 x 3956 colour camera on both
// boards, against simulated cameras whose chip id, version word, thermometer and other register
// answers and frame trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/common/family_a10.h"
#include "models/common/family_a9.h"
#include "models/cooled_a/family_a11.h"

namespace open_fuzz_cooled_a10_a11_a9 {

using ostrel::models::cooled_a::ThreeReadoutRow;
using ostrel::models::cooled_a::A11Row;
using ostrel::models::cooled_a::A9Row;
using ostrel::models::cooled_a::CTecThreeReadout;
using ostrel::models::cooled_a::CTecA11;
using ostrel::models::cooled_a::CTecA9;
using ostrel::models::cooled_a::CTecA9Io;

constexpr fuzz_models::FuzzRecord<ThreeReadoutRow> kRecordsA10[] = {
    {211, "SIM-M12BF", &ostrel::models::cooled_a::kCTecA10Mono},
    {212, "SIM-M12BF-USB2", &ostrel::models::cooled_a::kCTecA10Mono},
    {213, "SIM-M1428", &ostrel::models::cooled_a::kCTecA10MonoRev4},
    {214, "SIM-M1428-USB2", &ostrel::models::cooled_a::kCTecA10MonoRev4},
    {215, "SIM-M12B7", &ostrel::models::cooled_a::kCTecA10Color},
    {216, "SIM-M12B7-USB2", &ostrel::models::cooled_a::kCTecA10Color},
    {217, "SIM-M13DA", &ostrel::models::cooled_a::kCTecA10ColorRev4},
    {218, "SIM-M13DA-USB2", &ostrel::models::cooled_a::kCTecA10ColorRev4}};
constexpr fuzz_models::FuzzRecord<A11Row> kRecordsA11[] = {
    {1009, "SIM-M12E4", &ostrel::models::cooled_a::kCTecA11Color},
    {1010, "SIM-M12E4-USB2", &ostrel::models::cooled_a::kCTecA11Color}};
constexpr fuzz_models::FuzzRecord<A9Row> kRecordsA9[] = {
    {207, "SIM-M1258", &ostrel::models::cooled_a::kCTecA9Color},
    {208, "SIM-M1258-USB2", &ostrel::models::cooled_a::kCTecA9Color},
    {209, "SIM-M1473", &ostrel::models::cooled_a::kCTecA9ColorRev4},
    {210, "SIM-M1473-USB2", &ostrel::models::cooled_a::kCTecA9ColorRev4}};

constexpr const char* kName = "cooled_a10_a11_a9_open_fuzz";

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  constexpr size_t kA10 = std::size(kRecordsA10), kA11 = std::size(kRecordsA11), kA9 = std::size(kRecordsA9);
  const size_t pick = data[0] % (kA10 + kA11 + kA9);
  if (pick < kA10) {
    const auto& r = kRecordsA10[pick];
    fuzz_models::FuzzModelRecord<CTecThreeReadout>(data, size, r.index, r.profile, *r.row, kName);
  } else if (pick < kA10 + kA11) {
    const auto& r = kRecordsA11[pick - kA10];
    fuzz_models::FuzzModelRecord<CTecA11>(data, size, r.index, r.profile, *r.row, kName);
  } else if (const auto& r = kRecordsA9[pick - kA10 - kA11]; r.row->board == ostrel::models::cooled_a::A9Board::kRev4) {
    fuzz_models::FuzzModelRecord<CTecA9Io>(data, size, r.index, r.profile, *r.row, kName);
  } else {
    fuzz_models::FuzzModelRecord<CTecA9>(data, size, r.index, r.profile, *r.row, kName);
  }
  return 0;
}

}  // namespace open_fuzz_cooled_a10_a11_a9

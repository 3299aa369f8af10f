// The open, start and frame reads of cameras 12A7, 12A1, 14E1 and 1335 (both records each) against
// simulated cameras whose chip id, register answers (the version word that moves 12A7's
// clocks, line lengths and ring among them) and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [6] the
// depth); then, on the opened camera, the depth, a region, the bandwidth, the exposure,
// the realtime switch, the trigger modes with a count, a depth switch in a trigger mode
// and the version word, flags bit 1 answering every read at random.
#include "model_open_fuzz.h"
#include "models/uncooled_d/model_12a7.h"
#include "models/uncooled_d/model_1335.h"

namespace open_fuzz_uncooled_d_12a7 {

namespace ud = ostrel::models::uncooled_d;

const fuzz_models::FuzzRecord<ud::FpgaTimed1920Row> kRecords12A7[] = {{558, "SIM-M12A7", &ud::RowCPid12A7()},
                                                                      {559, "SIM-M12A7-USB2", &ud::RowCPid12A7()}};
const fuzz_models::FuzzRecord<ud::FpgaTimed1920Row> kRecords12A1[] = {{560, "SIM-M12A1", &ud::RowCPid12A1()},
                                                                      {561, "SIM-M12A1-USB2", &ud::RowCPid12A1()}};
const fuzz_models::FuzzRecord<ostrel::models::uncooled_c::Fpga1920Row> kRecords14E1[] = {
    {562, "SIM-M14E1", &ud::RowCPid14E1()}, {563, "SIM-M14E1-USB2", &ud::RowCPid14E1()}};
// Camera 1335: 12A7's class over its row-by-row row.
const fuzz_models::FuzzRecord<ud::FpgaTimed1920Row> kRecords1335[] = {{805, "SIM-M1335", &ud::RowCPid1335()},
                                                                      {806, "SIM-M1335-USB2", &ud::RowCPid1335()}};
constexpr const char* kName = "uncooled_d_12a7_open_fuzz";

// [4] the trigger count, the realtime switch and the bandwidth; [12] the exposure in
// milliseconds; [13-14] the region's right and bottom edges / 8.
template <class D, class Row>
void SettingsOn(const fuzz_models::FuzzRecord<Row>& record, const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<D>(record, kName, data, keep, [&](D& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    if (FAILED(d.StartCamera(0))) return;
    (void)d.StartSensor();
    d.SetHighBitDepth((data[6] & 1) != 0);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    (void)d.SetRealtime(data[4] & 1);
    d.m_trigger_mode = 1 + (data[4] & 1);
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[4]);
    d.m_pixel_format = (data[6] & 1) != 0 ? 0 : 2;
    d.SetHighBitDepth((data[6] & 1) == 0);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<ud::CPid12A7>(kRecords12A7),
                                       fuzz_models::FamilyOf<ud::CPid12A1>(kRecords12A1),
                                       fuzz_models::FamilyOf<ud::CPid14E1>(kRecords14E1),
                                       fuzz_models::FamilyOf<ud::CPid1335>(kRecords1335));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % 8;
  if (pick < 2) {
    SettingsOn<ud::CPid12A7>(kRecords12A7[pick], data);
  } else if (pick < 4) {
    SettingsOn<ud::CPid12A1>(kRecords12A1[pick - 2], data);
  } else if (pick < 6) {
    SettingsOn<ud::CPid14E1>(kRecords14E1[pick - 4], data);
  } else {
    SettingsOn<ud::CPid1335>(kRecords1335[pick - 6], data);
  }
  return 0;
}

}  // namespace open_fuzz_uncooled_d_12a7

// The open, start and frame reads of cameras 14EB and 13B9 (all four records) against
// simulated cameras whose chip id, register answers and trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [6]
// the depth); then, on the opened camera, the bandwidth, the exposure, a region, the
// depth switch, a trigger count and the version word, flags bit 1 answering every read
// at random.
#include "model_open_fuzz.h"
#include "models/uncooled_c/fpga_1920_model.h"

namespace open_fuzz_uncooled_c_14eb {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Fpga1920Row> kRecords[] = {{482, "SIM-M14EB", &uc::kCModel14EB},
                                                             {483, "SIM-M14EB-USB2", &uc::kCModel14EB},
                                                             {484, "SIM-M13B9", &uc::kCModel13B9},
                                                             {485, "SIM-M13B9-USB2", &uc::kCModel13B9}};
constexpr const char* kName = "uncooled_c_14eb_open_fuzz";

// [4] the bandwidth and the trigger count, [12] the exposure in milliseconds, [13-14]
// the region's width and height / 8.
void SettingsOnTheOpenedCamera(const uint8_t* data) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  fuzz_models::OnOpenedDriver<uc::CFpga1920Model>(kRecords[data[0] % 4], kName, data, keep, [&](uc::CFpga1920Model& d) {
    const bool deep = (data[6] & 1) != 0;
    d.m_pixel_format = deep ? 2 : 0;
    if (FAILED(d.StartCamera(data[5]))) return;
    (void)d.SetBandwidth(uint8_t(data[4] % 101), true);
    (void)d.SetExpoTimeInternal(uint32_t(data[12]) * 1000);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(data[13]) * 8, int32_t(data[14]) * 8}));
    d.m_pixel_format = deep ? 0 : 2;
    d.SetHighBitDepth(!deep);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(data[4]);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelOpen<uc::CFpga1920Model, uc::Fpga1920Row>(data, size, kRecords, kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  SettingsOnTheOpenedCamera(data);
  return 0;
}

}  // namespace open_fuzz_uncooled_c_14eb

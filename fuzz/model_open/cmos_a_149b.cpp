// The sensor start, region write, settings and frame reads of cameras 149B, 1499, 1475,
// 14E3, 12AD, 1476 and 1524 (ten records) against simulated cameras whose sensor id, firmware
// revision and register answers come from the input (model_open_fuzz.h gives the
// layout; [0] picks the record, flags bit 0 keeps the true id, else [2-3] flip its bits,
// [4] is the firmware revision): a start at the resolution of [5], a small region of
// [13-14] x 8 pixels and two frames under the stream fault of [11-12], then an exposure
// of [7-10] microseconds, a gain of [6] x 40, the speed and conversion gain of [6], a
// black level, the still switch and a stop. Nothing may crash or hang.
#include "model_open_fuzz.h"
#include "models/cmos_a/model_149b.h"

namespace open_fuzz_cmos_a_149b {

namespace ca = ostrel::models::cmos_a;

struct Record149B {
  uint16_t pid;
  const char* profile;
  const ca::Row149B* row;
};
const Record149B kRecords149B[] = {
    {0x149B, "SIM-M149B", &ca::kCModel149B}, {0x149C, "SIM-M149B-USB2", &ca::kCModel149B},
    {0x1499, "SIM-M1499", &ca::kCModel1499}, {0x149A, "SIM-M1499-USB2", &ca::kCModel1499},
    {0x1475, "SIM-M1475", &ca::kCModel1475}, {0x14E3, "SIM-M14E3", &ca::kCModel14E3},
    {0x12AD, "SIM-M12AD", &ca::kCModel12AD}, {0x12AE, "SIM-M12AD-USB2", &ca::kCModel12AD},
    {0x1476, "SIM-M1476", &ca::kCModel1476}, {0x1524, "SIM-M1524", &ca::kCModel1524},
};
constexpr const char* kName149B = "cmos_a_149b_open_fuzz";

size_t IndexOf149B(uint16_t pid) {
  const ostrel::ModelTable& models = ostrel::Models();
  for (size_t i = 0; i < models.size(); ++i) {
    if (models.at(i) != nullptr && models.at(i)->pid0 == pid) return i;
  }
  std::abort();  // every record of these cameras is in the catalogue
}

void Run149B(const Record149B& r, const uint8_t* data, size_t size) {
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& a : responders) {
    if (a.space == camsim::Space::kSensor && a.address == r.row->chip_reg) a.value ^= flip;
  }
  profile.responders = responders;
  profile.bcd_device =
      data[4] < 0x80 ? data[4] : uint16_t(0x0100 + data[4]);  // legacy below 0x0100

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  fuzz_models::AnswerAtRandom(cam, flags, data + 7);
  {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / (std::string(kName149B) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    const size_t index = IndexOf149B(r.pid);
    auto d = std::make_unique<ca::CModel149B>(*r.row, ostrel::Models().at(index), &config,
                                              sim.Path(cam));
    if (SUCCEEDED(d->OpenUSB(nullptr))) {
      d->m_status = S_OK;
      d->PlbFirstOpen2();
      fuzz_models::InputStream stream(cam, profile, data, size);
      fuzz_models::StartAndReadRegion(*d, index, data[5], data[13], data[14],
                                      fuzz_models::kOpenTrailer);
      (void)d->StartCamera(uint8_t(data[5] % r.row->resolutions.size()));
      (void)d->SetExpoTimeInternal(fuzz_models::ExposureOf(data));
      (void)d->SetExpoGainInternal(uint16_t(data[6] * 40));
      (void)d->SetSpeed(uint16_t(data[6] % 4), true);
      (void)d->SetConversionGain(data[6] & 1);
      (void)d->SetBlackLevel(int32_t(data[12]) * 4);
      (void)d->SwitchStill(uint8_t(data[5] / 4 % r.row->resolutions.size()), 1, 0);
      (void)d->StopCamera();
    }
    d.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run149B(kRecords149B[data[0] % std::size(kRecords149B)], data, size);
  return 0;
}

}  // namespace open_fuzz_cmos_a_149b

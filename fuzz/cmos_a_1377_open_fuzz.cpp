// The fourteen 0x0577 cameras (both records of the USB 3 rows, the one record of the others)
// against simulated cameras whose sensor id bytes, register answers and frame delivery
// come from the input (model_open_fuzz.h gives the header's layout): open, start at the
// index of [5] (the id awaited), exposure of [7-10] us, gain [4] x 40, speed [12], a
// region of [13-14] x 8 pixels (the id awaited again) read as one frame through the
// packet check, a still switch, stop. [2-3] flip bits of the id registers 0x0016/0x0017
// unless [1] bit 0 keeps them; [1] bit 1 answers every read at random; [11] and the
// bytes after the header choose the stream's faults (short, long and missing packets).
#include "model_open_fuzz.h"
#include "models/cmos_a/model_1377.h"

namespace {

namespace ca = ostrel::models::cmos_a;
constexpr const char* kName0577 = "cmos_a_1377_open_fuzz";

const ca::Row0577& Row0577(const char* label) { return ca::Row0577Of(label); }

struct Record0577 {
  const char* key;
  const char* profile;
  const char* label;
  bool twin;
};
const Record0577 kRecords0577[] = {
    {"M1377", "SIM-M1377", "CModel1377", false},
    {"M1377", "SIM-M1377-USB2", "CModel1377", true},
    {"M1379", "SIM-M1379", "CModel1379", false},
    {"M1379", "SIM-M1379-USB2", "CModel1379", true},
    {"M13A3", "SIM-M13A3", "CModel13A3", false},
    {"M13A3", "SIM-M13A3-USB2", "CModel13A3", true},
    {"M1394", "SIM-M1394", "CModel1394", false},
    {"M1394", "SIM-M1394-USB2", "CModel1394", true},
    {"M13AB", "SIM-M13AB", "CModel13AB", false},
    {"M13AB", "SIM-M13AB-USB2", "CModel13AB", true},
    {"M13A7", "SIM-M13A7", "CModel13A7", false},
    {"M13A8", "SIM-M13A8", "CModel13A8", false},
    {"M1397", "SIM-M1397", "CModel1397", false},
    {"M1398", "SIM-M1398", "CModel1398", false},
    {"M13A1", "SIM-M13A1", "CModel13A1", false},
    {"M13A1", "SIM-M13A1-USB2", "CModel13A1", true},
    {"M139B", "SIM-M139B", "CModel139B", false},
    {"M139B", "SIM-M139B-USB2", "CModel139B", true},
    {"M1390", "SIM-M1390", "CModel1390", false},
    {"M1390", "SIM-M1390-USB2", "CModel1390", true},
    {"M1349", "SIM-M1349", "CModel1349", false},
    {"M134A", "SIM-M134A", "CModel134A", false},
};

size_t IndexOf0577(const Record0577& r) {
  for (size_t i = 0; i < ostrel::Models().size(); ++i) {
    const ostrel::ModelRecord* m = ostrel::Models().at(i);
    if (m != nullptr && m->cls != nullptr && std::string(m->cls) == r.key) return r.twin ? i + 1 : i;
  }
  return 0;
}

void Run0577(const Record0577& r, const uint8_t* data, size_t size) {
  const fuzz_models::FuzzRecord<ca::Row0577> record{IndexOf0577(r), r.profile, &Row0577(r.label)};
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto edit = [flip](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& a : responders) {
      if (a.space != camsim::Space::kSensor) continue;
      if (a.address == 0x0016) a.value ^= flip & 0xFF00;
      if (a.address == 0x0017) a.value ^= uint16_t(flip << 8);
    }
  };
  fuzz_models::OnOpenedDriver<ca::CModel1377>(
      record, kName0577, data, edit, [&](ca::CModel1377& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        (void)d.StartCamera(uint8_t(data[5] % (d.row().resolutions + 1)));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        (void)d.SetSpeed(data[12], true);
        fuzz_models::ReadInputRegion(d, data);
        (void)d.SwitchStill(uint8_t(data[5] >> 4), 1, 0);
        (void)d.StopCamera();
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run0577(kRecords0577[data[0] % std::size(kRecords0577)], data, size);
  return 0;
}

// The 0x0577 cameras' fuzz run (one record from [0]), shared by the targets of their rows (each
// lists its records): against simulated cameras whose sensor id bytes, register answers and frame
// delivery come from the input (model_open_fuzz.h gives the header's layout): open, start
// at the index of [5] (the id awaited), exposure of [7-10] us, gain [4] x 40, speed [12], a
// region of [13-14] x 8 pixels (the id awaited again) read as one frame through the
// packet check, a still switch, stop. [2-3] flip bits of the id registers 0x0016/0x0017
// unless [1] bit 0 keeps them; [1] bit 1 answers every read at random; [11] and the
// bytes after the header choose the stream's faults (short, long and missing packets).
#pragma once

#include <span>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace {

struct Record0577 {
  const char* key;
  const char* profile;
  const char* label;
  bool twin;
};

size_t IndexOf0577(const Record0577& r) {
  for (size_t i = 0; i < ostrel::Models().size(); ++i) {
    const ostrel::ModelRecord* m = ostrel::Models().at(i);
    if (m != nullptr && m->cls != nullptr && std::string(m->cls) == r.key)
      return r.twin ? i + 1 : i;
  }
  return 0;
}

void Run0577(const char* name, const Record0577& r, const uint8_t* data, size_t size) {
  const fuzz_models::CameraRecord record{IndexOf0577(r), r.profile};
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const auto edit = [flip](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& a : responders) {
      if (a.space != camsim::Space::kSensor) continue;
      if (a.address == 0x0016) a.value ^= flip & 0xFF00;
      if (a.address == 0x0017) a.value ^= uint16_t(flip << 8);
    }
  };
  fuzz_models::OnOpenedCamera(
      record, name, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        fuzz_models::InputStream stream(cam, profile, data, size);
        (void)d.StartCamera(uint8_t(data[5] % (fuzz_models::ResolutionsOf(record) + 1)));
        (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
        (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
        (void)d.SetSpeed(data[12], true);
        fuzz_models::ReadInputRegion(d, data);
        (void)d.SwitchStill(uint8_t(data[5] >> 4), 1, 0);
        (void)d.StopCamera();
      });
}

// One input: the record of [0] of `records`.
int Fuzz0577(const char* name, std::span<const Record0577> records, const uint8_t* data,
             size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  Run0577(name, records[data[0] % records.size()], data, size);
  return 0;
}

}  // namespace

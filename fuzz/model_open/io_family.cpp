// Opens an I/O-family camera through the catalogue's camera object on a simulated camera
// whose answers come from the input, starts it and reads frames: the chip id, version
// word, firmware byte and EEPROM the open reads, optionally every other register read
// answered at random (the open's included), and frames whose trailer bytes (counter, time
// stamp, flags) and delivery faults the input chooses. Nothing may crash or hang.
//
// Input: [0] profile (key and twin), [1] flags (bit 0 keeps the true chip id, bit 1
// answers every read at random, bit 2 garbles a trailer), [2-3] chip-id bits flipped,
// [4-5] version word, [6] firmware byte, [7] resolution index, [8] pixel format (of the record's),
// [9-12] random seed, [13] stream fault, [14] trailer patch offset, [15-16] region
// width and height / 8, then the trailer patch (up to 68 bytes) and the EEPROM image.
#include <cstdint>
#include <string>
#include <vector>

#include "camsim/io_family_profiles.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_io_family {

constexpr size_t kHeader = 17;
constexpr size_t kTrailer = 68;

int Run(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;

  // The key and twin profiles come first in the list, two per member.
  const size_t index = data[0] % 42;
  const int member = int(index / 2) + 1;
  const bool twin = index % 2 == 1;
  const size_t record = (member == 1 ? 18 : 20 + 2 * size_t(member - 1)) + (twin ? 1 : 0);
  camsim::Profile profile = camsim::IoFamilyProfiles()[index];
  const std::string name(profile.model);

  // The identity the open reads, from the input.
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  const uint8_t flags = data[1];
  responders[0].value ^= (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);  // 0xFF00: chip id
  responders[1].value = fuzz_models::Word(data + 4);                           // the version word
  profile.responders = responders;
  profile.feature_level = data[6];
  const size_t patch_length = std::min(kTrailer, size - kHeader);
  const std::span<const uint8_t> patch(data + kHeader, patch_length);
  const std::span<const uint8_t> eeprom(data + kHeader + patch_length, size - kHeader - patch_length);
  if (!eeprom.empty()) profile.eeprom_image = eeprom;

  fuzz_models::OnCameraPlugged(
      {record, name.c_str()}, "io_family_open_fuzz", profile, flags, data + 9,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& plugged) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        camsim::FrameStream stream(cam, fuzz_models::LenientStreamSettings(plugged));
        stream.SetFaults(fuzz_models::StreamFaultsOf(data[13], data[14], flags, patch, kTrailer));

        // One of the formats the record offers (the pipeline offers no other).
        std::vector<uint8_t> formats;
        for (uint8_t f = 0; f < 19; ++f) {
          if (d.IsSupported(f)) formats.push_back(f);
        }
        if (!formats.empty()) d.m_pixel_format = formats[data[8] % formats.size()];
        fuzz_models::StartAndReadRegion(d, record, data[7], data[15], data[16], kTrailer);
      });
  return 0;
}

}  // namespace open_fuzz_io_family

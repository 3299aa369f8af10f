// Opens an I/O-family driver on a simulated camera whose answers come from the input,
// starts it and reads frames: the chip id, version word, firmware byte and EEPROM the
// open reads, optionally every other register read answered at random, and frames
// whose trailer bytes (counter, time stamp, flags) and delivery faults the input
// chooses. Nothing may crash or hang.
//
// Input: [0] profile (key and twin), [1] flags (bit 0 keeps the true chip id, bit 1
// answers every read at random, bit 2 garbles a trailer), [2-3] chip-id bits flipped,
// [4-5] version word, [6] firmware byte, [7] resolution index, [8] pixel format (of the record's),
// [9-12] random seed, [13] stream fault, [14] trailer patch offset, [15-16] region
// width and height / 8, then the trailer patch (up to 68 bytes) and the EEPROM image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/config/implcfg.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/io_family_profiles.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "models/group1/io_family_driver.h"
#include "win/virtual_clock.h"

namespace {

constexpr size_t kHeader = 17;
constexpr size_t kTrailer = 68;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  static const bool registered = (ostrel::EnsureModelsRegistered(), true);
  (void)registered;
  win::VirtualClockScope clock;

  // The key and twin profiles come first in the list, two per member.
  const size_t index = data[0] % 42;
  const int member = int(index / 2) + 1;
  const bool twin = index % 2 == 1;
  const size_t record = (member == 1 ? 18 : 20 + 2 * size_t(member - 1)) + (twin ? 1 : 0);
  camsim::Profile profile = camsim::IoFamilyProfiles()[index];

  // The identity the open reads, from the input.
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  const uint8_t flags = data[1];
  responders[0].value ^= (flags & 1) != 0 ? 0 : Word(data + 2);  // 0xFF00: chip id
  responders[1].value = Word(data + 4);                           // the version word
  profile.responders = responders;
  profile.feature_level = data[6];
  const size_t patch_length = std::min(kTrailer, size - kHeader);
  const std::span<const uint8_t> patch(data + kHeader, patch_length);
  const std::span<const uint8_t> eeprom(data + kHeader + patch_length, size - kHeader - patch_length);
  if (!eeprom.empty()) profile.eeprom_image = eeprom;

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  uint32_t seed = 0;
  std::memcpy(&seed, data + 9, 4);
  if ((flags & 2) != 0) {
    camsim::Faults faults;
    faults.hostile = true;
    faults.hostile_seed = seed;
    cam.SetFaults(faults);
  }
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "io_family_open_fuzz.ini";
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<ostrel::IoFamilyDriver>(ostrel::IoRow(member), ostrel::Models().at(record), &config,
                                                          sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
      camsim::FrameStream::Settings settings;
      settings.frame = *profile.frame;
      settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
      camsim::FrameStream stream(cam, settings);
      camsim::StreamFaults faults;
      switch (data[13] % 6) {
        case 0: break;
        case 1: faults.short_block_at = data[13] / 6 % 4; faults.short_by = 1 + data[14]; break;
        case 2: faults.silence_at = data[13] / 6 % 4; faults.silence_ms = 100u * data[14]; break;
        case 3: faults.stall_at = data[13] / 6 % 4; faults.stall_count = 1 + data[14] % 4; break;
        case 4: faults.sequence_gap = data[14]; break;
        case 5: faults.unplug_at = data[13] / 6 % 8; break;
      }
      faults.corrupt_trailer = (flags & 4) != 0;
      faults.trailer_patch_at = data[14] % kTrailer;
      faults.trailer_patch.assign(patch.begin(), patch.end());
      stream.SetFaults(faults);

      // One of the formats the record offers (the pipeline offers no other).
      std::vector<uint8_t> formats;
      for (uint8_t f = 0; f < 19; ++f) {
        if (driver->IsSupported(f)) formats.push_back(f);
      }
      if (!formats.empty()) driver->m_pixel_format = formats[data[8] % formats.size()];
      const uint8_t resolutions = std::max<uint8_t>(ostrel::Models().at(record)->info.preview, 1);
      if (SUCCEEDED(driver->StartCamera(uint8_t(data[7] % resolutions)))) {
        // A small region keeps every frame cheap whatever the model's size.
        const ostrel::RoiRect region =
            driver->AlignRoi({0, 0, 8 * int32_t(1 + data[15] % 32), 8 * int32_t(1 + data[16] % 32)});
        driver->Cam::SetRoi(region);
        driver->WriteRoiRegisters(region);
        (void)driver->StartSensor();
        const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
        const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
        std::vector<uint8_t> buffer(size_t(width) * height * 3 + kTrailer);
        for (int i = 0; i < 2; ++i) {
          ostrel::PlbFrame frame;
          frame.data = buffer.data();
          frame.pixel_format = driver->m_pixel_format;
          (void)driver->ReadFrame(frame, width, height, nullptr);
        }
        (void)driver->StopCamera();
      }
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
  return 0;
}

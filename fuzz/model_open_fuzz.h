// The open, start and frame read of a model driver against a simulated camera whose
// answers come from the input: the chip id the open polls and the revision byte after
// it, optionally every other register read answered at random, and frames of a small
// region whose trailer bytes and delivery faults the input chooses. Nothing may crash
// or hang. A driver's target lists its records and calls FuzzModelOpen.
//
// Input: [0] record, [1] flags (bit 0 keeps the true chip id, bit 1 answers every read
// at random, bit 2 garbles a trailer), [2-3] chip-id bits flipped, [4] revision byte,
// [5] resolution index, [6] deep samples when odd, [7-10] random seed, [11] stream
// fault, [12] trailer patch offset, [13-14] region width and height / 8, then the
// trailer patch (up to 68 bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "win/virtual_clock.h"

namespace fuzz_models {

inline constexpr size_t kOpenHeader = 15;
inline constexpr size_t kOpenTrailer = 68;

template <class Row>
struct FuzzRecord {
  size_t index;         // catalogue record
  const char* profile;  // its simulated camera
  const Row* row;
};

inline uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

template <class Driver, class Row>
int FuzzModelOpen(const uint8_t* data, size_t size, std::span<const FuzzRecord<Row>> records, const char* name) {
  if (size < kOpenHeader || records.empty()) return 0;
  static const bool registered = (ostrel::EnsureModelsRegistered(), true);
  (void)registered;
  win::VirtualClockScope clock;
  const FuzzRecord<Row>& rec = records[data[0] % records.size()];
  camsim::Profile profile = *camsim::FindProfile(rec.profile);

  // The identity the open reads, from the input.
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : Word(data + 2);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  bool chip = false;
  for (camsim::Responder& r : responders) {
    if (r.space == camsim::Space::kRegister && r.address == rec.row->frame.open->chip_reg) {
      r.value ^= flip;
      chip = true;
    }
  }
  if (!chip) {
    responders.push_back({camsim::Space::kRegister, rec.row->frame.open->chip_reg, camsim::ResponderKind::kConstant,
                          uint16_t(rec.row->frame.chip_id ^ flip)});
  }
  profile.responders = responders;
  profile.feature_level = data[4];
  const std::span<const uint8_t> patch(data + kOpenHeader, std::min(kOpenTrailer, size - kOpenHeader));

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  uint32_t seed = 0;
  std::memcpy(&seed, data + 7, 4);
  if ((flags & 2) != 0) {
    camsim::Faults faults;
    faults.hostile = true;
    faults.hostile_seed = seed;
    cam.SetFaults(faults);
  }
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / (std::string(name) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<Driver>(*rec.row, ostrel::Models().at(rec.index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
      camsim::FrameStream::Settings settings;
      settings.frame = *profile.frame;
      settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
      camsim::FrameStream stream(cam, settings);
      camsim::StreamFaults faults;
      switch (data[11] % 6) {
        case 0: break;
        case 1: faults.short_block_at = data[11] / 6 % 4; faults.short_by = 1 + data[12]; break;
        case 2: faults.silence_at = data[11] / 6 % 4; faults.silence_ms = 100u * data[12]; break;
        case 3: faults.stall_at = data[11] / 6 % 4; faults.stall_count = 1 + data[12] % 4; break;
        case 4: faults.sequence_gap = data[12]; break;
        case 5: faults.unplug_at = data[11] / 6 % 8; break;
      }
      faults.corrupt_trailer = (flags & 4) != 0;
      faults.trailer_patch_at = data[12] % kOpenTrailer;
      faults.trailer_patch.assign(patch.begin(), patch.end());
      stream.SetFaults(faults);

      driver->m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 or RAW8
      const uint8_t resolutions = std::max<uint8_t>(ostrel::Models().at(rec.index)->info.preview, 1);
      if (SUCCEEDED(driver->StartCamera(uint8_t(data[5] % resolutions)))) {
        // A small region keeps every frame cheap whatever the sensor's size.
        const ostrel::RoiRect region =
            driver->AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
        driver->Cam::SetRoi(region);
        driver->WriteRoiRegisters(region);
        (void)driver->StartSensor();
        const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
        const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
        std::vector<uint8_t> buffer(size_t(width) * height * 2 + kOpenTrailer);
        for (int i = 0; i < 2; ++i) {
          ostrel::PlbFrame frame;
          frame.data = buffer.data();
          frame.pixel_format = driver->m_pixel_format;
          frame.still = uint8_t(i);  // the second request a still (read twice where the model does)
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

}  // namespace fuzz_models

// Opens a group-2 or group-3 model through the catalogue and the exported C API, on the
// simulated camera of its facts row, with device answers taken from the input: the chip
// id the open polls, the board-variant word, the link and ADC training states, the
// ready flag, the thermometers, every other register read at random if asked, and
// frames whose footer bytes and delivery faults the input chooses. It starts, pulls one
// frame of a small region, reads the temperature, stops and closes. Nothing may crash
// or hang. The models are those whose family has left the stub list.
//
// Input: [0] record, [1] flags (bit 0 keeps the true chip id, bit 1 answers every read
// at random, bit 2 garbles a footer, bit 3 plants the training, ready and thermometer
// answers), [2-3] chip-id bits flipped, [4-7] variant word, [8-9] training / ready
// state, [10-11] thermometer reading, [12-15] random seed, [16] stream fault, [17]
// footer patch offset, [18-19] region width and height / 16, then the footer patch.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "ostrel.h"
#include "win/virtual_clock.h"

namespace open_fuzz_group2 {

constexpr size_t kHeader = 20;
constexpr size_t kFooter = 84;  // the longest footer of these models

// A simulated camera of a driven key and the catalogue record it plays.
struct Candidate {
  const camsim::ModelFacts* facts;
  const camsim::Profile* profile;
  const ostrel::ModelRecord* record;
};

std::vector<Candidate> Candidates() {
  ostrel::EnsureModelsRegistered();
  std::vector<Candidate> out;
  for (const camsim::FactsFolder& folder : {camsim::Group2Facts(), camsim::Group3Facts()}) {
    for (const camsim::ModelFacts& f : folder.facts) {
      const std::string name = "SIM-" + std::string(f.key);
      for (const camsim::Profile& p : folder.profiles) {
        if (p.model != name && !p.model.starts_with(name + "-")) continue;
        const ostrel::ModelTable& table = ostrel::Models();
        for (size_t i = 0; i < table.size(); ++i) {
          const ostrel::ModelRecord* r = table.at(i);
          if (r != nullptr && r->factory != nullptr && r->pid0 == p.product_id) {
            out.push_back({&f, &p, r});
            break;
          }
        }
      }
    }
  }
  return out;
}

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void IgnoreEvent(unsigned, void*) {}

// Registers whose answers the drivers of these groups wait for or convert: training
// and ready states, and the thermometers.
constexpr uint32_t kStateRegisters[] = {0x7E00, 0x1F12, 0x1F10};
constexpr uint32_t kThermometers[] = {0x128A, 0x128B, 0x1294, 0x1261, 0x1F09, 0x4000, 0x4600};

int Run(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  static const std::vector<Candidate> candidates = Candidates();
  if (candidates.empty()) return 0;
  win::VirtualClockScope clock;
  // Two processors: a monochrome pipeline starts no helper threads.
  const uint32_t saved_processors = ostrel::g_logical_processors;
  ostrel::g_logical_processors = 2;

  const Candidate& c = candidates[data[0] % candidates.size()];
  camsim::Profile profile = *c.profile;
  const uint8_t flags = data[1];
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  const uint16_t flip = (flags & 1) != 0 ? 0 : Word(data + 2);
  responders.insert(responders.begin(), {camsim::Space::kRegister, c.facts->chip_register,
                                         camsim::ResponderKind::kConstant, uint16_t(c.facts->chip_id ^ flip)});
  responders.push_back({camsim::Space::kRegister, 0xF700, camsim::ResponderKind::kConstant, Word(data + 4)});
  responders.push_back({camsim::Space::kRegister, 0xF500, camsim::ResponderKind::kConstant, Word(data + 6)});
  if ((flags & 8) != 0) {
    // Planted ahead of the row's own answers, so they win.
    for (const uint32_t reg : kStateRegisters) {
      responders.insert(responders.begin(), {camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, Word(data + 8)});
    }
    for (const uint32_t reg : kThermometers) {
      responders.insert(responders.begin(), {camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, Word(data + 10)});
    }
  }
  profile.responders = responders;
  const std::span<const uint8_t> patch(data + kHeader, std::min(kFooter, size - kHeader));

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  uint32_t seed = 0;
  std::memcpy(&seed, data + 12, 4);
  if ((flags & 2) != 0) {
    camsim::Faults faults;
    faults.hostile = true;
    faults.hostile_seed = seed;
    cam.SetFaults(faults);
  }
  {
    camsim::FrameStream::Settings settings;
    settings.frame = *profile.frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    camsim::FrameStream stream(cam, settings);
    camsim::StreamFaults faults;
    switch (data[16] % 5) {
      case 0: break;
      case 1: faults.short_block_at = data[16] / 5 % 4; faults.short_by = 1 + data[17]; break;
      case 2: faults.stall_at = data[16] / 5 % 4; faults.stall_count = 1 + data[17] % 4; break;
      case 3: faults.sequence_gap = data[17]; break;
      case 4: faults.unplug_at = data[16] / 5 % 8; break;
    }
    faults.corrupt_trailer = (flags & 4) != 0;
    faults.trailer_patch_at = data[17] % kFooter;
    faults.trailer_patch.assign(patch.begin(), patch.end());
    stream.SetFaults(faults);

    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(Ostrel_EnumV2(list.data()));
    const auto it = std::find_if(list.begin(), list.end(), [&](const CameraDevice& d) { return d.model == &c.record->info; });
    HOstrel h = it != list.end() ? Ostrel_Open(it->id) : nullptr;
    if (h != nullptr) {
      // A small region keeps every frame cheap whatever the sensor's size.
      const uint32_t width = 16u * (1 + data[18] % 16), height = 16u * (1 + data[19] % 16);
      (void)Ostrel_put_Roi(h, 0, 0, width, height);
      (void)Ostrel_put_Option(h, 49, 2);  // few front buffers
      if (SUCCEEDED(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr))) {
        std::vector<uint8_t> image(size_t(c.record->maxwidth) * c.record->maxheight * 4);
        FrameInfo info{};
        (void)Ostrel_WaitImageV4(h, 2000, image.data(), 0, 8, 0, &info);
        int16_t temperature = 0;
        (void)Ostrel_get_Temperature(h, &temperature);
        (void)Ostrel_Stop(h);
      }
      Ostrel_Close(h);
    }
  }
  ostrel::SetUsbBackendForTesting(nullptr);
  ostrel::g_logical_processors = saved_processors;
  return 0;
}

}  // namespace open_fuzz_group2

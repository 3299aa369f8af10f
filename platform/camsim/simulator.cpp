#include "camsim/simulator.h"

#include "camsim/exposure_rows.h"
#include "camsim/window_rows.h"

#include <atomic>
#include <cstdlib>
#include <utility>

namespace camsim {

namespace {

std::atomic<ChartLayoutLookup> g_layout_lookup{nullptr};

// Noise of a live sensor, in full scales: visible in a still picture, far below
// every feature's contrast.
constexpr float kLiveNoise = 0.01f;

// A live stream sends what the host programs (size, depth) and shows motion.
// A static one sends the pattern of frame 0 every time; a noise one the hash pattern
// of frame 0, which has no feature to find.
FrameStream::Settings LiveSettings(const Profile& profile, Frames frames) {
  FrameStream::Settings s;
  s.frame = FrameWithForms(profile);
  s.geometry_source = GeometrySource::kRegistersLenient;
  s.pattern_period = 1;
  s.moving_bar = frames == Frames::kLive;
  s.chart = frames != Frames::kLiveNoise;
  if (const ChartLayoutLookup lookup = g_layout_lookup.load()) {
    ChartLayout layout;
    if (lookup(profile.vendor_id, profile.product_id, &layout)) s.chart_layout = layout;
  }
  s.chart_layout.noise = frames == Frames::kLive ? kLiveNoise : 0.0f;
  return s;
}

constexpr std::string_view kStaticSuffix = ":static";
constexpr std::string_view kNoiseSuffix = ":noise";
// Ready at the open's first check, without the power-up wait: for programs that open
// cameras hundreds of times and do not test the wait itself.
constexpr std::string_view kReadySuffix = ":ready";

// A live camera may stream for as long as a program runs: its trace keeps the newest
// entries only (enough for a few start-ups), never every write of a long session.
constexpr size_t kLiveTraceLimit = 4096;

}  // namespace

void SetChartLayoutLookup(ChartLayoutLookup lookup) { g_layout_lookup.store(lookup); }

SimCamera& Simulator::Plug(const Profile& profile, Frames frames) {
  auto camera = std::make_shared<SimCamera>(profile);
  std::shared_ptr<SensorPersonality> personality;
  if (profile.sensor != nullptr) personality = std::make_shared<SensorPersonality>(camera);
  std::unique_ptr<FrameStream> stream;
  if (frames != Frames::kByTest && profile.frame != nullptr) {
    // The stream's unplug fault reaches this simulator (the camera lives as long).
    SimCamera* raw = camera.get();
    camera->trace().SetLimit(kLiveTraceLimit);
    stream = std::make_unique<FrameStream>(*camera, LiveSettings(profile, frames), [this, raw] { Unplug(*raw); });
  }
  std::string path = personality ? backend_.Plug(personality) : backend_.Plug(camera);
  cameras_.push_back({camera, std::move(personality), std::move(path), std::move(stream)});
  return *camera;
}

SimCamera* Simulator::Plug(std::string_view model, Frames frames) {
  const Profile* profile = FindProfile(model);
  return profile == nullptr ? nullptr : &Plug(*profile, frames);
}

size_t Simulator::PlugList(std::string_view models, Frames frames) {
  size_t plugged = 0;
  while (!models.empty()) {
    const size_t comma = models.find(',');
    std::string_view name = models.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    Frames these = frames;
    bool ready_at_once = false;
    const std::pair<std::string_view, Frames> kinds[] = {{kStaticSuffix, Frames::kLiveStatic},
                                                          {kNoiseSuffix, Frames::kLiveNoise}};
    // The suffixes combine, in any order ("SIM-M15D3:static:ready").
    for (bool stripped = true; stripped;) {
      stripped = false;
      if (name.ends_with(kReadySuffix)) {
        name.remove_suffix(kReadySuffix.size());
        ready_at_once = stripped = true;
      }
      for (const auto& [suffix, kind] : kinds) {
        if (!name.ends_with(suffix)) continue;
        name.remove_suffix(suffix.size());
        if (frames == Frames::kLive) these = kind;
        stripped = true;
      }
    }
    if (const Profile* profile = FindProfile(name)) {
      if (ready_at_once) {
        Profile quick = *profile;  // the camera keeps a copy
        quick.ready_delay_ms = 0;
        Plug(quick, these);
      } else {
        Plug(*profile, these);
      }
      ++plugged;
    }
    if (comma == std::string_view::npos) break;
    models.remove_prefix(comma + 1);
  }
  return plugged;
}

size_t Simulator::PlugFromEnvironment() {
  const char* list = std::getenv("OSTREL_SIMULATE");
  return list == nullptr ? 0 : PlugList(list, Frames::kLive);
}

const Simulator::Entry* Simulator::Find(const SimCamera& camera) const {
  for (const Entry& e : cameras_) {
    if (e.camera.get() == &camera) return &e;
  }
  return nullptr;
}

const std::string& Simulator::Path(const SimCamera& camera) const {
  static const std::string kNone;
  const Entry* e = Find(camera);
  return e != nullptr ? e->path : kNone;
}

SensorPersonality* Simulator::Personality(const SimCamera& camera) const {
  const Entry* e = Find(camera);
  return e != nullptr ? e->personality.get() : nullptr;
}

FrameStream* Simulator::Stream(const SimCamera& camera) const {
  const Entry* e = Find(camera);
  return e != nullptr ? e->stream.get() : nullptr;
}

bool Simulator::Unplug(const SimCamera& camera) { return backend_.Unplug(Path(camera)); }
bool Simulator::PlugBack(const SimCamera& camera) { return backend_.PlugBack(Path(camera)); }

uint32_t Simulator::UnknownRequests() const {
  uint32_t n = 0;
  for (const Entry& e : cameras_) n += e.camera->UnknownRequests();
  return n;
}

}  // namespace camsim

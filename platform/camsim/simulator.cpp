#include "camsim/simulator.h"

#include <cstdlib>

namespace camsim {

SimCamera& Simulator::Plug(const Profile& profile) {
  auto camera = std::make_shared<SimCamera>(profile);
  std::shared_ptr<SensorPersonality> personality;
  if (profile.sensor != nullptr) personality = std::make_shared<SensorPersonality>(camera);
  std::string path = personality ? backend_.Plug(personality) : backend_.Plug(camera);
  cameras_.push_back({camera, std::move(personality), std::move(path)});
  return *camera;
}

SimCamera* Simulator::Plug(std::string_view model) {
  const Profile* profile = FindProfile(model);
  return profile == nullptr ? nullptr : &Plug(*profile);
}

size_t Simulator::PlugList(std::string_view models) {
  size_t plugged = 0;
  while (!models.empty()) {
    const size_t comma = models.find(',');
    std::string_view name = models.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (Plug(name) != nullptr) ++plugged;
    if (comma == std::string_view::npos) break;
    models.remove_prefix(comma + 1);
  }
  return plugged;
}

size_t Simulator::PlugFromEnvironment() {
  const char* list = std::getenv("OSTREL_SIMULATE");
  return list == nullptr ? 0 : PlugList(list);
}

const std::string& Simulator::Path(const SimCamera& camera) const {
  static const std::string kNone;
  for (const Entry& e : cameras_) {
    if (e.camera.get() == &camera) return e.path;
  }
  return kNone;
}

SensorPersonality* Simulator::Personality(const SimCamera& camera) const {
  for (const Entry& e : cameras_) {
    if (e.camera.get() == &camera) return e.personality.get();
  }
  return nullptr;
}

bool Simulator::Unplug(const SimCamera& camera) { return backend_.Unplug(Path(camera)); }
bool Simulator::PlugBack(const SimCamera& camera) { return backend_.PlugBack(Path(camera)); }

uint32_t Simulator::UnknownRequests() const {
  uint32_t n = 0;
  for (const Entry& e : cameras_) n += e.camera->UnknownRequests();
  return n;
}

}  // namespace camsim

/*
 * Keeps the map of PCIe cards and the thread that watches them. The constructor fills the map
 * once, before the monitor exists; after that cards can only leave it. Each pass takes a card's
 * acquisition count, probes it, and builds or drops its PciCam. The pass counter ties this
 * together: a card marked for the latest pass counts as present, and both listing and release
 * compare against it.
 */
#include "pcie/pci_mngr.h"

#include "base/log/trace_log.h"
#include "pcie/pci_packets.h"
#include "pcie/protocol_constants.h"

namespace ostrel {

PciMngr::PciMngr(std::function<void()> change, pcie::Backend& backend, ModelTable& models)
    : change_(std::move(change)), backend_(backend), models_(models) {
  EnumPcie();
  if (!devices_.empty()) monitor_.Start([this] { Monitor(); }, win::ThreadOptions{}.WithName("pcimonitor"));
}

PciMngr::~PciMngr() {
  if (monitor_.Started()) {
    running_ = false;
    {
      // Setting stop_ under the mutex keeps the wake-up from falling between the monitor's check
      // of it and its sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wakeup_.NotifyAll();
    monitor_.Join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.clear();
}

void PciMngr::EnumPcie() {
  for (const pcie::InterfaceFiles& files : backend_.ListInterfaces()) {
    if (files.interface_path.size() > kMaxInterfacePath) continue;
    const pcie::OpenResult opened = backend_.Open(files.register_path);
    if (!opened.ok()) {
      OSTREL_TRACE_ERROR("%s: open, errno = %u", "EnumPcie", win::Win32ErrorFromErrno(opened.error));
      continue;
    }
    auto base = std::make_shared<PciBase>(IdFromPath(files.interface_path), files.interface_path, opened.handle,
                                          backend_);
    // The base owns the file from here: dropping it closes the file.
    if (base->id().empty() || base->id().size() > kMaxCardId) continue;
    OSTREL_TRACE("%s: id = %s", "PciBase", base->id().c_str());
    // The first card with an id wins; a duplicate's base dies at the end of this iteration and
    // closes its file.
    devices_.try_emplace(base->id(), PciEntry{base, nullptr});
  }
}

void PciMngr::Monitor() {
  while (running_) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wakeup_.WaitFor(lock, kMonitorWaitMs, [this] { return stop_; });
    }
    const uint32_t p = pass_.load();
    bool changed = false;
    std::vector<std::pair<std::string, std::shared_ptr<PciBase>>> cards;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The copied pointers let the probes run without the lock and keep a base alive if release
      // erases its entry meanwhile.
      for (const auto& [id, entry] : devices_) cards.emplace_back(id, entry.base);
    }
    for (const auto& [id, base] : cards) {
      if (!base->TryAcquire()) {
        // A held card counts as present without a probe. With p = 4 it is marked 5, the value
        // pass_ takes after this loop, while a silent card stays at 4 and falls behind.
        base->seen_pass = p + 1;
        continue;
      }
      uint8_t probe[8];
      size_t got = sizeof probe;
      const int32_t hr = base->waitres(pcie::kManifestRegister, probe, got);
      if (hr < 0 || got != sizeof probe) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = devices_.find(id);
        // Only the pass that drops the camera reports a change; later silent passes find none to
        // drop.
        if (it != devices_.end() && it->second.cam) {
          it->second.cam.reset();
          changed = true;
        }
      } else {
        base->seen_pass = p + 1;
        bool missing;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          auto it = devices_.find(id);
          missing = it != devices_.end() && !it->second.cam;
        }
        if (missing) {
          // Built outside the lock because it reads the description from the card; the entry is
          // then looked up again, as release may have erased it.
          auto cam = std::make_shared<PciCam>(base, models_);
          std::lock_guard<std::mutex> lock(mutex_);
          auto it = devices_.find(id);
          if (it != devices_.end()) it->second.cam = std::move(cam);
          changed = true;
        }
      }
      base->Release();
    }
    // Counted before the change call, so a listing made from that call is compared with this pass.
    pass_.fetch_add(1);
    if (changed && change_) change_();
  }
}

void PciMngr::EnumPciList(std::vector<CameraDevice>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t p = pass_.load();
  for (const auto& [id, entry] : devices_) {
    // A card whose description gave no model keeps its PciCam but is left out here.
    if (entry.base->seen_pass.load() >= p && entry.cam && entry.cam->model != nullptr)
      out.push_back(entry.cam->entry);
  }
}

std::shared_ptr<PciCam> PciMngr::getcam(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(id);
  return it != devices_.end() ? it->second.cam : nullptr;
}

void PciMngr::release(const std::string& id) {
  OSTREL_TRACE("%s: id = %s", "release", id.c_str());
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(id);
  if (it == devices_.end()) return;
  it->second.base->Release();
  // An entry goes only when its card missed the last completed pass; it is not enumerated again,
  // so the id stays unknown from then on.
  if (it->second.base->seen_pass.load() < pass_.load()) {
    OSTREL_TRACE("%s: erase, id = %s", "release", id.c_str());
    devices_.erase(it);
  }
}

size_t PciMngr::card_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return devices_.size();
}

}  // namespace ostrel

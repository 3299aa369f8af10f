// The PCIe manager: one entry per card found at start (register file open for the
// library's life), and the monitor thread that every 3000 ms probes the idle cards,
// builds or drops their PciCam and reports changes.
//
// Lock: `mutex_` guards the device map and the PciCam pointers in it; it is never
// held while a register file is used or the change callable runs. A card's register
// file is used by whoever holds its acquisition count (the monitor's probe or an
// open camera).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/model_table.h"
#include "ostrel.h"
#include "pcie/pci_backend.h"
#include "pcie/pci_base.h"
#include "pcie/pci_cam.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace ostrel {

inline constexpr uint32_t kMonitorWaitMs = 3000;
// Interface paths longer than this do not fit the narrow conversion; such cards are
// skipped like ids that are too long.
inline constexpr size_t kMaxInterfacePath = 259;
inline constexpr size_t kMaxCardId = 63;

class PciMngr {
 public:
  // Enumerates the cards; starts the monitor only when one was found.
  PciMngr(std::function<void()> change, pcie::Backend& backend, ModelTable& models);
  // The shut-down: stops the monitor, then drops every entry.
  ~PciMngr();
  PciMngr(const PciMngr&) = delete;
  PciMngr& operator=(const PciMngr&) = delete;

  // Appends the entries of the listed cameras, in id order.
  void EnumPciList(std::vector<CameraDevice>& out);
  std::shared_ptr<PciCam> getcam(const std::string& id);
  // A camera on card `id` was closed.
  void release(const std::string& id);

  uint32_t pass() const { return pass_.load(); }
  bool has_monitor() const { return monitor_.Started(); }
  size_t card_count();

 private:
  struct PciEntry {
    std::shared_ptr<PciBase> base;
    std::shared_ptr<PciCam> cam;
  };

  void EnumPcie();
  void Monitor();

  std::function<void()> change_;
  pcie::Backend& backend_;
  ModelTable& models_;
  std::atomic<bool> running_{true};
  std::atomic<uint32_t> pass_{0};
  std::mutex mutex_;
  win::ConditionVariable wakeup_;
  bool stop_ = false;  // under mutex_
  std::map<std::string, PciEntry> devices_;
  win::Thread monitor_;
};

}  // namespace ostrel

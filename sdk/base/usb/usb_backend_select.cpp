#include "base/usb/usb_backend_select.h"

#include <atomic>
#include <memory>

#include "camsim/simulator.h"
#include "usb/libusb_backend.h"

namespace ostrel {
namespace {

// Simulated devices first: their paths never match a real device's.
class CompositeBackend final : public usb::Backend {
 public:
  CompositeBackend() : real_(usb::MakeLibusbBackend()) {
    simulator_ = std::make_unique<camsim::Simulator>();
    if (simulator_->PlugFromEnvironment() == 0) simulator_.reset();
  }
  std::vector<usb::DeviceInfo> Enumerate(uint16_t vendor_id) override {
    std::vector<usb::DeviceInfo> out;
    if (simulator_) out = simulator_->backend().Enumerate(vendor_id);
    for (auto& info : real_->Enumerate(vendor_id)) out.push_back(std::move(info));
    return out;
  }
  uint32_t Open(const std::string& path, std::unique_ptr<usb::Device>& out) override {
    if (simulator_) {
      const uint32_t e = simulator_->backend().Open(path, out);
      if (e != ERROR_FILE_NOT_FOUND) return e;
    }
    return real_->Open(path, out);
  }
  uint32_t Replug(const std::string& path) override {
    if (simulator_) {
      const uint32_t e = simulator_->backend().Replug(path);
      if (e != ERROR_FILE_NOT_FOUND) return e;
    }
    return real_->Replug(path);
  }

 private:
  std::unique_ptr<usb::Backend> real_;
  std::unique_ptr<camsim::Simulator> simulator_;
};

std::atomic<usb::Backend*> g_testing_backend{nullptr};

}  // namespace

usb::Backend& UsbBackend() {
  if (usb::Backend* b = g_testing_backend.load()) return *b;
  // Never destroyed: devices may still be closed during process exit.
  static CompositeBackend* backend = new CompositeBackend();
  return *backend;
}

void SetUsbBackendForTesting(usb::Backend* backend) { g_testing_backend.store(backend); }

}  // namespace ostrel

/*
 * Picks the USB back end and puts simulated and real devices behind one interface. UsbBackend
 * returns the testing override if set, otherwise a composite created under the mutex. To open or
 * replug a path, the composite asks the simulator first and turns to libusb only on
 * ERROR_FILE_NOT_FOUND.
 */
#include "base/usb/usb_backend_select.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "camsim/simulator.h"
#include "usb/libusb_backend.h"

namespace ostrel {
namespace {

// Simulated devices first: their paths never match a real device's.
class CompositeBackend final : public usb::Backend {
 public:
  CompositeBackend() : real_(usb::MakeLibusbBackend()) {
    simulator_ = std::make_unique<camsim::Simulator>();
    // With nothing plugged the simulator is dropped; a null simulator_ then sends every call
    // straight to libusb.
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
      // Success and other errors are both final: a simulated device that fails to open is not
      // tried on libusb.
      if (e != ERROR_FILE_NOT_FOUND) return e;
    }
    return real_->Open(path, out);
  }
  uint32_t Replug(const std::string& path) override {
    const uint32_t e = ReplugSimulated(path);
    return e != ERROR_FILE_NOT_FOUND ? e : real_->Replug(path);
  }
  uint32_t ReplugSimulated(const std::string& path) {
    return simulator_ ? simulator_->backend().Replug(path) : ERROR_FILE_NOT_FOUND;
  }

 private:
  std::unique_ptr<usb::Backend> real_;
  std::unique_ptr<camsim::Simulator> simulator_;
};

std::atomic<usb::Backend*> g_testing_backend{nullptr};
std::atomic<SensorLayoutLookup> g_sensor_layout{nullptr};

bool ChartLayoutOf(uint16_t vendor_id, uint16_t product_id, camsim::ChartLayout* layout) {
  const SensorLayoutLookup lookup = g_sensor_layout.load();
  bool mono = false;
  uint32_t code = 0;
  if (lookup == nullptr || !lookup(vendor_id, product_id, &mono, &code)) return false;
  layout->mono = mono;
  // For a mono sensor cfa keeps the value the caller had in it.
  if (!mono) layout->cfa = code;
  return true;
}

// Not a static object: devices may still be closed during process exit, after static
// destructors; the unload step releases it once no device is open.
std::mutex g_backend_mutex;
CompositeBackend* g_backend = nullptr;  // guarded by g_backend_mutex

}  // namespace

usb::Backend& UsbBackend() {
  if (usb::Backend* b = g_testing_backend.load()) return *b;
  std::lock_guard lock(g_backend_mutex);
  if (g_backend == nullptr) g_backend = new CompositeBackend();
  return *g_backend;
}

uint32_t ReplugSimulatedDevice(const std::string& path) {
  // While an override is set, the composite and its simulator are out of use, so no path matches.
  if (g_testing_backend.load() != nullptr) return ERROR_FILE_NOT_FOUND;
  (void)UsbBackend();
  // UsbBackend takes this non-recursive mutex itself, so it must be called before the lock here.
  std::lock_guard lock(g_backend_mutex);
  return g_backend->ReplugSimulated(path);
}

void ReleaseUsbBackend() {
  CompositeBackend* backend = nullptr;
  {
    std::lock_guard lock(g_backend_mutex);
    // Only the detaching needs the lock; the destructor runs after it is released.
    backend = std::exchange(g_backend, nullptr);
  }
  delete backend;
}

void SetUsbBackendForTesting(usb::Backend* backend) { g_testing_backend.store(backend); }

void SetSimulatedSensorLayout(SensorLayoutLookup lookup) {
  // Stored before the callback is registered, so ChartLayoutOf already finds the new lookup when
  // first called.
  g_sensor_layout.store(lookup);
  camsim::SetChartLayoutLookup(lookup != nullptr ? &ChartLayoutOf : nullptr);
}

}  // namespace ostrel

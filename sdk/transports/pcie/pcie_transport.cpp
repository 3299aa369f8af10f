/*
 * Starts the library's single PCIe manager, hands it to the listing and opening code, and shuts it
 * down again. The manager is created under a mutex and published through an atomic pointer, so
 * listing and opening read it without the lock and find nothing before the start or after the
 * shut-down. The row registered for '|' leads the camera object to these functions.
 */
#include "pcie/pcie_transport.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"
#include "description/impl_feature_cam.h"
#include "device/transport_roads.h"
#include "pcie/pci_impl.h"
#include "pcie/pci_mngr.h"

namespace ostrel {
namespace {

std::mutex g_mutex;  // guards the manager's start and shut-down
// Only the test reset sets this back to 0. After a normal shut-down a further start still answers
// 1 and creates nothing.
std::atomic<int32_t> g_init_calls{0};
// Owned from StartPci to FiniPci; a plain pointer so that static destruction never
// runs the shut-down (the unload step does, while the back end still exists).
PciMngr* g_manager = nullptr;
std::atomic<PciMngr*> g_current{nullptr};

using ImplPci = ImplFeatureCam<PciImpl>;

constexpr TransportRoad kPciRoad{'|', 2, &new_pcicam, &EnumPciList, &FiniPci};

}  // namespace

PciMngr* PciManager() { return g_current.load(); }

int32_t StartPci(void (*callback)(void*), void* context, pcie::Backend& backend, ModelTable& models) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_init_calls.fetch_add(1) != 0) return 1;
  OSTREL_TRACE("%s", "pcicam_init");
  std::function<void()> change;
  // With no callback the function stays empty, and the manager receives it like that.
  if (callback != nullptr) change = [callback, context] { callback(context); };
  g_manager = new PciMngr(std::move(change), backend, models);
  g_current = g_manager;
  return 0;
}

void FiniPci() {
  std::unique_ptr<PciMngr> manager;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_manager == nullptr) return;
    OSTREL_TRACE("%s", "pcicam_fini");
    // Unpublishing comes before destruction, so a new listing or opening no longer finds the
    // manager.
    g_current = nullptr;
    manager.reset(g_manager);
    g_manager = nullptr;
  }
  // Destroyed outside the mutex, so its shut-down does not run with the lock held, and before the
  // back end that it uses.
  manager.reset();
  // The cards are closed with the manager; the back end it used goes too.
  pcie::ReleasePciBackend();
}

void EnumPciList(std::vector<CameraDevice>& list) {
  if (PciMngr* m = g_current.load()) m->EnumPciList(list);
}

ICam* new_pcicam(const std::string& id, const std::string& params) {
  PciMngr* manager = g_current.load();
  if (manager == nullptr || id.empty() || id.front() != '|') return nullptr;
  const std::string card = id.substr(1, 259);
  std::shared_ptr<PciCam> cam = manager->getcam(card);
  if (!cam || cam->model == nullptr) return nullptr;
  const ModelRecord* record = Models().FindByInfo(cam->model);
  if (record == nullptr) return nullptr;
  OSTREL_TRACE("%s: sn = %s, model = %s", "new_pcicam", cam->description->device_id().c_str(), cam->model->name);
  auto config = std::make_unique<Implcfg>(cam->model->name, params);
  // Clears the mark first, so that the check in the handler speaks of this construction only.
  BaseImpl::ResetConfigTaken();
  ImplPci* camera = nullptr;
  try {
    camera = new ImplPci(cam->model, config.get(), cam, record, config.get(),
                         [manager](const std::string& card_id) { manager->release(card_id); });
  } catch (...) {
    // If the base class had already taken the configuration when a later part threw, its
    // destructor has freed it; letting go here prevents a second delete. Otherwise the unique_ptr
    // frees it.
    if (BaseImpl::TookConfigOnThisThread(config.get())) (void)config.release();
    throw;
  }
  config.release();  // the handle owns it
  OSTREL_TRACE("%s: h = %p", "new_pcicam", static_cast<void*>(camera));
  return static_cast<ICam*>(camera);
}

void RegisterPciTransport() { RegisterTransport(&kPciRoad); }

void ResetPciForTesting() {
  FiniPci();
  g_init_calls = 0;
}

}  // namespace ostrel

extern "C" OSTREL_API int32_t DllInitPci(void (*callback)(void*), void* context) {
  try {
    return ostrel::StartPci(callback, context, pcie::PciBackend(), ostrel::Models());
  } catch (...) {
    // An exception must not cross the C interface, so it becomes a failure code.
    return int32_t(0x8000FFFFu);
  }
}

#include "gentl/gentl_transport.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"
#include "description/impl_feature_cam.h"
#include "device/transport_roads.h"
#include "gentl/tl_impl.h"
#include "gentl/tl_mngr.h"

namespace ostrel {
namespace {

// Identifiers this long do not fit the narrow conversion of the open.
constexpr size_t kMaxOpenIdentifier = 259;

std::mutex g_tl_mutex;  // guards the manager's start and shut-down
std::atomic<int32_t> g_tl_init_calls{0};
// Owned from tlcam_init to tlcam_fini; a plain pointer so that static destruction
// never runs the shut-down (the unload step does).
TLMngr* g_tl_manager = nullptr;
std::atomic<TLMngr*> g_tl_current{nullptr};

using ImplTL = ImplFeatureCam<TLImpl>;

constexpr TransportRoad kGentlRoad{'^', 3, &new_tlcam, &EnumTL, &tlcam_fini};

}  // namespace

TLMngr* TLManager() { return g_tl_current.load(); }

int32_t tlcam_init(const std::vector<std::string>& paths, std::function<void()> change) {
  std::lock_guard<std::mutex> lock(g_tl_mutex);
  if (g_tl_init_calls.fetch_add(1) != 0) return 1;
  OSTREL_TRACE("%s", "tlcam_init");
  if (paths.empty()) return 0;
  g_tl_manager = new TLMngr(paths, std::move(change), Models());
  g_tl_current = g_tl_manager;
  return 0;
}

void tlcam_fini() {
  std::unique_ptr<TLMngr> manager;
  {
    std::lock_guard<std::mutex> lock(g_tl_mutex);
    if (g_tl_manager == nullptr) return;
    OSTREL_TRACE("%s", "tlcam_fini");
    g_tl_current = nullptr;
    manager.reset(g_tl_manager);
    g_tl_manager = nullptr;
  }
}

void EnumTL(std::vector<CameraDevice>& list) {
  if (TLMngr* m = g_tl_current.load()) m->EnumTL(list);
}

ICam* new_tlcam(const std::string& id, const std::string& params) {
  TLMngr* manager = g_tl_current.load();
  if (manager == nullptr || id.empty() || id.front() != '^') return nullptr;
  if (id.size() > kMaxOpenIdentifier) {
    OSTREL_TRACE_ERROR("%s: id too long, %u", "new_tlcam", unsigned(id.size()));
    return nullptr;
  }
  std::shared_ptr<TLCam> cam = manager->FindTLCam(id);
  if (!cam || cam->record == nullptr) return nullptr;
  OSTREL_TRACE("%s: sn = %s, model = %s", "new_tlcam", cam->description->device_id().c_str(), cam->model->name);
  auto config = std::make_unique<Implcfg>(cam->model->name, params);
  BaseImpl::ResetConfigTaken();
  ImplTL* camera = nullptr;
  try {
    camera = new ImplTL(cam->model, config.get(), cam, cam->record, config.get());
  } catch (...) {
    if (BaseImpl::TookConfigOnThisThread(config.get())) (void)config.release();
    throw;
  }
  config.release();  // the handle owns it
  OSTREL_TRACE("%s: h = %p", "new_tlcam", static_cast<void*>(camera));
  return static_cast<ICam*>(camera);
}

void RegisterGentlTransport() { RegisterTransport(&kGentlRoad); }

void ResetGentlForTesting() {
  tlcam_fini();
  g_tl_init_calls = 0;
}

}  // namespace ostrel

extern "C" OSTREL_API int32_t DllInitTL(const char* const* producers, void (*callback)(void*), void* context) {
  try {
    std::vector<std::string> paths;
    for (size_t i = 0; producers != nullptr && producers[i] != nullptr && producers[i][0] != '\0'; ++i)
      paths.emplace_back(producers[i]);
    std::function<void()> change;
    if (callback != nullptr) change = [callback, context] { callback(context); };
    return ostrel::tlcam_init(paths, std::move(change));
  } catch (...) {
    return int32_t(0x8000FFFFu);
  }
}

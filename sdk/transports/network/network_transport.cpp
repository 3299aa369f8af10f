#include "network/network_transport.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"
#include "device/transport_roads.h"
#include "base/config/implcfg.h"
#include "catalogue/model_record.h"
#include "network/gcam.h"
#include "network/impl_g.h"
#include "network/gmngr.h"
#include "network/simulated_network.h"
#include "device/camera/text_field.h"
#include "win/clock.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

std::mutex g_mutex;  // guards later gige_init calls and gige_fini
std::atomic<uint32_t> g_first_request{0};  // tick of the first start request; 0: never
std::atomic<GMngr*> g_manager{nullptr};
// '~' and a sid of at most 255 bytes, or a serial number: longer ids name no camera.
constexpr size_t kMaxGigeId = 271;

// The camera object of a listed network camera ('~' and its sid or serial number),
// or null without manager or camera.
ICam* new_gcam(const std::string& id, const std::string& params) {
  GMngr* manager = g_manager.load();
  if (manager == nullptr || id.empty() || id.front() != '~' || id.size() > kMaxGigeId) return nullptr;
  std::shared_ptr<GCam> cam = manager->LookupGCam(id);
  if (!cam || cam->model_record == nullptr) return nullptr;
  const DiscoveryRecord& d = cam->record();
  OSTREL_TRACE("%s: sid = %s, oem = %s, model = %s", "new_gcam", d.sid.c_str(), d.oem.c_str(), d.model.c_str());
  const ModelRecord* model = cam->model_record;
  auto config = std::make_unique<Implcfg>(model->info.name != nullptr ? model->info.name : "", params);
  BaseImpl::ResetConfigTaken();
  ImplG* camera = nullptr;
  try {
    camera = new ImplG(cam, &d, model, config.get());
  } catch (...) {
    if (BaseImpl::TookConfigOnThisThread(config.get())) (void)config.release();
    throw;
  }
  config.release();  // the handle owns it
  OSTREL_TRACE("%s: h = %p", "new_gcam", static_cast<void*>(camera));
  return static_cast<ICam*>(camera);
}

void EnumGigeRow(std::vector<CameraDevice>& list) { EnumGige(list); }



// A dotted address as the host-order word the identity record holds; 0 when empty.
uint32_t HostOrder(const std::string& dotted) {
  in_addr a{};
  return dotted.empty() || ::inet_pton(AF_INET, dotted.c_str(), &a) != 1 ? 0 : ntohl(a.s_addr);
}

}  // namespace

GMngr* GigeManager() { return g_manager.load(); }

int32_t gige_init(std::function<void()> callback) {
  uint32_t never = 0;
  if (g_first_request.compare_exchange_strong(never, std::max<uint32_t>(win::TickCount(), 1))) {
    std::lock_guard lock(g_mutex);
    OSTREL_TRACE("%s", "gige_init");
    OSTREL_TRACE("%s: resendTrigger = %hu, timeout = %hu, retry = %hu", "ginit",
                 g_options.gvcp_resend_trigger, g_options.gvcp_timeout, g_options.gvcp_retry);
    StartSimulatedNetworkCameras();
    g_manager = new GMngr(std::move(callback), Models());
    return 0;
  }
  std::lock_guard lock(g_mutex);
  GMngr* manager = g_manager.load();
  return manager != nullptr && manager->InstallCallback(std::move(callback)) ? 0 : 1;
}

void gige_fini() {
  std::unique_ptr<GMngr> manager;
  {
    std::lock_guard lock(g_mutex);
    if (g_manager.load() == nullptr) return;
    OSTREL_TRACE("%s", "gige_fini");
    manager.reset(g_manager.exchange(nullptr));
  }
  manager.reset();
  StopSimulatedNetworkCameras();
}

void EnumGige(std::vector<CameraDevice>& list) {
  if (GMngr* m = g_manager.load()) m->EnumGige(list);
}

std::shared_ptr<GCam> FindGCam(const char* id) {
  GMngr* m = g_manager.load();
  if (m == nullptr || id == nullptr || id[0] != '~' || std::strlen(id) > kMaxGigeId) return nullptr;
  return m->LookupGCam(id);
}

int32_t GetGigeCamLabel(const char* id, char* label, size_t size) {
  GMngr* m = g_manager.load();
  if (m == nullptr) return E_UNEXPECTED;
  if (id == nullptr || std::strlen(id) > kMaxGigeId) return E_INVALIDARG;
  return m->GetGigeCamLabel(id, label, size);
}

int32_t GigeCameraName(const char* id, char name[64]) {
  GMngr* m = g_manager.load();
  if (m == nullptr) return E_UNEXPECTED;
  const auto cam = FindGCam(id);
  if (!cam) return E_INVALIDARG;
  char (&field)[64] = *reinterpret_cast<char(*)[64]>(name);
  CopyTextField(field, m->NameOf(*cam));
  return 0;
}

void RegisterGigeTransport() {
  static constexpr TransportRoad kGigeRoad{'~', 1, &new_gcam, &EnumGigeRow, &gige_fini, &GetGigeCamLabel,
                                           &GigeCameraName};
  RegisterTransport(&kGigeRoad);
}

}  // namespace ostrel

extern "C" {

OSTREL_API int32_t DllGigeEnable(void (*function)(void* context), void* context) {
  try {
    std::function<void()> callback;
    if (function != nullptr) callback = [function, context] { function(context); };
    return ostrel::gige_init(std::move(callback));
  } catch (...) {
    return E_UNEXPECTED;
  }
}

OSTREL_API int32_t Ostrel_GigeEnable(void (*function)(void* context), void* context) {
  return DllGigeEnable(function, context);
}

OSTREL_API HRESULT DllGigeWriteId(const char* camId, const char* key, uint32_t length, const void* data) {
  using namespace ostrel;
  try {
    OSTREL_TRACE("%s: %s, %s, %u, %p", "DllGigeWriteId", camId ? camId : "", key ? key : "", length, data);
    if (camId == nullptr || camId[0] == '\0' || key == nullptr) return E_INVALIDARG;
    if (data == nullptr) return E_POINTER;
    const auto cam = FindGCam(camId);
    if (!cam) return E_INVALIDARG;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The camera's answer can take longer than a plain command's: it rewrites itself.
    constexpr uint16_t kExtraMs = 40;
    if (std::strcmp(key, "mac") == 0 && length == 6) return GCamPutData(cam, gige::kParaMac, bytes, 6, kExtraMs);
    if (std::strcmp(key, "ip") == 0 && length == kIpRecordSize) {
      return GCamPutData(cam, gige::kParaIpConfig, bytes, kIpRecordSize, kExtraMs);
    }
    return E_INVALIDARG;
  } catch (...) {
    return E_FAIL;
  }
}

OSTREL_API HRESULT DllGigeReadId(const char* camId, const char* key, uint32_t length, void* out) {
  using namespace ostrel;
  try {
    OSTREL_TRACE("%s: %s, %s, %u, %p", "DllGigeReadId", camId ? camId : "", key ? key : "", length, out);
    if (camId == nullptr || camId[0] == '\0' || key == nullptr) return E_INVALIDARG;
    if (out == nullptr) return E_POINTER;
    const auto cam = FindGCam(camId);
    if (!cam) return E_INVALIDARG;
    const DiscoveryRecord& r = cam->record();
    auto* bytes = static_cast<uint8_t*>(out);
    if (std::strcmp(key, "mac") == 0 && length > 5) {
      std::memcpy(bytes, r.mac.data(), 6);
      return 6;
    }
    if (std::strcmp(key, "ip") == 0 && length >= 49) {
      uint8_t record[49] = {};
      record[0] = r.ip_config;
      const uint32_t words[3] = {HostOrder(r.ip), HostOrder(r.further1), HostOrder(r.further2)};
      for (size_t i = 0; i < 3; ++i) {
        for (size_t b = 0; b < 4; ++b) record[1 + 16 * i + b] = uint8_t(words[i] >> (8 * b));
      }
      std::memcpy(bytes, record, sizeof record);
      return 49;
    }
    return E_INVALIDARG;
  } catch (...) {
    return E_FAIL;
  }
}

}  // extern "C"

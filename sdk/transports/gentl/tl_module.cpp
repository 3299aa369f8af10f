#include "gentl/tl_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log/trace_log.h"
#include "device/camera/text_field.h"
#include "gentl/getxml.h"
#include "gentl/gentl_port.h"

namespace ostrel {
namespace {

constexpr size_t kDeviceIdBuffer = 256;

}  // namespace

bool TLInterface::TryTake() {
  int32_t v = semaphore.load();
  while (v > 0) {
    if (semaphore.compare_exchange_weak(v, v - 1)) return true;
  }
  return false;
}

TLCam::TLCam(std::string identifier, std::shared_ptr<TLInterface> iface, TLModule* owner)
    : TLCamBase(std::move(identifier), std::move(iface)), module(owner) {
  OSTREL_TRACE("%s: id = %s", "TLCam", id.c_str());
}

TLCam::~TLCam() { OSTREL_TRACE("%s: id = %s", "~TLCam", id.c_str()); }

std::string CameraIdentifier(uint32_t module_index, const std::string& device_id) {
  char text[sizeof(CameraDevice::id)];
  const int n = std::snprintf(text, sizeof text, "^%u^%s", unsigned(uint8_t(module_index)), device_id.c_str());
  if (n < 0 || size_t(n) >= sizeof text) return {};
  return text;
}

TLModule::TLModule(uint32_t module_index, std::string producer_path, void* producer, const GenTLFunctions& table,
                   TL_HANDLE system_handle, std::vector<std::shared_ptr<TLInterface>> opened)
    : index(module_index),
      path(std::move(producer_path)),
      active_silicon(IsActiveSiliconProducer(path)),
      itk(IsItkProducer(path)),
      f(table),
      library(producer),
      system(system_handle),
      interfaces(std::move(opened)) {
  OSTREL_TRACE("%s", "TLModule");
}

TLModule::~TLModule() {
  OSTREL_TRACE("%s", "~TLModule");
  {
    std::lock_guard<std::mutex> lock(mutex);
    devices.clear();
  }
  // Frame-grabber producers are never closed (they do not survive it).
  if (frame_grabber()) return;
  for (const auto& i : interfaces) f.IFClose(i->handle);
  f.TLClose(system);
  f.GCCloseLib();
}

bool TLModule::loopiface(ModelTable& models) {
  const uint32_t next = pass.load() + 1;
  bool changed = false;
  const auto keep = [&](const TLInterface* iface) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [id, entry] : devices)
      if (entry->interface.get() == iface) entry->seen_pass.exchange(next);
  };
  for (const std::shared_ptr<TLInterface>& iface : interfaces) {
    // CameraLink devices cannot be re-enumerated without disturbing them: the first
    // pass lists them for good.
    if (next > 1 && iface->tl_type == "CL") {
      keep(iface.get());
      continue;
    }
    if (!iface->TryTake()) {
      keep(iface.get());
      continue;
    }
    GC_ERROR e = f.IFUpdateDeviceList(iface->handle, nullptr, GENTL_INFINITE);
    uint32_t count = 0;
    if (e < 0) {
      OSTREL_TRACE_ERROR("%s: IFUpdateDeviceList, err = %d", "loopiface", e);
    } else if ((e = f.IFGetNumDevices(iface->handle, &count)) < 0) {
      OSTREL_TRACE_ERROR("%s: IFGetNumDevices, err = %d", "loopiface", e);
      count = 0;
    }
    count = std::min(count, kMaxListed);
    for (uint32_t i = 0; i < count; ++i) {
      char id[kDeviceIdBuffer] = {};
      size_t size = sizeof id;
      e = f.IFGetDeviceID(iface->handle, i, id, &size);
      if (e < 0) {
        OSTREL_TRACE_ERROR("%s: IFGetDeviceID, err = %d", "loopiface", e);
        continue;
      }
      // Only the bytes asked for are the producer's answer, whatever size it reports;
      // an id without its end there is too long for an identifier and newcam drops it.
      const size_t length = strnlen(id, std::min(size, sizeof id));
      if (newcam(models, iface, std::string(id, length), next)) changed = true;
    }
    iface->Give();
  }
  pass.exchange(next);
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = devices.begin(); it != devices.end();) {
    if (it->second->seen_pass.load() < next) {
      it = devices.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  return changed;
}

bool TLModule::newcam(ModelTable& models, const std::shared_ptr<TLInterface>& iface, const std::string& device_id,
                      uint32_t next) {
  const std::string id = CameraIdentifier(index, device_id);
  if (id.empty()) {
    // It could not be enumerated nor opened by its identifier.
    OSTREL_TRACE_ERROR("%s: id too long, %.64s", "newcam", device_id.c_str());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = devices.find(id);
    if (it != devices.end()) {
      it->second->seen_pass.exchange(next);
      return false;
    }
  }
  DEV_HANDLE device = nullptr;
  PORT_HANDLE port = nullptr;
  std::shared_ptr<TLCam> cam;
  GC_ERROR e = f.IFOpenDevice(iface->handle, device_id.c_str(), DEVICE_ACCESS_READONLY, &device);
  if (e < 0) {
    OSTREL_TRACE_ERROR("%s: IFOpenDevice, err = %d", "newcam", e);
    device = nullptr;
  } else if ((e = f.DevGetPort(device, &port)) < 0) {
    OSTREL_TRACE_ERROR("%s: DevGetPort, err = %d", "newcam", e);
    port = nullptr;
  }
  if (port != nullptr) cam = BuildCam(models, iface, id, device, port);
  // Opened again, exclusively, when the caller opens the camera.
  if (device != nullptr) f.DevClose(device);
  std::lock_guard<std::mutex> lock(mutex);
  if (cam) {
    cam->seen_pass.exchange(next);
    devices[id] = cam;
    return true;
  }
  // Tried again next pass; the placeholder leaves at the end of this one.
  devices[id] = std::make_shared<TLCamBase>(id, iface);
  return false;
}

std::shared_ptr<TLCam> TLModule::BuildCam(ModelTable& models, const std::shared_ptr<TLInterface>& iface,
                                          const std::string& id, DEV_HANDLE device, PORT_HANDLE port) {
  const std::string text = getxml(f, port);
  if (text.empty()) return nullptr;
  auto description = std::make_shared<TLDevXml>(text, GenTLPortRead(f, port));
  std::shared_ptr<TLXml> module_description;
  if (frame_grabber()) {
    const std::string module_text = getxml(f, device);
    module_description = std::make_shared<TLXml>(module_text, kModuleFeatures);
  }
  if (description->status() < 0) return nullptr;
  auto cam = std::make_shared<TLCam>(id, iface, this);
  std::snprintf(cam->entry.id, sizeof cam->entry.id, "%s", id.c_str());
  const ModelRecord* record = models.FindByClass(description->model_name());
  if (record == nullptr) record = models.AppendRuntimeModel(description->model(), description->HasHdrFormat());
  if (record == nullptr) {
    OSTREL_TRACE_ERROR("%s: no model record, id = %s", "TLCam", id.c_str());
    return nullptr;
  }
  cam->record = record;
  cam->model = &record->info;
  cam->entry.model = cam->model;
  CopyTextField(cam->entry.displayname, cam->model->name);
  cam->description = std::move(description);
  cam->module_description = std::move(module_description);
  return cam;
}

void TLModule::Enum(std::vector<CameraDevice>& list) {
  std::lock_guard<std::mutex> lock(mutex);
  const uint32_t p = pass.load();
  for (const auto& [id, entry] : devices) {
    const auto* cam = dynamic_cast<const TLCam*>(entry.get());
    if (cam != nullptr && cam->model != nullptr && entry->seen_pass.load() >= p) list.push_back(cam->entry);
  }
}

std::shared_ptr<TLCam> TLModule::Find(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = devices.find(id);
  if (it == devices.end()) return nullptr;
  return std::dynamic_pointer_cast<TLCam>(it->second);
}

void TLModule::Release(const TLCam& cam) {
  OSTREL_TRACE("%s: id = %s", "release", cam.id.c_str());
  cam.interface->Give();
  std::lock_guard<std::mutex> lock(mutex);
  auto it = devices.find(cam.id);
  if (it != devices.end() && it->second->seen_pass.load() < pass.load()) {
    OSTREL_TRACE("%s: erase, id = %s", "release", cam.id.c_str());
    devices.erase(it);
  }
}

}  // namespace ostrel

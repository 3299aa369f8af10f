#include "varnix_calls.h"

#include <cstring>

namespace kestrix::camera {

namespace {

template <class F>
F Bind(const VarnixCalls::Resolver& entry, const char* name) {
  return entry ? reinterpret_cast<F>(entry(name)) : nullptr;
}

HVarnix AsHandle(void* handle) { return static_cast<HVarnix>(handle); }

std::optional<FrameSize> Present(int32_t hr, int32_t width, int32_t height) {
  if (hr < 0 || width <= 0 || height <= 0) return std::nullopt;
  return FrameSize{width, height};
}

std::optional<FrameSize> SizeOf(int32_t (*size)(HVarnix, int32_t*, int32_t*), void* handle) {
  if (size == nullptr || handle == nullptr) return std::nullopt;
  int32_t w = 0, h = 0;
  return Present(size(AsHandle(handle), &w, &h), w, h);
}

}  // namespace

const VarnixParamInfo* VarnixEntry(const VarnixDeviceInfo& device, int64_t id) {
  return id >= 0 && id < int64_t(std::size(device.params)) ? &device.params[id] : nullptr;
}

VarnixCalls::VarnixCalls(const Resolver& entry)
    : getDevice_(Bind<decltype(getDevice_)>(entry, "get_Device")),
      getPara_(Bind<decltype(getPara_)>(entry, "get_Para")),
      putPara_(Bind<decltype(putPara_)>(entry, "put_Para")),
      getSize_(Bind<decltype(getSize_)>(entry, "get_Size")),
      getCapSize_(Bind<decltype(getCapSize_)>(entry, "get_CapSize")),
      getSizeById_(Bind<decltype(getSizeById_)>(entry, "get_Size_ById")) {}

const VarnixDeviceInfo* VarnixCalls::Device(void* handle) const {
  return getDevice_ != nullptr && handle != nullptr ? getDevice_(AsHandle(handle)) : nullptr;
}

bool VarnixCalls::CopyDevice(void* handle, VarnixDeviceInfo& out) const {
  const VarnixDeviceInfo* device = Device(handle);
  if (device == nullptr) return false;
  std::memcpy(static_cast<void*>(&out), device, sizeof out);
  return true;
}

std::optional<int32_t> VarnixCalls::GetPara(void* handle, int32_t id) const {
  int32_t value = 0;
  if (getPara_ == nullptr || handle == nullptr || getPara_(AsHandle(handle), id, &value) < 0) return std::nullopt;
  return value;
}

void VarnixCalls::PutPara(void* handle, int32_t id, int32_t value) const {
  if (putPara_ != nullptr && handle != nullptr) putPara_(AsHandle(handle), id, value);
}

std::optional<FrameSize> VarnixCalls::GetSize(void* handle) const { return SizeOf(getSize_, handle); }
std::optional<FrameSize> VarnixCalls::GetCapSize(void* handle) const { return SizeOf(getCapSize_, handle); }

std::optional<FrameSize> VarnixCalls::GetSizeById(const VarnixDeviceInfo& device, int32_t index) const {
  if (getSizeById_ == nullptr) return std::nullopt;
  int32_t w = 0, h = 0;
  return Present(getSizeById_(&device, index, &w, &h), w, h);
}

}  // namespace kestrix::camera

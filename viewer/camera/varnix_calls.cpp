/*
 * Binds the library's functions by name once, in the constructor, and wraps each so that callers
 * never handle a null function pointer or a raw result code. Calls on a camera handle check both
 * the function and the handle first; calls on a device block check only the function, since the
 * block is a reference. Reads turn a negative result into an empty optional, and writes drop the
 * result. The helpers in the unnamed namespace hold these checks for the sizes and the on/off
 * settings.
 */
#include "varnix_calls.h"

#include <algorithm>
#include <cstring>

namespace kestrix::camera {

namespace {

// The cast cannot be checked by the compiler: the name must belong to a function of exactly type
// F. An empty resolver gives null, as an unknown name does.
template <class F>
F Bind(const VarnixCalls::Resolver& entry, const char* name) {
  return entry ? reinterpret_cast<F>(entry(name)) : nullptr;
}

HVarnix AsHandle(void* handle) { return static_cast<HVarnix>(handle); }

// A size counts only if the call succeeded and both sides are positive, so 1920 by 0 is reported
// as no size.
std::optional<FrameSize> Present(int32_t hr, int32_t width, int32_t height) {
  if (hr < 0 || width <= 0 || height <= 0) return std::nullopt;
  return FrameSize{width, height};
}

// No answer is kept apart from "off": an empty optional means the setting could not be read, false
// that the camera reported 0.
std::optional<bool> Switch(int32_t (*get)(HVarnix, int32_t*), void* handle) {
  int32_t on = 0;
  if (get == nullptr || handle == nullptr || get(AsHandle(handle), &on) < 0) return std::nullopt;
  return on != 0;
}

void PutSwitch(int32_t (*put)(HVarnix, int32_t), void* handle, bool on) {
  if (put != nullptr && handle != nullptr) put(AsHandle(handle), on ? 1 : 0);
}

std::optional<FrameSize> SizeOf(int32_t (*size)(HVarnix, int32_t*, int32_t*), void* handle) {
  if (size == nullptr || handle == nullptr) return std::nullopt;
  int32_t w = 0, h = 0;
  return Present(size(AsHandle(handle), &w, &h), w, h);
}

}  // namespace

// The id is checked at both ends before it indexes the table, so a negative id or one equal to the
// table's length gives null. The pointer lies inside `device` and lives no longer than it.
const VarnixParamInfo* VarnixEntry(const VarnixDeviceInfo& device, int64_t id) {
  return id >= 0 && id < int64_t(std::size(device.params)) ? &device.params[id] : nullptr;
}

// Each type is taken from the member being filled, so the string is the only part to match by
// hand. The resolver is used during construction only and is not kept.
VarnixCalls::VarnixCalls(const Resolver& entry)
    : getDevice_(Bind<decltype(getDevice_)>(entry, "get_Device")),
      getPara_(Bind<decltype(getPara_)>(entry, "get_Para")),
      putPara_(Bind<decltype(putPara_)>(entry, "put_Para")),
      getSize_(Bind<decltype(getSize_)>(entry, "get_Size")),
      getCapSize_(Bind<decltype(getCapSize_)>(entry, "get_CapSize")),
      getSizeById_(Bind<decltype(getSizeById_)>(entry, "get_Size_ById")),
      getHFlip_(Bind<decltype(getHFlip_)>(entry, "get_HFlip")),
      putHFlip_(Bind<decltype(putHFlip_)>(entry, "put_HFlip")),
      getVFlip_(Bind<decltype(getVFlip_)>(entry, "get_VFlip")),
      putVFlip_(Bind<decltype(putVFlip_)>(entry, "put_VFlip")),
      getChrome_(Bind<decltype(getChrome_)>(entry, "get_Chrome")),
      putChrome_(Bind<decltype(putChrome_)>(entry, "put_Chrome")),
      getNegative_(Bind<decltype(getNegative_)>(entry, "get_Negative")),
      putNegative_(Bind<decltype(putNegative_)>(entry, "put_Negative")),
      getCodec_(Bind<decltype(getCodec_)>(entry, "get_Codec")) {}

const VarnixDeviceInfo* VarnixCalls::Device(void* handle) const {
  return getDevice_ != nullptr && handle != nullptr ? getDevice_(AsHandle(handle)) : nullptr;
}

// On failure `out` is left as it was. The copy stays readable after the library's own block has
// gone.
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

// Works on a block rather than a handle, so a copy made by CopyDevice will do.
std::optional<FrameSize> VarnixCalls::GetSizeById(const VarnixDeviceInfo& device, int32_t index) const {
  if (getSizeById_ == nullptr) return std::nullopt;
  int32_t w = 0, h = 0;
  return Present(getSizeById_(&device, index, &w, &h), w, h);
}

std::optional<bool> VarnixCalls::GetHFlip(void* handle) const { return Switch(getHFlip_, handle); }
void VarnixCalls::PutHFlip(void* handle, bool on) const { PutSwitch(putHFlip_, handle, on); }
std::optional<bool> VarnixCalls::GetVFlip(void* handle) const { return Switch(getVFlip_, handle); }
void VarnixCalls::PutVFlip(void* handle, bool on) const { PutSwitch(putVFlip_, handle, on); }
std::optional<bool> VarnixCalls::GetChrome(void* handle) const { return Switch(getChrome_, handle); }
void VarnixCalls::PutChrome(void* handle, bool grey) const { PutSwitch(putChrome_, handle, grey); }
std::optional<bool> VarnixCalls::GetNegative(void* handle) const { return Switch(getNegative_, handle); }
void VarnixCalls::PutNegative(void* handle, bool on) const { PutSwitch(putNegative_, handle, on); }

// A negative answer is raised to 0 and gives an empty list; an answer of 70 gives the 64 codes the
// array has room for.
std::vector<uint32_t> VarnixCalls::GetCodec(const VarnixDeviceInfo& device) const {
  if (getCodec_ == nullptr) return {};
  uint32_t codes[64] = {};
  // A library answering more than the array holds is bounded to it.
  const int32_t n = std::clamp(getCodec_(&device, codes), 0, int32_t(std::size(codes)));
  return std::vector<uint32_t>(codes, codes + n);
}

}  // namespace kestrix::camera

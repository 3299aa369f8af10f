// The functions of the sibling library Varnix that the camera pane and its dialogs
// call on a Varnix camera's handle (CameraPaneState::camera), bound by name at
// start-up. A function the library lacks stays empty and every call of it answers
// "not there" and changes nothing. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine_calls.h"
#include "varnix.h"

namespace kestrix::camera {

// Parameter ids the pane reads and writes.
enum VarnixParam : int32_t {
  kVarnixExposureTime = 1,  // microseconds
  kVarnixGain = 2,
  kVarnixAeTarget = 3,
  kVarnixTemperature = 4,
  kVarnixTint = 5,
  kVarnixContrast = 6,
  kVarnixHue = 7,
  kVarnixSaturation = 8,
  kVarnixBrightness = 9,
  kVarnixGamma = 10,
  kVarnixAutoExposure = 11,
  kVarnixAutoWhiteBalance = 12,
  kVarnixPowerFrequency = 14,
  kVarnixCompensation = 17,
  kVarnixRedGain = 19,
  kVarnixGreenGain = 20,
  kVarnixBlueGain = 21,
  kVarnixFocus = 25,
  kVarnixAfState = 28,
  kVarnixVerticalFlip = 36,
  kVarnixHorizontalFlip = 37,
  kVarnixColourMode = 38,  // 0 colour, 1 grey
  kVarnixZoom = 41,
};

// The information flags of a device block that decide the pane's dialogs.
inline constexpr uint32_t kVarnixInfoAwbSwitch = 0x10;
inline constexpr uint32_t kVarnixInfoWbTemperatureOnly = 0x20;
inline constexpr uint32_t kVarnixInfoWbGains = 0x40;
inline constexpr uint32_t kVarnixInfoWbArea = 0x800;
inline constexpr uint32_t kVarnixInfoFocusZoom = 0x8000;
inline constexpr uint32_t kVarnixInfoLensAf = 0x10000;
// Automatic exposure is to be switched on again after a power-frequency change.
inline constexpr uint32_t kVarnixInfoAeAfterFlicker = 0x20000;

// The entry of parameter `id` in a device block, or null for an id outside the table.
const VarnixParamInfo* VarnixEntry(const VarnixDeviceInfo& device, int64_t id);

class VarnixCalls {
 public:
  // Resolves a short name ("get_Device") to the bound function, or null.
  using Resolver = std::function<void*(const char* name)>;
  VarnixCalls() = default;
  explicit VarnixCalls(const Resolver& entry);

  bool CanReadDevice() const { return getDevice_ != nullptr; }
  // The camera's device block, copied whole; false when unbound or unanswered.
  bool CopyDevice(void* handle, VarnixDeviceInfo& out) const;
  // The library's own block (valid until the camera stops), or null.
  const VarnixDeviceInfo* Device(void* handle) const;
  std::optional<int32_t> GetPara(void* handle, int32_t id) const;
  void PutPara(void* handle, int32_t id, int32_t value) const;
  // The live size and a separate capture size (none when either is 0).
  std::optional<FrameSize> GetSize(void* handle) const;
  std::optional<FrameSize> GetCapSize(void* handle) const;
  // The block's size `index`, while the index names one.
  std::optional<FrameSize> GetSizeById(const VarnixDeviceInfo& device, int32_t index) const;
  // Flips, grey picture and negative, for a camera whose parameters 37, 36 and 38
  // are fixed; a get answers none when unbound or failed.
  std::optional<bool> GetHFlip(void* handle) const;
  void PutHFlip(void* handle, bool on) const;
  std::optional<bool> GetVFlip(void* handle) const;
  void PutVFlip(void* handle, bool on) const;
  std::optional<bool> GetChrome(void* handle) const;
  void PutChrome(void* handle, bool grey) const;
  std::optional<bool> GetNegative(void* handle) const;
  void PutNegative(void* handle, bool on) const;
  // The block's codec codes (at most 64), empty when unbound or none.
  std::vector<uint32_t> GetCodec(const VarnixDeviceInfo& device) const;

 private:
  decltype(&Varnix_get_Device) getDevice_ = nullptr;
  decltype(&Varnix_get_Para) getPara_ = nullptr;
  decltype(&Varnix_put_Para) putPara_ = nullptr;
  decltype(&Varnix_get_Size) getSize_ = nullptr;
  decltype(&Varnix_get_CapSize) getCapSize_ = nullptr;
  decltype(&Varnix_get_Size_ById) getSizeById_ = nullptr;
  decltype(&Varnix_get_HFlip) getHFlip_ = nullptr;
  decltype(&Varnix_put_HFlip) putHFlip_ = nullptr;
  decltype(&Varnix_get_VFlip) getVFlip_ = nullptr;
  decltype(&Varnix_put_VFlip) putVFlip_ = nullptr;
  decltype(&Varnix_get_Chrome) getChrome_ = nullptr;
  decltype(&Varnix_put_Chrome) putChrome_ = nullptr;
  decltype(&Varnix_get_Negative) getNegative_ = nullptr;
  decltype(&Varnix_put_Negative) putNegative_ = nullptr;
  decltype(&Varnix_get_Codec) getCodec_ = nullptr;
};

}  // namespace kestrix::camera

// The video amplifier of a plain capture device (one of no engine family), as the
// setting dialogs reach it: the per-quantity interface IVideoProcAmp when the engine
// hands one out, else IAMVideoProcAmp by property number. Properties are numbered as
// the latter numbers them (vgrab::VideoProcAmpProperty); flags 1 automatic, 2 manual.
// The interface is held for the life of one VideoAmp: make one per handler, so every
// interface is released when the handler ends. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine_calls.h"
#include "win/guid.h"

namespace kestrix::camera {

// The per-quantity amplifier interface, in its published slot order: for each
// quantity its range query, then its put and get.
inline constexpr win::GUID kIID_IVideoProcAmp{
    0x4050560E, 0x42A7, 0x413A, {0x85, 0xC2, 0x09, 0x26, 0x9A, 0x2D, 0x0F, 0x44}};

struct IVideoProcAmp {
#define KX_VIDEO_PROC_AMP_QUANTITY(Name)                                                                      \
  virtual int32_t getRange_##Name(int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* def,          \
                                  int32_t* caps) = 0;                                                        \
  virtual int32_t put_##Name(int32_t value, int32_t flags) = 0;                                              \
  virtual int32_t get_##Name(int32_t* value, int32_t* flags) = 0;
  virtual int32_t QueryInterface(const win::GUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  KX_VIDEO_PROC_AMP_QUANTITY(BacklightCompensation)
  KX_VIDEO_PROC_AMP_QUANTITY(Brightness)
  KX_VIDEO_PROC_AMP_QUANTITY(ColorEnable)
  KX_VIDEO_PROC_AMP_QUANTITY(Contrast)
  KX_VIDEO_PROC_AMP_QUANTITY(Gamma)
  KX_VIDEO_PROC_AMP_QUANTITY(Saturation)
  KX_VIDEO_PROC_AMP_QUANTITY(Sharpness)
  KX_VIDEO_PROC_AMP_QUANTITY(WhiteBalance)
  KX_VIDEO_PROC_AMP_QUANTITY(Gain)
  KX_VIDEO_PROC_AMP_QUANTITY(Hue)
  KX_VIDEO_PROC_AMP_QUANTITY(DigitalMultiplier)
  KX_VIDEO_PROC_AMP_QUANTITY(PowerlineFrequency)
#undef KX_VIDEO_PROC_AMP_QUANTITY
};

class VideoAmp {
 public:
  // Asks for a referenced interface by identifier (the engine's vgrab_get_interface).
  using Lookup = std::function<void*(const win::GUID& iid)>;
  explicit VideoAmp(const EngineCalls& engine);
  explicit VideoAmp(const Lookup& lookup);
  VideoAmp(const VideoAmp&) = delete;
  VideoAmp& operator=(const VideoAmp&) = delete;
  ~VideoAmp();

  // Whether the device has an amplifier at all, and which form answered.
  explicit operator bool() const { return amp_ != nullptr || static_cast<bool>(legacy_); }
  bool PerQuantity() const { return amp_ != nullptr; }

  std::optional<EngineControl::Range> GetRange(int32_t property) const;
  std::optional<EngineControl::Value> Get(int32_t property) const;
  // The HRESULT; a property the form lacks answers "not supported".
  int32_t Set(int32_t property, int32_t value, int32_t flags) const;

 private:
  IVideoProcAmp* amp_ = nullptr;
  EngineControl legacy_;
};

}  // namespace kestrix::camera

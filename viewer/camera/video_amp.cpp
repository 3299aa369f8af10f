/*
 * Reads and sets picture properties by number through one of two interfaces, chosen once at
 * construction. If the lookup yields IVideoProcAmp, each number is mapped to that interface's own
 * accessors for the quantity; otherwise all calls go to the older interface held in legacy_, which
 * takes the number itself. Callers see the same ranges, values and result codes either way.
 */
#include "video_amp.h"

#include "vgrab/camera_control.h"

namespace kestrix::camera {

namespace {

using GetRangeSlot = int32_t (IVideoProcAmp::*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
using PutSlot = int32_t (IVideoProcAmp::*)(int32_t, int32_t);
using GetSlot = int32_t (IVideoProcAmp::*)(int32_t*, int32_t*);
// Pointers to member functions, so one lookup by number serves GetRange, Get and Set.
struct Accessors {
  GetRangeSlot range;
  PutSlot put;
  GetSlot get;
};

// KX_ACCESSORS(Hue) yields getRange_Hue, put_Hue and get_Hue, in the order of the struct's fields.
#define KX_ACCESSORS(Name) \
  Accessors { &IVideoProcAmp::getRange_##Name, &IVideoProcAmp::put_##Name, &IVideoProcAmp::get_##Name }

// The per-quantity accessors of a property number; none for a number the interface
// has no accessors for.
std::optional<Accessors> AccessorsOf(int32_t property) {
  switch (property) {
    case vgrab::kProcAmpBrightness: return KX_ACCESSORS(Brightness);
    case vgrab::kProcAmpContrast: return KX_ACCESSORS(Contrast);
    case vgrab::kProcAmpHue: return KX_ACCESSORS(Hue);
    case vgrab::kProcAmpSaturation: return KX_ACCESSORS(Saturation);
    case vgrab::kProcAmpSharpness: return KX_ACCESSORS(Sharpness);
    case vgrab::kProcAmpGamma: return KX_ACCESSORS(Gamma);
    case 6: return KX_ACCESSORS(ColorEnable);
    case vgrab::kProcAmpWhiteBalance: return KX_ACCESSORS(WhiteBalance);
    case vgrab::kProcAmpBacklight: return KX_ACCESSORS(BacklightCompensation);
    case vgrab::kProcAmpGain: return KX_ACCESSORS(Gain);
    case 10: return KX_ACCESSORS(DigitalMultiplier);
    case vgrab::kProcAmpPowerLine: return KX_ACCESSORS(PowerlineFrequency);
    default: return std::nullopt;
  }
}

#undef KX_ACCESSORS

}  // namespace

// The lambda's reference to the engine is used only while the constructor runs.
VideoAmp::VideoAmp(const EngineCalls& engine)
    : VideoAmp(Lookup([&engine](const win::GUID& iid) { return engine.GetInterface(iid); })) {}

// The older interface is looked up only when the first is missing. Its initializer reads amp_, so
// amp_ must stay declared ahead of legacy_ in the class.
VideoAmp::VideoAmp(const Lookup& lookup)
    : amp_(lookup ? static_cast<IVideoProcAmp*>(lookup(kIID_IVideoProcAmp)) : nullptr),
      legacy_(EngineControl::Adopt(amp_ == nullptr && lookup ? lookup(vgrab::kIID_IAMVideoProcAmp) : nullptr)) {}

VideoAmp::~VideoAmp() {
  if (amp_ != nullptr) amp_->Release();
}

std::optional<EngineControl::Range> VideoAmp::GetRange(int32_t property) const {
  if (amp_ == nullptr) return legacy_.GetRange(property);
  const std::optional<Accessors> a = AccessorsOf(property);
  if (!a) return std::nullopt;
  EngineControl::Range r;
  // The accessor reports a step too, but the range handed back has no use for it.
  int32_t step = 0;
  if ((amp_->*a->range)(&r.minimum, &r.maximum, &step, &r.def, &r.caps) < 0) return std::nullopt;
  return r;
}

std::optional<EngineControl::Value> VideoAmp::Get(int32_t property) const {
  if (amp_ == nullptr) return legacy_.Get(property);
  const std::optional<Accessors> a = AccessorsOf(property);
  if (!a) return std::nullopt;
  EngineControl::Value v;
  if ((amp_->*a->get)(&v.value, &v.flags) < 0) return std::nullopt;
  return v;
}

// A number without accessors answers kPropertyUnsupported and nothing reaches the interface.
int32_t VideoAmp::Set(int32_t property, int32_t value, int32_t flags) const {
  if (amp_ == nullptr) return legacy_.Set(property, value, flags);
  const std::optional<Accessors> a = AccessorsOf(property);
  return a ? (amp_->*a->put)(value, flags) : vgrab::kPropertyUnsupported;
}

}  // namespace kestrix::camera

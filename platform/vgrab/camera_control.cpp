#include "camera_control.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace vgrab {
namespace {

constexpr int32_t kOk = 0, kPointer = int32_t(0x80004003u), kNoInterface = int32_t(0x80004002u),
                  kNotImpl = int32_t(0x80004001u), kInvalidArg = int32_t(0x80070057u);

struct Mapping {
  int32_t property;
  uint32_t value_id;
  uint32_t auto_id;  // 0: manual only
};

constexpr Mapping kProcAmpRows[] = {
    {kProcAmpBrightness, V4L2_CID_BRIGHTNESS, 0},
    {kProcAmpContrast, V4L2_CID_CONTRAST, 0},
    {kProcAmpHue, V4L2_CID_HUE, V4L2_CID_HUE_AUTO},
    {kProcAmpSaturation, V4L2_CID_SATURATION, 0},
    {kProcAmpSharpness, V4L2_CID_SHARPNESS, 0},
    {kProcAmpGamma, V4L2_CID_GAMMA, 0},
    {kProcAmpWhiteBalance, V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE},
    {kProcAmpBacklight, V4L2_CID_BACKLIGHT_COMPENSATION, 0},
    {kProcAmpGain, V4L2_CID_GAIN, V4L2_CID_AUTOGAIN},
    {kProcAmpPowerLine, V4L2_CID_POWER_LINE_FREQUENCY, 0},
};
constexpr Mapping kCameraRows[] = {
    {kCameraPan, V4L2_CID_PAN_ABSOLUTE, 0},
    {kCameraTilt, V4L2_CID_TILT_ABSOLUTE, 0},
    {kCameraZoom, V4L2_CID_ZOOM_ABSOLUTE, 0},
    {kCameraExposure, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO},
    {kCameraFocus, V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO},
};

}  // namespace

bool MappedByInterfaces(uint32_t id) {
  const auto in = [id](const auto& rows) {
    return std::any_of(std::begin(rows), std::end(rows),
                       [id](const Mapping& m) { return m.value_id == id || (m.auto_id != 0 && m.auto_id == id); });
  };
  return id != 0 && (in(kProcAmpRows) || in(kCameraRows));
}

namespace {

// V4L2's auto-exposure menu: manual is its own entry; any other entry is automatic.
bool IsAutoValue(uint32_t auto_id, int32_t value) {
  return auto_id == V4L2_CID_EXPOSURE_AUTO ? value != V4L2_EXPOSURE_MANUAL : value != 0;
}

template <class Interface, const win::GUID& kIid, size_t N, const Mapping (&kRows)[N]>
class Controls final : public Interface {
 public:
  explicit Controls(std::shared_ptr<ControlAccess> access) : access_(std::move(access)) {}

  int32_t QueryInterface(const win::GUID& iid, void** out) override {
    if (out == nullptr) return kPointer;
    *out = nullptr;
    if (iid != kIid && iid != kIID_IUnknownControl) return kNoInterface;
    AddRef();
    *out = static_cast<Interface*>(this);
    return kOk;
  }
  uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  int32_t GetRange(int32_t property, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* def,
                   int32_t* caps) override {
    if (!minimum || !maximum || !step || !def || !caps) return kPointer;
    const Mapping* m = Find(property);
    if (m == nullptr) return kPropertyUnsupported;
    int32_t lo, hi, st, df;
    int32_t a0, a1, a2, a3;
    const bool has_auto = m->auto_id != 0 && Range(m->auto_id, &a0, &a1, &a2, &a3) >= 0;
    if (const int32_t hr = Range(m->value_id, &lo, &hi, &st, &df); hr < 0) {
      // A device with only the automatic switch: no value to set by hand.
      if (!has_auto) return hr;
      *minimum = *maximum = *def = 0, *step = 1;
      *caps = kControlAuto;
      return kOk;
    }
    if (m->value_id == V4L2_CID_EXPOSURE_ABSOLUTE) {
      lo = ExposureLog2FromUnits(lo), hi = ExposureLog2FromUnits(hi), df = ExposureLog2FromUnits(df), st = 1;
    }
    *minimum = lo, *maximum = hi, *step = st, *def = df;
    *caps = kControlManual | (has_auto ? kControlAuto : 0);
    return kOk;
  }

  int32_t Set(int32_t property, int32_t value, int32_t flags) override {
    const Mapping* m = Find(property);
    if (m == nullptr) return kPropertyUnsupported;
    if (flags != kControlAuto && flags != kControlManual) return kInvalidArg;
    const bool automatic = flags == kControlAuto;
    int32_t vlo, vhi, vst, vdf;
    const int32_t value_range = Range(m->value_id, &vlo, &vhi, &vst, &vdf);
    if (!automatic && value_range < 0) return value_range;  // nothing to set by hand
    if (m->auto_id != 0) {
      int32_t lo, hi, st, df;
      if (Range(m->auto_id, &lo, &hi, &st, &df) >= 0) {
        int32_t mode = automatic ? 1 : 0;
        if (m->auto_id == V4L2_CID_EXPOSURE_AUTO)
          mode = automatic ? (hi >= V4L2_EXPOSURE_APERTURE_PRIORITY ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_AUTO)
                           : V4L2_EXPOSURE_MANUAL;
        if (const int32_t hr = access_->Write(m->auto_id, mode); hr < 0) return hr;
      }
    }
    // A device in automatic mode keeps choosing the value itself.
    if (automatic && m->auto_id != 0) return kOk;
    int32_t lo, hi, st, df;
    if (const int32_t hr = Range(m->value_id, &lo, &hi, &st, &df); hr < 0) return hr;
    int32_t device_value = value;
    if (m->value_id == V4L2_CID_EXPOSURE_ABSOLUTE) {
      if (value < ExposureLog2FromUnits(lo) || value > ExposureLog2FromUnits(hi)) return kInvalidArg;
      device_value = std::clamp(ExposureUnitsFromLog2(value), lo, hi);
    } else if (value < lo || value > hi) {
      return kInvalidArg;
    }
    return access_->Write(m->value_id, device_value);
  }

  int32_t Get(int32_t property, int32_t* value, int32_t* flags) override {
    if (!value || !flags) return kPointer;
    const Mapping* m = Find(property);
    if (m == nullptr) return kPropertyUnsupported;
    int32_t v = 0;
    int32_t mode = 0;
    const bool has_auto = m->auto_id != 0 && access_->Read(m->auto_id, &mode) >= 0;
    const bool automatic = has_auto && IsAutoValue(m->auto_id, mode);
    if (const int32_t hr = access_->Read(m->value_id, &v); hr < 0) {
      if (!has_auto) return hr == kNotImpl ? kPropertyUnsupported : hr;
      v = 0;  // only the automatic switch
    }
    *value = m->value_id == V4L2_CID_EXPOSURE_ABSOLUTE ? ExposureLog2FromUnits(v) : v;
    *flags = automatic ? kControlAuto : kControlManual;
    return kOk;
  }

 private:
  ~Controls() = default;
  static const Mapping* Find(int32_t property) {
    for (const Mapping& m : kRows)
      if (m.property == property) return &m;
    return nullptr;
  }
  int32_t Range(uint32_t id, int32_t* lo, int32_t* hi, int32_t* st, int32_t* df) {
    const int32_t hr = access_->Range(id, lo, hi, st, df);
    return hr == kNotImpl ? kPropertyUnsupported : hr;
  }

  std::shared_ptr<ControlAccess> access_;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace

int32_t ExposureLog2FromUnits(int32_t units_100us) {
  if (units_100us <= 0) return std::numeric_limits<int32_t>::min() / 2;
  return int32_t(std::lround(std::log2(double(units_100us) * 1e-4)));
}

int32_t ExposureUnitsFromLog2(int32_t log2_seconds) {
  const double units = std::ldexp(1e4, std::clamp(log2_seconds, -40, 30));
  return int32_t(std::clamp(std::llround(units), 1ll, (long long)std::numeric_limits<int32_t>::max()));
}

IAMVideoProcAmp* MakeVideoProcAmp(std::shared_ptr<ControlAccess> access) {
  return new Controls<IAMVideoProcAmp, kIID_IAMVideoProcAmp, std::size(kProcAmpRows), kProcAmpRows>(
      std::move(access));
}

IAMCameraControl* MakeCameraControl(std::shared_ptr<ControlAccess> access) {
  return new Controls<IAMCameraControl, kIID_IAMCameraControl, std::size(kCameraRows), kCameraRows>(
      std::move(access));
}

}  // namespace vgrab

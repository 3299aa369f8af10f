#include "view/exposure_state.h"

#include <algorithm>
#include <limits>

#include "vgrab/camera_control.h"
#include "win/hresult.h"

namespace kestrix {

namespace {

// Engine families count milliseconds; a device answer beyond the range saturates
// rather than wrapping.
int32_t MillisecondsToMicroseconds(int32_t ms) {
  const int64_t us = int64_t(ms) * 1000;
  return int32_t(std::clamp<int64_t>(us, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t ReadOstrel(CameraCalls* camera, ExposureState& state) {
  if (camera == nullptr) return E_UNEXPECTED;
  if (const int32_t hr = camera->get_AutoExpoEnable(&state.autoExposure); hr < 0) return hr;
  if (state.autoExposure != 0) return S_OK;
  uint32_t time = 0;
  if (const int32_t hr = camera->get_ExpoTime(&time); hr < 0) return hr;
  state.exposure = int32_t(std::min<uint32_t>(time, uint32_t(std::numeric_limits<int32_t>::max())));
  uint16_t gain = 0;
  if (const int32_t hr = camera->get_ExpoAGain(&gain); hr < 0) return hr;
  state.gain = gain;
  return S_OK;
}

int32_t ReadVarnix(const LiveSourceRef& source, ExposureState& state) {
  if (!source.varnixGetPara) return E_UNEXPECTED;
  // The device may not report its automatic mode; only the two values count.
  source.varnixGetPara(11, &state.autoExposure);
  if (state.autoExposure != 0) return S_OK;
  if (const int32_t hr = source.varnixGetPara(1, &state.exposure); hr < 0) return hr;
  if (const int32_t hr = source.varnixGetPara(2, &state.gain); hr < 0) return hr;
  return S_OK;
}

using FamilyRead = int32_t (*)(HVgrab, int32_t, int32_t*);

// The gain of a HIS device comes from its video amplifier; a device without one
// leaves the gain as it was.
int32_t ReadAmplifierGain(HVgrab engine, int32_t& gain) {
  auto* amp = static_cast<vgrab::IAMVideoProcAmp*>(vgrab_get_interface(engine, &vgrab::kIID_IAMVideoProcAmp));
  if (amp == nullptr) return S_OK;
  int32_t value = 0, flags = 0;
  const int32_t hr = amp->Get(vgrab::kProcAmpGain, &value, &flags);
  amp->Release();
  if (hr < 0) return hr;
  gain = value;
  return S_OK;
}

int32_t ReadEngine(const LiveSourceRef& source, ExposureState& state) {
  HVgrab h = source.engine;
  if (h == nullptr) return E_UNEXPECTED;
  if (source.subKind == 1) {
    if (const int32_t hr = vgrab_get_fbs(h, 7, &state.autoExposure); hr < 0) return hr;
    if (state.autoExposure != 0) return S_OK;
    if (const int32_t hr = vgrab_get_fbs(h, 12, &state.exposure); hr < 0) return hr;
    if (const int32_t hr = vgrab_get_fbs(h, 14, &state.gain); hr < 0) return hr;
    state.exposure = MillisecondsToMicroseconds(state.exposure);
    return S_OK;
  }
  if (source.engineLevel != 0) {
    if (const int32_t hr = vgrab_get_his(h, 19, &state.autoExposure); hr < 0) return hr;
    if (state.autoExposure != 0) return S_OK;
    if (const int32_t hr = vgrab_get_his(h, 17, &state.exposure); hr < 0) return hr;
    if (const int32_t hr = ReadAmplifierGain(h, state.gain); hr < 0) return hr;
    state.exposure = MillisecondsToMicroseconds(state.exposure);
    return S_OK;
  }
  if (source.subKind == 3) {
    if (const int32_t hr = vgrab_get_sam(h, 7, &state.autoExposure); hr < 0) return hr;
    if (state.autoExposure != 0) return S_OK;
    if (const int32_t hr = vgrab_get_sam(h, 6, &state.exposure); hr < 0) return hr;
    if (const int32_t hr = vgrab_get_sam(h, 5, &state.gain); hr < 0) return hr;
    return S_OK;
  }
  return E_UNEXPECTED;
}

}  // namespace

int32_t ReadExposureState(const LiveSourceRef& source, ExposureState& state) {
  switch (source.kind) {
    case kSourceOstrel: return ReadOstrel(source.camera, state);
    case kSourceVarnix: return ReadVarnix(source, state);
    case kSourceCaptureDevice: return ReadEngine(source, state);
    default: return E_UNEXPECTED;
  }
}

}  // namespace kestrix

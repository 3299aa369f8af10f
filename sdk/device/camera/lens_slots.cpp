// The camera object's side of the EF lens: creating and freeing the controller, the
// handle slots 178-183 and 188, options 37/39/107 and the lens's device events.
#include <algorithm>
#include <span>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "device/accessory/lens_controller.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"

namespace ostrel {

// Creates the lens controller and passes lens calls, options and device events on to it. The
// shared state is lens_: until CreateLensController has succeeded, calls answer with an error code
// and events are declined. The two region calls also fetch the image size from the camera object,
// and the option functions at the end all go through LensOption.
void BaseImpl::LensDeleter::operator()(accessory::LensController* lens) const { delete lens; }

// A repeated call keeps the existing controller. release() moves ownership from Create's result to
// lens_, whose deleter frees it.
void BaseImpl::CreateLensController() {
  if (lens_ != nullptr || (ModelFlags() & kFlagLens) == 0 || config_->disableaf) return;
  // A transport other than USB answers lens moves by polling (remote flag).
  lens_.reset(accessory::LensController::Create(this, (ModelFlags() & kFlagNotUsb) != 0).release());
  if (lens_ == nullptr) OSTREL_TRACE_ERROR("%s: no lens thread", "FirstOpen");
}

bool BaseImpl::LensDeviceEvent(const uint8_t* record, size_t length) {
  // The length is tested before record[0] is read. False tells the caller that the record was not
  // taken here.
  if (lens_ == nullptr || length == 0 || (record[0] != 3 && record[0] != 4)) return false;
  // The controller keeps its reports to itself: the line shows that one arrived.
  OSTREL_TRACE("%s: kind = %u, len = %u", "LensDeviceEvent", unsigned(record[0]), unsigned(length - 1));
  // The kind byte is split off: a 5-byte record yields 4 bytes of payload, a 1-byte record an
  // empty span. The span points into the caller's record.
  lens_->OnDeviceEvent(record[0], std::span<const uint8_t>(record + 1, length - 1));
  return true;
}

HRESULT BaseImpl::get_LensInfo(void* info) {
  if (lens_ == nullptr) return E_NOTIMPL;
  return lens_->GetLensInfo(static_cast<accessory::LensInfo*>(info));
}

HRESULT BaseImpl::get_AFState(void* state) {
  if (lens_ == nullptr) return E_NOTIMPL;
  return lens_->GetAFState(static_cast<accessory::AFState*>(state));
}

HRESULT BaseImpl::put_AFMode(int32_t mode, int32_t fixed, int32_t near, int32_t far) {
  if (lens_ == nullptr) return E_NOTIMPL;
  return lens_->PutAFMode(uint32_t(mode), fixed != 0, uint32_t(near), uint32_t(far));
}

HRESULT BaseImpl::put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (lens_ == nullptr) return E_NOTIMPL;
  int32_t w = 0, h = 0;
  if (FAILED(get_FinalSize(&w, &h))) get_Size(&w, &h);
  // Clamping at 0 matters before the cast: a size of -1 would turn into 4294967295.
  return lens_->PutAFRoi(x, y, width, height, uint32_t(std::max(0, w)), uint32_t(std::max(0, h)));
}

HRESULT BaseImpl::put_AFAperture(uint32_t stop) {
  if (lens_ == nullptr) return E_NOTIMPL;
  return lens_->PutAFAperture(stop);
}

HRESULT BaseImpl::put_AFFMPos(int32_t position) {
  if (lens_ == nullptr) return E_NOTIMPL;
  return lens_->PutAFFMPos(position);
}

HRESULT BaseImpl::get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  if (lens_ == nullptr) return E_NOTIMPL;
  int32_t w = 0, h = 0;
  if (FAILED(get_FinalSize(&w, &h))) get_Size(&w, &h);
  int32_t v[4] = {};
  // Reading into v gives the controller four valid pointers even if the caller passes null for
  // values it does not want.
  const HRESULT hr = lens_->GetAFRoi(&v[0], &v[1], &v[2], &v[3], uint32_t(std::max(0, h)));
  uint32_t* out[4] = {x, y, width, height};
  for (int i = 0; i < 4; ++i) {
    // Runs on failure as well; entries the controller did not set are then 0.
    if (out[i] != nullptr) *out[i] = uint32_t(v[i]);
  }
  return hr;
}

HRESULT BaseImpl::LensOption(uint32_t option, bool put, int32_t value, int32_t* out) {
  if ((ModelFlags() & kFlagLens) == 0) return E_NOTIMPL;
  // Mode and result answer 0x80004001 without a controller; the lens state, which
  // needs the controller's lens identity, 0x8000FFFF.
  if (lens_ == nullptr) return option == 107 ? E_UNEXPECTED : E_NOTIMPL;
  if (put) {
    if (option == 37) {
      // Checked while still signed, so a negative mode is refused before the cast.
      if (value < 0 || value > 4) return E_INVALIDARG;
      return lens_->PutAFMode(uint32_t(value), false, 0, 0);
    }
    if (option == 107) return lens_->LensState(value);
    return E_NOTIMPL;
  }
  // Comes after the put branch because puts pass a null output.
  if (out == nullptr) return E_POINTER;
  if (option == 37) {
    *out = lens_->Mode();
  } else if (option == 39) {
    *out = lens_->Result();
  } else {
    // Option 107 can only be put, so a read ends here; option 39 is the reverse and is refused in
    // the put branch.
    return E_NOTIMPL;
  }
  return S_OK;
}

namespace option_ops {

HRESULT PutAfMode(const OptionContext& ctx, int32_t mode) { return ctx.camera.LensOption(37, true, mode, nullptr); }
HRESULT GetAfMode(const OptionContext& ctx, int32_t& out) { return ctx.camera.LensOption(37, false, 0, &out); }
HRESULT GetAfStatus(const OptionContext& ctx, int32_t& out) { return ctx.camera.LensOption(39, false, 0, &out); }
HRESULT PutLensState(const OptionContext& ctx, int32_t value) { return ctx.camera.LensOption(107, true, value, nullptr); }

}  // namespace option_ops

}  // namespace ostrel

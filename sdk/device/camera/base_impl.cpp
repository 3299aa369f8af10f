// Construction, QueryInterface, the reading slots, the bases' reports and the lens
// controller's access of the camera object.
#include "device/camera/base_impl.h"

#include <cstring>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "catalogue/model_record.h"
#include "device/camera/camera_models.h"
#include "device/camera/open_cameras.h"
#include "win/clock.h"

namespace ostrel {

// Builds the camera object and answers the queries that need only the model's data, the pipeline's
// current state or the object's counters. The constructor takes over the configuration and enters
// the camera in the open list. AttachParts then points the pipeline base's sinks at the report
// methods near the end, which raise events through EvtCallback and in some cases also call a
// function the program registered. Queries that read the pipeline use 0 while none is attached.
const char* LoopStateName(int32_t state) {
  switch (state) {
    case kLoopStop: return "stop";
    case kLoopInterrupting: return "interrupting";
    case kLoopInterrupted: return "interrupted";
    case kLoopRun: return "run";
    default: return "na";
  }
}

namespace {
// Kept only to compare addresses and never dereferenced, since the configuration may already be
// deleted when the opener asks.
thread_local const Implcfg* t_config_taken = nullptr;
}  // namespace

bool BaseImpl::TookConfigOnThisThread(const Implcfg* config) { return config != nullptr && t_config_taken == config; }
void BaseImpl::ResetConfigTaken() { t_config_taken = nullptr; }

BaseImpl::BaseImpl(const ModelInfo* model, Implcfg* config)
    : FrontBufferStore(g_options.front_end, g_options.back_end),
      model_(model),
      record_(FindCameraRecord(model)),
      config_(config) {
  // Any one of bits 45 to 48 is enough. ModelFlags may be called here because model_ is already
  // initialised.
  callback_thread_wanted_ = (ModelFlags() & kFlagNetwork) != 0;
  zero_padding_ = g_options.zero_padding;
  // Set before the event below is allocated: if that throws, unwinding deletes the configuration
  // through config_, and the opener learns from this mark that it is gone.
  t_config_taken = config;
  OSTREL_TRACE("%s", "BaseImpl");
  // With bit 19 or 20 set, trigger_event_ stays null, so code using it must allow for that.
  if ((ModelFlags() & kFlagHardwareTrigger) == 0)
    trigger_event_ = std::make_unique<win::Event>(win::Event::ResetMode::kAuto);
  // Done after the allocation that can throw. A constructor that throws never reaches ~BaseImpl,
  // so an earlier entry would stay in the list.
  AddOpenCamera(this);
}

// The derived handle class is already destroyed here, so nothing in this body may rely on its
// slots. The camera leaves the open list before its buffers are freed.
BaseImpl::~BaseImpl() {
  OSTREL_TRACE("%s", "~BaseImpl");
  RemoveOpenCamera(this);
  ReleaseBackBuffers();
  FreeAligned(push_block_);
}

// Keeps plain pointers that the destructor does not free. A null pipeline, or one without a base,
// leaves the sinks unset.
void BaseImpl::AttachParts(Cam* device, CUsb* usb, CameraPipeline* pipeline) {
  device_ = device;
  usb_ = usb;
  pipeline_ = pipeline;
  // The pipeline base reports through these on every transport: its own events, the
  // exposure pushed to the sensor, the monochrome switch and the three corrections'
  // completions. The base is part of this handle, so `this` outlives every call.
  if (PlBase* base = pipeline != nullptr ? pipeline->Base() : nullptr) {
    // Only the event code is passed on; the sink's other two arguments are dropped.
    base->m_event_sink = [this](uint32_t code, uint32_t, uint32_t) { EvtCallback(code, 0, nullptr); };
    base->m_exposure_changed = [this] { OnExposure(); };
    base->m_mono_changed = [this](bool) { OnChrome(); };
    // The index decides which completion is reported: 0 flat field, 1 dark field, 2 fixed pattern.
    base->m_further_sinks[0] = [this](uint32_t, uint32_t, uint32_t) { OnFlatFieldDone(); };
    base->m_further_sinks[1] = [this](uint32_t, uint32_t, uint32_t) { OnDarkFieldDone(); };
    base->m_further_sinks[2] = [this](uint32_t, uint32_t, uint32_t) { OnFpncDone(); };
  }
}

// Each cast selects a different base, so the address returned can differ from `this`. No reference
// is counted: AddRef and Release answer a constant 2, and the handle lives until it is closed.
HRESULT BaseImpl::QueryInterface(const win::GUID& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid == kIID_ICam || iid == kIID_IUnknown) {
    *out = static_cast<ICam*>(this);
  } else if (iid == kIID_IStillImage) {
    *out = static_cast<IStillImage*>(this);
  } else if (iid == kIID_ISerialNumber) {
    *out = static_cast<ISerialNumber*>(this);
  } else if (iid == kIID_IInternal) {
    *out = static_cast<IInternal*>(this);
  } else if (iid == kIID_IPreset) {
    *out = static_cast<IPreset*>(this);
  } else if (iid == kIID_IVersion) {
    *out = static_cast<IVersion*>(this);
  } else if (iid == kIID_IST4) {
    *out = static_cast<IST4*>(this);
  } else if (iid == kIID_IUpdate) {
    *out = static_cast<IUpdate*>(this);
  } else {
    // ImplCallback and IAF are bases as well but have no branch above; the caller gets a null
    // pointer with this error.
    return E_NOINTERFACE;
  }
  return S_OK;
}

HRESULT BaseImpl::SwitchStill(uint8_t, uint8_t, uint8_t) { return S_OK; }

// Writes the failure explicitly, so a reused record cannot keep an earlier success. The frame
// information is left as it was.
void BaseImpl::GrabFrame(StillGrabResult* result, const StillGrabArgs&) {
  if (result == nullptr) return;
  result->result = -1;
  result->pixel_format = 19;
}

// ---- Reading slots -----------------------------------------------------------------------

HRESULT BaseImpl::get_Size(int32_t* width, int32_t* height) {
  const uint32_t index = pipeline_ != nullptr ? pipeline_->ResolutionIndex() : 0;
  // preview bounds the res table: with 3 entries, indexes 0 to 2 pass and 3 is refused.
  if (model_ == nullptr || index >= model_->preview) return E_INVALIDARG;
  if (width != nullptr) *width = int32_t(model_->res[index].width);
  if (height != nullptr) *height = int32_t(model_->res[index].height);
  return S_OK;
}

HRESULT BaseImpl::get_eSize(uint32_t* index) {
  if (index == nullptr) return E_POINTER;
  *index = pipeline_ != nullptr ? pipeline_->ResolutionIndex() : 0;
  return S_OK;
}

// OnExposure reads both members without a lock, so they must be set while no worker thread runs.
HRESULT BaseImpl::put_ExpoCallback(ExpoCallback callback, void* ctx) {
  expo_cb_ = callback;
  expo_ctx_ = ctx;
  return S_OK;
}

HRESULT BaseImpl::put_ChromeCallback(ChromeCallback callback, void* ctx) {
  chrome_cb_ = callback;
  chrome_ctx_ = ctx;
  return S_OK;
}

uint32_t BaseImpl::get_MaxSpeed() { return model_ != nullptr ? model_->maxspeed : 0; }
uint32_t BaseImpl::get_ResolutionNumber() { return model_ != nullptr ? model_->preview : 0; }

HRESULT BaseImpl::get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) {
  if (record_ == nullptr) return E_UNEXPECTED;
  if (min != nullptr) *min = record_->gainmin;
  if (max != nullptr) *max = record_->gainmax;
  if (def != nullptr) *def = record_->defgain;
  return S_OK;
}

HRESULT BaseImpl::get_Resolution(uint32_t index, int32_t* width, int32_t* height) {
  if (model_ == nullptr || index >= model_->preview) return E_INVALIDARG;
  if (width != nullptr) *width = int32_t(model_->res[index].width);
  if (height != nullptr) *height = int32_t(model_->res[index].height);
  return S_OK;
}

HRESULT BaseImpl::get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) {
  if (model_ == nullptr || record_ == nullptr || index >= model_->preview || record_->restab == nullptr)
    return E_INVALIDARG;
  if (numerator != nullptr) *numerator = int32_t(record_->restab[index].numerator);
  if (denominator != nullptr) *denominator = int32_t(record_->restab[index].denominator);
  return S_OK;
}

// The answer is the return value itself: 0 for a monochrome model, 1 for colour. Both count as
// success, so callers must compare the value, not test for failure.
HRESULT BaseImpl::get_MonoMode() { return (ModelFlags() & kFlagMonochrome) != 0 ? 0 : 1; }
uint32_t BaseImpl::get_MaxBitDepth() { return record_ != nullptr ? record_->maxbitdepth : 8; }
uint32_t BaseImpl::get_Field() { return record_ != nullptr ? record_->fieldnum : 0; }

// The speed travels in the return value, so a negative result is an error and anything else the
// speed. Without a model the flags read 0, which already leads to E_NOTIMPL.
HRESULT BaseImpl::get_FanMaxSpeed() {
  if ((ModelFlags() & 0x10000) == 0 || model_ == nullptr) return E_NOTIMPL;
  return HRESULT(model_->maxfanspeed);
}

HRESULT BaseImpl::get_RealTime(int32_t* value) {
  if (value == nullptr) return E_POINTER;
  *value = pipeline_ != nullptr ? pipeline_->RealTime() : 0;
  return S_OK;
}

HRESULT BaseImpl::get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) {
  if (frames == nullptr && ms == nullptr && total == nullptr) return E_POINTER;
  // One measurement fills all the outputs, so they describe the same moment; separate calls could
  // not promise that.
  const Rate r = Measure(win::TickCount());
  if (frames != nullptr) *frames = r.frames;
  if (ms != nullptr) *ms = r.ms;
  if (total != nullptr) *total = r.total;
  return S_OK;
}

HRESULT BaseImpl::get_FrameRateV2(uint32_t* frames, uint32_t* ms, uint32_t* total, uint32_t* delivered,
                                  uint32_t* delivered_total) {
  if (frames == nullptr && ms == nullptr && total == nullptr && delivered == nullptr &&
      delivered_total == nullptr)
    return E_POINTER;
  const Rate r = Measure(win::TickCount());
  if (frames != nullptr) *frames = r.frames;
  if (ms != nullptr) *ms = r.ms;
  if (total != nullptr) *total = r.total;
  if (delivered != nullptr) *delivered = r.delivered;
  if (delivered_total != nullptr) *delivered_total = r.delivered_total;
  return S_OK;
}

HRESULT BaseImpl::put_RawCallback(OSTREL_RAW_CALLBACK callback, void* ctx) {
  // The context goes in before the function, so a thread that loads the new function and then the
  // context finds the matching one.
  raw_ctx_.store(ctx);
  raw_cb_.store(callback);
  return S_OK;
}

// The caller's buffer must hold 64 bytes, because strncpy fills the rest with zeros even for a
// short name. A 70-character name is cut to 63, and strncpy then adds no terminator, hence the
// explicit one.
HRESULT BaseImpl::get_ModelName(char* text) {
  if (text == nullptr) return E_POINTER;
  if (model_ == nullptr || model_->name == nullptr) return E_UNEXPECTED;
  std::strncpy(text, model_->name, 63);
  text[63] = '\0';
  return S_OK;
}

// The values are positional and share one type, so an order differing from the struct's would
// compile and mislabel them. Each counter is loaded on its own; while the stream runs they need
// not agree exactly.
BaseImpl::Statistics BaseImpl::statistics() const {
  return {grab_ok_.load(),      grab_retry_.load(),    grab_error_.load(),   sequence_gap_.load(),
          front_full_.load(),   back_full_.load(),     pipeline_count_.load(), image_events_.load(),
          pulled_images_.load(), still_events_.load(), pulled_stills_.load()};
}

// ---- Reports of the bases (ImplCallback) ---------------------------------------------------

void BaseImpl::OnExposure() {
  EvtCallback(OSTREL_EVENT_EXPOSURE, 0, nullptr);
  if (expo_cb_ != nullptr) expo_cb_(expo_ctx_);
}
void BaseImpl::OnTempTint(int32_t temp, int32_t tint) {
  // Function and context are fetched together once, so the null test and the call use the same
  // pair. Unlike the other reports, this one raises no event.
  if (const auto [fn, ctx] = awb_once_cb_.Get(); fn != nullptr) fn(temp, tint, ctx);
}
void BaseImpl::OnWhiteBalance(const int32_t* gain) {
  // Raised even when no completion is registered.
  EvtCallback(OSTREL_EVENT_WBGAIN, 0, nullptr);
  if (const auto [fn, ctx] = awb_init_cb_.Get(); fn != nullptr) fn(gain, ctx);
}
void BaseImpl::OnChrome() {
  EvtCallback(OSTREL_EVENT_CHROME, 0, nullptr);
  if (chrome_cb_ != nullptr) chrome_cb_(chrome_ctx_);
}
void BaseImpl::OnBlackBalance(const uint16_t* level) {
  EvtCallback(OSTREL_EVENT_BLACK, 0, nullptr);
  if (const auto [fn, ctx] = abb_once_cb_.Get(); fn != nullptr) fn(level, ctx);
}
void BaseImpl::OnFlatFieldDone() { EvtCallback(OSTREL_EVENT_FFC, 0, nullptr); }
void BaseImpl::OnDarkFieldDone() { EvtCallback(OSTREL_EVENT_DFC, 0, nullptr); }
void BaseImpl::OnFpncDone() { EvtCallback(OSTREL_EVENT_FPNC, 0, nullptr); }

}  // namespace ostrel

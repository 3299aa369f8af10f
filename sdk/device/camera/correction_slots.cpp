// Flat-field, dark-field and fixed-pattern corrections of the camera object: their
// switches (options 27, 29, 103 and the slots over them), the one-shot capture and
// the correction files; and the raw format of the current frames.
#include <mutex>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/camera_pipeline.h"
#include "device/camera/frame_formats.h"
#include "pipeline/correction_files.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

enum Correction { kFlatField = 0, kDarkField = 1, kFixedPattern = 2 };

struct CorrectionOps {
  const char* import_tag;
  uint32_t option;
  HRESULT (*import)(Pipeline*, const char*, int32_t, int32_t);
  HRESULT (*exporter)(Pipeline*, const char*, int32_t, int32_t);
};
constexpr CorrectionOps kCorrections[] = {
    {"FfcImport", 27, PL_FfcImport, PL_FfcExport},
    {"DfcImport", 29, PL_DfcImport, PL_DfcExport},
    {"FpncImport", 103, PL_FpncImport, PL_FpncExport},
};

PlBase* BaseOf(CameraPipeline* pipeline) { return pipeline != nullptr ? pipeline->Base() : nullptr; }

}  // namespace

namespace option_ops {
namespace {
HRESULT PutCorrection(const OptionContext& ctx, Correction which, int32_t value) {
  const auto p = ctx.pipeline();
  switch (which) {
    case kFlatField: return PL_SetFfcStatus(p, uint32_t(value));
    case kDarkField: return PL_SetDfcStatus(p, uint32_t(value));
    default: return PL_SetFpncStatus(p, uint32_t(value));
  }
}

// Low byte 0 off, 1 on, 2 while frames are collected; then the frames taken (bits
// 8-15) and the frames wanted (from bit 16).
HRESULT GetCorrection(const OptionContext& ctx, Correction which, int32_t& out) {
  const PipelineRef held = ctx.pipeline();  // keeps the pipeline while it is used here
  Pipeline& p = *held;
  std::mutex& mutex = which == kFlatField ? p.FfcMutex : which == kDarkField ? p.DfcMutex : p.FpncMutex;
  std::lock_guard<std::mutex> lock(mutex);
  const uint8_t enable = which == kFlatField ? p.FfcEnable : which == kDarkField ? p.DfcEnable : p.FpncEnable;
  const uint8_t request = which == kFlatField ? p.FfcRequest : which == kDarkField ? p.DfcRequest : p.FpncRequest;
  const uint32_t taken = which == kFlatField ? p.FfcAccCount : which == kDarkField ? p.DfcAccCount : p.FpncAccCount;
  const uint32_t wanted = which == kFlatField ? p.FfcAvgCount : which == kDarkField ? p.DfcAvgCount : p.FpncAvgCount;
  if (request != 0) {
    out = int32_t(2u | (taken & 0xFF) << 8 | wanted << 16);
  } else {
    out = enable != 0 ? 1 : 0;
  }
  return S_OK;
}
}  // namespace

HRESULT PutFfc(const OptionContext& ctx, int32_t v) { return PutCorrection(ctx, kFlatField, v); }
HRESULT GetFfc(const OptionContext& ctx, int32_t& out) { return GetCorrection(ctx, kFlatField, out); }
HRESULT PutDfc(const OptionContext& ctx, int32_t v) { return PutCorrection(ctx, kDarkField, v); }
HRESULT GetDfc(const OptionContext& ctx, int32_t& out) { return GetCorrection(ctx, kDarkField, out); }
HRESULT PutFpnc(const OptionContext& ctx, int32_t v) { return PutCorrection(ctx, kFixedPattern, v); }
HRESULT GetFpnc(const OptionContext& ctx, int32_t& out) { return GetCorrection(ctx, kFixedPattern, out); }
}  // namespace option_ops

// ---- Slots over the options ----------------------------------------------------------------

HRESULT BaseImpl::CorrectionGet(uint32_t option, int32_t* value) {
  if ((ModelFlags() & kFlagAccessory) != 0) return E_NOTIMPL;
  if (value == nullptr) return E_POINTER;
  return get_Option(option, value);
}

HRESULT BaseImpl::CorrectionPut(uint32_t option, int32_t value) {
  if ((ModelFlags() & kFlagAccessory) != 0) return E_NOTIMPL;
  return put_Option(option, value);
}

HRESULT BaseImpl::get_Ffc(int32_t* value) { return CorrectionGet(27, value); }
HRESULT BaseImpl::put_Ffc(int32_t value) { return CorrectionPut(27, value); }
HRESULT BaseImpl::get_Dfc(int32_t* value) { return CorrectionGet(29, value); }
HRESULT BaseImpl::put_Dfc(int32_t value) { return CorrectionPut(29, value); }
HRESULT BaseImpl::get_Fpnc(int32_t* value) { return CorrectionGet(103, value); }
HRESULT BaseImpl::put_Fpnc(int32_t value) { return CorrectionPut(103, value); }

// ---- One-shot capture ------------------------------------------------------------------------

HRESULT BaseImpl::CorrectionOnce(int which) {
  if (!started()) return E_UNEXPECTED;
  PlBase* base = BaseOf(pipeline_);
  if (base == nullptr) return E_NOTIMPL;
  return base->OnceCorrection(which);
}

HRESULT BaseImpl::FfcOnce() { return CorrectionOnce(kFlatField); }
HRESULT BaseImpl::DfcOnce() { return CorrectionOnce(kDarkField); }
HRESULT BaseImpl::FpncOnce() { return CorrectionOnce(kFixedPattern); }

// ---- Correction files --------------------------------------------------------------------------

// The size of the frames the pipeline corrects: the region, else the binned
// resolution; divided by a software bin factor above 1; rounded down to even.
void BaseImpl::CorrectionSize(int32_t& width, int32_t& height) {
  const RoiRect roi = device_->Roi();
  uint32_t w = 0, h = 0;
  if (roi != RoiRect{}) {
    w = uint32_t(roi.right - roi.left);
    h = uint32_t(roi.bottom - roi.top);
  } else {
    BinnedResolution(w, h);
  }
  const uint32_t factor = device_->m_bin_x.load() & 0x7F;
  if (factor > 1) {
    w /= factor;
    h /= factor;
  }
  width = int32_t(w & ~1u);
  height = int32_t(h & ~1u);
}

HRESULT BaseImpl::CorrectionFile(int which, const char* path, bool import) {
  PlBase* base = BaseOf(pipeline_);
  const auto p = base != nullptr ? base->pipeline() : nullptr;
  if (p == nullptr) return E_UNEXPECTED;
  if (path == nullptr) return E_POINTER;
  const CorrectionOps& ops = kCorrections[which];
  int32_t width = 0, height = 0;
  CorrectionSize(width, height);
  if (!import) return ops.exporter(p, path, width, height);
  OSTREL_TRACE("%s: %s", ops.import_tag, path);
  return ops.import(p, path, width, height);
}

HRESULT BaseImpl::FfcExport(const char* path) { return CorrectionFile(kFlatField, path, false); }
HRESULT BaseImpl::FfcImport(const char* path) { return CorrectionFile(kFlatField, path, true); }
HRESULT BaseImpl::DfcExport(const char* path) { return CorrectionFile(kDarkField, path, false); }
HRESULT BaseImpl::DfcImport(const char* path) { return CorrectionFile(kDarkField, path, true); }
HRESULT BaseImpl::FpncExport(const char* path) { return CorrectionFile(kFixedPattern, path, false); }
HRESULT BaseImpl::FpncImport(const char* path) { return CorrectionFile(kFixedPattern, path, true); }

// ---- Raw format -----------------------------------------------------------------------------

HRESULT BaseImpl::get_RawFormat(uint32_t* fourcc, uint32_t* bits) {
  PlBase* base = BaseOf(pipeline_);
  if (pipeline_ == nullptr) return E_UNEXPECTED;
  const uint8_t format = pipeline_->PixelFormat();
  const bool mono = (ModelFlags() & kFlagMono) != 0;
  const uint8_t bayer = base != nullptr ? base->m_bayer : (record_ != nullptr ? record_->bayer : 0);
  const uint32_t code = RawFourcc(format, mono, bayer, 0, 0);
  if (code == 0) return E_UNEXPECTED;
  if (fourcc != nullptr) *fourcc = code;
  if (bits != nullptr) *bits = RawFormatOf(format).depth;
  return S_OK;
}

}  // namespace ostrel

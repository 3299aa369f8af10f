// The camera exports that check or change an argument before the slot, the
// secondary-interface exports, the start, pull and synchronous-trigger exports, and
// the few that need no camera.
#include <cstring>
#include <iterator>

#include "base/log/trace_log.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_interfaces.h"
#include "device/camera/export_frame.h"
#include "device/camera/open_cameras.h"

using namespace ostrel;

namespace {

constexpr uint32_t kFlashActionLimit = 0x1000000;
constexpr uint32_t kFlashExportBit = 0x2000000;
constexpr uint16_t kLedFlashing = 2;
constexpr uint16_t kLedMinPeriod = 500;
constexpr uint32_t kIspOption = 0x5F;
constexpr uint32_t kMaxDefectSize = 0x100000;
constexpr uint32_t kMaxDefectPixel = 0xFFFFF;

// A secondary interface of the camera, or null when it has none.
template <typename I>
I* Interface(HOstrel h, const win::GUID& iid) {
  void* out = nullptr;
  if (FAILED(CameraOf(h)->QueryInterface(iid, &out))) return nullptr;
  return static_cast<I*>(out);
}

template <typename I, typename F>
HRESULT WithInterface(HOstrel h, const win::GUID& iid, F&& call) {
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&]() -> HRESULT {
    I* i = Interface<I>(h, iid);
    return i != nullptr ? static_cast<HRESULT>(call(i)) : E_NOTIMPL;
  });
}

HRESULT Start(HOstrel h, OSTREL_DATA_CALLBACK v1, OSTREL_DATA_CALLBACK_V2 v2, OSTREL_DATA_CALLBACK_V4 v4,
              void* data_ctx, OSTREL_EVENT_CALLBACK event, OSTREL_EVENT_CALLBACK_EXT event_ext, void* event_ctx,
              void* window, uint32_t message) {
  return Serialised(h, [&] {
    return CameraOf(h)->start(v1, v2, v4, nullptr, nullptr, data_ctx, event, event_ext, event_ctx, window, message);
  });
}

void IgnoreEvent(unsigned, void*) {}

// The width/height pull forms: a full local header; its first two words go to the
// outputs given.
HRESULT PullSize(HOstrel h, bool still, void* buffer, int32_t bits, int32_t pitch, uint32_t* width,
                 uint32_t* height) {
  if (h == nullptr) return E_INVALIDARG;
  if (buffer == nullptr && (width == nullptr || height == nullptr)) return E_INVALIDARG;
  FrameInfo info{};
  const HRESULT hr = Guarded([&] {
    return still ? CameraOf(h)->PullStillImageWait(0, buffer, bits, pitch, &info)
                 : CameraOf(h)->PullImageWait(0, buffer, bits, pitch, &info);
  });
  if (SUCCEEDED(hr)) {
    if (width != nullptr) *width = info.width;
    if (height != nullptr) *height = info.height;
  }
  return hr;
}

// The header forms: a zeroed local header only when the caller gave one, and the
// first `header_bytes` of it copied back on success.
HRESULT PullHeader(HOstrel h, uint32_t wait_ms, bool still, void* buffer, int32_t bits, int32_t pitch,
                   FrameInfo* out, size_t header_bytes) {
  if (h == nullptr) return E_INVALIDARG;
  if (buffer == nullptr && out == nullptr) return E_INVALIDARG;
  FrameInfo info{};
  FrameInfo* local = out != nullptr ? &info : nullptr;
  const HRESULT hr = Guarded([&] {
    return still ? CameraOf(h)->PullStillImageWait(wait_ms, buffer, bits, pitch, local)
                 : CameraOf(h)->PullImageWait(wait_ms, buffer, bits, pitch, local);
  });
  if (SUCCEEDED(hr) && out != nullptr) std::memcpy(out, &info, header_bytes);
  return hr;
}

constexpr size_t kHeaderV2 = 24;
constexpr size_t kHeaderV3 = 40;
constexpr size_t kHeaderV4 = 104;

HRESULT TriggerSyncCopy(const char* name, HOstrel h, uint32_t wait_ms, void* buffer, int32_t bits, int32_t pitch, FrameInfo* out,
                        size_t header_bytes) {
  TraceExport(name, "%p, %u, %p, %d, %d, %p", static_cast<void*>(h), wait_ms, buffer, bits,
              pitch, static_cast<void*>(out));
  if (h == nullptr) return E_INVALIDARG;
  FrameInfo info{};
  const HRESULT hr =
      Guarded([&] { return CameraOf(h)->TriggerSync(wait_ms, buffer, bits, pitch, out != nullptr ? &info : nullptr); });
  if (SUCCEEDED(hr) && out != nullptr) std::memcpy(out, &info, header_bytes);
  return hr;
}

HRESULT FfcBody(HOstrel h) {
  TraceExport("Ostrel_FfcOnce", "%p", static_cast<void*>(h));
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->FfcOnce(); });
}
HRESULT DfcBody(HOstrel h) {
  TraceExport("Ostrel_DfcOnce", "%p", static_cast<void*>(h));
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->DfcOnce(); });
}
HRESULT AwbBody(HOstrel h, OSTREL_TEMPTINT_CALLBACK f, void* c) {
  TraceExport("Ostrel_AwbOnce", "%p, %p, %p", static_cast<void*>(h), reinterpret_cast<void*>(f), c);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->AwbOnce(f, c); });
}
HRESULT AbbBody(HOstrel h, OSTREL_BLACKBALANCE_CALLBACK f, void* c) {
  TraceExport("Ostrel_AbbOnce", "%p, %p, %p", static_cast<void*>(h), reinterpret_cast<void*>(f), c);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->AbbOnce(f, c); });
}
HRESULT GuideBody(HOstrel h, uint32_t direction, uint32_t duration) {
  TraceExport("Ostrel_ST4PlusGuide", "%p, %u, %u", static_cast<void*>(h), direction, duration);
  return WithInterface<IST4>(h, kIID_IST4, [&](IST4* i) { return i->ST4PlusGuide(direction, duration); });
}
HRESULT GuideStateBody(HOstrel h) {
  return WithInterface<IST4>(h, kIID_IST4, [](IST4* i) { return i->ST4PlusGuideState(); });
}
HRESULT StartPullCallbackBody(HOstrel h, OSTREL_EVENT_CALLBACK callback, void* ctx) {
  TraceExport("Ostrel_StartPullModeWithCallback", "%p, %p, %p", static_cast<void*>(h),
              reinterpret_cast<void*>(callback), ctx);
  if (h == nullptr) return E_INVALIDARG;
  return Start(h, nullptr, nullptr, nullptr, nullptr, callback != nullptr ? callback : &IgnoreEvent, nullptr, ctx,
               nullptr, 0);
}

}  // namespace

extern "C" {

OSTREL_API HRESULT Ostrel_Stop(HOstrel h) {
  TraceExport("Ostrel_Stop", "%p", static_cast<void*>(h));
  if (h == nullptr) return E_INVALIDARG;
  // A blocking call of another thread holds the camera's gate: it is ended before the
  // stop queues for the gate, and calls that begin meanwhile end at once.
  // Released while the gate is still held: a close queued behind this stop frees the
  // object once the gate is handed on.
  BaseImpl* camera = FindOpenCamera(CameraOf(h));
  if (camera != nullptr) camera->caller_waits().Interrupt();
  Serialised(h, [&] {
    struct Release {
      BaseImpl* camera;
      ~Release() {
        if (camera != nullptr) camera->caller_waits().Release();
      }
    } release{camera};
    return CameraOf(h)->Stop();
  });
  return S_OK;
}

OSTREL_API HRESULT Ostrel_Pause(HOstrel h, int32_t pause) {
  TraceExport("Ostrel_Pause", "%p, %d", static_cast<void*>(h), pause);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->Pause(pause != 0 ? 1 : 0); });
}

OSTREL_API HRESULT Ostrel_Snap(HOstrel h, uint32_t index) {
  TraceExport("Ostrel_Snap", "%p, %u", static_cast<void*>(h), index);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->Snap(index, 1, 0, 0); });
}

OSTREL_API HRESULT Ostrel_SnapN(HOstrel h, uint32_t index, uint32_t count) {
  TraceExport("Ostrel_SnapN", "%p, %u, %u", static_cast<void*>(h), index, count);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->Snap(index, count, 0, 0); });
}

OSTREL_API HRESULT Ostrel_SnapR(HOstrel h, uint32_t index, uint32_t count) {
  TraceExport("Ostrel_SnapR", "%p, %u, %u", static_cast<void*>(h), index, count);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->Snap(index, count, 1, 0); });
}

OSTREL_API HRESULT Ostrel_put_AutoExpoEnable(HOstrel h, int32_t value) {
  TraceExport("Ostrel_put_AutoExpoEnable", "%p, %d", static_cast<void*>(h), value);
  if (h == nullptr || uint32_t(value) > 2) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->put_AutoExpoEnable(value); });
}

OSTREL_API HRESULT Ostrel_FfcOnePush(HOstrel h) { return FfcBody(h); }
OSTREL_API HRESULT Ostrel_DfcOnePush(HOstrel h) { return DfcBody(h); }
OSTREL_API HRESULT Ostrel_AwbOnePush(HOstrel h, OSTREL_TEMPTINT_CALLBACK f, void* c) { return AwbBody(h, f, c); }
OSTREL_API HRESULT Ostrel_AbbOnePush(HOstrel h, OSTREL_BLACKBALANCE_CALLBACK f, void* c) { return AbbBody(h, f, c); }

OSTREL_API HRESULT Ostrel_put_LEDState(HOstrel h, uint16_t index, uint16_t state, uint16_t period) {
  TraceExport("Ostrel_put_LEDState", "%p, %hu, %hu, %hu", static_cast<void*>(h), index, state, period);
  if (h == nullptr) return E_INVALIDARG;
  // A flashing LED faster than 2 Hz is not visible as flashing on the cameras.
  if (state == kLedFlashing && period < kLedMinPeriod) period = kLedMinPeriod;
  return Serialised(h, [&] { return CameraOf(h)->put_LEDState(index, state, period); });
}

OSTREL_API HRESULT Ostrel_put_SelfTrigger(HOstrel h, const void* settings) {
  TraceExport("Ostrel_put_SelfTrigger", "%p", static_cast<void*>(h));
  if (h == nullptr || settings == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->put_SelfTrigger(settings); });
}

OSTREL_API HRESULT Ostrel_get_SelfTrigger(HOstrel h, void* settings) {
  if (h == nullptr || settings == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->get_SelfTrigger(settings); });
}

OSTREL_API HRESULT Ostrel_get_RawFormat(HOstrel h, uint32_t* fourcc, uint32_t* bits) {
  if (h == nullptr || (fourcc == nullptr && bits == nullptr)) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->get_RawFormat(fourcc, bits); });
}

OSTREL_API HRESULT Ostrel_rwc_Flash(HOstrel h, uint32_t action, uint32_t address, uint32_t length, void* data) {
  TraceExport("Ostrel_rwc_Flash", "%p, 0x%08x, 0x%08x, %u, %p", static_cast<void*>(h), action, address, length,
              data);
  if (h == nullptr || action >= kFlashActionLimit) return E_INVALIDARG;
  // The export bit tells the slot that a caller outside the library asked.
  return Serialised(h, [&] { return CameraOf(h)->rwc_Flash(action | kFlashExportBit, address, length, data); });
}

OSTREL_API HRESULT DllIspEnable(HOstrel h, int32_t value) {
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->put_Option(kIspOption, value); });
}

OSTREL_API HRESULT Ostrel_set_Name(HOstrel h, const char* name) {
  TraceExport("Ostrel_set_Name", "%p, %s", static_cast<void*>(h), name != nullptr ? name : "");
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->set_Name("name", name, 0); });
}

OSTREL_API HRESULT DllReadPtr(HOstrel h, const char* name, uint32_t size, void* out) {
  if (name == nullptr || out == nullptr) return E_POINTER;
  if (h == nullptr) {
    // The defect-table limits are library constants, known without a camera.
    uint32_t limit = 0;
    if (std::strcmp(name, "maxdefectsize") == 0)
      limit = kMaxDefectSize;
    else if (std::strcmp(name, "maxdefectpixel") == 0)
      limit = kMaxDefectPixel;
    else
      return E_INVALIDARG;
    if (size != 0 && size < sizeof limit) return E_INVALIDARG;
    std::memcpy(out, &limit, sizeof limit);
    return S_OK;
  }
  return Serialised(h, [&] { return CameraOf(h)->query_Name(name, out, size); });
}

OSTREL_API HRESULT DllWritePtr(HOstrel h, const char* name, uint32_t size, const void* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->set_Name(name, value, size); });
}

OSTREL_API HRESULT Ostrel_Fovo(HOstrel h, int32_t command, int32_t value, int32_t* out) {
  TraceExport("Ostrel_Fovo", "%p, %d, %d", static_cast<void*>(h), command, value);
  if (h == nullptr) return E_INVALIDARG;
  return Serialised(h, [&] { return CameraOf(h)->Fovo(command, value, out); });
}

// ---- Secondary interfaces ----

OSTREL_API HRESULT Ostrel_get_StillResolutionNumber(HOstrel h) {
  return WithInterface<IStillImage>(h, kIID_IStillImage,
                                    [](IStillImage* i) { return i->get_StillResolutionNumber(); });
}
OSTREL_API HRESULT Ostrel_get_StillResolution(HOstrel h, uint32_t index, int32_t* width, int32_t* height) {
  return WithInterface<IStillImage>(h, kIID_IStillImage,
                                    [&](IStillImage* i) { return i->get_StillResolution(index, width, height); });
}
OSTREL_API HRESULT Ostrel_get_SerialNumber(HOstrel h, char* serial) {
  return WithInterface<ISerialNumber>(h, kIID_ISerialNumber,
                                      [&](ISerialNumber* i) { return i->get_SerialNumber(serial); });
}
OSTREL_API HRESULT Ostrel_get_FwVersion(HOstrel h, char* version) {
  return WithInterface<IVersion>(h, kIID_IVersion, [&](IVersion* i) { return i->get_FwVersion(version); });
}
OSTREL_API HRESULT Ostrel_get_HwVersion(HOstrel h, char* version) {
  return WithInterface<IVersion>(h, kIID_IVersion, [&](IVersion* i) { return i->get_HwVersion(version); });
}
OSTREL_API HRESULT Ostrel_get_ProductionDate(HOstrel h, char* date) {
  return WithInterface<IVersion>(h, kIID_IVersion, [&](IVersion* i) { return i->get_ProductionDate(date); });
}
OSTREL_API HRESULT Ostrel_get_FpgaVersion(HOstrel h, char* version) {
  return WithInterface<IVersion>(h, kIID_IVersion, [&](IVersion* i) { return i->get_FpgaVersion(version); });
}
OSTREL_API HRESULT Ostrel_get_Revision(HOstrel h, uint16_t* revision) {
  return WithInterface<IVersion>(h, kIID_IVersion, [&](IVersion* i) { return i->get_Revision(revision); });
}
OSTREL_API HRESULT Ostrel_ST4PlusGuide(HOstrel h, uint32_t direction, uint32_t duration) {
  return GuideBody(h, direction, duration);
}
OSTREL_API HRESULT HandleST4PlusGuide(HOstrel h, uint32_t direction, uint32_t duration) {
  return GuideBody(h, direction, duration);
}
OSTREL_API HRESULT Ostrel_ST4PlusGuideState(HOstrel h) { return GuideStateBody(h); }
OSTREL_API HRESULT HandleST4PlusGuideState(HOstrel h) { return GuideStateBody(h); }

// ---- Start ----

OSTREL_API HRESULT Ostrel_StartPushMode(HOstrel h, OSTREL_DATA_CALLBACK callback, void* ctx) {
  TraceExport("Ostrel_StartPushMode", "%p, %p, %p", static_cast<void*>(h), reinterpret_cast<void*>(callback), ctx);
  if (h == nullptr || callback == nullptr) return E_INVALIDARG;
  return Start(h, callback, nullptr, nullptr, ctx, nullptr, nullptr, nullptr, nullptr, 0);
}
OSTREL_API HRESULT Ostrel_StartPushModeV2(HOstrel h, OSTREL_DATA_CALLBACK_V2 callback, void* ctx) {
  TraceExport("Ostrel_StartPushModeV2", "%p, %p, %p", static_cast<void*>(h), reinterpret_cast<void*>(callback),
              ctx);
  if (h == nullptr || callback == nullptr) return E_INVALIDARG;
  return Start(h, nullptr, callback, nullptr, ctx, nullptr, nullptr, nullptr, nullptr, 0);
}
OSTREL_API HRESULT Ostrel_StartPushModeV3(HOstrel h, OSTREL_DATA_CALLBACK_V2 callback, void* ctx,
                                          OSTREL_EVENT_CALLBACK event, void* event_ctx) {
  TraceExport("Ostrel_StartPushModeV3", "%p, %p, %p, %p, %p", static_cast<void*>(h),
              reinterpret_cast<void*>(callback), ctx, reinterpret_cast<void*>(event), event_ctx);
  if (h == nullptr || callback == nullptr) return E_INVALIDARG;
  return Start(h, nullptr, callback, nullptr, ctx, event, nullptr, event_ctx, nullptr, 0);
}
OSTREL_API HRESULT Ostrel_StartPushModeV4(HOstrel h, OSTREL_DATA_CALLBACK_V4 callback, void* ctx,
                                          OSTREL_EVENT_CALLBACK event, void* event_ctx) {
  TraceExport("Ostrel_StartPushModeV4", "%p, %p, %p, %p, %p", static_cast<void*>(h),
              reinterpret_cast<void*>(callback), ctx, reinterpret_cast<void*>(event), event_ctx);
  if (h == nullptr || callback == nullptr) return E_INVALIDARG;
  return Start(h, nullptr, nullptr, callback, ctx, event, nullptr, event_ctx, nullptr, 0);
}
OSTREL_API HRESULT Ostrel_StartPullModeWithCallback(HOstrel h, OSTREL_EVENT_CALLBACK callback, void* ctx) {
  return StartPullCallbackBody(h, callback, ctx);
}
OSTREL_API HRESULT DllStartPullModeWithCallback(HOstrel h, OSTREL_EVENT_CALLBACK callback, void* ctx) {
  return StartPullCallbackBody(h, callback, ctx);
}
OSTREL_API HRESULT DllStartPullModeWithCallbackExt(HOstrel h, OSTREL_EVENT_CALLBACK_EXT callback, void* ctx) {
  TraceExport("DllStartPullModeWithCallbackExt", "%p, %p, %p", static_cast<void*>(h),
              reinterpret_cast<void*>(callback), ctx);
  if (h == nullptr || callback == nullptr) return E_INVALIDARG;
  return Start(h, nullptr, nullptr, nullptr, nullptr, nullptr, callback, ctx, nullptr, 0);
}
OSTREL_API HRESULT Ostrel_StartPullModeWithWndMsg(HOstrel h, void* window, uint32_t message) {
  TraceExport("Ostrel_StartPullModeWithWndMsg", "%p, %p, %u", static_cast<void*>(h), window, message);
  if (h == nullptr || window == nullptr || message == 0) return E_INVALIDARG;
  return Start(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, window, message);
}

// ---- Pull ----

OSTREL_API HRESULT Ostrel_PullImage(HOstrel h, void* buffer, int32_t bits, uint32_t* width, uint32_t* height) {
  TraceExport("Ostrel_PullImage", "%p, %p, %d, %p, %p", static_cast<void*>(h), buffer, bits,
              static_cast<void*>(width), static_cast<void*>(height));
  return PullSize(h, false, buffer, bits, 0, width, height);
}
OSTREL_API HRESULT Ostrel_PullImageWithRowPitch(HOstrel h, void* buffer, int32_t bits, int32_t pitch,
                                                uint32_t* width, uint32_t* height) {
  TraceExport("Ostrel_PullImageWithRowPitch", "%p, %p, %d, %d, %p, %p", static_cast<void*>(h), buffer, bits, pitch,
              static_cast<void*>(width), static_cast<void*>(height));
  return PullSize(h, false, buffer, bits, pitch, width, height);
}
OSTREL_API HRESULT Ostrel_PullStillImage(HOstrel h, void* buffer, int32_t bits, uint32_t* width, uint32_t* height) {
  TraceExport("Ostrel_PullStillImage", "%p, %p, %d, %p, %p", static_cast<void*>(h), buffer, bits,
              static_cast<void*>(width), static_cast<void*>(height));
  return PullSize(h, true, buffer, bits, 0, width, height);
}
OSTREL_API HRESULT Ostrel_PullStillImageWithRowPitch(HOstrel h, void* buffer, int32_t bits, int32_t pitch,
                                                     uint32_t* width, uint32_t* height) {
  TraceExport("Ostrel_PullStillImageWithRowPitch", "%p, %p, %d, %d, %p, %p", static_cast<void*>(h), buffer, bits,
              pitch, static_cast<void*>(width), static_cast<void*>(height));
  return PullSize(h, true, buffer, bits, pitch, width, height);
}
OSTREL_API HRESULT Ostrel_PullImageV2(HOstrel h, void* buffer, int32_t bits, FrameInfo* info) {
  TraceExport("Ostrel_PullImageV2", "%p, %p, %d, %p", static_cast<void*>(h), buffer, bits, static_cast<void*>(info));
  return PullHeader(h, 0, false, buffer, bits, 0, info, kHeaderV2);
}
OSTREL_API HRESULT Ostrel_PullImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits, int32_t pitch,
                                                  FrameInfo* info) {
  TraceExport("Ostrel_PullImageWithRowPitchV2", "%p, %p, %d, %d, %p", static_cast<void*>(h), buffer, bits, pitch,
              static_cast<void*>(info));
  return PullHeader(h, 0, false, buffer, bits, pitch, info, kHeaderV2);
}
OSTREL_API HRESULT DllPullImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits, int32_t pitch,
                                              FrameInfo* info) {
  return Ostrel_PullImageWithRowPitchV2(h, buffer, bits, pitch, info);
}
OSTREL_API HRESULT Ostrel_PullStillImageV2(HOstrel h, void* buffer, int32_t bits, FrameInfo* info) {
  TraceExport("Ostrel_PullStillImageV2", "%p, %p, %d, %p", static_cast<void*>(h), buffer, bits,
              static_cast<void*>(info));
  return PullHeader(h, 0, true, buffer, bits, 0, info, kHeaderV2);
}
OSTREL_API HRESULT Ostrel_PullStillImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits, int32_t pitch,
                                                       FrameInfo* info) {
  TraceExport("Ostrel_PullStillImageWithRowPitchV2", "%p, %p, %d, %d, %p", static_cast<void*>(h), buffer, bits,
              pitch, static_cast<void*>(info));
  return PullHeader(h, 0, true, buffer, bits, pitch, info, kHeaderV2);
}
// The pull forms with a still flag and an explicit row pitch: (buffer, still, bits,
// pitch, header), and the same with a wait in front.
#define OSTREL_PULL_FLAG(name, header)                                                                    \
  OSTREL_API HRESULT name(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t pitch,          \
                          FrameInfo* info) {                                                            \
    TraceExport(#name, "%p, %p, %d, %d, %d, %p", static_cast<void*>(h), buffer, still, bits, pitch,     \
                static_cast<void*>(info));                                                              \
    return PullHeader(h, 0, still != 0, buffer, bits, pitch, info, header);                             \
  }
#define OSTREL_WAIT_FLAG(name, header)                                                                     \
  OSTREL_API HRESULT name(HOstrel h, uint32_t wait_ms, void* buffer, int32_t still, int32_t bits,        \
                          int32_t pitch, FrameInfo* info) {                                              \
    TraceExport(#name, "%p, %u, %p, %d, %d, %d, %p", static_cast<void*>(h), wait_ms, buffer, still, bits, \
                pitch, static_cast<void*>(info));                                                        \
    return PullHeader(h, wait_ms, still != 0, buffer, bits, pitch, info, header);                        \
  }
OSTREL_PULL_FLAG(Ostrel_PullImageV3, kHeaderV3)
OSTREL_WAIT_FLAG(Ostrel_WaitImageV3, kHeaderV3)
OSTREL_PULL_FLAG(Ostrel_PullImageV4, kHeaderV4)
OSTREL_WAIT_FLAG(Ostrel_WaitImageV4, kHeaderV4)
OSTREL_API HRESULT DllPullImageV3(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t pitch,
                                  FrameInfo* info) {
  return Ostrel_PullImageV3(h, buffer, still, bits, pitch, info);
}
OSTREL_API HRESULT DllPullImageV4(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t pitch,
                                  FrameInfo* info) {
  return Ostrel_PullImageV4(h, buffer, still, bits, pitch, info);
}
OSTREL_API HRESULT DllPullImageExt(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t pitch,
                                   FrameInfo* info) {
  TraceExport("DllPullImageExt", "%p, %p, %d, %d, %d, %p", static_cast<void*>(h), buffer, still, bits, pitch,
              static_cast<void*>(info));
  if (h == nullptr || (buffer == nullptr && info == nullptr)) return E_INVALIDARG;
  if (info != nullptr) *info = FrameInfo{};
  return Guarded([&] {
    return still != 0 ? CameraOf(h)->PullStillImageWait(0, buffer, bits, pitch, info)
                      : CameraOf(h)->PullImageWait(0, buffer, bits, pitch, info);
  });
}

OSTREL_API HRESULT Ostrel_TriggerSync(HOstrel h, uint32_t wait_ms, void* buffer, int32_t bits, int32_t pitch,
                                      FrameInfo* info) {
  return TriggerSyncCopy("Ostrel_TriggerSync", h, wait_ms, buffer, bits, pitch, info, kHeaderV3);
}
OSTREL_API HRESULT Ostrel_TriggerSyncV4(HOstrel h, uint32_t wait_ms, void* buffer, int32_t bits, int32_t pitch,
                                        FrameInfo* info) {
  return TriggerSyncCopy("Ostrel_TriggerSyncV4", h, wait_ms, buffer, bits, pitch, info, kHeaderV4);
}

// ---- No camera ----

OSTREL_API const char* Ostrel_get_PixelFormatName(int32_t index) {
  static constexpr const char* kNames[] = {"RAW8",   "RAW10",  "RAW12", "RAW14",     "RAW16",  "YUV411", "VUYY",
                                           "YUV444", "RGB888", "GMCY8", "GMCY12",    "UYVY",   "RAW12PACK",
                                           "RAW11",  "HDR8HL", "HDR10HL", "HDR11HL", "HDR12HL", "HDR14HL"};
  if (index < 0 || index >= int32_t(std::size(kNames))) return nullptr;
  return kNames[index];
}

OSTREL_API HRESULT Ostrel_get_ProcessMode(int32_t* mode) {
  if (mode != nullptr) *mode = 0;
  return S_OK;
}

OSTREL_API HRESULT Ostrel_put_ProcessMode(int32_t) { return S_OK; }

OSTREL_API HRESULT DllGetDefAE(uint32_t* time, uint16_t* target) {
  constexpr uint32_t kDefaultTime = 350000;
  constexpr uint16_t kDefaultTarget = 500;
  if (time != nullptr) *time = kDefaultTime;
  if (target != nullptr) *target = kDefaultTarget;
  return S_OK;
}

OSTREL_API int32_t DllAfStep(void) { return 5; }

}  // extern "C"

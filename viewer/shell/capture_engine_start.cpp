#include "capture_engine_start.h"

#include <QCoreApplication>

#include <algorithm>

#include "capture/live_frame_hook.h"
#include "demosaic_callback.h"
#include "wait_dlg.h"

namespace kestrix {
namespace {

void WaitForDevice(uint32_t milliseconds) { ShowWaitDialog(milliseconds); }

// The camera pane builds the list for the engine; without it the list is empty.
void* NoCameraList(void*, int32_t, int32_t) { return nullptr; }

}  // namespace

void EngineEventSink::Post(uint32_t message, uint64_t wparam, int64_t lparam) {
  QCoreApplication::postEvent(receiver_, new EngineEvent(message, wparam, lparam));
}

void EngineEventSink::PostTo(uint64_t target, uint32_t message, uint64_t wparam, int64_t lparam) {
  QCoreApplication::postEvent(receiver_, new EngineEvent(message, wparam, lparam, target));
}

void FillCaptureEngineRecord(const CaptureEngineInputs& in, CaptureEngineRecord* out) {
  const Branding& b = *in.branding;
  out->company = b.company.toStdString();
  out->product = b.product.toStdString();
  out->version = b.version.toStdString();
  out->camera_library = in.camera_library;
  out->sibling_library = in.sibling_library;
  VgrabInitRecord& r = out->record;
  r = {};
  r.registry_root = kUserSettingsRoot;
  r.company = out->company.c_str();
  r.product = out->product.c_str();
  r.version = out->version.c_str();
  r.camera_library = out->camera_library.c_str();
  r.sibling_library = out->sibling_library.c_str();
  std::copy(std::begin(kEngineMessages), std::end(kEngineMessages), r.messages);
  r.astronomy_edition = b.astro_edition ? 1 : 0;
  // The astronomy rules have already turned these off in that edition.
  r.sibling_enabled = b.varnix ? 1 : 0;
  r.network_cameras = b.gige ? 1 : 0;
  r.uvc_devices = b.uvc ? 1 : 0;
  r.sink = in.sink;
  r.direct2d = 0;  // one drawing road, no Direct2D
  r.rgb_gain = b.astro_edition || in.rgb_gain_setting ? 1 : 0;
  r.enumerate_by_name = b.enum_name ? 1 : 0;
  r.uvc_sample = b.uvc_sam;
  r.event_callback = RunLiveFrameHook;  // the live frame that published its hook
  r.wait_callback = WaitForDevice;
  r.demosaic_callback = in.opencv_demosaic ? DemosaicCallback : nullptr;
  r.list_callback = NoCameraList;
}

}  // namespace kestrix

// The operations of the option rows that read or act on the camera object's own state
// (camera_options_device.h): the device's open result, the flush, the frame counts,
// the configuration dump and the USB packet count.
#include <cstdint>

#include "base/config/implcfg.h"
#include "base/sensor/cam.h"
#include "base/usb/usb_frame_read.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"

namespace ostrel {

// BaseImpl's friend for these rows: each reaches one piece of the object's state.
struct ObjectOptions {
  static HRESULT Flush(BaseImpl& camera, int32_t mode) { return camera.FlushFrames(mode, true); }
  static bool SaveAtStop(const BaseImpl& camera) { return camera.save_cfg_at_stop_.load(); }
  static HRESULT DumpCfg(BaseImpl& camera, int32_t value) {
    if (value == -1) {
      camera.StoreSizes();
      return camera.WriteConfig();
    }
    camera.save_cfg_at_stop_ = value != 0;
    return S_OK;
  }
  static const CUsb* Usb(const BaseImpl& camera) { return camera.usb_; }
};

namespace option_ops {

HRESULT GetOpenResult(const OptionContext& ctx, int32_t& out) {
  out = ctx.device.m_status.load();
  return S_OK;
}

// The flush answers its count of dropped frames as the result.
HRESULT PutFlush(const OptionContext& ctx, int32_t mode) { return ObjectOptions::Flush(ctx.camera, mode); }

HRESULT GetDroppedFrames(const OptionContext& ctx, int32_t& out) {
  out = int32_t(ctx.camera.DroppedFrames());
  return S_OK;
}

bool HasConfigSource(const OptionContext& ctx) { return ctx.config.has_tree(); }
HRESULT CheckDumpCfg(const OptionContext&, int32_t& value) {
  return value >= -1 && value <= 1 ? S_OK : E_INVALIDARG;
}
HRESULT PutDumpCfg(const OptionContext& ctx, int32_t value) { return ObjectOptions::DumpCfg(ctx.camera, value); }
HRESULT GetDumpCfg(const OptionContext& ctx, int32_t& out) {
  out = ObjectOptions::SaveAtStop(ctx.camera) ? 1 : 0;
  return S_OK;
}

HRESULT GetFrontWaiting(const OptionContext& ctx, int32_t& out) {
  out = int32_t(ctx.camera.FullCount());
  return S_OK;
}

// The blocks the USB frame read completed since the device was opened.
HRESULT GetPacketCount(const OptionContext& ctx, int32_t& out) {
  const CUsb* usb = ObjectOptions::Usb(ctx.camera);
  if (usb == nullptr) return E_NOTIMPL;
  out = int32_t(GetFrameReadCounters(*usb).blocks);
  return S_OK;
}

}  // namespace option_ops
}  // namespace ostrel

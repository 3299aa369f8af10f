#include "device/camera/plbase_pipeline.h"

#include <algorithm>

#include "base/log/global_options.h"
#include "base/plbase/pixel_formats.h"
#include "device/camera/base_impl.h"
#include "device/camera/front_buffer.h"
#include "pipeline/pl_settings.h"

namespace ostrel {

namespace {

RoiRect RectOf(const int32_t (&r)[4]) { return {r[0], r[1], r[2], r[3]}; }

void StoreRect(int32_t (&out)[4], const RoiRect& r) {
  out[0] = r.left;
  out[1] = r.top;
  out[2] = r.right;
  out[3] = r.bottom;
}

// Output modes whose samples are 16 bits wide (RGB48, grey 16, RGB64).
bool WideOutput(uint32_t rgb_mode) { return rgb_mode == 1 || rgb_mode == 4 || rgb_mode == 5; }

}  // namespace

PlbFrame ToPlbFrame(FrontBuffer& buffer) {
  PlbFrame frame;
  frame.pixel_format = buffer.pixel_format;
  frame.region_active = buffer.cropped ? 1 : 0;
  frame.use_effective = buffer.sensor_window ? 1 : 0;
  frame.region = RectOf(buffer.roi);
  frame.effective = RectOf(buffer.window);
  frame.data = buffer.data;
  frame.capacity = buffer.capacity;
  frame.info = PlbFrameInfoOf(buffer.info);
  return frame;
}

PlBasePipeline::PlBasePipeline(PlBase& base) : base_(base) {
  base_.m_cpu_count = std::max<uint32_t>(g_logical_processors, 1);
}

uint8_t PlBasePipeline::OutputFormat() { return uint8_t(std::min<uint32_t>(base_.m_rgb_mode, 5)); }

int32_t PlBasePipeline::Rotation() {
  const auto p = base_.pipeline();
  if (p == nullptr) return 0;
  // Read on the pipeline thread while a setter may change it: through the snapshot.
  switch (PL_SettingsSnapshot(*p).Flags & kPlFlagRotateMask) {
    case kPlFlagRotate90: return 90;
    case kPlFlagRotate180: return 180;
    case kPlFlagRotate270: return 270;
    default: return 0;
  }
}

uint32_t PlBasePipeline::ExposureTime() { return base_.PlbGetExpoTime(); }

HRESULT PlBasePipeline::OpenDevice() {
  // The device part holds its own path; the model's open step needs no other.
  return base_.OpenUSB(nullptr);
}

HRESULT PlBasePipeline::StartStep2() {
  base_.InitPipeLineStep2();
  return S_OK;
}

void PlBasePipeline::Fini() {
  if ((base_.m_model->info.flag & kFlagIsp) != 0) base_.m_isp = 0;
  base_.StopHelpers();
}

int32_t PlBasePipeline::Grab(FrontBuffer& buffer, uint32_t width, uint32_t height, win::Event* cancel) {
  PlbFrame frame;
  base_.PlbPrepareFrameInfo(frame);
  frame.data = buffer.data;
  frame.capacity = buffer.capacity;
  // The front buffers are sized by the model's frame size; a geometry that does not fit
  // (a record and driver that disagree) fails the grab instead of writing past the block.
  // The room counts the padding some devices put behind packed samples; the frame's size
  // does not.
  if (base_.CalcTransferBytes(frame, width, height) > buffer.capacity) return -1;
  const int32_t result = base_.GrabFrame(frame, width, height, cancel);
  buffer.pixel_format = frame.pixel_format;
  buffer.cropped = frame.region_active != 0;
  buffer.sensor_window = frame.use_effective != 0;
  StoreRect(buffer.roi, frame.region);
  StoreRect(buffer.window, frame.effective);
  buffer.info = FrameInfo{};
  CopyIntoFrameInfo(frame.info, buffer.info);
  if (result > 0) {
    buffer.filled = uint32_t(std::min<uint64_t>(base_.CalcFrameBytes(frame, width, height), buffer.capacity));
  }
  return result;
}

void PlBasePipeline::FrameStep(FrontBuffer& buffer) {
  PlbFrame frame = ToPlbFrame(buffer);
  base_.PlbPrepareFrame(frame);
}

void PlBasePipeline::UnpackedFrameStep(FrontBuffer& buffer) {
  PlbFrame frame = ToPlbFrame(buffer);
  base_.PlbCorrectDefects(frame);
}

void PlBasePipeline::Process(uint8_t* raw, size_t raw_bytes, uint8_t pixel_format, uint32_t, uint32_t,
                             const int32_t* region, uint8_t factor, const FrameInfo& info, void* image,
                             void* second, bool) {
  if (image == nullptr) return;
  const PlbFrameInfo plb_info = PlbFrameInfoOf(info);
  auto* out = static_cast<uint8_t*>(image);
  RoiRect rect{};
  const RoiRect* rect_ptr = nullptr;
  if (region != nullptr) {
    rect = {region[0], region[1], region[2], region[3]};
    rect_ptr = &rect;
  }
  if (!IsDeepFormat(pixel_format)) {
    base_.PlbDoPipeLine8(raw, out, rect_ptr, factor, 0, plb_info, pixel_format, raw_bytes);
    return;
  }
  // 16-bit output modes take the image as the 16-bit result; 8-bit modes narrow into
  // it and keep the 16-bit result in `second` when one is given.
  const auto p = base_.pipeline();
  const bool wide = p != nullptr && WideOutput(p->RgbMode);
  auto* out16 = static_cast<uint16_t*>(wide ? image : second);
  base_.PlbDoPipeLine16(reinterpret_cast<uint16_t*>(raw), out, out16, rect_ptr, factor, 0, plb_info, pixel_format,
                        raw_bytes);
}

void PlBasePipeline::GrabStill(StillGrabResult* result, const StillGrabArgs& args) {
  GrabStillThrough(base_, result, args);
}

void GrabStillThrough(PlBase& base, StillGrabResult* result, const StillGrabArgs& args) {
  if (result == nullptr) return;
  const PlbStillResult r =
      base.PlbGrabFrame(args.image, static_cast<uint8_t*>(args.raw), args.bits, args.stop, args.resolution);
  result->result = r.result;
  result->pixel_format = r.pixel_format;
  result->info = FrameInfo{};
  CopyIntoFrameInfo(r.info, result->info);
}

}  // namespace ostrel

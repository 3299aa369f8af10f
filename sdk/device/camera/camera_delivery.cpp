// Image delivery: preparing a grabbed frame, running the pipeline, handing the image
// to a push callback or into a back buffer with an image event, still images, and
// the pull slots that copy a back buffer into the caller's buffer.
#include <algorithm>
#include <cstring>
#include <functional>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/frame_formats.h"
#include "device/camera/frame_window.h"
#include "device/camera/gmcy_conversion.h"
#include "kernels/binning.h"
#include "win/clock.h"

namespace ostrel {
namespace {

static_assert(sizeof(FrameInfo) == 112, "the frame header is 112 bytes");
static_assert(offsetof(FrameInfo, timestamp) == 16 && offsetof(FrameInfo, valueA) == 24 &&
              offsetof(FrameInfo, valueC) == 32 && offsetof(FrameInfo, lum) == 44 && offsetof(FrameInfo, fv) == 48 &&
              offsetof(FrameInfo, valueE) == 56 && offsetof(FrameInfo, utcstart) == 72 &&
              offsetof(FrameInfo, longitude) == 88 && offsetof(FrameInfo, satellites) == 100 &&
              offsetof(FrameInfo, brightness) == 104);
static_assert(sizeof(OstrelBitmapHeader) == 40);
static_assert(sizeof(CameraDevice) == 136 && offsetof(CameraDevice, model) == 128);

// The V2 callbacks receive the first 24 bytes of the header only.
FrameInfo FirstBytes(const FrameInfo& info) {
  FrameInfo v2{};
  std::memcpy(&v2, &info, 24);
  return v2;
}

bool Rotated(int32_t rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

BaseImpl::PreparedFrame BaseImpl::PrepareRawFrame(FrontBuffer& buffer) {
  uint32_t width = 0, height = 0;
  BinnedResolution(width, height);
  std::function<void(uint32_t, uint32_t)> convert;
  if ((ModelFlags() & (kFlagGmcy8 | kFlagGmcy12)) != 0)
    convert = [&](uint32_t w, uint32_t h) { ConvertComplementary(buffer, w, h); };
  const FrameWindow cut =
      CutFrameWindow(buffer, width, height, [&] { pipeline_->UnpackedFrameStep(buffer); }, convert);
  // A window the frame cannot have is the device's fault: the frame goes on whole.
  if (!cut.ok) OSTREL_TRACE_ERROR("%s: bad window, roi = (%d, %d, %d, %d)", "pipeline_accept", buffer.roi[0],
                                  buffer.roi[1], buffer.roi[2], buffer.roi[3]);
  PreparedFrame prepared;
  prepared.width = cut.width;
  prepared.height = cut.height;
  if (cut.cropped) {
    std::copy(std::begin(cut.region), std::end(cut.region), prepared.rect);
    prepared.region = prepared.rect;
  }

  PrepareSettings prepare;
  prepare.zero_offset = record_ != nullptr ? record_->zerooffset : 0;
  prepare.software_zero_offset = pipeline_->SoftwareZeroOffset();
  prepare.bin_factor = buffer.bin_factor;
  prepare.bin_method = buffer.bin_method;
  prepare.colour = (ModelFlags() & kFlagMonochrome) == 0;
  prepare.zero_padding = zero_padding_;
  PrepareFrame(buffer.data, prepared.width, prepared.height, buffer.pixel_format, prepare);
  if (buffer.bin_factor > 1) {
    prepared.width = BinnedExtent(prepared.width, buffer.bin_factor);
    prepared.height = BinnedExtent(prepared.height, buffer.bin_factor);
  }
  return prepared;
}

// GMCY12 frames take the 12-bit routine, one-byte formats the 8-bit one. Deeper
// samples of another format are no mosaic either routine knows: reading them as bytes
// would scramble the frame, so they go on as they are.
void BaseImpl::ConvertComplementary(FrontBuffer& buffer, uint32_t width, uint32_t height) {
  constexpr uint8_t kGmcy12Format = 10;
  const size_t pixels = size_t(width) * height;
  if (buffer.pixel_format == kGmcy12Format) {
    if (gmcy_scratch_.size() < pixels * 2 || buffer.capacity < pixels * 2) return;
    ConvertGmcy(reinterpret_cast<uint16_t*>(buffer.data), reinterpret_cast<uint16_t*>(gmcy_scratch_.data()), width,
                height, 4095);
  } else if (RawFormatOf(buffer.pixel_format).bytes_per_pixel == 1) {
    if (gmcy_scratch_.size() < pixels || buffer.capacity < pixels) return;
    ConvertGmcy(buffer.data, gmcy_scratch_.data(), width, height, 255);
  }
}

void BaseImpl::HookSkippedFrame(FrontBuffer& buffer) {
  const OSTREL_RAW_CALLBACK callback = raw_cb_.load();
  if (callback == nullptr) return;
  const PreparedFrame prepared = PrepareRawFrame(buffer);
  callback(buffer.data, prepared.region, buffer.pixel_format, raw_ctx_.load());
}

void BaseImpl::PipelineAccept(FrontBuffer& buffer, BackBuffer* record, uint8_t* image, void* second,
                              void* raw_copy, bool snap) {
  const uint8_t format = buffer.pixel_format;
  const RawFormat& raw_format = RawFormatOf(format);
  const bool raw = config_->raw;
  const bool mono = (ModelFlags() & kFlagMonochrome) != 0;
  const uint32_t fourcc = RawFourcc(format, mono, record_ != nullptr ? record_->bayer : 0, buffer.roi[0], buffer.roi[1]);
  const PreparedFrame prepared = PrepareRawFrame(buffer);
  const uint32_t width = prepared.width, height = prepared.height;
  const int32_t* region = prepared.region;

  OstrelBitmapHeader header = ImageHeader(width, height, raw, format, pipeline_->OutputFormat(), fourcc);
  if (!raw) {
    if (const OSTREL_RAW_CALLBACK callback = raw_cb_.load()) callback(buffer.data, region, format, raw_ctx_.load());
    if (raw_copy != nullptr) std::memcpy(raw_copy, buffer.data, size_t(width) * height * raw_format.bytes_per_pixel);
    // With verbose logging the pipeline's time is summed and its mean per frame logged
    // every 1000 frames.
    const bool timed = LogVerbose();
    const uint64_t began = timed ? win::SteadyNs() : 0;
    pipeline_->Process(buffer.data, buffer.filled, format, width, height, region,
                       std::max<uint8_t>(buffer.bin_factor, 1), buffer.info, image, second, snap);
    const uint32_t processed = ++pipeline_count_;
    if (timed) {
      pipeline_time_ns_ += win::SteadyNs() - began;
      if (processed % 1000 == 0) {
        OSTREL_TRACE_VERBOSE("%s: ms = %u", "DoPipeLine", unsigned(pipeline_time_ns_ / 1000 / 1000000));
        pipeline_time_ns_ = 0;
      }
    }
  }
  if (Rotated(pipeline_->Rotation())) std::swap(header.biWidth, header.biHeight);

  record->info = buffer.info;
  record->info.width = uint32_t(header.biWidth);
  record->info.height = uint32_t(header.biHeight);
  record->pixel_format = format;
  record->raw = raw;

  const int32_t state = pipeline_loop_.load();
  const void* delivered = raw ? buffer.data : image;
  bool pushed = true;
  if (data_ext_ != nullptr) {
    if (state == kLoopRun)
      data_ext_(delivered, &header, snap, raw_copy, second, &record->info, format, fourcc, 0, data_ctx_);
  } else if (data_v4_ != nullptr || data_v2_ != nullptr || data_v1_ != nullptr) {
    if (state == kLoopRun) {
      OSTREL_TRACE_VERBOSE("%s: callback enter", "pipeline_accept");
      if (data_v4_ != nullptr) {
        data_v4_(delivered, &record->info, snap, data_ctx_);
      } else if (data_v2_ != nullptr) {
        const FrameInfo v2 = FirstBytes(record->info);
        data_v2_(delivered, &v2, snap, data_ctx_);
      } else {
        data_v1_(delivered, &header, snap, data_ctx_);
      }
      OSTREL_TRACE_VERBOSE("%s: callback leave", "pipeline_accept");
    }
  } else {
    pushed = false;
  }
  if (pushed) {
    if (raw) Return(&buffer);
    return;
  }
  if (event_cb_ == nullptr && event_ext_ == nullptr) return;
  if (raw) record->front = &buffer;
  if (snap) {
    {
      std::lock_guard<std::mutex> lock(back_mutex_);
      still_queue_.push_back(record);
    }
    if (state != kLoopStop) EvtCallback(OSTREL_EVENT_STILLIMAGE, 0, nullptr);
    return;
  }
  std::vector<FrontBuffer*> fronts;
  {
    std::lock_guard<std::mutex> lock(back_mutex_);
    if (pipeline_->RealTime() < 0 && !InTriggerMode()) {
      // Only the newest live image is worth pulling: older ones go back to the pool.
      while (!live_queue_.empty()) {
        BackBuffer* old = live_queue_.back();
        live_queue_.pop_back();
        if (old->front != nullptr) fronts.push_back(std::exchange(old->front, nullptr));
        free_back_.push_back(old);
      }
    }
    live_queue_.push_back(record);
  }
  for (FrontBuffer* f : fronts) Return(f);
  if (!fronts.empty()) back_cv_.NotifyAll();
  if (waiting_triggered_.load() && triggered_frame_ != nullptr) {
    triggered_frame_->Set();
  } else if (state != kLoopStop) {
    EvtCallback(OSTREL_EVENT_IMAGE, 0, nullptr);
  }
}

void BaseImpl::DeliverStreamStill(FrontBuffer& buffer, const SnapRequest& request) {
  const uint8_t format = buffer.pixel_format;
  const bool mono = (ModelFlags() & kFlagMonochrome) != 0;
  const uint32_t fourcc = RawFourcc(format, mono, record_ != nullptr ? record_->bayer : 0, buffer.roi[0], buffer.roi[1]);
  const PreparedFrame prepared = PrepareRawFrame(buffer);
  const OstrelBitmapHeader header =
      ImageHeader(prepared.width, prepared.height, true, format, pipeline_->OutputFormat(), fourcc);
  buffer.info.width = prepared.width;
  buffer.info.height = prepared.height;
  const int32_t state = pipeline_loop_.load();
  bool pushed = true;
  if (data_ext_ != nullptr) {
    if (state == kLoopRun)
      data_ext_(nullptr, &header, 1, buffer.data, nullptr, &buffer.info, format, fourcc, request.user, data_ctx_);
  } else if (data_v4_ != nullptr) {
    if (state == kLoopRun) data_v4_(buffer.data, &buffer.info, 1, data_ctx_);
  } else if (data_v2_ != nullptr) {
    const FrameInfo v2 = FirstBytes(buffer.info);
    if (state == kLoopRun) data_v2_(buffer.data, &v2, 1, data_ctx_);
  } else if (data_v1_ != nullptr) {
    if (state != kLoopStop) data_v1_(buffer.data, &header, 1, data_ctx_);
  } else {
    pushed = false;
  }
  if (pushed) {
    Return(&buffer);
    return;
  }
  auto* record = new BackBuffer;
  record->front = &buffer;
  record->info = buffer.info;
  record->pixel_format = format;
  record->kind = 'N';
  record->raw = true;
  {
    std::lock_guard<std::mutex> lock(back_mutex_);
    still_queue_.push_back(record);
  }
  if (state != kLoopStop) EvtCallback(OSTREL_EVENT_STILLIMAGE, 0, nullptr);
}

void BaseImpl::DeliverStill(OstrelBitmapHeader header, uint8_t* image, uint8_t pixel_format, FrameInfo info,
                            bool raw, uint64_t user) {
  if (Rotated(pipeline_->Rotation())) {
    std::swap(header.biWidth, header.biHeight);
    std::swap(info.width, info.height);
  }
  if (data_ext_ != nullptr) {
    data_ext_(image, &header, 1, nullptr, nullptr, &info, pixel_format, 0, user, data_ctx_);
  } else if (data_v4_ != nullptr) {
    data_v4_(image, &info, 1, data_ctx_);
  } else if (data_v2_ != nullptr) {
    const FrameInfo v2 = FirstBytes(info);
    data_v2_(image, &v2, 1, data_ctx_);
  } else if (data_v1_ != nullptr) {
    data_v1_(image, &header, 1, data_ctx_);
  } else if (event_cb_ != nullptr || event_ext_ != nullptr) {
    auto* record = new BackBuffer;
    record->data = image;
    record->info = info;
    record->pixel_format = pixel_format;
    record->kind = 'S';
    record->raw = raw;
    {
      std::lock_guard<std::mutex> lock(back_mutex_);
      still_queue_.push_back(record);
    }
    EvtCallback(OSTREL_EVENT_STILLIMAGE, 0, nullptr);
  }
}

// ---- Pulls --------------------------------------------------------------------------------

HRESULT BaseImpl::PullImageWait(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info) {
  return PullWait(false, wait_ms, buffer, bits, row_pitch, info);
}

HRESULT BaseImpl::PullStillImageWait(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch,
                                     FrameInfo* info) {
  return PullWait(true, wait_ms, buffer, bits, row_pitch, info);
}

HRESULT BaseImpl::PullWait(bool still, uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch,
                           FrameInfo* info) {
  const PullCaller inside(pull_callers_);  // before anything reads the object
  if (const HRESULT hr = CheckWrongThread(); FAILED(hr)) return hr;
  if (wait_ms == 0) return PullOnce(still, buffer, bits, row_pitch, info);
  const uint64_t start = win::SteadyMs();
  do {
    const HRESULT hr = PullOnce(still, buffer, bits, row_pitch, info);
    if (hr != kNotReady) return hr;
    win::SleepMs(1);
  } while (win::SteadyMs() - start < wait_ms);
  OSTREL_TRACE("%s: timeout, %u", still ? "PullStillImageWait" : "PullImageWait", wait_ms);
  return kTimeout;
}

HRESULT BaseImpl::PullOnce(bool still, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info) {
  const char* tag = still ? "pullstillimage" : "pullimage";
  // Counted before the running check: a stop that begins after the check then waits
  // for this pull instead of freeing the buffers under its copy.
  ++pulls_in_progress_;
  if (!grab_running_.load() || !pipeline_running_.load()) {
    --pulls_in_progress_;
    OSTREL_TRACE_ERROR("%s: unexpected", tag);
    return E_UNEXPECTED;
  }
  HRESULT hr = S_OK;
  if (buffer == nullptr) {
    std::lock_guard<std::mutex> lock(back_mutex_);
    const std::deque<BackBuffer*>& queue = still ? still_queue_ : live_queue_;
    if (queue.empty()) {
      OSTREL_TRACE("%s: pending", "peekbuffer");
      hr = kNotReady;
    } else if (info != nullptr) {
      std::memcpy(info, &queue.front()->info, sizeof(FrameInfo));
    }
  } else {
    BackBuffer* taken = nullptr;
    hr = PullBuffer(still, buffer, bits, row_pitch, info, taken);
    if (taken != nullptr) {
      ReturnRecord(taken, still);
      ++(still ? pulled_stills_ : pulled_images_);
    }
  }
  --pulls_in_progress_;
  if (FAILED(hr) && hr != kNotReady) {
    OSTREL_TRACE("%s: failed, 0x%08x", tag, unsigned(hr));
  } else if (hr != kNotReady) {
    OSTREL_TRACE_VERBOSE("%s: hr = 0x%08x, ok = %u", tag, unsigned(hr),
                         (still ? pulled_stills_ : pulled_images_).load());
  }
  return hr;
}

HRESULT BaseImpl::PullBuffer(bool still, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info,
                             BackBuffer*& taken) {
  const bool raw_mode = config_->raw;
  const uint8_t output = pipeline_->OutputFormat();
  {
    std::lock_guard<std::mutex> lock(back_mutex_);
    std::deque<BackBuffer*>& queue = still ? still_queue_ : live_queue_;
    if (queue.empty()) return kNotReady;
    // The bits are checked before the image leaves the queue: a wrong request loses
    // no image, live or still.
    if (!raw_mode && !queue.front()->raw) {
      const HRESULT check = CheckBits(bits, output);
      if (FAILED(check)) return check;
    }
    taken = queue.front();
    queue.pop_front();
  }
  const BackBuffer& r = *taken;
  if ((r.data == nullptr && r.front == nullptr) || r.info.width == 0 || r.info.height == 0) return kNotReady;
  if (info != nullptr) std::memcpy(info, &r.info, sizeof(FrameInfo));
  if (raw_mode || r.raw) {
    const uint8_t* source = r.front != nullptr ? r.front->data : r.data;
    return CopyRawImage(source, r.info.width, r.info.height, RawFormatOf(r.pixel_format).bytes_per_pixel, buffer,
                        row_pitch);
  }
  return CopyProcessedImage(r.data, r.info.width, r.info.height, output, buffer, bits, row_pitch);
}

void BaseImpl::ReturnRecord(BackBuffer* record, bool still) {
  if (record->front != nullptr) Return(std::exchange(record->front, nullptr));
  if (!still || record->kind == 'B') {
    {
      std::lock_guard<std::mutex> lock(back_mutex_);
      free_back_.push_back(record);
    }
    back_cv_.NotifyAll();
    return;
  }
  if (record->kind == 'S') PushStillBlock(record->data);
  delete record;
}

}  // namespace ostrel

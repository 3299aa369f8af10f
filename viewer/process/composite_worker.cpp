/*
 * Renders the live composite on a thread of its own. Frames from the hook and RequestRender both
 * set renderRequested_ under the lock and wake CompositeWorkerThread, which renders, fits when
 * asked and posts the outcome after unlocking. The request is a flag, not a queue, so requests
 * made before the worker gets to them become one pass over the newest scene. Start comes before
 * AttachFrames and RequestRender, because it clears that flag.
 */
#include "composite_worker.h"

#include <cstring>
#include <exception>

#include "channel_colour.h"

namespace kestrix::composite {

CompositeWorker::CompositeWorker(std::mutex& lock, CompositeScene& scene, Dib& composite, double& pixelScale,
                                 Post post)
    : lock_(lock), scene_(scene), composite_(composite), pixelScale_(pixelScale), post_(std::move(post)) {}

CompositeWorker::~CompositeWorker() { Stop(); }

void CompositeWorker::Start() {
  if (thread_.joinable()) return;
  {
    // Set before the thread exists; otherwise the loop could find running_ false and return at
    // once.
    std::lock_guard<std::mutex> hold(lock_);
    running_ = true;
    renderRequested_ = false;
  }
  pendingUpdates_ = 0;
  thread_ = std::thread([this] { CompositeWorkerThread(); });
}

bool CompositeWorker::AttachFrames(const CompositeLiveServices& services) {
  if (hooked_ || !services.OffersFrames()) return false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    scene_.liveBuffer = AllocateCompositePicture(scene_.width, scene_.height, 8);
    if (!scene_.liveBuffer) return false;
  }
  services_ = services;
  // Set before the hook goes in, because a frame may arrive before frameHook returns.
  takingFrames_ = true;
  hooked_ = services_.frameHook(true, &CompositeFrameCallback, this) >= 0;
  if (!hooked_) takingFrames_ = false;
  return hooked_;
}

void CompositeWorker::RequestRender() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    renderRequested_ = true;
  }
  wake_.notify_one();
}

void CompositeWorker::Stop() {
  takingFrames_ = false;
  if (hooked_) {
    // Called without the lock: the removal waits for a call in flight, and that call may itself be
    // waiting for the lock in OnFrame.
    services_.frameHook(false, &CompositeFrameCallback, nullptr);
    hooked_ = false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = false;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void CompositeWorker::CompositeWorkerThread() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return renderRequested_ || !running_; });
    if (!running_) return;
    renderRequested_ = false;
    bool refitted = false;
    try {
      if (std::optional<double> scale = RenderComposite(scene_, composite_)) pixelScale_ = *scale;
      if (scene_.bestFitAll) {
        // The fit measures the picture just rendered, so the new tone reaches the composite only
        // with the second render.
        const ToneValues fit = ComputeBestFit(composite_);
        scene_.tone = fit;
        scene_.bestFitAll = false;
        RenderComposite(scene_, composite_);
        refitted = true;
      }
    } catch (const std::exception&) {
      // Out of memory for a channel's adjusted copy: this pass is dropped, the next
      // request tries again.
      scene_.bestFitAll = false;
      continue;
    }
    // Counted before posting, so whoever handles the message already finds this render in the
    // count.
    pendingUpdates_.fetch_add(1);
    hold.unlock();
    if (refitted) post_(kWorkerRefreshControls);
    post_(kWorkerRenderDone);
    hold.lock();
  }
}

void CompositeWorker::CompositeFrameCallback(void* context, void* rows, int32_t width, int32_t height,
                                             int32_t bits, int32_t /*reserved*/) {
  if (context && rows) static_cast<CompositeWorker*>(context)->OnFrame(rows, width, height, bits);
}

void CompositeWorker::OnFrame(void* rows, int32_t width, int32_t height, int32_t bits) {
  const int32_t colour = scene_.liveColour.load();
  if (!takingFrames_ || colour == -1 || width != scene_.width || height != scene_.height ||
      bits != scene_.sampleBits)
    return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    Dib& buffer = scene_.liveBuffer;
    if (!buffer || buffer.width() != size_t(width) || buffer.height() != size_t(height)) return;
    // The rows must be padded to the buffer's stride: 8 pixels of 24 bits take 24 bytes, 6 such
    // rows 144. The copy precedes the tint, which changes the rows in place, so the composite gets
    // the untinted frame.
    std::memcpy(DibGetBits(buffer), rows, DibStride(buffer) * buffer.height());
    renderRequested_ = true;
  }
  wake_.notify_one();
  // The video window shows the channel awaiting capture in its colour.
  ApplyChannelColor(rows, width, height, bits, uint32_t(colour));
}

}  // namespace kestrix::composite

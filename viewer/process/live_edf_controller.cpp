/*
 * Passes captured frames to the live engine and brings its fused pictures back. FrameHook pushes
 * the frames, OnResult records the result's size and signals it, and ReadInto copies the pixels
 * out. Stop clears `live_` first, which closes the hook and the events, and reads once more before
 * it deletes the engine.
 */
#include "live_edf_controller.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pixwork/live/live_edf.h"
#include "win/clock.h"

namespace kestrix {

namespace {
constexpr uint32_t kIdlePollMs = 30;
}  // namespace

LiveEdfController::LiveEdfController(int32_t method, PixworkFrameFeed feed, LiveEdfEvents events)
    : feed_(feed), events_(std::move(events)) {
  // Created in the body, not the initialiser list, so the events and flags exist before a callback
  // can arrive with `this`.
  engine_ = pixwork_edf_new(std::clamp(method, 0, 2), &OnResult, &OnError, this);
  if (engine_ != nullptr) pixwork_edf_start(engine_);
}

LiveEdfController::~LiveEdfController() { Stop(nullptr); }

void LiveEdfController::HookFrames(HookSwitch hooks) {
  if (!live_.load() || hooks_ || !hooks) return;
  hooks_ = std::move(hooks);
  hooks_(true, &FrameHook, this);
}

bool LiveEdfController::ReadResult(Dib& picture, bool* resized) {
  if (!live_.load()) return false;
  return ReadInto(picture, resized);
}

bool LiveEdfController::ReadInto(Dib& picture, bool* resized) {
  if (resized != nullptr) *resized = false;
  const int32_t width = resultWidth_.load();
  const int32_t height = resultHeight_.load();
  if (engine_ == nullptr || width <= 0 || height <= 0) return false;
  if (picture.empty() || picture.width() != size_t(width) || picture.height() != size_t(height) ||
      picture.bitCount() != 24) {
    Dib fresh = DibAllocateZeroed(width, height, 24);
    if (fresh.empty()) return false;
    picture = std::move(fresh);
    if (resized != nullptr) *resized = true;
  }
  // The picture may already have been replaced when this read fails, so `resized` can be true with
  // an answer of false.
  return pixwork_edf_readdata(engine_, DibGetBits(picture), int32_t(DibStride(picture))) == 0;
}

// The count goes up before the flags are read, so a Stop that has cleared `live_`
// and then sees nothing in flight knows that no push can still start.
void LiveEdfController::FrameHook(void* context, void* rows, int32_t width, int32_t height, int32_t bits,
                                  int32_t reserved) {
  auto* self = static_cast<LiveEdfController*>(context);
  self->inFlight_.fetch_add(1);
  if (self->live_.load()) {
    if (self->accepting_.load() && self->running_.load() && self->engine_ != nullptr && self->feed_ != nullptr)
      self->feed_(self->engine_, rows, width, height, bits, reserved);
    // Runs while the count is still up, so Stop waits for it as well. A callback that called Stop
    // itself would wait for its own count forever.
    if (self->events_.frameSeen) self->events_.frameSeen();
  }
  self->inFlight_.fetch_sub(1);
}

void LiveEdfController::OnResult(void* context, int32_t width, int32_t height, int32_t) {
  auto* self = static_cast<LiveEdfController*>(context);
  // Stored even when `live_` is down, so the last read in Stop knows the size of a result that
  // came in meanwhile.
  self->resultWidth_.store(width);
  self->resultHeight_.store(height);
  if (self->live_.load() && self->events_.resultReady) self->events_.resultReady();
}

void LiveEdfController::OnError(void* context, int32_t code) {
  auto* self = static_cast<LiveEdfController*>(context);
  if (self->live_.load() && self->events_.failed) self->events_.failed(code);
}

void LiveEdfController::WaitIdle() const {
  while (inFlight_.load() != 0) win::SleepMs(kIdlePollMs);
}

bool LiveEdfController::Stop(Dib* lastResult) {
  // The exchange lets a single caller through, so the destructor does nothing after an explicit
  // Stop.
  if (!live_.exchange(false)) return false;
  if (hooks_) hooks_(false, &FrameHook, nullptr);
  if (engine_ != nullptr) pixwork_edf_stop(engine_);
  WaitIdle();
  // The engine's last fusion may be newer than the last picture read.
  if (lastResult != nullptr) ReadInto(*lastResult, nullptr);
  pixwork_edf_delete(engine_);
  engine_ = nullptr;
  return true;
}

}  // namespace kestrix

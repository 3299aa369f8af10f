/*
 * Runs a stitcher through a table of function pointers, from creation to deletion, and passes
 * frames in and news out. The constructor creates and starts it, HookFrames connects the camera,
 * and each frame then goes through FrameHook to the feed entry. Reports come back through
 * OnProgress and OnState, which pass them to the event functions. Stop ends this in a fixed order:
 * flag, hook, wait, stitcher. The atomic flags and the in-flight count are what the threads share.
 */
#include "live_stitch_session.h"

#include <algorithm>
#include <utility>

#include "win/clock.h"

namespace kestrix {

namespace {
constexpr uint32_t kIdlePollMs = 30;
}  // namespace

StitchProgress InitialStitchProgress(int32_t frameWidth, int32_t frameHeight) {
  StitchProgress p;
  p.frameX = 2 * frameWidth;
  p.frameY = 2 * frameHeight;
  return p;
}

LiveStitchSession::LiveStitchSession(StitchEngineCalls calls, const StitchStart& start, StitchEvents events)
    : calls_(calls), events_(std::move(events)) {
  // The events are already stored here, because the stitcher receives `this` and its callbacks use
  // them.
  if (calls_.create != nullptr)
    stitcher_ = calls_.create(start.globalShutter, start.frameWidth, start.frameHeight,
                              std::clamp(start.background, 0, 2), &OnProgress, &OnState, this);
  // Stitching() stays true without a stitcher, so HookFrames still installs the hook; FrameHook
  // then counts frames but feeds none.
  if (stitcher_ == nullptr) return;
  if (start.memoryBudget != 0 && calls_.setBudget != nullptr) calls_.setBudget(stitcher_, start.memoryBudget);
  if (calls_.start != nullptr) calls_.start(stitcher_);
}

LiveStitchSession::~LiveStitchSession() { Stop(false, false, nullptr); }

void LiveStitchSession::HookFrames(HookSwitch hooks) {
  if (!stitching_.load() || hooks_ || !hooks) return;
  // Kept because Stop needs the same switch to remove the hook; a filled `hooks_` also turns a
  // second call into a no-op.
  hooks_ = std::move(hooks);
  hooks_(true, &FrameHook, this);
}

// The count goes up before the flags are read, so a Stop that has cleared
// `stitching_` and then sees nothing in flight knows that no feed can still start.
void LiveStitchSession::FrameHook(void* context, void* rows, int32_t width, int32_t height, int32_t bits,
                                  int32_t reserved) {
  auto* self = static_cast<LiveStitchSession*>(context);
  self->pendingFrames_.fetch_add(1);
  if (self->stitching_.load() && self->feeding_.load() && self->live_.load() && self->stitcher_ != nullptr &&
      self->calls_.feed != nullptr) {
    self->calls_.feed(self->stitcher_, rows, width, height, bits, reserved);
    // Still inside the in-flight count, so Stop waits for this call too; it must not block on the
    // thread that runs Stop.
    if (self->events_.changed) self->events_.changed();
  }
  self->pendingFrames_.fetch_sub(1);
}

void LiveStitchSession::OnProgress(void* context, int32_t, int32_t, int32_t canvasWidth, int32_t canvasHeight,
                                   int32_t, int32_t, int32_t framesPlaced, int32_t frameX, int32_t frameY,
                                   int32_t match, float score, int32_t contentChanged, int32_t finished) {
  auto* self = static_cast<LiveStitchSession*>(context);
  // Stop clears the flag first, so reports that begin while the stitcher is being stopped are
  // dropped.
  if (!self->stitching_.load() || !self->events_.progress) return;
  // The score is scaled to a percentage: 0.85 becomes 85.
  self->events_.progress(StitchProgress{canvasWidth, canvasHeight, framesPlaced, frameX, frameY, match, score * 100.0f,
                                        contentChanged, finished});
}

void LiveStitchSession::OnState(void* context, int32_t code) {
  auto* self = static_cast<LiveStitchSession*>(context);
  if (!self->stitching_.load()) return;
  // Failures go out as events and leave `engineState_` at the last ordinary state.
  if (code == PIXWORK_STITCH_FAILED || code == PIXWORK_STITCH_NO_MEMORY || code == PIXWORK_STITCH_CANVAS_LIMIT) {
    if (self->events_.failed) self->events_.failed(code);
    return;
  }
  self->engineState_.store(code);
  if (self->events_.changed) self->events_.changed();
}

bool LiveStitchSession::ReadRegion(Dib& destination, int32_t left, int32_t bottom, int32_t width,
                                   int32_t height) const {
  return ReadRegionPart(destination, 0, 0, int32_t(destination.width()), int32_t(destination.height()), left, bottom,
                        width, height);
}

bool LiveStitchSession::ReadRegionPart(Dib& destination, int32_t x, int32_t y, int32_t partWidth,
                                       int32_t partHeight, int32_t left, int32_t bottom, int32_t width,
                                       int32_t height) const {
  if (!stitching_.load() || stitcher_ == nullptr || destination.empty() || calls_.readData == nullptr ||
      destination.header().biBitCount != 24) {
    return false;
  }
  // The sums are made in 64 bits, since a large x plus partWidth could overflow 32 bits and pass
  // the check.
  if (x < 0 || y < 0 || partWidth < 1 || partHeight < 1 || int64_t(x) + partWidth > int64_t(destination.width()) ||
      int64_t(y) + partHeight > int64_t(destination.height())) {
    return false;
  }
  const size_t stride = DibStride(destination);
  // Rows count from the bottom and a pixel takes 3 bytes: with a stride of 300, x = 10 and y = 2
  // start at byte 630.
  auto* rows = static_cast<uint8_t*>(DibGetBits(destination)) + size_t(y) * stride + size_t(x) * 3;
  return calls_.readData(stitcher_, rows, int32_t(stride), partWidth, partHeight, left, bottom, width, height) == 0;
}

bool LiveStitchSession::Stop(bool keep, bool autoCrop, Dib* result) {
  // The exchange lets one call through, so the destructor does nothing after an explicit Stop.
  if (!stitching_.exchange(false)) return false;
  if (hooks_) hooks_(false, &FrameHook, nullptr);
  // No frame may be inside the stitcher while it stops: an engine whose hook removal
  // does not wait for a running call still has one in flight here.
  while (pendingFrames_.load() != 0) win::SleepMs(kIdlePollMs);
  if (stitcher_ != nullptr) {
    BITMAPINFOHEADER* block = calls_.stop != nullptr ? calls_.stop(stitcher_, keep, autoCrop) : nullptr;
    Dib picture = Dib::adopt(block);
    // `result` is left untouched without keep or without a stitcher.
    if (keep && result != nullptr) *result = std::move(picture);
    if (calls_.destroy != nullptr) calls_.destroy(stitcher_);
    stitcher_ = nullptr;
  }
  return true;
}

}  // namespace kestrix

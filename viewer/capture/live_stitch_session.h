#pragma once
// The engine side of the live stitching window: pixwork's live stitcher, the frame hook
// the capture engine calls on its own thread, the stitcher's two callbacks on its
// worker, and the stop that makes sure no frame is inside a stitcher that goes away.
// Qt-free, checked under ThreadSanitizer.
//
// Threads: FrameHook runs on the capture engine's thread, OnProgress and OnState on the
// stitcher's worker, everything else on the user-interface thread. The off-thread calls
// touch only the atomic flags (each read once per call) and the in-flight count, and
// hand their news on through StitchEvents. Stop removes the hook, clears `stitching`,
// waits (30 ms steps of the program's clock) until no frame is being handed on, and
// only then stops and deletes the stitcher.
#include <atomic>
#include <cstdint>
#include <functional>

#include "imaging/dib.h"
#include "pixwork/live_stitch.h"
#include "pixwork/pixwork.h"

namespace kestrix {

// The stitcher's entries; pixwork's by default, scripted by tests. `feed` is the frame
// entry pxop_init hands out (`PixworkFeeds::stitchFeed`).
struct StitchEngineCalls {
  void* (*create)(bool, int32_t, int32_t, int32_t, PixworkStitchProgress, PixworkStitchState,
                  void*) = &pixwork_stitch_new;
  void (*setBudget)(void*, uint64_t) = &pixwork_stitch_setbudget;
  void (*start)(void*) = &pixwork_stitch_start;
  PixworkFrameFeed feed = nullptr;
  // (stitcher, rows, stride, width, height, left, bottom, source width, source height)
  int32_t (*readData)(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) =
      &pixwork_stitch_readrows;
  BITMAPINFOHEADER* (*stop)(void*, bool, bool) = &pixwork_stitch_stop;
  void (*destroy)(void*) = &pixwork_stitch_delete;
};

// The last progress report: canvas size, frames placed (kept, not read), the frame's
// place (y from the canvas bottom), match state, percentage, content changed, finished.
struct StitchProgress {
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t framesPlaced = 0;
  int32_t frameX = 0;
  int32_t frameY = 0;
  int32_t match = 0;
  float percent = -1.0f;
  int32_t contentChanged = 0;
  int32_t finished = 0;
};
// Before the first report: the first frame's place at (2w, 2h), no percentage.
StitchProgress InitialStitchProgress(int32_t frameWidth, int32_t frameHeight);

// The news of the other threads; each only hands it on (posts, invalidates).
struct StitchEvents {
  std::function<void(const StitchProgress&)> progress;
  std::function<void(int32_t code)> failed;  // 1, 2 or 4
  std::function<void()> changed;             // repaint: a frame went by or the state changed
};

struct StitchStart {
  bool globalShutter = false;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t background = 0;  // clamped to 0..2
  uint64_t memoryBudget = 0;  // 0: the stitcher's own
};

class LiveStitchSession {
 public:
  using FrameHookFunction = void (*)(void*, void*, int32_t, int32_t, int32_t, int32_t);
  // Installs (on) or removes (off) the frame hook on the camera's capture engine.
  using HookSwitch = std::function<void(bool on, FrameHookFunction hook, void* context)>;

  // Creates and starts the stitcher; without one (creation failed) the session still
  // stitches nothing until Stop.
  LiveStitchSession(StitchEngineCalls calls, const StitchStart& start, StitchEvents events);
  ~LiveStitchSession();
  LiveStitchSession(const LiveStitchSession&) = delete;
  LiveStitchSession& operator=(const LiveStitchSession&) = delete;

  void* Stitcher() const { return stitcher_; }
  // From construction until Stop.
  bool Stitching() const { return stitching_.load(); }
  // Frames reach the stitcher only while both are set: feeding is cleared while the
  // window asks whether it may close, live by Freeze.
  void SetFeeding(bool on) { feeding_.store(on); }
  bool Feeding() const { return feeding_.load(); }
  void SetLive(bool on) { live_.store(on); }
  bool Live() const { return live_.load(); }
  // The last state code that was not a failure (0 normal, 3 growing).
  int32_t EngineState() const { return engineState_.load(); }
  void ResetEngineState() { engineState_.store(0); }

  void HookFrames(HookSwitch hooks);
  // Renders the canvas rectangle (left, bottom from the canvas bottom, width, height)
  // into a 24-bit picture at its own size; false while stopped or when refused.
  bool ReadRegion(Dib& destination, int32_t left, int32_t bottom, int32_t width, int32_t height) const;
  // The same into the part of `destination` whose lower left pixel is (x, y) from its
  // bottom, of partWidth x partHeight; false too for a part not inside it.
  bool ReadRegionPart(Dib& destination, int32_t x, int32_t y, int32_t partWidth, int32_t partHeight, int32_t left,
                      int32_t bottom, int32_t width, int32_t height) const;
  // Ends stitching once (false when already stopped). With keep, `result` takes the
  // stitched canvas (empty when the stitcher had none).
  bool Stop(bool keep, bool autoCrop, Dib* result);

  static void FrameHook(void* context, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved);
  static void OnProgress(void* context, int32_t, int32_t, int32_t canvasWidth, int32_t canvasHeight, int32_t, int32_t,
                         int32_t framesPlaced, int32_t frameX, int32_t frameY, int32_t match, float score,
                         int32_t contentChanged, int32_t finished);
  static void OnState(void* context, int32_t code);

 private:
  StitchEngineCalls calls_;
  StitchEvents events_;
  HookSwitch hooks_;
  void* stitcher_ = nullptr;
  std::atomic<bool> stitching_{true};
  std::atomic<bool> feeding_{true};
  std::atomic<bool> live_{true};
  std::atomic<int32_t> engineState_{0};
  std::atomic<int32_t> pendingFrames_{0};
};

}  // namespace kestrix

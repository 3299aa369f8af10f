#pragma once
// The engine side of the live focus-stacking window: pixwork's live engine, the frame
// hook the capture engine calls on its own thread, and the stop that makes sure no
// frame reaches an engine that is gone. Qt-free, checked under ThreadSanitizer.
//
// Three threads meet here: the capture engine's (FrameHook), the live engine's (its
// result and error callbacks) and the user-interface thread (everything else). Every
// engine call made off the user-interface thread is counted in flight; Stop removes
// the hook and stops the engine first and deletes it only once nothing is in flight.
#include <atomic>
#include <cstdint>
#include <functional>

#include "imaging/dib.h"
#include "pixwork/pixwork.h"

namespace kestrix {

// The engine's messages, called on its thread; each only hands the news on.
struct LiveEdfEvents {
  std::function<void()> resultReady;           // a newer fused picture can be read
  std::function<void(int32_t code)> failed;    // 2 no memory, other codes: another failure
  // Called on the capture engine's thread after each live frame, frozen or not (the
  // window shows the camera's picture); nothing runs in it after Stop returned.
  std::function<void()> frameSeen;
};

class LiveEdfController {
 public:
  // The capture engine's frame hook: (context, rows, width, height, bits, 0).
  using FrameHookFunction = void (*)(void*, void*, int32_t, int32_t, int32_t, int32_t);
  // Installs (on) or removes (off) a frame hook on the camera's capture engine.
  using HookSwitch = std::function<void(bool on, FrameHookFunction hook, void* context)>;

  // A new engine for `method` (0..2, clamped) fed through `feed`, the push entry the
  // processing library handed out at start-up, and started at once. Without an engine
  // (creation failed) nothing is fused and no event comes.
  LiveEdfController(int32_t method, PixworkFrameFeed feed, LiveEdfEvents events);
  ~LiveEdfController();
  LiveEdfController(const LiveEdfController&) = delete;
  LiveEdfController& operator=(const LiveEdfController&) = delete;

  bool HasEngine() const { return engine_ != nullptr; }
  // The engine handle (null once deleted), for tests that make it fail.
  void* Engine() const { return engine_; }
  // Live until Stop: frames are handed on and results read.
  bool Live() const { return live_.load(); }
  // Frames go to the engine only while both are set: accepting is cleared while the
  // window asks whether it may close, running by Freeze.
  void SetAccepting(bool on) { accepting_.store(on); }
  void SetRunning(bool on) { running_.store(on); }
  bool Running() const { return running_.load(); }
  // No frame hook runs at this moment: one starting later sees the flags as they are.
  bool HookIdle() const { return inFlight_.load() == 0; }

  // Puts the frame hook on the camera (once; removed by Stop).
  void HookFrames(HookSwitch hooks);
  // Copies the newest fused picture into `picture`; false without an engine, after
  // Stop or before the first result. A picture of another size or depth than the
  // engine's result (the grab at start may differ from the frames the hook sees) is
  // first replaced by a black 24-bit one of the result's size, so the copy never runs
  // past its rows; `resized` tells the caller.
  bool ReadResult(Dib& picture, bool* resized = nullptr);
  // Removes the hook, stops the engine, waits in 30 ms steps of the program's clock
  // until no engine call runs on another thread, reads the last fused picture into
  // `lastResult` (when given and there is one) and deletes the engine. Answers false
  // and does nothing when already stopped.
  bool Stop(Dib* lastResult);

  // The capture engine's hook; `context` is the controller.
  static void FrameHook(void* context, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved);

 private:
  static void OnResult(void* context, int32_t width, int32_t height, int32_t framesFused);
  static void OnError(void* context, int32_t code);
  void WaitIdle() const;
  bool ReadInto(Dib& picture, bool* resized);

  void* engine_ = nullptr;
  PixworkFrameFeed feed_;
  LiveEdfEvents events_;
  HookSwitch hooks_;
  std::atomic<bool> live_{true};
  std::atomic<bool> accepting_{true};
  std::atomic<bool> running_{true};
  std::atomic<int32_t> inFlight_{0};
  // The run's size, fixed by its first frame (the engine drops frames of another).
  std::atomic<int32_t> resultWidth_{0};
  std::atomic<int32_t> resultHeight_{0};
};

}  // namespace kestrix

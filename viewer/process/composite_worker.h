#pragma once
// The live colour composite's worker thread and the frame hook that feeds it, without
// Qt: the results leave through an injected post function (the program posts message
// 2024 to the dialog with QCoreApplication::postEvent, which never blocks).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "composite_live.h"
#include "composite_render.h"

namespace kestrix::composite {

// The worker's message to its dialog: the sliders changed after a global fit, or a
// render finished (forwarded as one update however many finished).
inline constexpr int kCompositeWorkerMessage = 2024;
inline constexpr int32_t kWorkerRefreshControls = 1;
inline constexpr int32_t kWorkerRenderDone = 0;

// Threads: the user-interface thread (its handlers change the scene and request
// renders, message 2024 takes the finished renders), the worker (renders, fits), the
// capture engine's frame thread (the hook) and the main frame's handler of 1146,
// which copies the composite on the user-interface thread.
//
// Lock: one mutex, never nested, owned by the dialog (made at its first live opening
// and kept for the run, so the main frame's record may point at it). Whoever reads or
// writes the scene (channels, global values, live buffer), the composite or its pixel
// scale holds it; the worker holds it from its wake-up to the end of a pass (render,
// fit and second render). It is never held while posting, so no thread waits for the
// user-interface thread under it. `running` and the render request are under it too.
// The scene's liveColour is atomic: the hook reads it before locking; width, height
// and sample bits stay fixed while the hook is installed. The count of finished
// renders is atomic: incremented by the worker, exchanged with 0 by the dialog.
//
// Stopping removes the frame hook first (its removal waits for a call in flight),
// then clears `running` under the lock, wakes the worker and joins it.
class CompositeWorker {
 public:
  using Post = std::function<void(int32_t wParam)>;

  // The scene, composite and pixel scale outlive the worker; `post` is called on the
  // worker's thread without the lock.
  CompositeWorker(std::mutex& lock, CompositeScene& scene, Dib& composite, double& pixelScale, Post post);
  ~CompositeWorker();
  CompositeWorker(const CompositeWorker&) = delete;
  CompositeWorker& operator=(const CompositeWorker&) = delete;

  // Starts the thread (once).
  void Start();
  // Makes the live buffer (24-bit, the scene's size) and installs the frame hook
  // through the services; false, with no frames coming, when they offer none or the
  // buffer cannot be made.
  bool AttachFrames(const CompositeLiveServices& services);
  // Asks for a new composite (any thread but the worker's; takes the lock).
  void RequestRender();
  // Removes the hook, stops and joins the thread. Idempotent.
  void Stop();
  // The renders finished since the last call, now 0 (the dialog's message 2024).
  int32_t TakePendingUpdates() { return pendingUpdates_.exchange(0); }

  // The frame hook (context: the worker).
  static void CompositeFrameCallback(void* context, void* rows, int32_t width, int32_t height, int32_t bits,
                                     int32_t reserved);

 private:
  void CompositeWorkerThread();
  void OnFrame(void* rows, int32_t width, int32_t height, int32_t bits);

  std::mutex& lock_;
  CompositeScene& scene_;
  Dib& composite_;
  double& pixelScale_;
  const Post post_;
  std::condition_variable wake_;
  bool running_ = false;          // under lock_
  bool renderRequested_ = false;  // under lock_
  std::atomic<int32_t> pendingUpdates_{0};
  std::atomic<bool> takingFrames_{false};
  CompositeLiveServices services_;  // the hook's way back off; user-interface thread
  bool hooked_ = false;
  std::thread thread_;
};

}  // namespace kestrix::composite

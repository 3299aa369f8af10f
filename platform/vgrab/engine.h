// An engine handle: one live source, its queues, its frame thread, its hooks and the
// frames it publishes for drawing and grabbing.
//
// Threads and ownership (the one place this is stated):
// - The program's user-interface thread makes, starts, stops and frees a handle and
//   draws, grabs and reads from it. It never waits for the source: it reads the
//   newest published frame (an atomic shared pointer) and the held still.
// - The source's own thread (a camera callback thread, the V4L2 poll loop, a media
//   decode thread) calls the SourceSink functions. Deliver puts the frame into the
//   front queue (received, not yet converted); when the queue is full the oldest
//   frame is dropped and counted, or, while the frame rate is controlled or a
//   consumer that needs every frame (a recording) is attached, Deliver waits for
//   room.
// - The handle's frame thread (owned by the handle, started by vgrab_start and joined
//   by vgrab_stop/vgrab_free) converts each queued frame, runs the frame hook, the
//   per-frame callback and the start-up record's event callback, and publishes the
//   frame (newest pointer and back queue of the newest frames).
// - Frame buffers come from the handle's FramePool and go back to it; frame_pool.h
//   states which thread owns one at each stage.
// - The handle owns its Source; the Source owns its thread, which has ended when
//   Source::Stop returns. vgrab_free stops the source, then the frame thread, then
//   detaches the event sink, and only then frees the handle.
// Locks (each guards the members listed under it; none is held while another is
// taken, and none while calling out of the engine, except post_mu_ around the
// sink's PostTo, which only queues an event):
//   queue_mu_   front queue, stopping flag, still request, rate control
//   hook_mu_    hooks and the count of hook calls in flight
//   publish_mu_ back queue, held still
//   post_mu_    the event sink (null once the handle is freed)
//   rate_mu_    arrival times of the last second
//   parts_mu_   attached consumers, source stage and overlays (copied out per use)
//   the two SharedSlots (newest published frame, processed picture) have their own
// Waits go through the platform clock (win::ConditionVariable, win::Thread::Join).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "frame.h"
#include "engine_parts.h"
#include "frame_convert.h"
#include "frame_pool.h"
#include "source.h"
#include "vgrab.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace vgrab {

// Indexes into the start-up record's `messages`.
enum class Message : uint8_t {
  kCameraEvent = 0,  // 1128 (code, value)
  kVideoSize = 1,    // 1131 (width, height)
  kRecording = 2,    // 1126 a recording started or stopped (wParam 1: it reached its limit)
  kDarkField = 3,    // 1127 dark-field progress (frames so far, frames needed), to the frame
  kFlatField = 4,    // 1137 flat-field progress, to the frame
  kFrame = 5,        // 2124 (1, 1)
  kStill = 6,        // 2125 (0, type)
};

// Camera event codes the engine itself sends with kCameraEvent.
inline constexpr int32_t kEventLost = -1;
inline constexpr int32_t kEventSizeChanged = 32769;

inline constexpr int32_t kSOk = 0;

// A 16-bit sample to 8 bits, rounded (65535 -> 255, v * 257 -> v).
constexpr uint8_t Narrow16(uint32_t v) { return uint8_t((std::min<uint32_t>(v, 65535) + 128) / 257); }

inline constexpr int32_t kMinQueue = 2;
inline constexpr int32_t kMaxQueue = 1024;

// A published frame with the picture prepared for drawing: 24 bits a pixel (a 48-bit
// frame is narrowed), reduced by `reduce` in both directions when the view last
// showed the frame at 1/reduce of its size or less and draws smoothly.
struct Published {
  FramePtr frame;
  FramePtr picture;  // 24-bit; may be `frame` itself
  int32_t reduce = 1;
  // `picture` in the painter's own 32-bit form (blue, green, red, 255; bottom-up rows
  // of 4 * width bytes), made at its first paint: the raster engine converts any other
  // form again at every paint, on its pool's threads, and the view paints a frame
  // more than once. Only DrawingRows touches them.
  mutable std::once_flag drawing_once;
  mutable std::unique_ptr<uint8_t[]> drawing_rows;  // every byte written, none cleared first
  const uint8_t* DrawingRows() const;
};
using PublishedPtr = std::shared_ptr<const Published>;

// The newest of a value handed from one thread to others. A short mutex rather than
// std::atomic<std::shared_ptr>, whose lock bit ThreadSanitizer cannot see; the
// replaced value is released outside the lock.
template <class T>
class SharedSlot {
 public:
  std::shared_ptr<const T> load() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  void store(std::shared_ptr<const T> value) {
    {
      std::lock_guard lock(mu_);
      value_.swap(value);
    }
  }

 private:
  mutable std::mutex mu_;
  std::shared_ptr<const T> value_;
};

// Handle states as vgrab_get_state answers them.
enum class State : int32_t { kStopped = 0, kRunning = 1, kPaused = 2, kEnded = 3 };

}  // namespace vgrab

struct VgrabEngine final : public vgrab::SourceSink {
  VgrabEngine(std::unique_ptr<vgrab::Source> source, uint64_t frame, uint64_t view, int32_t interpolation);
  ~VgrabEngine();
  VgrabEngine(const VgrabEngine&) = delete;
  VgrabEngine& operator=(const VgrabEngine&) = delete;

  // User-interface thread.
  int32_t Start(int32_t front, int32_t back, int32_t trigger);
  void Stop(int32_t code);
  // Stop, then no event is posted any more.
  void Close();
  vgrab::State GetState() const { return state_.load(); }
  int32_t PutState(int32_t state);
  bool Started() const { return started_.load(); }
  vgrab::Source& source() { return *source_; }
  uint64_t frame_target() const { return frame_target_; }  // the view's frame; events go to the view

  int32_t SetFrameHook(bool on, VgrabFrameHook hook, void* context);
  int32_t SetFrameInOut(VgrabFrameIn callback, void* context, VgrabFrameOutPair* out);
  void ControlFrameRate(bool on);
  int32_t RequestStill(int32_t raw, int32_t type);

  vgrab::PublishedPtr Newest() const { return newest_.load(); }
  // What the view shows: the processed picture handed back while the per-frame
  // callback is hooked, else the newest frame.
  vgrab::PublishedPtr Shown() const;
  vgrab::FramePtr HeldStill() const;
  uint32_t TakeFrames() { return untaken_.exchange(0); }
  uint64_t Received() const { return received_.load(); }
  uint64_t Dropped() const { return dropped_.load(); }
  // Frames published during the last second of the clock, per second (what a
  // recording gets).
  double Rate() const;
  // Frames the source delivered during the last second, per second, the ones the
  // queue dropped too: the camera's rate, beside the Received() count.
  double ReceivedRate() const;

  // Pictures and stills are inverted while on (set from the user-interface thread,
  // read by the frame thread).
  void set_negative(bool on) { negative_.store(on, std::memory_order_relaxed); }
  bool negative() const { return negative_.load(std::memory_order_relaxed); }
  // Pictures and stills are turned grey while on (the same threads as the negative).
  void set_grey(bool on) { grey_.store(on, std::memory_order_relaxed); }
  bool grey() const { return grey_.load(std::memory_order_relaxed); }
  // The histogram callback of every published frame (null removes it and waits for
  // a call in flight, as the frame hooks do).
  int32_t SetHistogram(VgrabHistogramCallback callback, void* context);
  // The still capture format vgrab_put_capture chose.
  void set_capture_format(int32_t format) { capture_format_.store(format, std::memory_order_relaxed); }
  int32_t capture_format() const { return capture_format_.load(std::memory_order_relaxed); }
  // The program's trigger mode and run state.
  void set_trigger(int32_t mode, int32_t run) {
    trigger_mode_.store(mode, std::memory_order_relaxed);
    trigger_run_.store(run, std::memory_order_relaxed);
  }
  int32_t trigger_mode() const { return trigger_mode_.load(std::memory_order_relaxed); }
  int32_t trigger_run() const { return trigger_run_.load(std::memory_order_relaxed); }

  // False once a frame came from a grey source.
  bool Colour() const { return colour_.load(); }
  int32_t interpolation() const { return interpolation_.load(); }
  void set_interpolation(int32_t value) { interpolation_.store(value); }
  // The view's last zoom: frames are prepared reduced by this whole factor (1: none).
  void set_draw_reduce(int32_t reduce) { draw_reduce_.store(reduce); }
  // The live size the view shows (vgrab_put_size): the coordinates of a draw record
  // that gives none. Frames are not scaled to it; drawing maps live coordinates onto
  // whatever frame it holds.
  void PutLiveSize(int32_t width, int32_t height) {
    live_width_.store(width);
    live_height_.store(height);
  }
  int32_t live_width() const { return live_width_.load(); }
  int32_t live_height() const { return live_height_.load(); }

  // Events of the attached parts (any thread): to the view, or to the frame.
  void PostEvent(vgrab::Message message, uint64_t wparam, int64_t lparam) { Post(message, wparam, lparam); }
  void PostToFrame(vgrab::Message message, uint64_t wparam, int64_t lparam);
  // Frame consumers by name ("record", "broadcast"): attaching replaces (and closes)
  // one of that name; Detach closes it; the handle closes every one when it goes.
  void Attach(const std::string& name, std::shared_ptr<vgrab::FrameConsumer> consumer);
  void Detach(const std::string& name);
  std::shared_ptr<vgrab::FrameConsumer> Attached(const std::string& name) const;
  void SetStage(std::shared_ptr<vgrab::SourceStage> stage);
  std::shared_ptr<vgrab::SourceStage> Stage() const;
  void SetOverlays(std::shared_ptr<vgrab::OverlayPainter> overlays);
  std::shared_ptr<vgrab::OverlayPainter> Overlays() const;

  // What the handle was made for (the diagnosis shows it): the record's kind (4 for
  // a playback file) and identifier, set by vgrab_device/vgrab_file before the handle
  // is handed out; the HRESULT of the last start that failed (0 none).
  int32_t origin_kind = 0;
  std::string origin_identifier;
  // The record vgrab_info hands out; set with the texts above by vgrab_device.
  void SetOrigin(const CaptureSource& source);
  const VgrabDevice* DeviceRecord() const { return has_record_ ? &record_ : nullptr; }
  int32_t LastError() const { return last_error_.load(); }

  // SourceSink (the source's thread).
  bool Deliver(vgrab::SourceFrame&& frame) override;
  void CameraEvent(int32_t code, int64_t value) override;
  void Ended(bool lost) override;
  void StillTaken(vgrab::SourceFrame&& still, int32_t type) override;
  void SizeChanged() override;
  std::vector<uint8_t> Buffer(size_t bytes) override { return pool_->Take(bytes); }

 private:
  struct Item {
    vgrab::SourceFrame frame;
    bool still = false;  // snapped by the source
    int32_t type = 0;
  };
  struct Hooks {
    VgrabFrameHook pre = nullptr;
    void* pre_context = nullptr;
    VgrabFrameIn in = nullptr;
    void* in_context = nullptr;
    VgrabHistogramCallback histogram = nullptr;
    void* histogram_context = nullptr;
  };

  void Post(vgrab::Message message, uint64_t wparam, int64_t lparam);
  void FrameLoop();
  void StopFrameThread();
  void Process(Item& item);
  void RunHooks(vgrab::Frame& frame);
  void Publish(vgrab::FramePtr frame);
  void HoldStill(vgrab::FramePtr still, int32_t type);
  // Waits until no hook call is in flight (not on the frame thread itself).
  void WaitHooksIdle(std::unique_lock<std::mutex>& lock);
  // parts_mu_ held: notes whether an attached consumer needs every frame.
  void NoteEveryFrameLocked();
  // Wakes a source waiting in Deliver for room, whose reason to wait may be gone.
  void WakeWaitingSource();
  static void HandBack(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value,
                       const pixwork_frame* processed);

  const std::unique_ptr<vgrab::Source> source_;
  const uint64_t frame_target_;
  const uint64_t view_target_;
  uint32_t messages_[9] = {};
  void (*event_callback_)() = nullptr;
  std::atomic<int32_t> interpolation_;
  std::atomic<vgrab::State> state_{vgrab::State::kStopped};
  std::atomic<bool> started_{false};
  std::atomic<bool> negative_{false};
  std::atomic<bool> grey_{false};
  std::atomic<int32_t> capture_format_{kVgrabRgb24};
  std::atomic<int32_t> trigger_mode_{0}, trigger_run_{0};
  std::string origin_display_name_;
  VgrabDevice record_{};
  bool has_record_ = false;

  std::mutex queue_mu_;
  win::ConditionVariable queue_changed_;  // frame thread: an item or stopping
  win::ConditionVariable room_;           // controlled Deliver: room or stopping
  std::deque<Item> front_;
  size_t front_capacity_ = 4;
  bool stopping_ = true;
  bool control_rate_ = false;
  // An attached consumer needs every frame: written under parts_mu_ when the
  // consumers change, read by Deliver under queue_mu_ (room_ is notified after).
  std::atomic<bool> every_frame_{false};
  bool still_wanted_ = false;  // the next frame at the still size is held
  int32_t still_type_ = 0;
  vgrab::VideoSize still_size_;  // of the request; 0 x 0 takes any frame

  std::mutex hook_mu_;
  win::ConditionVariable hooks_idle_;
  Hooks hooks_;
  int calls_in_flight_ = 0;
  std::atomic<bool> inout_on_{false};

  mutable std::mutex publish_mu_;
  std::deque<vgrab::PublishedPtr> back_;
  size_t back_capacity_ = 4;
  vgrab::FramePtr still_;

  std::mutex post_mu_;
  VgrabEventSink* sink_ = nullptr;

  mutable std::mutex rate_mu_;
  std::deque<uint64_t> arrivals_ms_;  // published frames
  std::deque<uint64_t> delivered_ms_;  // delivered frames
  uint64_t started_ms_ = 0;            // of the published frames' size
  uint64_t delivering_since_ms_ = 0;   // the run's start

  vgrab::SharedSlot<vgrab::Published> newest_;
  vgrab::SharedSlot<vgrab::Published> processed_;
  std::atomic<uint32_t> untaken_{0};
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> published_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<int32_t> draw_reduce_{1};
  std::atomic<int32_t> live_width_{0};
  std::atomic<int32_t> live_height_{0};
  std::atomic<int32_t> stop_code_{0};
  std::atomic<bool> colour_{true};
  std::atomic<int32_t> last_error_{0};

  mutable std::mutex parts_mu_;
  std::map<std::string, std::shared_ptr<vgrab::FrameConsumer>> consumers_;
  std::shared_ptr<vgrab::SourceStage> stage_;
  std::shared_ptr<vgrab::OverlayPainter> overlays_;

  // The frames' buffers (frame_pool.h says who owns one when): the source fills
  // them, the frame thread adopts or converts them, published frames give them back.
  const std::shared_ptr<vgrab::FramePool> pool_ = vgrab::FramePool::Create();

  // Frame thread only.
  vgrab::FrameConverter converter_;
  int32_t last_width_ = 0, last_height_ = 0;

  std::unique_ptr<win::Thread> frame_thread_;  // one per start: a win::Thread starts once
  std::atomic<uint32_t> frame_thread_id_{0};
};

namespace vgrab {

// A handle over an already made source (vgrab_device and vgrab_file use it; tests
// hand in a scripted source).
HVgrab MakeHandle(std::unique_ptr<Source> source, uint64_t frame, uint64_t view, int32_t interpolation);

// The 24-bit picture of `frame` reduced by `reduce` (box average; 1 copies a 48-bit
// frame narrowed to 8 bits, and answers `frame` itself when nothing is to change).
FramePtr PictureForDrawing(const FramePtr& frame, int32_t reduce);

// The box average behind PictureForDrawing (reduce >= 1, at most the frame's sides),
// exposed so a test holds the vector form to the plain one byte for byte: out gets
// the 24-bit picture of in's top-left whole blocks. kVector runs the AVX2 form where
// the processor has it (and the same code built for the baseline otherwise).
enum class BoxForm : uint8_t { kPlain, kVector };
bool BoxVectorAvailable();
void ReduceBox(const Frame& in, int32_t reduce, Frame& out, BoxForm form);

// One row of `width` 24-bit pixels in the painter's 32-bit form (blue, green, red,
// 255), behind Published::DrawingRows; exposed so a test holds the vector form to the
// plain one byte for byte. kVector runs the SSSE3 form where the processor has it.
enum class Rgb32Form : uint8_t { kPlain, kVector };
void ExpandToRgb32(const uint8_t* in, uint8_t* out, int32_t width, Rgb32Form form);

}  // namespace vgrab

/*
 * Carries frames from a source to the application: the source's thread queues them through
 * Deliver, and one frame thread converts them, runs the hooks, publishes the result, feeds the
 * attached consumers and posts messages. Start brings up the frame thread before the source; Stop
 * ends the source before the frame thread. Separate mutexes guard the front queue, the published
 * pictures, the attached parts, the hooks, the rate stamps and the message sink, and calls into
 * hooks and consumers are made with none of these held. The vgrab_ functions at the end are thin
 * entry points that check the handle and forward to the class.
 */
#include <algorithm>
#include <vector>
#include <cstring>
#include <exception>

#include "engine.h"
#include "engine_state.h"
#include "vgrab_additions.h"
#include "win/clock.h"
#include "win/thread_id.h"

using namespace vgrab;

namespace {

// The result is cast to size_t for a queue capacity, where a negative count would become a huge
// one.
int32_t ClampQueue(int32_t n) { return std::clamp(n, kMinQueue, kMaxQueue); }

// A negative of the picture: every sample of every row becomes its complement.
void Invert(Frame& f) {
  // Covers the pixels but not the padding up to the stride: a 24-bit row of 10 pixels has 30 bytes
  // to invert.
  const size_t row_bytes = size_t(f.width) * size_t(f.bits / 8);
  for (int32_t y = 0; y < f.height; ++y) {
    uint8_t* row = f.rows.data() + size_t(y) * f.stride;
    if (f.bits == 48) {
      for (size_t i = 0; i + 1 < row_bytes; i += 2) {
        // Samples are stored low byte first: 0x1234 becomes 0xEDCB.
        const uint16_t v = uint16_t(0xFFFF - (row[i] | row[i + 1] << 8));
        row[i] = uint8_t(v);
        row[i + 1] = uint8_t(v >> 8);
      }
    } else {
      for (size_t i = 0; i < row_bytes; ++i) row[i] = uint8_t(0xFF - row[i]);
    }
  }
}

// Each pixel's luma in all three samples (Rec. 601 weights, rounded).
void MakeGrey(Frame& f) {
  // Samples lie in the order blue, green, red. The weights add up to 1000 and the 500 rounds: pure
  // red 255 gives (76245 + 500) / 1000 = 76. In the 16-bit case the largest sum is 65,535,500,
  // which fits in 32 bits.
  const int samples = f.bits == 48 ? 2 : 1;
  for (int32_t y = 0; y < f.height; ++y) {
    uint8_t* row = f.rows.data() + size_t(y) * f.stride;
    for (int32_t x = 0; x < f.width; ++x) {
      uint8_t* p = row + size_t(x) * 3 * samples;
      if (samples == 2) {
        const uint32_t b = p[0] | p[1] << 8, g = p[2] | p[3] << 8, r = p[4] | p[5] << 8;
        const uint16_t v = uint16_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
        for (int i = 0; i < 3; ++i) p[2 * i] = uint8_t(v), p[2 * i + 1] = uint8_t(v >> 8);
      } else {
        const uint8_t v = uint8_t((p[2] * 299u + p[1] * 587u + p[0] * 114u + 500) / 1000);
        p[0] = p[1] = p[2] = v;
      }
    }
  }
}

// Red, green, blue and grey bins of a frame's samples narrowed to 8 bits.
void CountBins(const Frame& f, uint32_t* bins) {
  // The caller provides room for 1024 counters, which are cleared first. Red starts at 0, green at
  // 256, blue at 512 and grey at 768.
  std::fill(bins, bins + 4 * 256, 0u);
  const bool deep = f.bits == 48;
  for (int32_t y = 0; y < f.height; ++y) {
    const uint8_t* row = f.rows.data() + size_t(y) * f.stride;
    for (int32_t x = 0; x < f.width; ++x) {
      uint32_t b, g, r;
      if (deep) {
        const uint8_t* p = row + size_t(x) * 6;
        b = Narrow16(p[0] | p[1] << 8), g = Narrow16(p[2] | p[3] << 8), r = Narrow16(p[4] | p[5] << 8);
      } else {
        const uint8_t* p = row + size_t(x) * 3;
        b = p[0], g = p[1], r = p[2];
      }
      ++bins[r];
      ++bins[256 + g];
      ++bins[512 + b];
      // White gives (255000 + 500) / 1000 = 255, so the highest index is 1023, the last counter.
      ++bins[768 + (r * 299 + g * 587 + b * 114 + 500) / 1000];
    }
  }
}

}  // namespace

// The message numbers, the sink and the event callback are copied under the engine's mutex, so a
// later change to the engine's record does not reach this handle. Nothing runs until Start.
VgrabEngine::VgrabEngine(std::unique_ptr<Source> source, uint64_t frame, uint64_t view, int32_t interpolation)
    : source_(std::move(source)), frame_target_(frame), view_target_(view), interpolation_(interpolation) {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  std::copy(std::begin(e.record.messages), std::end(e.record.messages), messages_);
  sink_ = e.record.sink;
  event_callback_ = e.record.event_callback;
}

// After vgrab_free this is the second Close: Stop then returns early and the consumer map is
// empty, so the repeat does no harm.
VgrabEngine::~VgrabEngine() { Close(); }

// The mutex is held across PostTo. Close clears the sink under the same mutex, so it waits for a
// post in progress and later posts do nothing. A message whose number is 0 is not sent.
void VgrabEngine::Post(Message message, uint64_t wparam, int64_t lparam) {
  std::lock_guard lock(post_mu_);
  const uint32_t number = messages_[size_t(message)];
  if (sink_ != nullptr && number != 0) sink_->PostTo(view_target_, number, wparam, lparam);
}

// Clears what the last run left, then starts the frame thread and after it the source, so there is
// a taker for the first frame. A call while running changes nothing and returns kSOk.
int32_t VgrabEngine::Start(int32_t front, int32_t back, int32_t trigger) {
  if (started_.load()) return kSOk;
  {
    std::lock_guard lock(queue_mu_);
    front_.clear();
    front_capacity_ = size_t(ClampQueue(front));
    // Must be false before the source starts, because Deliver refuses frames while it is set.
    stopping_ = false;
    still_wanted_ = false;
  }
  {
    std::lock_guard lock(publish_mu_);
    back_.clear();
    back_capacity_ = size_t(ClampQueue(back));
  }
  {
    std::lock_guard lock(rate_mu_);
    arrivals_ms_.clear();
    delivered_ms_.clear();
    started_ms_ = delivering_since_ms_ = win::SteadyMs();
  }
  last_width_ = last_height_ = 0;
  // A new run shows, grabs and records only its own frames: the last run's newest one
  // may have another size or format.
  newest_.store(nullptr);
  untaken_.store(0);
  frame_thread_ = std::make_unique<win::Thread>();
  if (!frame_thread_->Start([this] { FrameLoop(); }, win::ThreadOptions().WithName("vgrab-frames"))) {
    frame_thread_.reset();
    return kEFail;
  }
  // Set before the source starts: the source may report Ended at once from its own thread, and a
  // later store would overwrite that state.
  state_.store(State::kRunning);
  StartOptions options;
  options.trigger_mode = std::clamp(trigger, 0, 2);
  int32_t hr = kEFail;
  try {
    hr = source_->Start(*this, options);
  } catch (const std::exception&) {
    hr = kEFail;
  }
  if (hr < 0) {
    // The source may have queued frames before it failed, so the frame thread is ended as in a
    // normal stop. started_ is still false, so a later Stop returns early.
    StopFrameThread();
    state_.store(State::kStopped);
    last_error_.store(hr);
    return hr;
  }
  started_.store(true);
  return hr;
}

// Drops what is queued, wakes both sides and joins. The join is outside queue_mu_ because
// FrameLoop needs that mutex to wake up and see stopping_. Without a thread the join is skipped.
void VgrabEngine::StopFrameThread() {
  {
    std::lock_guard lock(queue_mu_);
    stopping_ = true;
    front_.clear();
    queue_changed_.NotifyAll();
    room_.NotifyAll();
  }
  if (frame_thread_ != nullptr) {
    frame_thread_->Join();
    frame_thread_.reset();
  }
}

void VgrabEngine::Stop(int32_t code) {
  // The code is kept even when nothing is running.
  stop_code_.store(code);
  if (!started_.load()) return;
  // Stopping first releases a source waiting in Deliver for room, so its thread can
  // end inside Source::Stop.
  {
    std::lock_guard lock(queue_mu_);
    stopping_ = true;
    room_.NotifyAll();
  }
  // The frame thread is still alive here; it ends after the source, when no more frames can come
  // in.
  source_->Stop();
  StopFrameThread();
  started_.store(false);
  state_.store(State::kStopped);
}

void VgrabEngine::Close() {
  Stop(0);
  // The frame thread has ended: no consumer sees another frame.
  std::map<std::string, std::shared_ptr<FrameConsumer>> consumers;
  {
    std::lock_guard lock(parts_mu_);
    // The map is emptied under the lock and the consumers are closed after it is released, so a
    // slow Close does not hold up other users of parts_mu_.
    consumers.swap(consumers_);
    NoteEveryFrameLocked();
  }
  for (auto& [name, consumer] : consumers) consumer->Close();
  std::lock_guard lock(post_mu_);
  // From here on Post and PostToFrame do nothing.
  sink_ = nullptr;
}

// The record points into the handle's own strings, so the caller's memory may go away afterwards.
// The strings must be assigned before the record is built, since assigning can move their
// characters. Null names become empty ones.
void VgrabEngine::SetOrigin(const CaptureSource& source) {
  origin_kind = int32_t(source.kind);
  origin_identifier = source.identifier != nullptr ? source.identifier : "";
  origin_display_name_ = source.display_name != nullptr ? source.display_name : "";
  record_ = VgrabDevice{origin_identifier.c_str(), origin_display_name_.c_str(), int32_t(source.kind),
                        int32_t(source.subkind), 0};
  has_record_ = true;
}

// Works as Post does, under the same mutex, but addresses the frame target.
void VgrabEngine::PostToFrame(Message message, uint64_t wparam, int64_t lparam) {
  std::lock_guard lock(post_mu_);
  const uint32_t number = messages_[size_t(message)];
  if (sink_ != nullptr && number != 0) sink_->PostTo(frame_target_, number, wparam, lparam);
}

// A consumer already under this name is replaced, and closed once the lock is released.
void VgrabEngine::Attach(const std::string& name, std::shared_ptr<FrameConsumer> consumer) {
  std::shared_ptr<FrameConsumer> old;
  {
    std::lock_guard lock(parts_mu_);
    auto& slot = consumers_[name];
    old = std::move(slot);
    slot = std::move(consumer);
    NoteEveryFrameLocked();
  }
  // The new set of consumers may no longer need every frame, so a source waiting in Deliver has to
  // test its condition again.
  WakeWaitingSource();
  if (old != nullptr) old->Close();
}

// An unknown name is ignored. If Process has already copied the pointer, the consumer object lives
// on until that frame has been handed out.
void VgrabEngine::Detach(const std::string& name) {
  std::shared_ptr<FrameConsumer> old;
  {
    std::lock_guard lock(parts_mu_);
    auto it = consumers_.find(name);
    if (it == consumers_.end()) return;
    old = std::move(it->second);
    consumers_.erase(it);
    NoteEveryFrameLocked();
  }
  WakeWaitingSource();
  if (old != nullptr) old->Close();
}

// The caller holds parts_mu_. The answer is kept in an atomic so that Deliver can read it under
// queue_mu_ without taking parts_mu_ as well.
void VgrabEngine::NoteEveryFrameLocked() {
  every_frame_.store(std::any_of(consumers_.begin(), consumers_.end(), [](const auto& entry) {
    return entry.second != nullptr && entry.second->NeedsEveryFrame();
  }));
}

// every_frame_ changes outside queue_mu_, so the mutex is taken for the notification: a waiter has
// then either seen the new value or is already asleep and gets woken. Without it the wake-up could
// fall between its test and its sleep.
void VgrabEngine::WakeWaitingSource() {
  std::lock_guard lock(queue_mu_);
  room_.NotifyAll();
}

std::shared_ptr<FrameConsumer> VgrabEngine::Attached(const std::string& name) const {
  std::lock_guard lock(parts_mu_);
  auto it = consumers_.find(name);
  return it != consumers_.end() ? it->second : nullptr;
}

// The frame thread works on its own shared pointer, so a stage that is replaced stays alive until
// the current frame is done with it.
void VgrabEngine::SetStage(std::shared_ptr<SourceStage> stage) {
  std::lock_guard lock(parts_mu_);
  stage_ = std::move(stage);
}

std::shared_ptr<SourceStage> VgrabEngine::Stage() const {
  std::lock_guard lock(parts_mu_);
  return stage_;
}

void VgrabEngine::SetOverlays(std::shared_ptr<OverlayPainter> overlays) {
  std::lock_guard lock(parts_mu_);
  overlays_ = std::move(overlays);
}

std::shared_ptr<OverlayPainter> VgrabEngine::Overlays() const {
  std::lock_guard lock(parts_mu_);
  return overlays_;
}

// Accepts paused and running while started, and refuses other states with kEInvalidArg. A source
// without playback just changes state, and Process then withholds the frames of a paused view.
int32_t VgrabEngine::PutState(int32_t state) {
  if (!started_.load()) return kEFail;
  Playback* playback = source_->GetPlayback();
  if (state == int32_t(State::kPaused)) {
    if (playback != nullptr) playback->Pause(true);
    state_.store(State::kPaused);
    return kSOk;
  }
  if (state == int32_t(State::kRunning)) {
    if (playback != nullptr) {
      // A file at its end plays again from the start.
      if (state_.load() == State::kEnded) playback->PutPosition100ns(0);
      playback->Pause(false);
    }
    state_.store(State::kRunning);
    return kSOk;
  }
  return kEInvalidArg;
}

// Turning the hook off returns after the calls in flight have finished, so the caller may then
// free its context; a hook that removes itself is the exception. Turning it on does not wait, so a
// call to the previous hook may still be running. A null hook counts as off.
int32_t VgrabEngine::SetFrameHook(bool on, VgrabFrameHook hook, void* context) {
  std::unique_lock lock(hook_mu_);
  if (on && hook != nullptr) {
    hooks_.pre = hook;
    hooks_.pre_context = context;
    return kSOk;
  }
  hooks_.pre = nullptr;
  hooks_.pre_context = nullptr;
  WaitHooksIdle(lock);
  return kSOk;
}

// On return `out` holds the function and context with which the application gives processed
// pictures back, or two nulls when the callback is removed.
int32_t VgrabEngine::SetFrameInOut(VgrabFrameIn callback, void* context, VgrabFrameOutPair* out) {
  std::unique_lock lock(hook_mu_);
  hooks_.in = callback;
  hooks_.in_context = callback != nullptr ? context : nullptr;
  inout_on_.store(callback != nullptr);
  if (out != nullptr) {
    out->function = callback != nullptr ? &VgrabEngine::HandBack : nullptr;
    out->context = callback != nullptr ? this : nullptr;
  }
  if (callback == nullptr) {
    // Otherwise switching the callback on again would show the old processed picture until a new
    // one arrived.
    processed_.store(nullptr);
    WaitHooksIdle(lock);
  }
  return kSOk;
}

int32_t VgrabEngine::SetHistogram(VgrabHistogramCallback callback, void* context) {
  std::unique_lock lock(hook_mu_);
  hooks_.histogram = callback;
  hooks_.histogram_context = callback != nullptr ? context : nullptr;
  if (callback == nullptr) WaitHooksIdle(lock);
  return kSOk;
}

// The caller passes its held lock on hook_mu_. The wait releases it, which RunHooks needs to count
// its call as finished.
void VgrabEngine::WaitHooksIdle(std::unique_lock<std::mutex>& lock) {
  // A hook removing itself cannot wait for its own return.
  if (win::CurrentThreadId() == frame_thread_id_.load()) return;
  hooks_idle_.Wait(lock, [this] { return calls_in_flight_ == 0; });
}

// Switching it off has to release a source that waits for room, hence the notification.
void VgrabEngine::ControlFrameRate(bool on) {
  std::lock_guard lock(queue_mu_);
  control_rate_ = on;
  room_.NotifyAll();
}

// A source that can take stills itself does so; otherwise the request is left for Process to fill
// from the stream. Before that happens a second request replaces the type and size of the first,
// and one still results.
int32_t VgrabEngine::RequestStill(int32_t raw, int32_t type) {
  if (!started_.load()) return kEFail;
  if (source_->CanSnapStill()) return source_->SnapStill(raw, type);
  const VideoSize size = source_->Still();
  std::lock_guard lock(queue_mu_);
  still_wanted_ = true;
  still_type_ = type;
  still_size_ = size;
  return kSOk;
}

// With in/out on, the last processed picture is preferred, and until one exists the newest frame
// is shown. The result is null before the first frame of a run.
PublishedPtr VgrabEngine::Shown() const {
  if (inout_on_.load()) {
    if (PublishedPtr processed = processed_.load()) return processed;
  }
  return newest_.load();
}

// The caller shares ownership, so the still stays valid when a newer one replaces it. It is null
// until one has been taken.
FramePtr VgrabEngine::HeldStill() const {
  std::lock_guard lock(publish_mu_);
  return still_;
}

namespace {

// Stamps within the last second of `now`, per second of the window since `started`.
double RateOf(const std::deque<uint64_t>& stamps, uint64_t now, uint64_t started) {
  // The window is shorter than a second just after a start: 15 stamps in the first 500 ms give 15
  // * 1000 / 500 = 30 per second. A stamp made after `now` was read wraps to a huge difference and
  // is not counted.
  const uint64_t window = std::min<uint64_t>(1000, now - started);
  if (window == 0) return 0.0;
  size_t n = 0;
  for (uint64_t t : stamps) n += now - t <= 1000 ? 1 : 0;
  return double(n) * 1000.0 / double(window);
}

// Stamps are added in time order, so dropping from the front is enough to keep the last second.
void Stamp(std::deque<uint64_t>& stamps, uint64_t now) {
  stamps.push_back(now);
  while (!stamps.empty() && now - stamps.front() > 1000) stamps.pop_front();
}

}  // namespace

// Counts frames that were published, whereas ReceivedRate counts those the source delivered,
// dropped ones included.
double VgrabEngine::Rate() const {
  const uint64_t now = win::SteadyMs();
  std::lock_guard lock(rate_mu_);
  return RateOf(arrivals_ms_, now, started_ms_);
}

double VgrabEngine::ReceivedRate() const {
  const uint64_t now = win::SteadyMs();
  std::lock_guard lock(rate_mu_);
  return RateOf(delivered_ms_, now, delivering_since_ms_);
}

// ---- the source's thread ----

bool VgrabEngine::Deliver(SourceFrame&& frame) {
  {
    // Stamped before the queue is looked at, so the received rate covers frames that are later
    // dropped or refused.
    std::lock_guard stamp(rate_mu_);
    Stamp(delivered_ms_, win::SteadyMs());
  }
  std::unique_lock lock(queue_mu_);
  // False tells the source that the run is ending.
  if (stopping_) return false;
  received_.fetch_add(1);
  // A recording (or the controlled rate) takes every frame: the source waits while
  // the frame thread is behind, and the camera library's queues hold what follows.
  const auto waits = [this] { return control_rate_ || every_frame_.load(); };
  if (front_.size() >= front_capacity_ && waits()) {
    // The wait releases queue_mu_, so the frame thread can take items meanwhile. It ends on a
    // stop, on free room, or when waiting is no longer asked for; in that last case the queue may
    // still be full and the loop below makes room.
    room_.Wait(lock, [&] { return stopping_ || !waits() || front_.size() < front_capacity_; });
    if (stopping_) return false;
  }
  // With a capacity of 2 and two waiting frames one is erased, so the queue holds 2 again after
  // the push.
  while (front_.size() >= front_capacity_) {
    // Requested stills are never the ones dropped.
    auto oldest = std::find_if(front_.begin(), front_.end(), [](const Item& i) { return !i.still; });
    front_.erase(oldest != front_.end() ? oldest : front_.begin());
    dropped_.fetch_add(1);
  }
  front_.push_back(Item{std::move(frame), false, 0});
  queue_changed_.NotifyOne();
  return true;
}

// Takes no account of the capacity, so a still can lengthen the queue beyond it, and it does not
// add to the received count.
void VgrabEngine::StillTaken(SourceFrame&& still, int32_t type) {
  std::lock_guard lock(queue_mu_);
  if (stopping_) return;
  front_.push_back(Item{std::move(still), true, type});
  queue_changed_.NotifyOne();
}

void VgrabEngine::CameraEvent(int32_t code, int64_t value) {
  // Widening through int64_t keeps the sign of a negative code: -1 arrives as 64 set bits.
  Post(Message::kCameraEvent, uint64_t(int64_t(code)), value);
}

// Changes the state but stops no thread. started_ stays true, so PutState can play a file again
// and Stop still has its work to do.
void VgrabEngine::Ended(bool lost) {
  state_.store(State::kEnded);
  if (lost) Post(Message::kCameraEvent, uint64_t(int64_t(kEventLost)), 0);
}

void VgrabEngine::SizeChanged() { Post(Message::kCameraEvent, uint64_t(kEventSizeChanged), 0); }

// ---- the frame thread ----

void VgrabEngine::FrameLoop() {
  // Lets WaitHooksIdle recognise a call that comes from inside a hook. It is set back to 0 when
  // the loop ends.
  frame_thread_id_.store(win::CurrentThreadId());
  for (;;) {
    std::unique_lock lock(queue_mu_);
    queue_changed_.Wait(lock, [this] { return stopping_ || !front_.empty(); });
    // Tested before the queue, so frames still waiting at a stop are not processed.
    if (stopping_) break;
    Item item = std::move(front_.front());
    front_.pop_front();
    // Room is announced before the frame is processed, and the lock is released, so the source can
    // deliver during the conversion.
    room_.NotifyAll();
    lock.unlock();
    try {
      Process(item);
    } catch (const std::exception&) {
      dropped_.fetch_add(1);  // e.g. no memory for a frame: skip it, keep streaming
    }
  }
  frame_thread_id_.store(0);
}

// Takes one item through the stage, the conversion and the grey and negative effects. After that a
// snapped still is just held, while a stream frame gets a number, passes the hooks, is published
// and goes to the consumers.
void VgrabEngine::Process(Item& item) {
  // Judged on the frame as delivered, before the stage can change it.
  colour_.store(item.frame.form != PixelForm::kGrey && !item.frame.grey);
  if (const std::shared_ptr<SourceStage> stage = Stage()) stage->Apply(item.frame);
  const std::shared_ptr<Frame> frame = pool_->Make();
  // A buffer from the pool is needed when the converter cannot take over the source's own one.
  if (!FrameConverter::Adoptable(item.frame)) frame->rows = pool_->Take(FrameConverter::OutputBytes(item.frame));
  const bool converted = converter_.ConvertTaking(item.frame, *frame);
  // What the frame did not take goes round again.
  pool_->Give(std::move(item.frame.data));
  if (!converted) {
    dropped_.fetch_add(1);
    return;
  }
  frame->raw = std::move(item.frame.raw);
  frame->info = item.frame.info;
  if (grey()) MakeGrey(*frame);
  if (negative()) Invert(*frame);
  // A snapped still leaves here: it runs no hooks, gets no number and is held even while the view
  // is paused.
  if (item.still) {
    HoldStill(frame, item.type);
    return;
  }
  if (state_.load() == State::kPaused && source_->GetPlayback() == nullptr) return;  // a paused live view stays still

  // Given before the hooks run, because RunHooks passes it to the in callback, which can return it
  // to HandBack with the processed picture.
  frame->number = published_.load() + 1;
  RunHooks(*frame);
  if (event_callback_ != nullptr) event_callback_();
  published_.store(frame->number);
  Publish(frame);
  std::vector<std::shared_ptr<FrameConsumer>> consumers;
  {
    std::lock_guard lock(parts_mu_);
    // The pointers are copied so that Consume runs without parts_mu_, and Attach or Detach need
    // not wait for a slow consumer.
    for (const auto& [name, consumer] : consumers_) consumers.push_back(consumer);
  }
  for (const auto& consumer : consumers) consumer->Consume(frame);

  bool take_still = false;
  int32_t type = 0;
  {
    std::lock_guard lock(queue_mu_);
    if (still_wanted_) {
      const VideoSize size = still_size_;
      // A requested size of 0x0 matches any frame. Otherwise the request stays open until a frame
      // of that size comes: asked for 1920x1080, it passes over frames of 640x480.
      if ((size.width == 0 && size.height == 0) || (size.width == frame->width && size.height == frame->height)) {
        take_still = true;
        type = still_type_;
        still_wanted_ = false;
      }
    }
  }
  if (take_still) HoldStill(frame, type);
}

// Copies the hooks and calls them without the lock, so a hook may itself change the hooks. The
// counter of calls in flight is what WaitHooksIdle waits for. The order matters: what the first
// hook writes into the pixels is seen by the in callback and counted in the histogram.
void VgrabEngine::RunHooks(Frame& frame) {
  Hooks hooks;
  {
    std::lock_guard lock(hook_mu_);
    hooks = hooks_;
    if (hooks.pre == nullptr && hooks.in == nullptr && hooks.histogram == nullptr) return;
    ++calls_in_flight_;
  }
  // Bits per sample: 24 gives 8 and 48 gives 16.
  const int32_t sample_bits = frame.bits / 3;
  if (hooks.pre != nullptr) {
    hooks.pre(hooks.pre_context, frame.rows.data(), frame.width, frame.height, sample_bits, 0);
  }
  if (hooks.in != nullptr) {
    // The record is a local and its rows point into the frame, so the callback must not keep its
    // address.
    pixwork_frame record{frame.rows.data(), frame.width, frame.height, int32_t(frame.stride), sample_bits, 3};
    hooks.in(hooks.in_context, &record, int64_t(frame.info.timestamp), intptr_t(frame.number));
  }
  if (hooks.histogram != nullptr) {
    std::vector<uint32_t> bins(4 * 256);
    CountBins(frame, bins.data());
    hooks.histogram(bins.data(), hooks.histogram_context);
  }
  std::lock_guard lock(hook_mu_);
  --calls_in_flight_;
  hooks_idle_.NotifyAll();
}

void VgrabEngine::Publish(FramePtr frame) {
  const int32_t reduce = std::max(1, draw_reduce_.load());
  auto published = std::make_shared<Published>();
  published->frame = frame;
  published->picture = PictureForDrawing(frame, reduce);
  // When drawing uses the frame itself, nothing was reduced and the factor is 1.
  published->reduce = published->picture == frame ? 1 : reduce;
  // Start sets the last size to 0, so the first frame of a run does not count as a change.
  const bool resized = last_width_ != 0 && (frame->width != last_width_ || frame->height != last_height_);
  last_width_ = frame->width;
  last_height_ = frame->height;

  // Stored before the messages are posted, so a receiver that reacts at once finds this picture.
  newest_.store(published);
  {
    std::lock_guard lock(publish_mu_);
    back_.push_back(published);
    while (back_.size() > back_capacity_) back_.pop_front();
  }
  {
    const uint64_t now = win::SteadyMs();
    std::lock_guard lock(rate_mu_);
    if (resized) {
      // A new size usually comes with a new rate: count from here.
      arrivals_ms_.clear();
      // Goes with the cleared stamps: with the old start, the few new ones would be divided by a
      // full second and the rate would read too low.
      started_ms_ = now;
    }
    Stamp(arrivals_ms_, now);
  }
  if (resized) Post(Message::kVideoSize, uint64_t(frame->width), frame->height);
  // Posted when the count rises from 0; further frames just raise it until it is brought back to
  // 0. A slow receiver thus finds one message and not a backlog.
  if (untaken_.fetch_add(1) == 0) Post(Message::kFrame, 1, 1);
}

// The still is stored before the message is posted, so the receiver can fetch it with HeldStill.
void VgrabEngine::HoldStill(FramePtr still, int32_t type) {
  {
    std::lock_guard lock(publish_mu_);
    still_ = std::move(still);
  }
  Post(Message::kStill, 0, type);
}

// The processed picture's owner may call from any thread; it is copied at once.
void VgrabEngine::HandBack(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value,
                           const pixwork_frame* processed) {
  (void)frame;
  auto* self = static_cast<VgrabEngine*>(context);
  if (self == nullptr || processed == nullptr || processed->rows == nullptr) return;
  // A picture that comes after the callback was removed is ignored.
  if (!self->inout_on_.load()) return;
  const pixwork_frame& p = *processed;
  if (p.width <= 0 || p.height <= 0 || p.width > 16384 || p.height > 16384) return;
  if ((p.bits != 8 && p.bits != 16) || p.channels != 3) return;
  auto out = std::make_shared<Frame>();
  out->width = p.width;
  out->height = p.height;
  out->bits = p.bits * 3;
  out->stride = BitmapStride(p.width, out->bits);
  // The caller's stride must cover a full row: 100 pixels of 8-bit samples need at least 300
  // bytes. A negative stride is refused.
  if (p.stride < 0 || size_t(p.stride) < size_t(p.width) * size_t(out->bits / 8)) return;
  out->rows.resize(out->stride * size_t(p.height));
  const size_t row_bytes = size_t(p.width) * size_t(out->bits / 8);
  for (int32_t y = 0; y < p.height; ++y) {
    // Copied row by row because the caller's stride may differ from that of the new frame.
    std::memcpy(out->rows.data() + size_t(y) * out->stride,
                static_cast<const uint8_t*>(p.rows) + size_t(y) * size_t(p.stride), row_bytes);
  }
  out->info.timestamp = uint64_t(timestamp);
  out->number = uint64_t(value);
  auto published = std::make_shared<Published>();
  published->frame = out;
  published->picture = PictureForDrawing(out, 1);
  self->processed_.store(published);
}

// ---- handles ----

HVgrab vgrab::MakeHandle(std::unique_ptr<Source> source, uint64_t frame, uint64_t view, int32_t interpolation) {
  // A failed factory call passes through as a null handle.
  if (source == nullptr) return nullptr;
  return new VgrabEngine(std::move(source), frame, view, interpolation);
}

HVgrab vgrab_device(uint64_t frame, uint64_t view, int32_t interpolation, const CaptureSource* source) {
  if (source == nullptr) return nullptr;
  SourceContext context;
  {
    Engine& e = engine();
    // The settings are copied and the mutex released before the handle is made, because the
    // constructor of VgrabEngine locks the same mutex.
    std::lock_guard lock(e.mutex);
    context.camera_library = e.camera_library;
    context.sibling_library = e.sibling_library;
    context.rgb_gain = e.record.rgb_gain != 0;
    context.demosaic_callback = e.record.demosaic_callback;
  }
  try {
    HVgrab h = MakeHandle(MakeSource(*source, context), frame, view, interpolation);
    if (h != nullptr) h->SetOrigin(*source);
    return h;
  } catch (const std::exception&) {
    // Exceptions end here: the caller sees a null handle, as for a source that could not be made.
    return nullptr;
  }
}

HVgrab vgrab_file(uint64_t frame, uint64_t view, int32_t interpolation, const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  try {
    // Kind 4 marks a file, and it is recorded with the path as the handle's origin.
    HVgrab h = MakeHandle(MakeMediaSource(path, 4), frame, view, interpolation);
    if (h != nullptr) {
      h->origin_kind = 4;
      h->origin_identifier = path;
    }
    return h;
  } catch (const std::exception&) {
    return nullptr;
  }
}

int32_t vgrab_start(HVgrab h, int32_t front, int32_t back, int32_t trigger) {
  return h != nullptr ? h->Start(front, back, trigger) : kEInvalidArg;
}

void vgrab_stop(HVgrab h, int32_t code) {
  if (h != nullptr) h->Stop(code);
}

// The handle is gone afterwards, and with it the context that SetFrameInOut gave out, which is the
// same pointer.
void vgrab_free(HVgrab h) {
  if (h == nullptr) return;
  h->Close();
  delete h;
}

int32_t vgrab_frame_pre(HVgrab h, int on, VgrabFrameHook hook, void* context) {
  return h != nullptr ? h->SetFrameHook(on != 0, hook, context) : kEInvalidArg;
}

int32_t vgrab_hist_sam(HVgrab h, VgrabHistogramCallback callback, void* context) {
  if (h == nullptr) return kEInvalidArg;
  const VgrabDevice* device = h->DeviceRecord();
  // Limited to kind 3 with subkind 3, the SAM family; a handle without a device record gets
  // kENotImpl too.
  if (device == nullptr || device->kind != 3 || device->subkind != 3) return kENotImpl;
  return h->SetHistogram(callback, context);
}

int32_t vgrab_frame_inout(HVgrab h, VgrabFrameIn callback, void* context, VgrabFrameOutPair* out) {
  return h != nullptr ? h->SetFrameInOut(callback, context, out) : kEInvalidArg;
}

int32_t vgrab_control_framerate(HVgrab h, int on) {
  if (h == nullptr) return kEInvalidArg;
  h->ControlFrameRate(on != 0);
  return kSOk;
}

uint32_t vgrab_take_frames(HVgrab h) { return h != nullptr ? h->TakeFrames() : 0; }

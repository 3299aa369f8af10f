// Video files and streams (kinds 4, 5 and 6) read through mediaio's MediaReader.
//
// Threads: the reader is opened by Start on the caller's thread and afterwards used
// only by the decode thread, which also carries out seeks, so the reader needs no
// lock. Playback controls (speed, pause, step, seek) are set under `mu_` by the
// caller and read by the decode thread, which paces frames by their time stamps
// through the platform clock and waits on `changed_` so that every control takes
// effect at once.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "mediaio/media_reader.h"
#include "source.h"
#include "win/clock.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace vgrab {
namespace {

using mediaio::MediaStatus;

// Playback rates of speeds -4..4.
struct PlaybackRate {
  int64_t num, den;
};
constexpr PlaybackRate kRates[9] = {{1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1}, {3, 2}, {2, 1}, {3, 1}, {4, 1}};
constexpr int32_t kMinSpeed = -4, kMaxSpeed = 4;

// A gap between time stamps beyond this (or a step back) is a discontinuity of the
// stream: the frame is shown at once and pacing restarts from it.
constexpr int64_t kMaxGap100ns = int64_t(60) * 10000000;

int32_t StartFailure(MediaStatus status) {
  switch (status) {
    case MediaStatus::kNotFound: return kFileNotFound;
    case MediaStatus::kNoVideo: return kNoVideoStream;
    // The reader tells a missing decoder and an unconvertible pixel format apart
    // from other failures only as one status; the codec message fits both best.
    case MediaStatus::kUnsupported: return kUnsupportedCodec;
    default: return kFileNotUsable;
  }
}

class MediaSource final : public Source, public Playback {
 public:
  explicit MediaSource(std::string path_or_url) : path_(std::move(path_or_url)) {}
  ~MediaSource() override { Stop(); }

  int32_t Start(SourceSink& sink, const StartOptions& options) override;
  void Stop() override;

  VideoSize Video() const override { return video_; }
  Playback* GetPlayback() override { return this; }

  int32_t Speed() const override {
    std::lock_guard lock(mu_);
    return speed_;
  }
  int32_t PutSpeed(int32_t speed) override;
  void Pause(bool paused) override;
  int32_t Step() override;
  int64_t Duration100ns() const override { return duration_100ns_; }
  int64_t Position100ns() const override { return position_100ns_.load(std::memory_order_relaxed); }
  int32_t PutPosition100ns(int64_t position) override;

 private:
  enum class Wait { kShow, kStop, kSeek };

  void Run();
  // Waits until the frame at `pts` is due (or, paused, until a step lets it through).
  Wait WaitUntilShown(int64_t pts, bool show_at_once);

  const std::string path_;
  SourceSink* sink_ = nullptr;
  std::unique_ptr<mediaio::MediaReader> reader_;  // the decode thread's once it runs
  VideoSize video_;
  int64_t duration_100ns_ = 0;  // 0: cannot seek
  int64_t period_100ns_ = 0;    // one frame at the nominal rate; 0 unknown
  win::Thread thread_;
  std::atomic<int64_t> position_100ns_{0};

  // Controls, guarded by mu_.
  mutable std::mutex mu_;
  win::ConditionVariable changed_;
  bool stopping_ = false;
  bool running_ = false;  // the decode thread has not ended
  bool paused_ = false;
  int32_t speed_ = 0;
  int32_t steps_ = 0;                  // frames to show while paused
  std::optional<int64_t> seek_to_;     // a seek for the decode thread
  bool reanchor_now_ = false;          // resumed: pace from now
  bool reanchor_last_ = false;         // speed changed: pace from the last frame shown
  uint64_t generation_ = 0;            // counts control changes, to end a pacing wait

  // The decode thread's pacing: frame `anchor_pts_` is (or was) shown at `anchor_ns_`.
  uint64_t anchor_ns_ = 0;
  int64_t anchor_pts_ = 0;
  bool anchored_ = false;
  uint64_t last_shown_ns_ = 0;
  int64_t last_pts_ = 0;
  bool shown_any_ = false;
};

int32_t MediaSource::Start(SourceSink& sink, const StartOptions& options) {
  (void)options;  // files and streams have no trigger
  if (thread_.Started()) return kEFail;
  MediaStatus status = MediaStatus::kOk;
  // The reader refuses what is not the file or stream itself (another protocol, a file
  // a local input names): the log names each refusal, so that a user sees what was not
  // opened and why the video does not play.
  mediaio::MediaOptions reading;
  reading.on_open = [path = path_](const std::string& url, bool allowed) {
    if (!allowed) std::fprintf(stderr, "vgrab: playing %s: refused to open %s\n", path.c_str(), url.c_str());
  };
  auto reader = mediaio::MediaReader::Open(path_, std::move(reading), &status);
  if (reader == nullptr) {
    std::fprintf(stderr, "vgrab: cannot play %s: %s\n", path_.c_str(), mediaio::StatusText(status));
    return StartFailure(status);
  }
  const mediaio::MediaInfo& info = reader->Info();
  // The reader keeps to the same limits; a frame the engine cannot take is refused
  // here rather than dropped frame after frame.
  if (info.width <= 0 || info.height <= 0 || info.width > mediaio::kMaxFrameSide ||
      info.height > mediaio::kMaxFrameSide || (info.bits != 24 && info.bits != 48)) {
    return kFileNotUsable;
  }
  video_ = {info.width, info.height};
  duration_100ns_ = info.seekable ? std::max<int64_t>(info.duration_100ns, 0) : 0;
  period_100ns_ = info.fps > 0 ? int64_t(1e7 / info.fps) : 0;
  reader_ = std::move(reader);
  sink_ = &sink;
  {
    std::lock_guard lock(mu_);
    stopping_ = false;
    running_ = true;
  }
  if (!thread_.Start([this] { Run(); }, win::ThreadOptions{}.WithName("vgrab media"))) {
    std::lock_guard lock(mu_);
    running_ = false;
    return kEFail;
  }
  return 0;
}

void MediaSource::Stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    ++generation_;
    changed_.NotifyAll();
  }
  if (thread_.Started()) thread_.Join();
}

int32_t MediaSource::PutSpeed(int32_t speed) {
  if (speed < kMinSpeed || speed > kMaxSpeed) return kEInvalidArg;
  std::lock_guard lock(mu_);
  if (speed != speed_) {
    speed_ = speed;
    reanchor_last_ = true;
    ++generation_;
    changed_.NotifyAll();
  }
  return 0;
}

void MediaSource::Pause(bool paused) {
  std::lock_guard lock(mu_);
  if (paused == paused_) return;
  paused_ = paused;
  if (!paused) reanchor_now_ = true;
  steps_ = 0;
  ++generation_;
  changed_.NotifyAll();
}

int32_t MediaSource::Step() {
  std::lock_guard lock(mu_);
  if (!paused_ || !running_) return kEFail;
  ++steps_;
  ++generation_;
  changed_.NotifyAll();
  return 0;
}

int32_t MediaSource::PutPosition100ns(int64_t position) {
  if (duration_100ns_ <= 0) return kENotImpl;
  std::lock_guard lock(mu_);
  if (!running_) return kEFail;
  seek_to_ = std::clamp<int64_t>(position, 0, duration_100ns_);
  ++generation_;
  changed_.NotifyAll();
  return 0;
}

MediaSource::Wait MediaSource::WaitUntilShown(int64_t pts, bool show_at_once) {
  std::unique_lock lock(mu_);
  for (;;) {
    if (stopping_) return Wait::kStop;
    if (seek_to_) return Wait::kSeek;
    const uint64_t now = win::SteadyNs();
    if (reanchor_now_ || reanchor_last_) {
      if (shown_any_) {
        anchor_ns_ = reanchor_now_ ? now : last_shown_ns_;
        anchor_pts_ = last_pts_;
        anchored_ = true;
      } else {
        anchored_ = false;
      }
      reanchor_now_ = reanchor_last_ = false;
    }
    if (paused_) {
      if (show_at_once || steps_ > 0) {
        if (!show_at_once) --steps_;
        return Wait::kShow;
      }
      const uint64_t seen = generation_;
      changed_.Wait(lock, [&] { return generation_ != seen; });
      continue;
    }
    if (show_at_once || !anchored_ || pts < anchor_pts_ || pts - anchor_pts_ > kMaxGap100ns) {
      anchor_ns_ = now;
      anchor_pts_ = pts;
      anchored_ = true;
      return Wait::kShow;
    }
    const PlaybackRate rate = kRates[speed_ - kMinSpeed];
    const uint64_t due = anchor_ns_ + uint64_t((pts - anchor_pts_) * 100 * rate.den / rate.num);
    if (now >= due) return Wait::kShow;
    const uint64_t seen = generation_;
    changed_.WaitUntilNs(lock, due, [&] { return generation_ != seen; });
  }
}

void MediaSource::Run() {
  try {
    mediaio::MediaFrame frame;
    uint32_t sequence = 0;
    bool show_at_once = false;  // the first frame after a seek, also while paused
    for (;;) {
      std::optional<int64_t> seek;
      {
        std::lock_guard lock(mu_);
        seek.swap(seek_to_);
      }
      if (seek) {
        position_100ns_.store(*seek, std::memory_order_relaxed);
        anchored_ = false;
        show_at_once = true;
        if (reader_->Seek(*seek) != MediaStatus::kOk) {
          // Beyond the last frame: the end, at once.
          position_100ns_.store(duration_100ns_, std::memory_order_relaxed);
          break;
        }
      }
      const MediaStatus status = reader_->Read(frame);
      if (status != MediaStatus::kOk) {
        // The last frame stays on screen for its own duration before the end.
        const int64_t end_pts = shown_any_ && !show_at_once ? last_pts_ + period_100ns_ : 0;
        const Wait wait = WaitUntilShown(end_pts, !shown_any_ || show_at_once);
        if (wait == Wait::kStop) return;
        if (wait == Wait::kSeek) continue;
        if (duration_100ns_ > 0) position_100ns_.store(duration_100ns_, std::memory_order_relaxed);
        break;
      }
      const Wait wait = WaitUntilShown(frame.pts_100ns, show_at_once);
      if (wait == Wait::kStop) return;
      if (wait == Wait::kSeek) continue;
      show_at_once = false;
      {
        std::lock_guard lock(mu_);
        last_shown_ns_ = win::SteadyNs();
        last_pts_ = frame.pts_100ns;
        shown_any_ = true;
      }
      position_100ns_.store(frame.pts_100ns, std::memory_order_relaxed);
      SourceFrame out;
      out.form = frame.bits == 48 ? PixelForm::kBgr48 : PixelForm::kBgr24;
      out.width = frame.width;
      out.height = frame.height;
      out.stride = frame.stride;
      out.data.swap(frame.data);
      out.info.width = uint32_t(frame.width);
      out.info.height = uint32_t(frame.height);
      out.info.flag = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
      out.info.seq = sequence++;
      out.info.timestamp = uint64_t(std::max<int64_t>(frame.pts_100ns, 0) / 10);
      if (!sink_->Deliver(std::move(out))) return;
    }
    {
      std::lock_guard lock(mu_);
      running_ = false;
    }
    sink_->Ended(false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgrab: playing %s stopped: %s\n", path_.c_str(), e.what());
    {
      std::lock_guard lock(mu_);
      running_ = false;
    }
    sink_->Ended(true);
  }
}

}  // namespace

std::unique_ptr<Source> MakeMediaSource(const std::string& path_or_url, int32_t kind) {
  if (path_or_url.empty() || kind < 4 || kind > 6) return nullptr;
  return std::make_unique<MediaSource>(path_or_url);
}

}  // namespace vgrab

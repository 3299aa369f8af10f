// A recording of a handle's published frames: the Recorder is attached to the handle
// as "record" and hands each frame to its writer thread through a bounded queue.
//
// Threads and ownership:
// - Consume runs on the handle's frame thread and never waits: a frame that does not
//   fit the queue is dropped and counted.
// - The writer thread (a win::Thread owned by the Recorder) burns the overlays into
//   AVI and MP4 frames, writes the file, enforces the limits, rewrites the SER
//   header's count every second of the clock and, when it ends for any reason
//   (stop, limit, full disk), completes the file and posts 1126.
// - Start, Stop, Close and the queries run on the user-interface thread; Close (the
//   handle's, or Stop's) joins the writer and may be called more than once.
// - Queued frames are shared references to published frames, whose buffers belong to
//   the handle's FramePool (frame_pool.h): the writer thread only reads them, and the
//   buffers go back to the pool when the writer (or, for a frame still shown, the
//   user-interface thread) drops the last reference.
// - The Recorder refers to its handle, which closes every consumer before it goes.
// Locks: mu_ guards the queue and the stop request; the figures the queries read
// are atomics; path and limits are fixed before the writer starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine_parts.h"
#include "record_media.h"
#include "record_ser.h"
#include "record_settings.h"
#include "win/condition_variable.h"
#include "win/thread.h"

struct VgrabEngine;

namespace vgrab {

inline constexpr int32_t kENotSupported = int32_t(0x80070032u);
// Queued frames wait for the disk up to this many bytes (at least two frames).
inline constexpr size_t kRecordQueueBytes = size_t(256) << 20;

// What a recording writes, decided at its start from the newest frame.
struct RecordPlan {
  std::string path;
  RecordContainer container = RecordContainer::kAvi;
  enum class SerSamples { kRaw, kGrey } ser_samples = SerSamples::kRaw;
  SerFormat ser;
  MediaWriterOptions media;
  // The media rate is the device's programmed rate: the header keeps it (else it
  // takes the rate the frames came at when the recording ends).
  bool programmed_rate = false;
  int32_t time_limit = 0;   // seconds
  int32_t frame_limit = 0;  // frames
};

// Why a recording ended (the writer's last word).
enum class RecordEnd : int32_t { kRunning = 0, kStopped, kLimit, kDiskFull, kFailed };

class Recorder final : public FrameConsumer {
 public:
  // Opens the file and starts the writer; null with an HRESULT in `*result` (and no
  // file) when that fails.
  static std::shared_ptr<Recorder> Start(VgrabEngine& engine, RecordPlan plan, int32_t* result);
  ~Recorder() override;

  void Consume(const FramePtr& frame) override;
  void Close() override;
  bool NeedsEveryFrame() const override { return true; }

  bool Running() const { return end_.load() == RecordEnd::kRunning; }
  RecordEnd End() const { return end_.load(); }
  const RecordPlan& Plan() const { return plan_; }
  uint64_t StartMs() const { return start_ms_; }
  uint32_t Frames() const { return frames_.load(); }
  uint64_t Dropped() const { return dropped_.load(); }
  uint64_t Bytes() const { return bytes_.load(); }
  // The file's path now (user-interface thread): the planned one, or the name the
  // rename dialog gave it after the stop.
  const std::string& Path() const { return renamed_.empty() ? plan_.path : renamed_; }
  void Renamed(std::string path) { renamed_ = std::move(path); }
  // Whether the rename dialog follows the stop (user-interface thread).
  bool offer_rename = false;

 private:
  struct Item {
    FramePtr frame;
    uint64_t arrival_ns = 0;
    int64_t stamp = 0;  // wall time, SER form
  };
  Recorder(VgrabEngine& engine, RecordPlan plan);
  void Run();
  RecordEnd WriteOne(const Item& item);
  bool WriteSer(const Frame& frame, int64_t stamp);
  bool WriteMedia(const FramePtr& frame);
  void Finish(RecordEnd why);

  VgrabEngine& engine_;
  const RecordPlan plan_;
  uint64_t start_ns_ = 0;
  uint64_t start_ms_ = 0;
  size_t frame_bytes_ = 0;  // of the queue's accounting
  std::unique_ptr<SerWriter> ser_;
  std::unique_ptr<MediaWriter> media_;
  std::vector<uint8_t> samples_;  // writer thread: one SER frame
  // Writer thread: the first and last written frame's time (microseconds, the frame's
  // own stamp when every frame has one, else its arrival), for the measured rate.
  int64_t first_us_ = 0, last_us_ = 0;
  bool own_stamps_ = true;
  uint64_t first_arrival_ns_ = 0, last_arrival_ns_ = 0;

  std::mutex mu_;
  win::ConditionVariable changed_;
  std::deque<Item> queue_;
  size_t queued_bytes_ = 0;
  bool stop_ = false;
  bool closed_ = false;

  std::atomic<RecordEnd> end_{RecordEnd::kRunning};
  std::atomic<uint32_t> frames_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> bytes_{0};
  std::mutex close_mu_;  // one Close joins the writer
  std::unique_ptr<win::Thread> thread_;
  std::string renamed_;
};

// The plan for recording the newest frame of `engine` to `path` (the extension picks
// the container; codec and quality from `settings`): kENotSupported with the reason
// in `*why` for an RGB stream or a frame size outside SER's range, kEFail without a
// frame, kEInvalidArg for an unknown extension.
int32_t PlanRecording(VgrabEngine& engine, const std::string& path, const RecordSettings& settings,
                      RecordPlan* plan, std::string* why);

}  // namespace vgrab

// Background saving of time-lapse pictures and triggered frames, and the AVI writer
// of a time-lapse series, so grabbing never waits for the disk.
//
// Threads and ownership:
// - Producers (the user-interface thread's slot timer, the engine's thread through
//   the live frame's per-frame hook) call CanQueueSave, QueueSave and QueueAviFrame.
//   A job is moved into its queue; from then on the worker that takes it owns the
//   picture and the measurement block and frees them after the write.
// - Up to three save threads take jobs from the save queue; one AVI thread takes
//   frames from the AVI queue. They start with the first entry of their queue and
//   live until Stop (shut-down), which lets them finish every queued entry first.
// - The AVI writer handle is owned by SaveWorkers: Open/Close on the user-interface
//   thread, writes and the end marker's close on the AVI thread, all under avi_mutex_.
// - Workers touch no window: a failed write and the AVI's close are reported through
//   the callbacks, which post messages (2126, 2139) to the main frame.
//
// Lock order: save_mutex_ and avi_mutex_ are never held together; the timestamp
// log's lock is taken by a save thread with no queue lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_fits.h"
#include "capture/raw_still_writer.h"
#include "capture/still_capture.h"
#include "imaging/edition.h"
#include "imaging/capture_info.h"
#include "imaging/image_info.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace kestrix {

// The machine's processor count and free physical memory; tests set their own.
class SystemResources {
 public:
  virtual ~SystemResources() = default;
  virtual unsigned LogicalProcessors() const;  // std::thread::hardware_concurrency
  virtual uint64_t AvailableMemory() const;    // MemAvailable of /proc/meminfo, bytes
};

// One picture to write.
struct SaveJob {
  GrabResult picture;  // RGB24/RGB48 in picture, RAW in raw
  CaptureInfo info{};
  int format = kCaptureRgb24;
  std::vector<uint8_t> measurements;  // serialised measurement block; empty: none
  std::string path;
  ImageInfo imageInfo{};
};

// Writes "timestamp.txt" lines; every line whole, even when several workers append
// to the same folder's file at once.
void AppendTimestampLine(const std::string& picturePath, uint64_t timeStamp, uint32_t frameNumber);

// The writers a saved picture goes through.
struct CaptureWriters {
  Edition edition = Edition::kStandard;
  int fits_stretch = 1;  // "Settings" "FitsStretch"
  CaptureFitsContext fits;
  RawSaveOptions raw_layout;
  RawDngWriter dng;
  // The program's image writer (the record's common fields are in `info`).
  std::function<bool(const std::string& path, const Dib& picture, ImageInfo& info)> save_image;
};
// Writes one job: RAW as FITS (astronomy) or DNG / the program's raw file; pictures
// as FITS when the astronomy edition names a ".fit"/".fits" file, else through the
// image writer. False when nothing was written.
bool SaveQueuedCapture(SaveJob& job, const CaptureWriters& writers);

// Below this much free memory a queue takes at most four entries.
inline constexpr uint64_t kQueueMemoryFloor = 1073741823;

class AviSink {
 public:
  virtual ~AviSink() = default;
  // The pixels that follow the picture's 40-byte header.
  virtual void Write(const Dib& frame) = 0;
  virtual void Close() = 0;
};

struct SaveWorkerHooks {
  // Writes the picture; false when it could not be written.
  std::function<bool(SaveJob&)> write;
  // A write failed (posts 2126 with the path).
  std::function<void(const std::string& path)> failed;
  // "Timestamp" "Txt": log each saved picture's time stamp.
  std::function<bool()> log_timestamps;
  // The AVI was closed by its end marker (posts 2139).
  std::function<void()> avi_closed;
};

class SaveWorkers {
 public:
  SaveWorkers(SaveWorkerHooks hooks, std::shared_ptr<const SystemResources> resources);
  ~SaveWorkers();  // Stop
  SaveWorkers(const SaveWorkers&) = delete;
  SaveWorkers& operator=(const SaveWorkers&) = delete;

  // Whether another entry may go to the save queue (or the AVI queue).
  bool CanQueueSave(bool toSaveQueue) const;
  // Appends a job; the first one starts the save threads (one, a second with nine or
  // more logical processors, a third with more than twelve). False after Stop.
  bool QueueSave(SaveJob job);
  // A picture that never reached the queue (no name could be had), reported as a
  // failed write.
  void ReportFailure(const std::string& path) const {
    if (hooks_.failed) hooks_.failed(path);
  }
  // A frame for the open AVI, or the end marker (nullopt) that closes it.
  bool QueueAviFrame(std::optional<Dib> frame);

  // The AVI of a series; a still open one is closed first.
  void OpenAvi(std::unique_ptr<AviSink> sink);
  void CloseAvi();
  bool AviOpen() const;

  struct QueueLengths {
    size_t save = 0;
    size_t avi = 0;
    size_t total() const { return save + avi; }
  };
  // Entries waiting or being written.
  QueueLengths GetBackgroundQueueLengths() const;
  size_t SaveThreadCount() const;

  // Ends the threads after every queued entry was handled; waits without a limit.
  void Stop();
  // Called once when the first thread starts (the shell's shut-down hook).
  void SetOnFirstStart(std::function<void()> first) { on_first_start_ = std::move(first); }

 private:
  void SaveLoop();
  void AviLoop();
  void SaveOne(SaveJob& job);

  SaveWorkerHooks hooks_;
  std::shared_ptr<const SystemResources> resources_;
  std::function<void()> on_first_start_;
  std::once_flag first_start_;

  mutable std::mutex save_mutex_;  // guards save_queue_, save_busy_, save_threads_, stopping_
  win::ConditionVariable save_wake_;
  std::deque<SaveJob> save_queue_;
  size_t save_busy_ = 0;
  std::vector<std::unique_ptr<win::Thread>> save_threads_;
  bool stopping_ = false;

  mutable std::mutex avi_mutex_;  // guards avi_queue_, avi_busy_, avi_, avi_thread_, avi_stopping_
  win::ConditionVariable avi_wake_;
  std::deque<std::optional<Dib>> avi_queue_;
  size_t avi_busy_ = 0;
  std::unique_ptr<AviSink> avi_;
  std::unique_ptr<win::Thread> avi_thread_;
  bool avi_stopping_ = false;
};

}  // namespace kestrix

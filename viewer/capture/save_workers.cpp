/*
 * Saves pictures and AVI frames on background threads fed by two separate queues. A producer asks
 * CanQueueSave, then moves an entry in; SaveLoop passes each job to SaveOne, which runs the write
 * hook and then reports a failure or logs the time stamp, while AviLoop feeds frames to the open
 * sink. Each queue shares one mutex with its busy count, threads and stop flag. SaveQueuedCapture
 * picks a job's file writer from edition, format and extension. Stop drains both queues, and the
 * destructor calls it.
 */
#include "save_workers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

namespace kestrix {

unsigned SystemResources::LogicalProcessors() const {
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

// If no MemAvailable entry is found the result is 0, which CanQueueSave takes as little memory, so
// the queues stay short.
uint64_t SystemResources::AvailableMemory() const {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  return 0;
}

namespace {

// One lock for every "timestamp.txt": the workers of a series write to the same
// folder's file, and a line must never be cut by another.
std::mutex& TimestampMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void AppendTimestampLine(const std::string& picturePath, uint64_t timeStamp, uint32_t frameNumber) {
  const std::filesystem::path path(picturePath);
  char line[600];
  const int n = std::snprintf(line, sizeof line, "%" PRIu64 "\t%u\t%s\n", timeStamp, frameNumber,
                              path.filename().string().c_str());
  if (n <= 0) return;
  // snprintf returns the length the full text needs even when it was cut: a text of 700 characters
  // reports 700 while the buffer holds 599.
  const size_t length = std::min(size_t(n), sizeof line - 1);
  const std::string log = (path.parent_path() / "timestamp.txt").string();
  std::lock_guard lock(TimestampMutex());
  // A missing folder or a write error only loses the line.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  size_t done = 0;
  // write may take part of the line; the rest follows under the same lock, so another worker can't
  // get in between.
  while (done < length) {
    const ssize_t written = write(fd, line + done, length - done);
    if (written <= 0) break;
    done += size_t(written);
  }
  close(fd);
}

namespace {

bool IsFitsPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".fit" || ext == ".fits";
}

}  // namespace

bool SaveQueuedCapture(SaveJob& job, const CaptureWriters& w) {
  const bool astro = w.edition == Edition::kAstronomy;
  if (job.format != kCaptureRgb24 && job.format != kCaptureRgb48) {
    if (!job.picture.raw) return false;
    if (astro) return WriteCaptureFits(job.picture.raw.bytes(), job.info, 0, w.fits_stretch, job.path, w.fits);
    return SaveCaptureRaw(job.picture.raw.bytes(), job.info, job.imageInfo, job.path, w.raw_layout, w.dng);
  }
  if (!job.picture.picture) return false;
  if (astro && IsFitsPath(job.path)) {
    return WriteCaptureFits(job.picture.picture, job.info, 0, w.fits_stretch, job.path, w.fits);
  }
  // The image writer receives imageInfo and not info, so the capture's fields must be copied
  // across first.
  CopyCaptureInfoToImageInfoBasic(job.imageInfo, &job.info);
  return w.save_image && w.save_image(job.path, job.picture.picture, job.imageInfo);
}

SaveWorkers::SaveWorkers(SaveWorkerHooks hooks, std::shared_ptr<const SystemResources> resources)
    : hooks_(std::move(hooks)), resources_(resources ? std::move(resources) : std::make_shared<SystemResources>()) {}

SaveWorkers::~SaveWorkers() { Stop(); }

// An answer for this moment, not a reservation: QueueSave does not check the limit itself. With 3
// entries waiting a fourth is still allowed; a job already taken by a worker is not counted.
bool SaveWorkers::CanQueueSave(bool toSaveQueue) const {
  if (resources_->AvailableMemory() > kQueueMemoryFloor) return true;
  if (toSaveQueue) {
    std::lock_guard lock(save_mutex_);
    return save_queue_.size() <= 3;
  }
  std::lock_guard lock(avi_mutex_);
  return avi_queue_.size() <= 3;
}

bool SaveWorkers::QueueSave(SaveJob job) {
  bool first = false;
  {
    std::lock_guard lock(save_mutex_);
    if (stopping_) return false;
    save_queue_.push_back(std::move(job));
    // Checked and filled under the lock, so two producers can't both find the list empty and start
    // two sets of threads.
    if (save_threads_.empty()) {
      first = true;
      const unsigned processors = resources_->LogicalProcessors();
      const size_t count = 1 + (processors >= 9 ? 1 : 0) + (processors > 12 ? 1 : 0);
      for (size_t i = 0; i < count; ++i) {
        auto thread = std::make_unique<win::Thread>();
        thread->Start([this] { SaveLoop(); }, win::ThreadOptions().WithName("kx save"));
        save_threads_.push_back(std::move(thread));
      }
    }
  }
  save_wake_.NotifyAll();
  // Runs on the producer's thread with the lock released. It is tried with the first job alone, so
  // a hook set later is not called.
  if (first && on_first_start_) std::call_once(first_start_, on_first_start_);
  return true;
}

void SaveWorkers::SaveLoop() {
  for (;;) {
    SaveJob job;
    {
      std::unique_lock lock(save_mutex_);
      save_wake_.Wait(lock, [this] { return stopping_ || !save_queue_.empty(); });
      // Stopping still saves every queued picture.
      if (save_queue_.empty()) return;
      // Taken and counted as busy under one lock, so GetBackgroundQueueLengths can't miss a job
      // between the two steps.
      job = std::move(save_queue_.front());
      save_queue_.pop_front();
      ++save_busy_;
    }
    SaveOne(job);
    job = SaveJob{};  // the picture and block are freed before the count drops
    std::lock_guard lock(save_mutex_);
    --save_busy_;
  }
}

void SaveWorkers::SaveOne(SaveJob& job) {
  bool ok = false;
  // An exception from the writer counts as a failed write; let through, it would leave SaveLoop
  // with jobs still queued.
  try {
    ok = hooks_.write && hooks_.write(job);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    if (hooks_.failed) hooks_.failed(job.path);
    return;
  }
  if (job.info.timeStamp != 0 && hooks_.log_timestamps && hooks_.log_timestamps()) {
    AppendTimestampLine(job.path, job.info.timeStamp, job.info.frameNumber);
  }
}

// The new sink goes in first and the old one is closed after the lock is released. AviLoop holds
// the lock while writing, so the swap waits for the frame in progress. Frames still queued go to
// whichever sink is open when they are taken.
void SaveWorkers::OpenAvi(std::unique_ptr<AviSink> sink) {
  std::unique_ptr<AviSink> previous;
  {
    std::lock_guard lock(avi_mutex_);
    previous = std::move(avi_);
    avi_ = std::move(sink);
  }
  if (previous) previous->Close();
}

void SaveWorkers::CloseAvi() {
  std::unique_ptr<AviSink> previous;
  {
    std::lock_guard lock(avi_mutex_);
    previous = std::move(avi_);
  }
  if (previous) previous->Close();
}

bool SaveWorkers::AviOpen() const {
  std::lock_guard lock(avi_mutex_);
  return avi_ != nullptr;
}

bool SaveWorkers::QueueAviFrame(std::optional<Dib> frame) {
  {
    std::lock_guard lock(avi_mutex_);
    if (avi_stopping_) return false;
    avi_queue_.push_back(std::move(frame));
    if (!avi_thread_) {
      avi_thread_ = std::make_unique<win::Thread>();
      avi_thread_->Start([this] { AviLoop(); }, win::ThreadOptions().WithName("kx avi"));
    }
  }
  avi_wake_.NotifyAll();
  return true;
}

void SaveWorkers::AviLoop() {
  for (;;) {
    std::unique_lock lock(avi_mutex_);
    avi_wake_.Wait(lock, [this] { return avi_stopping_ || !avi_queue_.empty(); });
    if (avi_queue_.empty()) return;
    std::optional<Dib> entry = std::move(avi_queue_.front());
    avi_queue_.pop_front();
    ++avi_busy_;
    // The writer is used under the lock, so the user-interface thread cannot close it
    // in the middle of a frame.
    bool closed = false;
    if (avi_) {
      if (entry) {
        if (*entry) avi_->Write(*entry);
      } else {
        avi_->Close();
        avi_.reset();
        closed = true;
      }
    }
    entry.reset();
    --avi_busy_;
    lock.unlock();
    // Called without the lock, so the hook may use methods that take avi_mutex_. A marker that
    // found no sink reports nothing.
    if (closed && hooks_.avi_closed) hooks_.avi_closed();
  }
}

SaveWorkers::QueueLengths SaveWorkers::GetBackgroundQueueLengths() const {
  QueueLengths lengths;
  {
    std::lock_guard lock(save_mutex_);
    lengths.save = save_queue_.size() + save_busy_;
  }
  std::lock_guard lock(avi_mutex_);
  lengths.avi = avi_queue_.size() + avi_busy_;
  return lengths;
}

size_t SaveWorkers::SaveThreadCount() const {
  std::lock_guard lock(save_mutex_);
  return save_threads_.size();
}

// The threads are moved out under the lock but joined without it, because the loops need the mutex
// to drain their queues. The sink is closed after the AVI thread has ended, so queued frames still
// reach it.
void SaveWorkers::Stop() {
  std::vector<std::unique_ptr<win::Thread>> threads;
  {
    std::lock_guard lock(save_mutex_);
    stopping_ = true;
    threads = std::move(save_threads_);
    save_threads_.clear();
  }
  save_wake_.NotifyAll();
  for (auto& thread : threads) thread->Join();
  std::unique_ptr<win::Thread> avi;
  {
    std::lock_guard lock(avi_mutex_);
    avi_stopping_ = true;
    avi = std::move(avi_thread_);
  }
  avi_wake_.NotifyAll();
  if (avi) avi->Join();
  CloseAvi();
}

}  // namespace kestrix

/*
 * Plans a recording from a live frame, writes it on a thread of its own and answers the vgrab_
 * calls that start, stop, rename and query it. start_recording runs PlanRecording, then
 * Recorder::Start, and only then attaches the recorder to the handle as "record", where the other
 * calls find it. From there Consume queues frames, Run takes them out for WriteOne, and Finish
 * completes the file whatever ended the loop. An ended recorder stays attached, so its figures can
 * still be read.
 */
#include "recording.h"

#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialog_registry.h"
#include "engine.h"
#include "source.h"
#include "win/clock.h"
#include "win/debug_output.h"

namespace vgrab {
namespace {

constexpr uint64_t kCountRewriteNs = 1000000000ull;  // the SER header's count, every second
// How long a recording waits for the first frame of a run just started or just switched
// to raw, whose queue may still hold the previous kind.
constexpr uint64_t kPlanWaitMs = 2000;

bool disk_full(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

// The extension with its dot, in lower case: "Moon.AVI" gives ".avi". A dot before the last slash
// belongs to a folder, so "/run.1/clip" gives an empty string, which PlanRecording refuses.
std::string lower_extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The frame a recording is planned from: the newest, or the first of the kind the
// source now streams (raw for a SER file of a source set to raw, of its region: raw
// frames are neither binned by the engine nor turned).
PublishedPtr FrameToPlanFrom(VgrabEngine& engine, bool ser) {
  const uint32_t raw = ser ? engine.source().RawStreamFourcc() : 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  // Zero sides switch the size check off when there is no region to compare with; the raw kind
  // still has to match.
  if (raw == 0 || engine.source().GetRoi(&x, &y, &width, &height) != kSOk) width = height = 0;
  const auto fits = [&](const PublishedPtr& p) {
    if (p == nullptr || p->frame == nullptr) return false;
    if (raw == 0) return true;
    const Frame& f = *p->frame;
    return f.raw.bits > 0 && f.raw.fourcc == raw && (width <= 0 || height <= 0 || (f.width == width && f.height == height));
  };
  PublishedPtr newest = engine.Newest();
  const uint64_t until = win::SteadyMs() + kPlanWaitMs;
  // Polls on the calling thread and gives up early once the engine stops running. The last frame
  // seen is returned even when it does not fit, so the caller checks for null and for raw data
  // itself.
  while (!fits(newest) && engine.Started() && engine.GetState() == State::kRunning && win::SteadyMs() < until) {
    win::SleepMs(5);
    newest = engine.Newest();
  }
  return newest;
}

}  // namespace

// Settles container, format and rate before a file is touched. *plan is written only on success;
// the limits stay 0 here and are filled in by start_recording.
int32_t PlanRecording(VgrabEngine& engine, const std::string& path, const RecordSettings& settings,
                      RecordPlan* plan, std::string* why) {
  const std::string ext = lower_extension(path);
  RecordPlan p;
  p.path = path;
  if (ext == ".ser") {
    p.container = RecordContainer::kSer;
  } else if (ext == ".avi") {
    p.container = RecordContainer::kAvi;
  } else if (ext == ".mp4") {
    p.container = RecordContainer::kMp4;
  } else {
    *why = "the file name must end in .ser, .avi or .mp4";
    return kEInvalidArg;
  }
  const PublishedPtr newest = FrameToPlanFrom(engine, p.container == RecordContainer::kSer);
  if (newest == nullptr || newest->frame == nullptr) {
    *why = "there is no live picture to record yet";
    return kEFail;
  }
  const Frame& f = *newest->frame;
  if (p.container == RecordContainer::kSer) {
    const char* advice = "; record RAW, or choose AVI or MP4";
    if (f.raw.bits > 0) {
      p.ser_samples = RecordPlan::SerSamples::kRaw;
      p.ser = {f.width, f.height, f.raw.bits, SerColourId(f.raw.fourcc)};
    } else if (!engine.Colour()) {
      // Grey pictures come as RGB with equal samples, so one sample a pixel is stored: 16 bits
      // from a 48-bit pixel, else 8. Colour id 0 is mono.
      p.ser_samples = RecordPlan::SerSamples::kGrey;
      p.ser = {f.width, f.height, f.bits == 48 ? 16 : 8, 0};
    } else {
      *why = std::string("SER files hold raw or grey video, not colour RGB") + advice;
      return kENotSupported;
    }
    if (f.width < kSerMinSide || f.width > kSerMaxSide || f.height < kSerMinSide || f.height > kSerMaxSide) {
      *why = "SER files hold frames of 8 to 8192 pixels a side, not " + std::to_string(f.width) + " x " +
             std::to_string(f.height) + advice;
      return kENotSupported;
    }
  } else {
    p.media.codec = p.container == RecordContainer::kMp4 ? MediaCodec::kH264
                    : settings.codec == AviCodec::kUncompressed ? MediaCodec::kUncompressed
                                                                : MediaCodec::kMjpeg;
    p.media.width = f.width;
    p.media.height = f.height;
    const double programmed = engine.source().ProgrammedRate();
    p.programmed_rate = programmed > 0;
    RateFraction(p.programmed_rate ? programmed : engine.Rate(), &p.media.rate_num, &p.media.rate_den);
    p.media.quality = settings.quality;
    p.media.bitrate_scale = settings.bitrate_scale;
  }
  *plan = std::move(p);
  return kSOk;
}

Recorder::Recorder(VgrabEngine& engine, RecordPlan plan) : engine_(engine), plan_(std::move(plan)) {}

Recorder::~Recorder() { Close(); }

// Opens the file on the caller's thread, so a bad path is reported at once, and starts the writer
// last: Run reads start_ns_, frame_bytes_ and the open file without a lock.
std::shared_ptr<Recorder> Recorder::Start(VgrabEngine& engine, RecordPlan plan, int32_t* result) {
  std::shared_ptr<Recorder> r(new Recorder(engine, std::move(plan)));
  const RecordPlan& p = r->plan_;
  std::string error;
  if (p.container == RecordContainer::kSer) {
    int e = 0;
    r->ser_ = SerWriter::Create(p.path, p.ser, &e);
    if (r->ser_ == nullptr) error = std::strerror(e);
    r->frame_bytes_ = r->ser_ ? r->ser_->FrameBytes() : 0;
    r->samples_.resize(r->frame_bytes_);
  } else {
    r->media_ = MediaWriter::Open(p.path, p.media, &error);
    // Three bytes a pixel, as in the 24-bit picture WriteMedia hands on; queued frames are charged
    // this much whatever their own depth.
    r->frame_bytes_ = size_t(p.media.width) * size_t(p.media.height) * 3;
  }
  if (r->ser_ == nullptr && r->media_ == nullptr) {
    vgrab_warning(("The recording " + p.path + " could not be started: " + error).c_str());
    *result = kEFail;
    return nullptr;
  }
  r->bytes_.store(r->ser_ ? r->ser_->Bytes() : r->media_->Bytes());
  r->start_ns_ = win::SteadyNs();
  r->start_ms_ = r->start_ns_ / 1000000u;
  r->thread_ = std::make_unique<win::Thread>();
  Recorder* raw = r.get();
  // The thread gets a plain pointer, as a shared one would keep the recorder alive while it runs;
  // the destructor joins the thread before the members go.
  if (!r->thread_->Start([raw] { raw->Run(); }, win::ThreadOptions().WithName("record"))) {
    r->end_.store(RecordEnd::kFailed);
    r->thread_.reset();
    r->ser_.reset();
    r->media_.reset();
    ::unlink(p.path.c_str());
    *result = kEFail;
    return nullptr;
  }
  *result = kSOk;
  return r;
}

void Recorder::Consume(const FramePtr& frame) {
  if (frame == nullptr) return;
  // Both times are taken on arrival, before the queue, so a slow disk shifts neither the SER stamp
  // nor the time limit.
  Item item{frame, win::SteadyNs(), SerStamp(win::SystemTicks())};
  std::lock_guard lock(mu_);
  if (stop_ || end_.load() != RecordEnd::kRunning) return;
  // Always room for two frames, more while they fit the byte budget.
  if (queue_.size() >= 2 && queued_bytes_ + frame_bytes_ > kRecordQueueBytes) {
    // A 1920 x 1080 AVI frame counts 6220800 bytes, so the 256 MiB budget holds 43 of them and the
    // 44th is dropped.
    dropped_.fetch_add(1);
    return;
  }
  queued_bytes_ += frame_bytes_;
  queue_.push_back(std::move(item));
  changed_.NotifyOne();
}

void Recorder::Close() {
  // Held across the join: a second caller waits here and then finds closed_ set, so it too returns
  // only after the writer has ended.
  std::lock_guard close_lock(close_mu_);
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    closed_ = true;
    stop_ = true;
    changed_.NotifyAll();
  }
  // mu_ is released by now; the writer needs it to empty the queue and could not end otherwise.
  if (thread_ != nullptr) thread_->Join();
}

// Each pass takes at most one frame out under mu_ and writes it with the lock released, so the
// disk does not hold up Consume.
void Recorder::Run() {
  const uint64_t deadline =
      plan_.time_limit > 0 ? start_ns_ + uint64_t(plan_.time_limit) * 1000000000ull : win::kNoDeadline;
  uint64_t next_count = start_ns_ + kCountRewriteNs;
  RecordEnd why = RecordEnd::kStopped;
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mu_);
      // A SER file also wakes for its count when no frames come; the others sleep until a frame,
      // the stop or the deadline.
      const uint64_t wake = ser_ != nullptr ? std::min(deadline, next_count) : deadline;
      changed_.WaitUntilNs(lock, wake, [&] { return stop_ || !queue_.empty() || win::SteadyNs() >= wake; });
      const uint64_t now = win::SteadyNs();
      // The limit goes by arrival, not by writing: with a limit of 10 s, a frame that came at 9.9
      // s is still written at 10.5 s, and the first one from 10 s on ends the recording.
      const bool late = queue_.empty() ? now >= deadline : queue_.front().arrival_ns >= deadline;
      if (late) {
        why = RecordEnd::kLimit;
        break;
      }
      if (queue_.empty()) {
        // A stop counts only once the queue is empty, so frames already accepted are still
        // written.
        if (stop_) break;
      } else {
        item = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= frame_bytes_;
      }
    }
    if (item.frame != nullptr) {
      const RecordEnd r = WriteOne(item);
      if (r != RecordEnd::kRunning) {
        why = r;
        break;
      }
    }
    if (ser_ != nullptr && win::SteadyNs() >= next_count) {
      // A crash from here on still leaves the frames counted so far readable.
      if (!ser_->WriteCount()) {
        why = disk_full(ser_->Error()) ? RecordEnd::kDiskFull : RecordEnd::kFailed;
        break;
      }
      // Counted from now, not from the time missed, so a slow write is not followed by a burst of
      // rewrites.
      next_count = win::SteadyNs() + kCountRewriteNs;
    }
  }
  Finish(why);
}

// kRunning means carry on and also covers a skipped frame; any other value ends the loop in Run.
RecordEnd Recorder::WriteOne(const Item& item) {
  const bool ok = ser_ != nullptr ? WriteSer(*item.frame, item.stamp) : WriteMedia(item.frame);
  if (!ok) {
    if (ser_ != nullptr && ser_->Error() == 0) return RecordEnd::kRunning;  // a frame of another format, skipped
    if (ser_ != nullptr) return disk_full(ser_->Error()) ? RecordEnd::kDiskFull : RecordEnd::kFailed;
    if (media_->Error().empty()) return RecordEnd::kRunning;
    return media_->DiskFull() ? RecordEnd::kDiskFull : RecordEnd::kFailed;
  }
  // Skipped frames do not count, so n is this frame's number in the file, from 1; with a frame
  // limit of 3 the third write returns kLimit below.
  const uint32_t n = frames_.fetch_add(1) + 1;
  const int64_t stamp_us = int64_t(item.frame->info.timestamp);
  if (n == 1) {
    first_us_ = stamp_us;
    first_arrival_ns_ = item.arrival_ns;
    // A stamp of 0 counts as missing. Once cleared, the flag stays cleared, so the measured rate
    // never mixes the two clocks.
    own_stamps_ = stamp_us != 0;
  } else if (stamp_us <= last_us_) {
    own_stamps_ = false;  // missing or out of order: the arrival times serve
  }
  last_us_ = stamp_us;
  last_arrival_ns_ = item.arrival_ns;
  bytes_.store(ser_ != nullptr ? ser_->Bytes() : media_->Bytes());
  if (plan_.frame_limit > 0 && n >= uint32_t(plan_.frame_limit)) return RecordEnd::kLimit;
  return RecordEnd::kRunning;
}

bool Recorder::WriteSer(const Frame& f, int64_t stamp) {
  const SerFormat& s = plan_.ser;
  if (f.width != s.width || f.height != s.height) {
    dropped_.fetch_add(1);
    return false;
  }
  if (plan_.ser_samples == RecordPlan::SerSamples::kRaw) {
    // Write gets no length, so the data must be exactly one frame long.
    if (f.raw.bits != s.bits || f.raw.data.size() != samples_.size()) {
      dropped_.fetch_add(1);
      return false;
    }
    return ser_->Write(f.raw.data.data(), stamp);
  }
  // Grey: the green sample of each pixel (all three are equal), rows turned top-down.
  const int bytes = s.bits > 8 ? 2 : 1;
  const int pixel = f.bits / 8;
  if ((f.bits == 48) != (bytes == 2) || f.rows.size() < f.stride * size_t(f.height)) {
    dropped_.fetch_add(1);
    return false;
  }
  uint8_t* out = samples_.data();
  for (int32_t y = 0; y < f.height; ++y) {
    // Rows are stored bottom-up: at a height of 480, y = 0 reads row 479.
    const uint8_t* row = f.rows.data() + f.stride * size_t(f.height - 1 - y);
    for (int32_t x = 0; x < f.width; ++x) {
      // Green is the second sample of a pixel: byte 1 at 24 bits, bytes 2 and 3 at 48.
      const uint8_t* g = row + size_t(x) * size_t(pixel) + size_t(bytes);
      for (int b = 0; b < bytes; ++b) *out++ = g[b];
    }
  }
  return ser_->Write(samples_.data(), stamp);
}

bool Recorder::WriteMedia(const FramePtr& frame) {
  // Fetched for each frame, so a painter exchanged during the recording serves from the next frame
  // on.
  const std::shared_ptr<OverlayPainter> overlays = engine_.Overlays();
  FramePtr picture = WithOverlays(frame, overlays.get());
  if (picture->bits != 24) picture = PictureForDrawing(picture, 1);
  if (picture->width != plan_.media.width || picture->height != plan_.media.height ||
      picture->rows.size() < picture->stride * size_t(picture->height)) {
    dropped_.fetch_add(1);
    return false;
  }
  return media_->Write(picture->rows.data(), picture->stride, true);
}

// The writer thread's last step. The file is completed first, then end_ changes, then the event
// goes out, so whoever sees Running() turn false finds the file closed.
void Recorder::Finish(RecordEnd why) {
  bool closed = true;
  if (ser_ != nullptr) {
    closed = ser_->Close();
    bytes_.store(ser_->Bytes());
  } else if (media_ != nullptr) {
    // The header takes the rate the frames came at, not the estimate it was opened with.
    const uint32_t n = frames_.load();
    const double span_s = own_stamps_ ? double(last_us_ - first_us_) / 1e6
                                      : double(last_arrival_ns_ - first_arrival_ns_) / 1e9;
    // n frames span n - 1 intervals: 301 frames over 10 s give 300 / 10 = 30 a second. A single
    // frame or a zero span gives no rate.
    if (n >= 2 && span_s > 0 && !plan_.programmed_rate) media_->SetMeasuredRate(double(n - 1) / span_s);
    closed = media_->Close();
    bytes_.store(media_->Bytes());
  }
  if (why == RecordEnd::kDiskFull) {
    vgrab_warning(("The disk is full: the recording " + plan_.path + " stopped after " +
                   std::to_string(frames_.load()) + " frames")
                      .c_str());
  } else if (why == RecordEnd::kFailed || !closed) {
    vgrab_warning(("The recording " + plan_.path + " stopped: the file could not be written").c_str());
  }
  // The file is finished: its descriptor and the encoder go now, not when the next
  // recording replaces this one. Kept, the descriptor's last truncation (of the blocks
  // reserved past the end) stamped this file with the next recording's start time, and
  // a 1080p H.264 encoder held about 200 MB while no recording ran.
  ser_.reset();
  media_.reset();
  samples_ = {};
  {
    std::lock_guard lock(mu_);
    // end_ still says kRunning here, so stop_ is what keeps Consume from filling a queue that is
    // no longer emptied.
    stop_ = true;
    queue_.clear();
    queued_bytes_ = 0;
  }
#ifdef __GLIBC__
  // The encoder's large buffers went to the C library's heap (its mmap threshold rises
  // with every large block freed), where the small blocks allocated between them pin
  // them: without a trim each recording added about 25 MB of resident memory.
  malloc_trim(0);
#endif
  end_.store(why);
  engine_.PostEvent(Message::kRecording, why == RecordEnd::kLimit ? 1 : 0, 0);
}

}  // namespace vgrab

using vgrab::Recorder;

namespace {

// Null without a handle, without a recorder or with another type under that name. The shared
// pointer keeps the recorder alive during the call.
std::shared_ptr<Recorder> recorder_of(HVgrab h) {
  if (h == nullptr) return nullptr;
  return std::dynamic_pointer_cast<Recorder>(h->Attached("record"));
}

int32_t start_recording(HVgrab h, const std::string& path, int32_t time_limit, int32_t frame_limit,
                        const vgrab::RecordSettings& settings, bool offer_rename = false) {
  // A running recording is not replaced; one that has ended gives way to the new one at Attach.
  if (std::shared_ptr<Recorder> old = recorder_of(h); old != nullptr && old->Running()) return vgrab::kEFail;
  vgrab::RecordPlan plan;
  std::string why;
  const int32_t rc = vgrab::PlanRecording(*h, path, settings, &plan, &why);
  if (rc != vgrab::kSOk) {
    vgrab_warning(why.c_str());
    return rc;
  }
  // Limits above the range are cut, not refused: 40000 s becomes 36000.
  plan.time_limit = std::clamp(time_limit, 0, vgrab::kMaxTimeLimit);
  plan.frame_limit = std::clamp(frame_limit, 0, vgrab::kMaxFrameLimit);
  int32_t result = vgrab::kEFail;
  std::shared_ptr<Recorder> r = Recorder::Start(*h, std::move(plan), &result);
  if (r == nullptr) return result;
  r->offer_rename = offer_rename;
  h->Attach("record", r);
  // Carries the same 0 as a plain stop; vgrab_fcapturing tells the two apart.
  h->PostEvent(vgrab::Message::kRecording, 0, 0);
  return vgrab::kSOk;
}

}  // namespace

// The extension of `path` picks the container and the arguments set the limits; the stored
// settings supply only codec, quality and bit-rate scale.
int32_t vgrab_capture_astro(HVgrab h, const char* path, int32_t time_limit, int32_t frame_limit) {
  if (h == nullptr || path == nullptr || *path == '\0' || time_limit < 0 || frame_limit < 0) {
    return vgrab::kEInvalidArg;
  }
  try {
    return start_recording(h, path, time_limit, frame_limit, vgrab::ReadRecordSettings());
  } catch (...) {
    return vgrab::kEFail;
  }
}

int32_t vgrab_capture_micro(HVgrab h, int32_t no_wizard, int32_t* rename) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  try {
    const VgrabDialogs* dialogs = vgrab_dialogs();
    // The caller's value goes into the wizard as its starting choice and comes back changed;
    // without a wizard it is used as it is.
    int32_t rename_flag = rename != nullptr ? *rename : 0;
    if (no_wizard == 0 && dialogs != nullptr && dialogs->record_wizard != nullptr) {
      if (!dialogs->record_wizard(h, nullptr, &rename_flag)) return vgrab::kEFail;  // cancelled
      if (rename != nullptr) *rename = rename_flag;
    }
    // The wizard stores its choices; read them back as the recording's settings.
    const vgrab::RecordSettings s = vgrab::ReadRecordSettings();
    const std::string folder = vgrab::RecordFolder(s);
    if (!QDir().mkpath(QString::fromStdString(folder))) {
      vgrab_warning(("The recording folder " + folder + " cannot be created").c_str());
      return vgrab::kEFail;
    }
    // Ticks are 100 ns long, 10000 to the millisecond.
    const int64_t now_ms = win::SystemTicks() / 10000;
    std::string path = folder + "/" + vgrab::RecordFileName(s, now_ms, s.container);
    // Never overwrite: "name(1).ext", "name(2).ext", ...
    const std::string ext = vgrab::RecordExtension(s.container);
    const std::string stem = path.substr(0, path.size() - ext.size());
    for (int n = 1; QFileInfo::exists(QString::fromStdString(path)) && n < 10000; ++n) {
      path = stem + "(" + std::to_string(n) + ")" + ext;
    }
    return start_recording(h, path, s.time_limit, s.frame_limit, s, rename_flag != 0);
  } catch (...) {
    return vgrab::kEFail;
  }
}

// Close returns only when the queued frames are written and the file is complete, so the rename
// below never moves a file still being written. Having no recording counts as success.
int32_t vgrab_stop_capture(HVgrab h) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  std::shared_ptr<Recorder> r = recorder_of(h);
  if (r == nullptr) return vgrab::kSOk;
  r->Close();
  const VgrabDialogs* dialogs = vgrab_dialogs();
  // Offered once, whether the recording was stopped now or ended at its limit before.
  if (!r->offer_rename || dialogs == nullptr || dialogs->rename == nullptr) return vgrab::kSOk;
  // Cleared before the dialog opens, so a further stop, even one made while it shows, does not
  // offer it again.
  r->offer_rename = false;
  char name[4096] = {};
  if (!dialogs->rename(nullptr, r->Path().c_str(), name, sizeof name) || name[0] == '\0') return vgrab::kSOk;
  // A bare name stays in the recording's folder and keeps its extension.
  const QFileInfo old(QString::fromStdString(r->Path()));
  QString target = QString::fromUtf8(name);
  if (!target.contains('/')) target = old.dir().filePath(target);
  // For an AVI recording "moon" becomes "moon.avi" and "moon.mp4" becomes "moon.mp4.avi", while
  // "moon.AVI" stays.
  if (QFileInfo(target).suffix().compare(old.suffix(), Qt::CaseInsensitive) != 0) target += "." + old.suffix();
  // The check comes first because rename replaces an existing file without asking. On failure the
  // recording keeps its old name and the stop still succeeds.
  if (QFileInfo::exists(target) || std::rename(r->Path().c_str(), target.toStdString().c_str()) != 0) {
    vgrab_warning(("The recording could not be renamed to " + target.toStdString()).c_str());
    return vgrab::kSOk;
  }
  r->Renamed(target.toStdString());
  return vgrab::kSOk;
}

int vgrab_fcapturing(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr && r->Running() ? 1 : 0;
}

// Whole KiB, rounded down and held at UINT32_MAX: 10485760 bytes give 10240.
uint32_t vgrab_filesize(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr ? uint32_t(std::min<uint64_t>(r->Bytes() / 1024, UINT32_MAX)) : 0;
}

// Empty text, not null, without a recording. A pointer taken before a rename still shows the
// planned name, so ask again after the stop.
const char* vgrab_filepath(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  // The plan is fixed for the recorder's life, which the handle holds.
  return r != nullptr ? r->Path().c_str() : "";
}

// Steady-clock milliseconds, fit for measuring elapsed time against that clock but not a date.
uint64_t vgrab_get_capstarttime(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr ? r->StartMs() : 0;
}

// The limit after clamping; 0 means no limit or no recording.
int32_t vgrab_get_timelimit(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr ? r->Plan().time_limit : 0;
}

int32_t vgrab_get_framelimit(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr ? r->Plan().frame_limit : 0;
}

// Frames written to the file; dropped ones are not included.
uint32_t vgrab_get_framecount(HVgrab h) {
  const std::shared_ptr<Recorder> r = recorder_of(h);
  return r != nullptr ? r->Frames() : 0;
}

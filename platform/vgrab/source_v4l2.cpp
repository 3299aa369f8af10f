/*
 * Streams a V4L2 camera through four or so mapped buffers and hands each good frame, copied, to a
 * sink from a poll thread. The device opens lazily: a query or setting probes its formats and
 * sizes, and it stays open until a running stream is stopped, a stream start fails or the source
 * is destroyed. Methods ending in Locked expect mu_ held; the poll thread works without it,
 * because the stream fields and mappings change only while that thread is not running. A new size
 * or format restarts a running stream. The end of the code builds sources and lists real and
 * simulated devices.
 */
#include "source_v4l2.h"

#include <dirent.h>
#include <linux/videodev2.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "camera_control.h"
#include "engine_families.h"
#include "v4l2_fake.h"
#include "win/debug_output.h"
#include "win/hresult.h"
#include "win/thread.h"

namespace vgrab {

namespace {

// The count asked for. The driver may grant another, so the code after VIDIOC_REQBUFS works with
// the count it returns.
constexpr uint32_t kBufferCount = 4;
// The poll loop looks at its stop flag this often when the device is silent.
constexpr int kPollMs = 100;
// Larger frames than this are not a camera's: refuse them rather than allocate.
constexpr int32_t kMaxSide = 16384;

// Takes a positive errno. V4l2Io calls answer failures as negative values, so callers negate them
// first; Map reports its error positive through a pointer.
int32_t HresultOfErrno(int error) {
  switch (error) {
    case EBUSY: return kDeviceBusy;
    case ENOENT:
    case ENODEV:
    case ENXIO: return kDeviceGone;
    default: return win::HresultFromErrno(error);
  }
}

// The formats the rest of the code can carry. A new one also needs its case in FormOf, MinStride
// and FrameBytes, whose fallbacks would otherwise treat it as MJPEG or as one byte per pixel.
bool Supported(uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_NV12 || fourcc == V4L2_PIX_FMT_GREY ||
         fourcc == V4L2_PIX_FMT_MJPEG;
}

// Call this with a format Supported accepts: whatever is not listed comes out as MJPEG.
PixelForm FormOf(uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_YUYV: return PixelForm::kYuyv;
    case V4L2_PIX_FMT_NV12: return PixelForm::kNv12;
    case V4L2_PIX_FMT_GREY: return PixelForm::kGrey;
    default: return PixelForm::kMjpeg;
  }
}

// Bytes per row the format needs at least, and rows of that stride in a frame (NV12
// carries half as many chroma rows again).
size_t MinStride(uint32_t fourcc, int32_t width) { return size_t(width) * (fourcc == V4L2_PIX_FMT_YUYV ? 2 : 1); }
// For NV12 at 640x480 with stride 640 this is 307200 luma bytes plus 240 rows of 640 chroma bytes,
// 460800 in all. The rounding up gives an odd height of 5 three chroma rows.
size_t FrameBytes(uint32_t fourcc, size_t stride, int32_t height) {
  return fourcc == V4L2_PIX_FMT_NV12 ? stride * size_t(height) + stride * size_t((height + 1) / 2) : stride * size_t(height);
}

// Frame interval in units of 100 ns: 1/30 s gives 333333. The product is taken in 64 bits because
// numerator times ten million overflows 32, and the result is clamped to INT32_MAX. A zero
// denominator answers 0, the same as an unknown interval.
int32_t IntervalTo100ns(const v4l2_fract& f) {
  if (f.denominator == 0) return 0;
  return int32_t(std::min<uint64_t>(uint64_t(f.numerator) * 10000000u / f.denominator, INT32_MAX));
}

}  // namespace

// The device's controls, shared with the control interfaces handed out: they stay
// usable as objects after the source closes the device, and answer E_FAIL then.
class DeviceControls final : public ControlAccess {
 public:
  explicit DeviceControls(std::shared_ptr<V4l2Io> io) : io_(std::move(io)) {}

  // Passing -1 detaches the controls. Since Call holds the same lock during its ioctl, this waits
  // for a request in progress, so the caller can close the descriptor afterwards.
  void SetFd(int fd) {
    std::lock_guard lock(mu_);
    fd_ = fd;
  }
  // The outputs are written only on success. A disabled control, or one whose minimum lies above
  // its maximum, is answered as not implemented, like one the device lacks.
  int32_t Range(uint32_t id, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* def) override {
    v4l2_queryctrl q{};
    q.id = id;
    if (const int32_t hr = Call(VIDIOC_QUERYCTRL, &q); hr < 0) return hr;
    if (q.id != id || (q.flags & V4L2_CTRL_FLAG_DISABLED) != 0 || q.minimum > q.maximum) return kENotImpl;
    *minimum = q.minimum, *maximum = q.maximum, *step = q.step, *def = q.default_value;
    return 0;
  }
  int32_t Read(uint32_t id, int32_t* value) override {
    v4l2_control c{id, 0};
    if (const int32_t hr = Call(VIDIOC_G_CTRL, &c); hr < 0) return hr;
    *value = c.value;
    return 0;
  }
  int32_t Write(uint32_t id, int32_t value) override {
    v4l2_control c{id, value};
    return Call(VIDIOC_S_CTRL, &c);
  }
  // Walks the device's controls in rising id order and keeps those a slider, check box or list can
  // show. A failed query ends the walk, which is also how the device says there are no more.
  std::vector<ControlInfo> List() override {
    std::vector<ControlInfo> out;
    constexpr uint32_t kNext = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    uint32_t last = 0;
    // Bounded, and the ids must rise: a device that answers the same id again would
    // otherwise keep the dialog in this loop.
    for (size_t n = 0; n < kMaxControls; ++n) {
      v4l2_queryctrl q{};
      // With this flag the driver answers the first control whose id is above the given one, so
      // each round continues from the last id seen, including ids that were skipped.
      q.id = last | V4L2_CTRL_FLAG_NEXT_CTRL;
      if (Call(VIDIOC_QUERYCTRL, &q) < 0) break;
      const uint32_t id = q.id & ~kNext;
      if (id <= last) break;
      last = id;
      if ((q.flags & V4L2_CTRL_FLAG_DISABLED) != 0 || q.minimum > q.maximum) continue;
      ControlInfo c;
      switch (q.type) {
        case V4L2_CTRL_TYPE_INTEGER: c.kind = ControlInfo::Kind::kInteger; break;
        case V4L2_CTRL_TYPE_BOOLEAN: c.kind = ControlInfo::Kind::kBoolean; break;
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU: c.kind = ControlInfo::Kind::kMenu; break;
        default: continue;  // buttons, 64-bit, strings, classes: nothing a slider or list shows
      }
      c.id = id;
      c.name.assign(reinterpret_cast<const char*>(q.name), strnlen(reinterpret_cast<const char*>(q.name), sizeof q.name));
      // A step of 0 or less is raised to 1, so users of the list can divide by it or advance by
      // it.
      c.minimum = q.minimum, c.maximum = q.maximum, c.step = std::max(q.step, 1), c.def = q.default_value;
      // A grabbed control is one the driver has locked for now, for example during streaming, so
      // it is shown but not offered for change.
      c.read_only = (q.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)) != 0;
      if (c.kind == ControlInfo::Kind::kMenu) {
        // Entries the device does not name are gaps (EINVAL), not the end. Only the
        // first kMaxMenuEntries indices are asked: a range of billions would hang here.
        const int64_t last_index = std::min<int64_t>(q.maximum, int64_t(q.minimum) + int64_t(kMaxMenuEntries) - 1);
        // The index is 64 bits wide so that a maximum of INT32_MAX still ends the loop. A menu
        // from 0 to 1000 is asked for 0 to 255.
        for (int64_t index = q.minimum; index <= last_index; ++index) {
          v4l2_querymenu m{};
          m.id = id;
          m.index = uint32_t(index);
          if (Call(VIDIOC_QUERYMENU, &m) < 0) continue;
          const auto* text = reinterpret_cast<const char*>(m.name);
          // The stored number is the menu index, which is the value Write takes. An integer menu
          // has no names: its entry holds a number, which becomes the text.
          c.menu.emplace_back(int32_t(index), q.type == V4L2_CTRL_TYPE_MENU
                                                  ? std::string(text, strnlen(text, sizeof m.name))
                                                  : std::to_string(m.value));
        }
        // A menu with nothing but gaps offers no choice, so the control is left out.
        if (c.menu.empty()) continue;
      }
      out.push_back(std::move(c));
    }
    return out;
  }

 private:
  static constexpr size_t kMaxControls = 1024;
  static constexpr size_t kMaxMenuEntries = 256;

  // Every control request passes here. The lock is held across the ioctl so that the descriptor
  // cannot be closed under it. This lock is taken inside the source's mu_ by EnsureOpenLocked and
  // CloseLocked, so nothing here may call back into the source.
  int32_t Call(unsigned long request, void* arg) {
    std::lock_guard lock(mu_);
    if (fd_ < 0) return kEFail;
    const int r = io_->Ioctl(fd_, request, arg);
    if (r == 0) return 0;
    // A control the device lacks answers EINVAL; a value outside its range ERANGE.
    if (r == -EINVAL || r == -ENOTTY) return kENotImpl;
    // For a write this means the value was out of range, so the caller is told its argument was
    // wrong, not that the control is absent.
    if (r == -ERANGE) return kEInvalidArg;
    return HresultOfErrno(-r);
  }

  std::shared_ptr<V4l2Io> io_;
  std::mutex mu_;
  int fd_ = -1;
};

// Opens nothing. The first method that needs the device does so through EnsureOpenLocked, and its
// error surfaces there.
DeviceSource::DeviceSource(std::shared_ptr<V4l2Io> io, std::string path, int32_t subkind)
    : io_(std::move(io)), path_(std::move(path)), subkind_(subkind), controls_(std::make_shared<DeviceControls>(io_)) {}

// Stop returns early when no stream runs, yet a mere query may have opened the device, so it is
// closed here as well.
DeviceSource::~DeviceSource() {
  Stop();
  std::lock_guard lock(mu_);
  CloseLocked();
}

// Opens and probes the device unless it is already open. Findings stay in locals until all has
// succeeded, so a failure closes the descriptor and leaves the earlier state untouched for the
// next attempt. It is const because plain queries call it.
int32_t DeviceSource::EnsureOpenLocked() const {
  if (fd_ >= 0) return 0;
  const int fd = io_->Open(path_);
  if (fd < 0) return HresultOfErrno(-fd);
  v4l2_capability cap{};
  // From here r holds the first failure. The format loop does not run once it is set, and the
  // single exit below closes the descriptor.
  int r = io_->Ioctl(fd, VIDIOC_QUERYCAP, &cap);
  // One physical device can have several nodes. When the flag is set, device_caps describes this
  // node, while capabilities covers the whole device.
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (r == 0 && ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0)) r = -ENOTSUP;
  std::vector<Format> formats;
  for (uint32_t i = 0; r == 0 && i < 64; ++i) {
    v4l2_fmtdesc d{};
    d.index = i;
    d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_->Ioctl(fd, VIDIOC_ENUM_FMT, &d) != 0) break;
    if (!Supported(d.pixelformat)) continue;
    // sizes and intervals run in parallel: the interval range at an index belongs to the size at
    // that index, so both are always appended together.
    Format f{.fourcc = d.pixelformat, .sizes = {}, .intervals = {}};
    for (uint32_t k = 0; k < 64; ++k) {
      v4l2_frmsizeenum s{};
      s.index = k;
      s.pixel_format = d.pixelformat;
      if (io_->Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &s) != 0) break;
      // A stepwise range lists its two ends: callers pick among listed sizes.
      std::vector<VideoSize> found;
      if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        found.push_back({int32_t(s.discrete.width), int32_t(s.discrete.height)});
      } else {
        // The larger end goes first, so a device with a stepwise range starts at its maximum when
        // the first size is taken as the default.
        found.push_back({int32_t(s.stepwise.max_width), int32_t(s.stepwise.max_height)});
        found.push_back({int32_t(s.stepwise.min_width), int32_t(s.stepwise.min_height)});
      }
      for (const VideoSize& v : found) {
        if (v.width <= 0 || v.height <= 0 || v.width > kMaxSide || v.height > kMaxSide) continue;
        v4l2_frmivalenum iv{};
        iv.pixel_format = d.pixelformat;
        iv.width = uint32_t(v.width);
        iv.height = uint32_t(v.height);
        // Stays {0, 0} when the device does not report intervals; the size is still listed.
        std::pair<int32_t, int32_t> range{0, 0};
        if (io_->Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0) {
          if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            range = {IntervalTo100ns(iv.discrete), IntervalTo100ns(iv.discrete)};
            // Further discrete intervals widen the range.
            for (uint32_t n = 1; n < 64; ++n) {
              iv.index = n;
              if (io_->Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) != 0 || iv.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
              const int32_t t = IntervalTo100ns(iv.discrete);
              // Intervals of 1/30 and 1/15 s give the range 333333 to 666666. The rates between
              // the two ends are not recorded.
              range = {std::min(range.first, t), std::max(range.second, t)};
            }
          } else {
            range = {IntervalTo100ns(iv.stepwise.min), IntervalTo100ns(iv.stepwise.max)};
          }
        }
        f.sizes.push_back(v);
        f.intervals.push_back(range);
      }
      // A stepwise or continuous range is the device's whole answer for this format, so there is
      // no next index to ask for.
      if (s.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
    }
    // A format without a usable size is dropped. The sizes.front() calls elsewhere rely on every
    // listed format having at least one size.
    if (!f.sizes.empty()) formats.push_back(std::move(f));
  }
  if (r == 0 && formats.empty()) r = -ENOTSUP;
  if (r != 0) {
    io_->Close(fd);
    return r == -ENOTSUP ? HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) : HresultOfErrno(-r);
  }
  fd_ = fd;
  // Control objects handed out before an earlier close work again from here, since they share this
  // same DeviceControls.
  controls_->SetFd(fd);
  formats_ = std::move(formats);
  // A format or size chosen earlier survives closing and reopening as long as the device still
  // lists it; otherwise the first listed one takes its place.
  if (CurrentFormatLocked() == nullptr) fourcc_ = formats_.front().fourcc;
  const Format* f = CurrentFormatLocked();
  if (std::find_if(f->sizes.begin(), f->sizes.end(), [&](const VideoSize& s) {
        return s.width == video_.width && s.height == video_.height;
      }) == f->sizes.end())
    video_ = f->sizes.front();
  // A width of 0 means no still size has been chosen yet. The default is the size with the largest
  // area in the current format, and a later reopen leaves it alone.
  if (still_.width == 0) {
    still_ = *std::max_element(f->sizes.begin(), f->sizes.end(), [](const VideoSize& a, const VideoSize& b) {
      return int64_t(a.width) * a.height < int64_t(b.width) * b.height;
    });
  }
  return 0;
}

void DeviceSource::CloseLocked() const {
  if (fd_ < 0) return;
  // The controls let go of the descriptor before it is closed. The system may give the same number
  // to another file at once, and a late control request would then reach that file.
  controls_->SetFd(-1);
  io_->Close(fd_);
  fd_ = -1;
}

// The pointer leads into formats_, so it is good only while mu_ is held and until a reopen
// replaces the list. Null means fourcc_ is not among the listed formats.
const DeviceSource::Format* DeviceSource::CurrentFormatLocked() const {
  for (const Format& f : formats_)
    if (f.fourcc == fourcc_) return &f;
  return nullptr;
}

// Sets the format, maps and queues the buffers, then turns streaming on. The device must be open
// and the previous stream's buffers released. Failures before the buffer loop return directly and
// leave the cleanup to StreamLocked closing the device; later ones go through StopStreamLocked.
int32_t DeviceSource::StartStreamLocked() {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.width = uint32_t(video_.width);
  fmt.fmt.pix.height = uint32_t(video_.height);
  fmt.fmt.pix.pixelformat = fourcc_;
  fmt.fmt.pix.field = V4L2_FIELD_NONE;
  if (const int r = io_->Ioctl(fd_, VIDIOC_S_FMT, &fmt); r != 0) return HresultOfErrno(-r);
  // The driver writes back what it settled on, so everything below reads this and not the values
  // requested.
  const v4l2_pix_format& p = fmt.fmt.pix;
  const int32_t width = int32_t(p.width), height = int32_t(p.height);
  // The device may settle on another format or size; anything but a sane one of the
  // four is data the engine cannot take.
  if (!Supported(p.pixelformat) || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return kDataError;
  // Both stay 0 for MJPEG, whose frames have no rows and vary in length.
  size_t stride = 0, bytes = 0;
  if (p.pixelformat != V4L2_PIX_FMT_MJPEG) {
    // Drivers may pad rows or report 0. YUYV at width 640 needs 1280 bytes, so a reported 0
    // becomes 1280, padding up to 5120 is accepted and anything above is refused.
    stride = std::max<size_t>(p.bytesperline, MinStride(p.pixelformat, width));
    if (stride > MinStride(p.pixelformat, width) * 4) return kDataError;
    bytes = FrameBytes(p.pixelformat, stride, height);
  }
  v4l2_requestbuffers req{};
  req.count = kBufferCount;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  if (const int r = io_->Ioctl(fd_, VIDIOC_REQBUFS, &req); r != 0) return HresultOfErrno(-r);
  if (req.count == 0 || req.count > 64) return kDataError;
  // These fields describe what the buffers really hold and are what the poll thread reads. fourcc_
  // and video_ follow them, so Fourcc and Video report the device's choice after a start.
  stream_fourcc_ = p.pixelformat;
  stream_width_ = width;
  stream_height_ = height;
  stream_stride_ = stride;
  stream_bytes_ = bytes;
  fourcc_ = p.pixelformat;
  video_ = {width, height};
  int32_t hr = 0;
  for (uint32_t i = 0; i < req.count && hr == 0; ++i) {
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    b.index = i;
    if (const int r = io_->Ioctl(fd_, VIDIOC_QUERYBUF, &b); r != 0) {
      hr = HresultOfErrno(-r);
      break;
    }
    // A buffer too small for one frame would be read past its end.
    if (b.length == 0 || b.length < bytes) {
      hr = kDataError;
      break;
    }
    int error = 0;
    void* address = io_->Map(fd_, b.length, off_t(b.m.offset), &error);
    if (address == nullptr) {
      hr = HresultOfErrno(error);
      break;
    }
    // Recorded before queueing, so a failed VIDIOC_QBUF still gets this buffer unmapped. Pushing
    // in index order makes the position in mappings_ equal the buffer index, which TakeBuffer
    // depends on.
    mappings_.push_back({static_cast<const uint8_t*>(address), b.length});
    if (const int r = io_->Ioctl(fd_, VIDIOC_QBUF, &b); r != 0) hr = HresultOfErrno(-r);
  }
  if (hr == 0) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int r = io_->Ioctl(fd_, VIDIOC_STREAMON, &type); r != 0) hr = HresultOfErrno(-r);
  }
  if (hr != 0) StopStreamLocked();
  return hr;
}

// Call with the poll thread joined, as it copies out of these mappings. Results are ignored
// because it also tidies up after a partly failed start.
void DeviceSource::StopStreamLocked() {
  if (fd_ < 0) return;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  io_->Ioctl(fd_, VIDIOC_STREAMOFF, &type);
  for (const Mapping& m : mappings_) io_->Unmap(const_cast<uint8_t*>(m.address), m.length);
  mappings_.clear();
  v4l2_requestbuffers req{};
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  // A count of 0 frees the driver's buffers. It comes after unmapping because a driver can refuse
  // while buffers are mapped, and before a new format because a driver can refuse VIDIOC_S_FMT
  // while buffers exist.
  io_->Ioctl(fd_, VIDIOC_REQBUFS, &req);
}

int32_t DeviceSource::Start(SourceSink& sink, const StartOptions& options) {
  (void)options;  // a V4L2 device streams continuously; it has no trigger
  // Runs before the lock is taken, since Stop locks mu_ itself. Starting a running source thus
  // begins afresh, with the new sink.
  Stop();
  std::lock_guard lock(mu_);
  if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  // Kept so that RestartLocked can go on with the same sink. The sink must live until Stop has
  // returned.
  sink_ = &sink;
  return StreamLocked();
}

// Shared by Start and RestartLocked. On failure the device is closed and no thread is left, so the
// next call that needs the device opens it again.
int32_t DeviceSource::StreamLocked() {
  if (const int32_t hr = StartStreamLocked(); hr < 0) {
    CloseLocked();
    return hr;
  }
  // Cleared before the thread starts; the flag is still set from the previous stop, and the loop
  // would leave at once.
  stop_.store(false);
  SourceSink& sink = *sink_;
  thread_ = std::make_unique<win::Thread>();
  if (!thread_->Start([this, &sink] { PollLoop(sink); }, win::ThreadOptions{}.WithName("vgrab v4l2"))) {
    thread_.reset();
    StopStreamLocked();
    CloseLocked();
    return E_OUTOFMEMORY;
  }
  return 0;
}

// Nothing is delivered after this returns. A thread that ended by itself after a loss still sits
// in thread_, so this is also what joins it and closes the device. It must not be called from the
// poll thread, which would wait for itself.
void DeviceSource::Stop() {
  std::unique_ptr<win::Thread> thread;
  {
    std::lock_guard lock(mu_);
    if (!thread_) return;
    thread = std::move(thread_);
    // Set before the stream is switched off, so that the poll error this causes is recognised as
    // our own stop and not reported as a loss.
    stop_.store(true);
    // Ending the stream wakes a poll in progress.
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    io_->Ioctl(fd_, VIDIOC_STREAMOFF, &type);
  }
  // Joined without the lock: the sink runs on that thread, and if it calls a locking method such
  // as Video, holding mu_ here would deadlock.
  thread->Join();
  std::lock_guard lock(mu_);
  StopStreamLocked();
  CloseLocked();
  sink_ = nullptr;
}

// Applies a changed video_ or fourcc_ to a running stream. Unlike Stop it keeps the device open
// and the sink in place.
int32_t DeviceSource::RestartLocked() {
  // Only called with the poll thread running: stop it without the lock held. Start,
  // Stop and settings come from one thread (the engine's caller), so nothing else
  // starts or stops the stream meanwhile.
  std::unique_ptr<win::Thread> thread = std::move(thread_);
  stop_.store(true);
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  io_->Ioctl(fd_, VIDIOC_STREAMOFF, &type);
  mu_.unlock();
  thread->Join();
  // The caller's lock_guard will unlock mu_ on its way out, so it has to be held again before
  // returning.
  mu_.lock();
  StopStreamLocked();
  return StreamLocked();
}

// Leaves the loop on a stop request, on a device failure or format change, or when the sink
// declines a frame. Only the second reports the source as lost.
void DeviceSource::PollLoop(SourceSink& sink) {
  // The descriptor stays open for the thread's whole life, because closing happens after the join.
  const int fd = fd_;
  bool lost = false;
  while (!stop_.load()) {
    short revents = 0;
    const int r = io_->Poll(fd, kPollMs, &revents);
    if (r == 0) continue;
    if (r < 0) {
      lost = true;
      break;
    }
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    const int d = io_->Ioctl(fd, VIDIOC_DQBUF, &b);
    // Readiness without a buffer to fetch, or an interrupted call, is no failure; the loop polls
    // again.
    if (d == -EAGAIN || d == -EINTR) continue;
    if (d != 0) {
      lost = true;
      break;
    }
    // Microseconds: 2 s and 500000 us become 2500000.
    const uint64_t stamp = uint64_t(b.timestamp.tv_sec) * 1000000u + uint64_t(b.timestamp.tv_usec);
    const Taken taken = TakeBuffer(sink, b.index, b.bytesused, b.flags, b.sequence, stamp);
    if (taken == Taken::kSizeChanged) {
      lost = true;
      break;
    }
    if (taken == Taken::kSinkStopped) break;
  }
  // A failure caused by our own stop is no loss.
  if (lost && !stop_.load()) sink.Ended(true);
}

// Tells a damaged frame from a device that has switched format under the stream. If the device
// cannot say, the frame counts as merely damaged.
bool DeviceSource::DeviceChangedFormat() {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (io_->Ioctl(fd_, VIDIOC_G_FMT, &fmt) != 0) return false;
  return fmt.fmt.pix.pixelformat != stream_fourcc_ || int32_t(fmt.fmt.pix.width) != stream_width_ ||
         int32_t(fmt.fmt.pix.height) != stream_height_;
}

DeviceSource::Taken DeviceSource::TakeBuffer(SourceSink& sink, uint32_t index, size_t bytesused, uint32_t flags,
                                              uint32_t sequence, uint64_t timestamp_us) {
  // An index we never mapped: nothing to read and nothing to give back.
  if (index >= mappings_.size()) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return Taken::kDropped;
  }
  const Mapping& m = mappings_[index];
  const bool compressed = stream_fourcc_ == V4L2_PIX_FMT_MJPEG;
  // bytesused comes from the device, so it is checked against the mapping before it serves as a
  // copy length.
  bool good = (flags & V4L2_BUF_FLAG_ERROR) == 0 && bytesused <= m.length && bytesused > 0;
  // An uncompressed frame must be complete. Surplus bytes are accepted but not copied.
  if (good && !compressed) good = bytesused >= stream_bytes_;
  if (!good && DeviceChangedFormat()) return Taken::kSizeChanged;

  SourceFrame frame;
  if (good) {
    frame.form = FormOf(stream_fourcc_);
    frame.width = stream_width_;
    frame.height = stream_height_;
    frame.stride = stream_stride_;
    const size_t n = compressed ? bytesused : stream_bytes_;
    // Copied before the buffer is queued again, since the device may overwrite it from that
    // moment.
    frame.data.assign(m.address, m.address + n);
    frame.info.width = uint32_t(stream_width_);
    frame.info.height = uint32_t(stream_height_);
    frame.info.flag = 0x1 | 0x2;
    frame.info.seq = sequence;
    frame.info.timestamp = timestamp_us;
  }
  v4l2_buffer back{};
  back.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  back.memory = V4L2_MEMORY_MMAP;
  back.index = index;
  // Bad buffers go back too. Otherwise each would shrink the queue, and with four buffers the
  // fourth bad frame would leave the device nothing to fill.
  io_->Ioctl(fd_, VIDIOC_QBUF, &back);
  if (!good) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return Taken::kDropped;
  }
  delivered_.fetch_add(1, std::memory_order_relaxed);
  // The buffer is already back with the device, so a slow sink does not hold one up. delivered_
  // counts frames offered, including one the sink then declines.
  return sink.Deliver(std::move(frame)) ? Taken::kDelivered : Taken::kSinkStopped;
}

// A failed open is not reported: the answer is then the last size known.
VideoSize DeviceSource::Video() const {
  std::lock_guard lock(mu_);
  EnsureOpenLocked();
  return video_;
}

VideoSize DeviceSource::Still() const {
  std::lock_guard lock(mu_);
  EnsureOpenLocked();
  return still_;
}

// Lists each format's sizes in turn, and is empty when the device cannot be opened.
std::vector<Capability> DeviceSource::Capabilities(bool still) const {
  (void)still;  // stills are frames of the same stream: one list serves both
  std::lock_guard lock(mu_);
  std::vector<Capability> out;
  if (EnsureOpenLocked() < 0) return out;
  for (const Format& f : formats_)
    for (size_t i = 0; i < f.sizes.size(); ++i)
      out.push_back({.width = f.sizes[i].width,
                     .height = f.sizes[i].height,
                     .fourcc = f.fourcc,
                     .min_interval_100ns = f.intervals[i].first,
                     .max_interval_100ns = f.intervals[i].second});
  return out;
}

// Takes either a position in the current format's size list or, from 0x10000 up, a packed size
// with the width in the low 16 bits and the height above. 640x480 is 0x01E00280. A packed size
// must be one of those listed.
int32_t DeviceSource::PutEsize(int32_t index, bool still) {
  std::lock_guard lock(mu_);
  if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  const Format* f = CurrentFormatLocked();
  VideoSize size{};
  if (index >= 0x10000) {
    const VideoSize packed{index & 0xFFFF, int32_t(uint32_t(index) >> 16)};
    if (std::none_of(f->sizes.begin(), f->sizes.end(),
                     [&](const VideoSize& s) { return s.width == packed.width && s.height == packed.height; }))
      return kEInvalidArg;
    size = packed;
  } else if (index >= 0 && size_t(index) < f->sizes.size()) {
    size = f->sizes[size_t(index)];
  } else {
    return kEInvalidArg;
  }
  if (still) {
    // Only remembered: the running stream is not touched.
    still_ = size;
    return 0;
  }
  // Choosing the current size again does not interrupt the stream.
  if (size.width == video_.width && size.height == video_.height) return 0;
  video_ = size;
  // Without a stream the choice waits for the next Start.
  return thread_ ? RestartLocked() : 0;
}

int32_t DeviceSource::PutCodec(uint32_t fourcc) {
  std::lock_guard lock(mu_);
  if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  const auto it = std::find_if(formats_.begin(), formats_.end(), [&](const Format& f) { return f.fourcc == fourcc; });
  if (it == formats_.end()) return kEInvalidArg;
  if (fourcc == fourcc_) return 0;
  fourcc_ = fourcc;
  // Keep the size when the new format has it.
  if (std::none_of(it->sizes.begin(), it->sizes.end(),
                   [&](const VideoSize& s) { return s.width == video_.width && s.height == video_.height; }))
    video_ = it->sizes.front();
  return thread_ ? RestartLocked() : 0;
}

// Does not open the device. After a stop it still answers the last stream's format, which Fourcc
// may have moved on from.
uint32_t DeviceSource::StreamFourcc() const {
  std::lock_guard lock(mu_);
  return stream_fourcc_;
}

// Bit 0 is horizontal and bit 1 vertical; mask says which to change. Value 2 with mask 3 clears
// the horizontal flip and sets the vertical one. Both are tried even if the first fails, and the
// first failure is returned.
int32_t DeviceSource::PutFlip(int32_t value, int32_t mask) {
  {
    std::lock_guard lock(mu_);
    if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  }
  int32_t hr = 0;
  if ((mask & 1) != 0) hr = controls_->Write(V4L2_CID_HFLIP, (value & 1) != 0 ? 1 : 0);
  if ((mask & 2) != 0) {
    const int32_t vertical = controls_->Write(V4L2_CID_VFLIP, (value & 2) != 0 ? 1 : 0);
    if (hr >= 0) hr = vertical;
  }
  return hr;
}

uint32_t DeviceSource::Fourcc() const {
  std::lock_guard lock(mu_);
  if (EnsureOpenLocked() < 0) return 0;
  return fourcc_;
}

double DeviceSource::ProgrammedRate() const {
  std::lock_guard lock(mu_);
  if (EnsureOpenLocked() < 0) return 0;
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (io_->Ioctl(fd_, VIDIOC_G_PARM, &parm) != 0) return 0;
  const v4l2_fract& t = parm.parm.capture.timeperframe;
  // A device without a settable frame interval may still report one; only one it
  // keeps to counts.
  if ((parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) == 0 || t.numerator == 0 || t.denominator == 0) return 0;
  // The rate is the inverse of the interval: 1/30 s gives 30.
  return double(t.denominator) / double(t.numerator);
}

int32_t DeviceSource::Flip() const {
  {
    std::lock_guard lock(mu_);
    if (EnsureOpenLocked() < 0) return 0;
  }
  int32_t h = 0, v = 0;
  // A flip control that cannot be read counts as not flipped.
  const int32_t flip = (controls_->Read(V4L2_CID_HFLIP, &h) >= 0 && h != 0 ? 1 : 0) |
                       (controls_->Read(V4L2_CID_VFLIP, &v) >= 0 && v != 0 ? 2 : 0);
  return flip;
}

std::shared_ptr<ControlAccess> DeviceSource::Controls() {
  std::lock_guard lock(mu_);
  if (EnsureOpenLocked() < 0) return nullptr;
  return controls_;
}

void* DeviceSource::Interface(const win::GUID* iid) {
  // A V4L2 device has no camera object of its own.
  if (iid == nullptr) return nullptr;
  {
    std::lock_guard lock(mu_);
    if (EnsureOpenLocked() < 0) return nullptr;
  }
  // The result travels as void*, which loses the type, so the cast fixes that the address is that
  // of the IControlInterface part.
  if (*iid == kIID_IAMVideoProcAmp) return static_cast<IControlInterface*>(MakeVideoProcAmp(controls_));
  if (*iid == kIID_IAMCameraControl) return static_cast<IControlInterface*>(MakeCameraControl(controls_));
  return nullptr;
}

int32_t DeviceSource::GetProperty(Family family, int32_t id, int32_t* value) {
  if (value == nullptr) return E_POINTER;
  // Checked before the device is opened, so a request for another family or an invalid id costs no
  // open. The control access below runs without mu_, as DeviceControls has its own lock.
  if (int32_t(family) != subkind_ || !ValidFamilyPropertyId(id)) return kENotImpl;
  {
    std::lock_guard lock(mu_);
    if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  }
  return controls_->Read(FamilyControlId(family, id), value);
}

int32_t DeviceSource::PutProperty(Family family, int32_t id, int32_t value) {
  if (int32_t(family) != subkind_ || !ValidFamilyPropertyId(id)) return kENotImpl;
  {
    std::lock_guard lock(mu_);
    if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  }
  return controls_->Write(FamilyControlId(family, id), value);
}

int32_t DeviceSource::PropertyRange(Family family, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def) {
  if (minimum == nullptr || maximum == nullptr || def == nullptr) return E_POINTER;
  if (int32_t(family) != subkind_ || !ValidFamilyPropertyId(id)) return kENotImpl;
  {
    std::lock_guard lock(mu_);
    if (const int32_t hr = EnsureOpenLocked(); hr < 0) return hr;
  }
  // Range needs somewhere to put the step, which this interface does not report.
  int32_t step = 0;
  return controls_->Range(FamilyControlId(family, id), minimum, maximum, &step, def);
}

std::unique_ptr<DeviceSource> MakeDeviceSourceOn(std::shared_ptr<V4l2Io> io, std::string path, int32_t subkind) {
  return std::make_unique<DeviceSource>(std::move(io), std::move(path), subkind);
}

std::unique_ptr<Source> MakeDeviceSource(const CaptureSource& record, const SourceContext& context) {
  (void)context;
  if (record.identifier == nullptr || record.identifier[0] == '\0') return nullptr;
  // Tried first, and the subkind then comes from the identifier, not from the record. The fake
  // holds this one device under the very string the source will open as its path.
  if (const auto simulated = SimulatedFromIdentifier(record.identifier)) {
    auto fake = std::make_shared<FakeV4l2Io>();
    fake->AddDevice(record.identifier, SimulatedDeviceConfig(*simulated));
    return MakeDeviceSourceOn(std::move(fake), record.identifier, simulated->subkind);
  }
  if (record.subkind > 3) return nullptr;
  // The system calls live as long as the process: share them without ownership.
  std::shared_ptr<V4l2Io> io(&SystemV4l2Io(), [](V4l2Io*) {});
  return MakeDeviceSourceOn(std::move(io), record.identifier, int32_t(record.subkind));
}

void AppendV4l2Devices(V4l2Io& io, const std::string& folder, std::vector<ListedDevice>& out) {
  std::vector<std::pair<long, std::string>> nodes;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // The bare name "video" has no number to sort by. Names with other text after the digits are
      // dropped below.
      if (!name.starts_with("video") || name.size() == 5) continue;
      char* end = nullptr;
      const long n = std::strtol(name.c_str() + 5, &end, 10);
      if (*end == '\0' && n >= 0) nodes.push_back({n, folder + "/" + name});
    }
    closedir(dir);
  }
  // Sorts by number, so video2 comes before video10, which a sort by name would reverse.
  std::sort(nodes.begin(), nodes.end());
  for (const auto& [n, path] : nodes) {
    const int fd = io.Open(path);
    // A node that cannot be opened is left out without a message, and the others are still listed.
    if (fd < 0) continue;
    v4l2_capability cap{};
    if (io.Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      // UVC cameras also expose metadata nodes: only capture nodes are cameras.
      if ((caps & V4L2_CAP_VIDEO_CAPTURE) != 0) {
        const char* card = reinterpret_cast<const char*>(cap.card);
        // The card name may fill its array without a closing zero, hence the bounded length.
        std::string name(card, strnlen(card, sizeof cap.card));
        out.push_back({.id = path, .displayname = name.empty() ? path : name, .kind = 3, .subkind = 0, .value = 0});
      }
    }
    io.Close(fd);
  }
}

void AppendSimulatedDevices(const std::string& spec, std::vector<ListedDevice>& out) {
  // The test includes start equal to the size, so "uvc; fbs:640x480;" gives three pieces: "uvc",
  // "fbs:640x480" after trimming, and an empty one that is skipped.
  for (size_t start = 0; start <= spec.size();) {
    size_t end = spec.find(';', start);
    if (end == std::string::npos) end = spec.size();
    std::string entry = spec.substr(start, end - start);
    start = end + 1;
    // For an entry of blanks the search finds nothing and the whole text is erased; the next line
    // then wraps to position 0 and erases nothing more.
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    if (entry.empty()) continue;
    const auto device = ParseSimulatedEntry(entry);
    if (!device) {
      win::OutputDebugText("vgrab: VGRAB_SIMULATE entry \"" + entry +
                           "\" not understood (uvc, fbs, sam or his:<level>, each with an optional :<w>x<h>); "
                           "skipped\n");
      continue;
    }
    out.push_back({.id = SimulatedIdentifier(*device),
                   .displayname = SimulatedDisplayName(*device),
                   .kind = 3,
                   .subkind = device->subkind,
                   .value = uint64_t(device->subkind == 2 ? device->level : 0)});
  }
}

// Real devices come first, then simulated ones. VGRAB_V4L2_DIR replaces the folder searched, and
// an empty value counts as unset.
void AppendEngineDevices(std::vector<ListedDevice>& out) {
  const char* folder = std::getenv("VGRAB_V4L2_DIR");
  AppendV4l2Devices(SystemV4l2Io(), folder != nullptr && *folder != '\0' ? folder : "/dev", out);
  if (const char* spec = std::getenv("VGRAB_SIMULATE")) AppendSimulatedDevices(spec, out);
}

}  // namespace vgrab

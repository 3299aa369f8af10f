/*
 * Simulates V4L2 capture devices in memory, so a program can enumerate, configure and stream
 * without hardware. AddDevice registers a device under a path; Open then hands out a descriptor,
 * and Ioctl answers the requests much as a driver would. A stream needs the usual order: S_FMT,
 * REQBUFS, QUERYBUF and Map, QBUF, STREAMON, then Poll and DQBUF, where the frame is painted
 * straight into the mapped buffer. Descriptors on one path share one Device, guarded by mu_, and
 * changed_ wakes a waiting Poll when that state changes. A configured fault strikes at Open or at
 * a chosen frame.
 */
#include "v4l2_fake.h"

#include <linux/videodev2.h>
#include <poll.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "camsim/test_chart.h"
#include "win/clock.h"

namespace vgrab {
namespace {

constexpr uint32_t kYuyv = V4L2_PIX_FMT_YUYV, kNv12 = V4L2_PIX_FMT_NV12, kGrey = V4L2_PIX_FMT_GREY,
                   kMjpeg = V4L2_PIX_FMT_MJPEG;
// Buffer offsets for mmap: far enough apart for a 4K frame.
constexpr off_t kOffsetStep = off_t(1) << 28;
// Upper limit for REQBUFS: a request for 100 buffers is granted 32, and the caller learns this
// from the returned count.
constexpr uint32_t kMaxBuffers = 32;

const char* FormatName(uint32_t fourcc) {
  switch (fourcc) {
    case kYuyv: return "YUYV 4:2:2";
    case kNv12: return "Y/CbCr 4:2:0";
    case kGrey: return "8-bit Greyscale";
    case kMjpeg: return "Motion-JPEG";
    default: return "?";
  }
}

// Zero-fills first, so no stale bytes follow a short text, and copies at most size - 1 bytes, so
// the result stays terminated: a 40-character text in a 32-byte field keeps 31 characters. The
// size must be at least 1, or size - 1 wraps around.
void CopyName(uint8_t* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(size - 1, text.size()));
}

// Clamping comes before the conversion because gain and noise push values outside 0 to 1, and an
// out-of-range float has no defined uint8_t value. Adding 0.5 rounds to nearest: 0.5 becomes 128,
// 1.0 becomes 255.
uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The simulators' test chart at one size, top row first.
std::vector<camsim::ChartRgb> DrawChart(int32_t width, int32_t height) {
  // Negative sizes count as 0 and give an empty chart; the loops below then do not run.
  std::vector<camsim::ChartRgb> chart(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      chart[size_t(y) * size_t(width) + size_t(x)] =
          camsim::ChartColour(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height));
  return chart;
}

// Sensor noise of about one level in 255, the same for the same frame.
float Noise(size_t x, size_t y, uint32_t sequence) {
  // Hashes position and frame number instead of drawing random numbers, so a test sees the same
  // pixels on each run. The low byte of the hash, 0 to 255, is mapped to -1/255 to +1/255.
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ sequence * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return (float(h & 0xFF) - 127.5f) / (127.5f * 255.0f);
}

// A JPEG of the test chart; the Qt encoder stands in for a camera's.
std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height) {
  QImage image(width, height, QImage::Format_RGB888);
  const std::vector<camsim::ChartRgb> chart = DrawChart(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are fetched through scanLine because QImage pads them to a multiple of 4 bytes: at
    // width 10 a row holds 30 bytes of pixels but takes 32.
    uint8_t* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const camsim::ChartRgb& c = chart[size_t(y) * size_t(width) + size_t(x)];
      row[3 * x] = ToByte(c.r);
      row[3 * x + 1] = ToByte(c.g);
      row[3 * x + 2] = ToByte(c.b);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

// Bytes of an uncompressed frame without row padding. At 64 x 48 that is 6144 for YUYV, 4608 for
// NV12 and 3072 for grey. MJPEG and unknown formats answer 0, since they have no size that follows
// from the dimensions; SizeImage handles MJPEG separately.
size_t FakeFrameBytes(uint32_t fourcc, int32_t width, int32_t height) {
  const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
  switch (fourcc) {
    case kYuyv: return pixels * 2;
    case kNv12: return pixels * 3 / 2;
    case kGrey: return pixels;
    default: return 0;
  }
}

// The controls AddDevice gives to each device. Gain and the two exposure controls also change the
// picture, through Device::Level. Menu labels are listed from the control's minimum upwards.
std::vector<FakeControl> StandardFakeControls() {
  return {
      {.id = V4L2_CID_GAIN, .minimum = 0, .maximum = 255, .def = 32, .name = "Gain"},
      {.id = V4L2_CID_EXPOSURE_AUTO, .minimum = V4L2_EXPOSURE_AUTO, .maximum = V4L2_EXPOSURE_APERTURE_PRIORITY,
       .def = V4L2_EXPOSURE_APERTURE_PRIORITY, .name = "Auto Exposure",
       .menu = {"Auto Mode", "Manual Mode", "Shutter Priority Mode", "Aperture Priority Mode"}},
      {.id = V4L2_CID_EXPOSURE_ABSOLUTE, .minimum = 1, .maximum = 100000, .def = 312,
       .name = "Exposure Time, Absolute"},
      {.id = V4L2_CID_HFLIP, .minimum = 0, .maximum = 1, .def = 0, .name = "Horizontal Flip"},
      {.id = V4L2_CID_VFLIP, .minimum = 0, .maximum = 1, .def = 0, .name = "Vertical Flip"},
  };
}

// A further set, which AddDevice does not add by itself: it has to come in through extra_controls.
// Fill does not read these values, so setting them leaves the picture as it was.
std::vector<FakeControl> ColourFakeControls() {
  return {
      {.id = V4L2_CID_BRIGHTNESS, .minimum = -64, .maximum = 64, .def = 0, .name = "Brightness"},
      {.id = V4L2_CID_CONTRAST, .minimum = 0, .maximum = 95, .def = 32, .name = "Contrast"},
      {.id = V4L2_CID_SATURATION, .minimum = 0, .maximum = 100, .def = 64, .name = "Saturation"},
      {.id = V4L2_CID_HUE, .minimum = -2000, .maximum = 2000, .def = 0, .name = "Hue"},
      {.id = V4L2_CID_AUTO_WHITE_BALANCE, .minimum = 0, .maximum = 1, .def = 1,
       .name = "White Balance, Automatic"},
      {.id = V4L2_CID_GAMMA, .minimum = 100, .maximum = 300, .def = 100, .name = "Gamma"},
      {.id = V4L2_CID_POWER_LINE_FREQUENCY, .minimum = V4L2_CID_POWER_LINE_FREQUENCY_DISABLED,
       .maximum = V4L2_CID_POWER_LINE_FREQUENCY_60HZ, .def = V4L2_CID_POWER_LINE_FREQUENCY_50HZ,
       .name = "Power Line Frequency", .menu = {"Disabled", "50 Hz", "60 Hz"}},
      {.id = V4L2_CID_WHITE_BALANCE_TEMPERATURE, .minimum = 2800, .maximum = 6500, .step = 10, .def = 4600,
       .name = "White Balance Temperature"},
      {.id = V4L2_CID_SHARPNESS, .minimum = 0, .maximum = 7, .def = 2, .name = "Sharpness"},
  };
}

// State of one simulated device, shared by the descriptors open on it. Its methods take no lock,
// so a caller working on a registered device must hold mu_.
struct FakeV4l2Io::Device {
  // One mmap buffer. The two flags are independent: a buffer stays mapped while it moves between
  // the program (queued false) and the device (queued true). The vector must not be resized while
  // mapped, since Map hands out its data pointer.
  struct Buffer {
    std::vector<uint8_t> bytes;
    bool queued = false;
    bool mapped = false;
  };

  FakeDeviceConfig config;
  std::vector<FakeControl> controls;
  std::map<uint32_t, int32_t> values;
  uint32_t fourcc = 0;
  int32_t width = 0, height = 0;
  std::vector<Buffer> buffers;
  // Size of each buffer, fixed by REQBUFS from the format of that moment. It can differ from
  // SizeImage() after a kSizeChange fault, which alters width and height but leaves the buffers
  // alone.
  size_t buffer_length = 0;
  bool streaming = false;
  // Steady-clock time from which the next frame may be dequeued; Poll and DQBUF both compare
  // against it.
  uint64_t next_due_ns = 0;
  uint32_t sequence = 0;  // frames dequeued in this stream
  int failing = 0;        // errno every call answers once the device failed
  // Pictures drawn once per size and kept, so that later frames need no new chart or JPEG
  // encoding.
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> jpegs;
  std::map<std::pair<int32_t, int32_t>, std::vector<camsim::ChartRgb>> charts;

  // Gain and (in manual mode) exposure act on the light, relative to their defaults.
  float Level() const {
    // A control's value divided by its default: gain 64 with default 32 gives 2.0, and gain 0
    // gives black. A control that is absent or has a default of 0 or less has no usable ratio and
    // counts as 1.
    const auto relative = [this](uint32_t id) {
      const FakeControl* c = Control(id);
      const auto v = values.find(id);
      if (c == nullptr || v == values.end() || c->def <= 0) return 1.0f;
      return float(std::max(v->second, 0)) / float(c->def);
    };
    float level = relative(V4L2_CID_GAIN);
    const auto mode = values.find(V4L2_CID_EXPOSURE_AUTO);
    if (mode != values.end() && mode->second == V4L2_EXPOSURE_MANUAL) level *= relative(V4L2_CID_EXPOSURE_ABSOLUTE);
    return level;
  }

  uint64_t IntervalNs() const { return 1000000000ull / std::max<uint32_t>(1, config.frames_per_second); }
  size_t SizeImage() const {
    // A JPEG's length is not known before encoding, so MJPEG buffers get the room of a YUYV frame
    // of the same size.
    return fourcc == kMjpeg ? FakeFrameBytes(kYuyv, width, height) : FakeFrameBytes(fourcc, width, height);
  }
  const FakeControl* Control(uint32_t id) const {
    for (const FakeControl& c : controls)
      if (c.id == id) return &c;
    return nullptr;
  }
  bool Knows(uint32_t f) const { return std::find(config.fourccs.begin(), config.fourccs.end(), f) != config.fourccs.end(); }
  // The supported size nearest to the request (what S_FMT settles on).
  VideoSize Nearest(int32_t w, int32_t h) const {
    VideoSize best = config.sizes.front();
    int64_t best_d = INT64_MAX;
    for (const VideoSize& s : config.sizes) {
      const int64_t d = std::abs(int64_t(s.width) - w) + std::abs(int64_t(s.height) - h);
      if (d < best_d) best = s, best_d = d;
    }
    return best;
  }
  void FillFormat(v4l2_pix_format& f) const {
    f.width = uint32_t(width);
    f.height = uint32_t(height);
    f.pixelformat = fourcc;
    f.field = V4L2_FIELD_NONE;
    // Bytes per row: two per pixel for YUYV, 0 for MJPEG, which has no rows, and the width for
    // grey and for NV12, where it describes the Y plane.
    f.bytesperline = fourcc == kYuyv ? uint32_t(width * 2) : fourcc == kMjpeg ? 0 : uint32_t(width);
    f.sizeimage = uint32_t(SizeImage());
    f.colorspace = V4L2_COLORSPACE_SRGB;
  }
  // Writes the frame `sequence` into `out`; answers the bytes it is made of.
  size_t Fill(std::vector<uint8_t>& out) {
    // MJPEG frames of one size are identical: the moving bar, the noise and the control values are
    // not applied to the cached JPEG.
    if (fourcc == kMjpeg) {
      auto& jpeg = jpegs[{width, height}];
      if (jpeg.empty()) jpeg = EncodeJpeg(width, height);
      const size_t n = std::min(jpeg.size(), out.size());
      std::memcpy(out.data(), jpeg.data(), n);
      // Answers the full length even when fewer bytes fitted into the buffer, so the result can
      // exceed out.size().
      return jpeg.size();
    }
    const size_t n = SizeImage();
    // The buffer may be smaller than the current frame after a size change in mid-stream, so
    // writing stops at whichever ends first.
    const size_t limit = std::min(n, out.size());
    const uint32_t s = sequence;
    uint8_t* p = out.data();
    auto& chart = charts[{width, height}];
    if (chart.empty()) chart = DrawChart(width, height);
    const size_t w = size_t(std::max(width, 1)), h = size_t(std::max(height, 1));
    const float level = Level();
    // The bright bar moves down a sixteenth of the picture tall, so motion shows.
    const size_t bar_rows = std::max<size_t>(1, h / 16), bar_top = (size_t(s) * std::max<size_t>(1, h / 32)) % h;
    // Colour of one pixel: white inside the bar, otherwise the chart scaled by the light level
    // plus noise. At height 480 the bar is 30 rows tall and moves 15 rows per frame, so it starts
    // over after 32 frames. The sums may leave 0 to 1; ToByte clamps them.
    const auto rgb = [&](size_t x, size_t y) {
      if (y >= bar_top && y < bar_top + bar_rows) return camsim::ChartRgb{1, 1, 1};
      const camsim::ChartRgb& c = chart[y * w + x];
      const float noise = Noise(x, y, s);
      return camsim::ChartRgb{c.r * level + noise, c.g * level + noise, c.b * level + noise};
    };
    // BT.601 weights in full range. The factors 0.564 and 0.713 scale the differences to within
    // half a unit either side of 0.5, so white or grey gives a chroma byte of 128.
    const auto luma = [](const camsim::ChartRgb& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
    const auto cb = [&](const camsim::ChartRgb& c) { return 0.5f + (c.b - luma(c)) * 0.564f; };
    const auto cr = [&](const camsim::ChartRgb& c) { return 0.5f + (c.r - luma(c)) * 0.713f; };
    if (fourcc == kYuyv) {
      // Four bytes carry two pixels as Y0 Cb Y1 Cr, with the chroma taken from the left pixel.
      // Byte 4 is therefore pixel 2.
      for (size_t i = 0; i + 3 < limit; i += 4) {
        const size_t pixel = i / 2, x = pixel % w, y = pixel / w;
        if (y >= h) break;
        const camsim::ChartRgb a = rgb(x, y), b = rgb(std::min(x + 1, w - 1), y);
        p[i] = ToByte(luma(a));
        p[i + 1] = ToByte(cb(a));
        p[i + 2] = ToByte(luma(b));
        p[i + 3] = ToByte(cr(a));
      }
    } else {
      // For grey the limit is at most w * h, so this plane takes the whole frame and the chroma
      // loop below has nothing to do.
      const size_t plane = std::min(limit, w * h);
      for (size_t i = 0; i < plane; ++i) p[i] = ToByte(luma(rgb(i % w, i / w)));
      // NV12: Cb, Cr of each 2 x 2 block's top-left pixel.
      for (size_t i = plane; i + 1 < limit; i += 2) {
        // k numbers the 2 x 2 blocks row by row. At width 64 there are 32 blocks per row, so k =
        // 33 is column 1 of row 1, sampled at x = 2, y = 2.
        const size_t k = (i - plane) / 2, x = (k % ((w + 1) / 2)) * 2, y = (k / ((w + 1) / 2)) * 2;
        const camsim::ChartRgb c = rgb(std::min(x, w - 1), std::min(y, h - 1));
        p[i] = ToByte(cb(c));
        p[i + 1] = ToByte(cr(c));
      }
    }
    return n;
  }
};

FakeV4l2Io::FakeV4l2Io() = default;
FakeV4l2Io::~FakeV4l2Io() = default;

// Fills in default formats and sizes first, because the initial format and Nearest take the front
// entries and need non-empty lists. The device starts in its first format and size with each
// control at its default. The config is moved only after these reads.
void FakeV4l2Io::AddDevice(const std::string& path, FakeDeviceConfig config) {
  auto d = std::make_unique<Device>();
  if (config.fourccs.empty()) config.fourccs = {kYuyv, kNv12, kGrey, kMjpeg};
  if (config.sizes.empty()) config.sizes = {{64, 48}};
  d->controls = StandardFakeControls();
  d->controls.insert(d->controls.end(), config.extra_controls.begin(), config.extra_controls.end());
  for (const FakeControl& c : d->controls) d->values[c.id] = c.def;
  d->fourcc = config.fourccs.front();
  d->width = config.sizes.front().width;
  d->height = config.sizes.front().height;
  d->config = std::move(config);
  std::lock_guard lock(mu_);
  devices_[path] = std::move(d);
}

// Reads a control without a descriptor. INT32_MIN marks an unknown path or id.
int32_t FakeV4l2Io::ControlValue(const std::string& path, uint32_t id) {
  std::lock_guard lock(mu_);
  auto it = devices_.find(path);
  if (it == devices_.end()) return INT32_MIN;
  auto v = it->second->values.find(id);
  return v == it->second->values.end() ? INT32_MIN : v->second;
}

int FakeV4l2Io::OpenCount() {
  std::lock_guard lock(mu_);
  return int(open_.size());
}

int FakeV4l2Io::MappedCount() {
  std::lock_guard lock(mu_);
  return mapped_;
}

// Answers nullptr for a descriptor that was not opened or is already closed. The caller must hold
// mu_, also for as long as it uses the pointer.
FakeV4l2Io::Device* FakeV4l2Io::DeviceOf(int fd) {
  auto it = open_.find(fd);
  return it == open_.end() ? nullptr : it->second;
}

int FakeV4l2Io::Open(const std::string& path) {
  std::lock_guard lock(mu_);
  auto it = devices_.find(path);
  if (it == devices_.end()) return -ENOENT;
  if (it->second->config.fault == FakeFault::kBusyAtOpen) return -EBUSY;
  // Numbers count up and are not reused after Close, so a stale descriptor gets EBADF instead of
  // reaching a device opened later. The open_ entry does not own the Device; devices_ does.
  const int fd = next_fd_++;
  open_[fd] = it->second.get();
  return fd;
}

// Mappings outlive the descriptor, as with real mmap: the mapped flags and mapped_ stay until
// Unmap.
int FakeV4l2Io::Close(int fd) {
  std::lock_guard lock(mu_);
  Device* d = DeviceOf(fd);
  if (d == nullptr) return -EBADF;
  open_.erase(fd);
  bool still_open = false;
  for (auto& [other, device] : open_) still_open |= device == d;
  if (!still_open) {
    // The last close ends the stream, as a driver does.
    d->streaming = false;
    for (auto& b : d->buffers) b.queued = false;
  }
  // Wakes a Poll waiting on this descriptor, which then looks it up again and answers EBADF.
  changed_.NotifyAll();
  return 0;
}

int FakeV4l2Io::Ioctl(int fd, unsigned long request, void* arg) {
  std::lock_guard lock(mu_);
  Device* d = DeviceOf(fd);
  if (d == nullptr) return -EBADF;
  // A failed device refuses every request, STREAMOFF and REQBUFS included, with the same errno.
  // Unmap and Close do not check this, so the program can still clean up.
  if (d->failing != 0) return -d->failing;
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto* cap = static_cast<v4l2_capability*>(arg);
      *cap = {};
      CopyName(cap->driver, sizeof cap->driver, "uvcvideo");
      CopyName(cap->card, sizeof cap->card, d->config.card);
      CopyName(cap->bus_info, sizeof cap->bus_info, "usb-simulated");
      // V4L2_CAP_DEVICE_CAPS tells the program that the device_caps field is valid.
      cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
      cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* f = static_cast<v4l2_fmtdesc*>(arg);
      // EINVAL past the last index is how a V4L2 enumeration ends; the frame sizes and intervals
      // below end the same way.
      if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= d->config.fourccs.size()) return -EINVAL;
      f->pixelformat = d->config.fourccs[f->index];
      f->flags = f->pixelformat == kMjpeg ? V4L2_FMT_FLAG_COMPRESSED : 0;
      CopyName(f->description, sizeof f->description, FormatName(f->pixelformat));
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto* s = static_cast<v4l2_frmsizeenum*>(arg);
      if (!d->Knows(s->pixel_format) || s->index >= d->config.sizes.size()) return -EINVAL;
      s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
      s->discrete.width = uint32_t(d->config.sizes[s->index].width);
      s->discrete.height = uint32_t(d->config.sizes[s->index].height);
      return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto* i = static_cast<v4l2_frmivalenum*>(arg);
      if (!d->Knows(i->pixel_format) || i->index != 0) return -EINVAL;
      i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
      // An interval is a fraction of a second, so 30 frames per second is reported as 1/30. There
      // is one interval per size, hence index 0 alone is valid.
      i->discrete = {1, d->config.frames_per_second};
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      d->FillFormat(f->fmt.pix);
      return 0;
    }
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      // The format is locked while buffers exist, because they were sized for it. REQBUFS with a
      // count of 0 releases them and unlocks it.
      if (request == VIDIOC_S_FMT && !d->buffers.empty()) return -EBUSY;
      const VideoSize s = d->Nearest(int32_t(f->fmt.pix.width), int32_t(f->fmt.pix.height));
      // An unsupported pixel format is not an error: the device substitutes its first one, and the
      // caller must read back what it got.
      const uint32_t fourcc = d->Knows(f->fmt.pix.pixelformat) ? f->fmt.pix.pixelformat : d->config.fourccs.front();
      if (request == VIDIOC_TRY_FMT) {
        // A temporary Device computes the answer, so trying a format leaves the real one
        // untouched.
        Device probe;
        probe.fourcc = fourcc, probe.width = s.width, probe.height = s.height;
        probe.FillFormat(f->fmt.pix);
        return 0;
      }
      d->fourcc = fourcc, d->width = s.width, d->height = s.height;
      d->FillFormat(f->fmt.pix);
      return 0;
    }
    case VIDIOC_G_PARM: {
      auto* p = static_cast<v4l2_streamparm*>(arg);
      if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      p->parm.capture = {};
      p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
      p->parm.capture.timeperframe = {1, d->config.frames_per_second};
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto* r = static_cast<v4l2_requestbuffers*>(arg);
      if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP) return -EINVAL;
      // Replacing the buffers frees their memory, so this is refused while a stream runs or a
      // mapping still points into it.
      if (d->streaming) return -EBUSY;
      for (const auto& b : d->buffers)
        if (b.mapped) return -EBUSY;
      d->buffers.clear();
      r->count = std::min(r->count, kMaxBuffers);
      d->buffer_length = d->SizeImage();
      d->buffers.resize(r->count);
      for (auto& b : d->buffers) b.bytes.resize(d->buffer_length);
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP || b->index >= d->buffers.size())
        return -EINVAL;
      if (request == VIDIOC_QBUF) {
        // A buffer already owned by the device cannot be queued twice.
        if (d->buffers[b->index].queued) return -EINVAL;
        d->buffers[b->index].queued = true;
        // A waiting Poll may have slept for lack of a queued buffer and must work out its wake-up
        // time again.
        changed_.NotifyAll();
      }
      b->length = uint32_t(d->buffer_length);
      b->m.offset = uint32_t(off_t(b->index) * kOffsetStep);
      b->flags = d->buffers[b->index].queued ? V4L2_BUF_FLAG_QUEUED : 0;
      return 0;
    }
    case VIDIOC_DQBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (!d->streaming) return -EINVAL;
      const uint64_t now = win::SteadyNs();
      // Takes the queued buffer with the lowest index, not the one queued first. The call does not
      // block: without a due frame or a queued buffer it answers EAGAIN.
      auto queued = std::find_if(d->buffers.begin(), d->buffers.end(), [](const auto& x) { return x.queued; });
      if (now < d->next_due_ns || queued == d->buffers.end()) return -EAGAIN;
      // Frames count from 1 here and in fault_frame, while the sequence reported to the program
      // starts at 0. The increment must come before Fill, which reads the sequence for the bar and
      // the noise.
      const uint32_t frame = ++d->sequence;
      // Advances from the previous due time rather than from now, so the average rate holds and a
      // late reader finds the missed frames due at once.
      d->next_due_ns += d->IntervalNs();
      const bool strikes = d->config.fault_frame == frame;
      if (strikes && (d->config.fault == FakeFault::kGone || d->config.fault == FakeFault::kIoError)) {
        // The failure is permanent: later ioctls and Map answer this errno, and Poll reports
        // POLLERR.
        d->failing = d->config.fault == FakeFault::kGone ? ENODEV : EIO;
        changed_.NotifyAll();
        return -d->failing;
      }
      if (strikes && d->config.fault == FakeFault::kSizeChange && d->config.sizes.size() > 1) {
        const auto at = std::find_if(d->config.sizes.begin(), d->config.sizes.end(),
                                     [&](const VideoSize& s) { return s.width == d->width && s.height == d->height; });
        // Steps to the following configured size and wraps after the last: with two sizes, index 0
        // goes to 1 and 1 goes back to 0.
        const size_t next = at == d->config.sizes.end() ? 0 : size_t(at - d->config.sizes.begin() + 1) % d->config.sizes.size();
        d->width = d->config.sizes[next].width;
        d->height = d->config.sizes[next].height;
      }
      const uint32_t index = uint32_t(queued - d->buffers.begin());
      size_t used = d->Fill(queued->bytes);
      b->index = index;
      if (strikes && d->config.fault == FakeFault::kIndexOutOfRange) {
        // The buffer stays with the device: only the answer is wrong.
        b->index = uint32_t(d->buffers.size()) + 7;
      } else {
        queued->queued = false;
      }
      if (strikes && d->config.fault == FakeFault::kShortBytesused) used /= 2;
      // Claims 4096 bytes more than the buffer holds, so a reader that trusts bytesused runs past
      // its mapping. No such bytes are written.
      if (strikes && d->config.fault == FakeFault::kBytesusedPastMapping) used = d->buffer_length + 4096;
      b->bytesused = uint32_t(std::min<size_t>(used, UINT32_MAX));
      b->length = uint32_t(d->buffer_length);
      b->sequence = frame - 1;
      b->flags = V4L2_BUF_FLAG_DONE | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
      b->timestamp.tv_sec = time_t(now / 1000000000u);
      // The remainder in microseconds: 1234567890 ns becomes 1 s and 234567 us.
      b->timestamp.tv_usec = suseconds_t(now / 1000u % 1000000u);
      b->field = V4L2_FIELD_NONE;
      return 0;
    }
    case VIDIOC_STREAMON:
      if (d->buffers.empty()) return -EINVAL;
      // Starting a running stream succeeds without resetting it. A fresh start counts frames from
      // 1 again, so fault_frame refers to the current stream, and the first frame is due one
      // interval later.
      if (!d->streaming) {
        d->streaming = true;
        d->sequence = 0;
        d->next_due_ns = win::SteadyNs() + d->IntervalNs();
        changed_.NotifyAll();
      }
      return 0;
    case VIDIOC_STREAMOFF:
      d->streaming = false;
      // Buffers go back to the program, which must queue them again before a new stream can
      // deliver frames.
      for (auto& b : d->buffers) b.queued = false;
      changed_.NotifyAll();
      return 0;
    case VIDIOC_QUERYCTRL: {
      auto* q = static_cast<v4l2_queryctrl*>(arg);
      const FakeControl* c = nullptr;
      if ((q->id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) {
        // The control with the next higher id, as drivers enumerate.
        const uint32_t after = q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
        // The table is not sorted by id, so the whole of it is searched for the smallest id above
        // the given one. Starting at 0 and passing back each returned id with the flag visits the
        // controls in rising order until EINVAL.
        for (const FakeControl& row : d->controls)
          if (row.id > after && (c == nullptr || row.id < c->id)) c = &row;
      } else {
        c = d->Control(q->id);
      }
      if (c == nullptr) return -EINVAL;
      q->id = c->id;
      // The type is derived: a range of 0 to 1 is a boolean, others are integers, and a menu
      // overrides both.
      q->type = c->minimum == 0 && c->maximum == 1 ? V4L2_CTRL_TYPE_BOOLEAN : V4L2_CTRL_TYPE_INTEGER;
      if (!c->menu.empty()) q->type = V4L2_CTRL_TYPE_MENU;
      CopyName(q->name, sizeof q->name, c->name);
      q->minimum = c->minimum, q->maximum = c->maximum, q->step = c->step, q->default_value = c->def;
      q->flags = c->disabled ? V4L2_CTRL_FLAG_DISABLED : 0;
      return 0;
    }
    case VIDIOC_QUERYMENU: {
      auto* m = static_cast<v4l2_querymenu*>(arg);
      const FakeControl* c = d->Control(m->id);
      // Menu labels start at the control's minimum: with minimum 1, index 3 is the label at
      // position 2. The 64-bit subtraction cannot wrap, and an empty label marks a gap that
      // answers EINVAL.
      const int64_t at = c == nullptr ? -1 : int64_t(m->index) - c->minimum;
      if (c == nullptr || at < 0 || at >= int64_t(c->menu.size()) || *c->menu[size_t(at)] == '\0') return -EINVAL;
      CopyName(m->name, sizeof m->name, c->menu[size_t(at)]);
      return 0;
    }
    case VIDIOC_G_CTRL: {
      auto* c = static_cast<v4l2_control*>(arg);
      if (d->Control(c->id) == nullptr) return -EINVAL;
      c->value = d->values[c->id];
      return 0;
    }
    case VIDIOC_S_CTRL: {
      auto* c = static_cast<v4l2_control*>(arg);
      const FakeControl* row = d->Control(c->id);
      if (row == nullptr) return -EINVAL;
      // An out-of-range value is refused, not clamped, and the old one stays: gain 256 with a
      // maximum of 255 gives ERANGE.
      if (c->value < row->minimum || c->value > row->maximum) return -ERANGE;
      d->values[c->id] = c->value;
      return 0;
    }
    // Requests without a case, VIDIOC_S_PARM among them, are answered as unsupported, so a program
    // cannot change the frame rate.
    default: return -ENOTTY;
  }
}

void* FakeV4l2Io::Map(int fd, size_t length, off_t offset, int* error) {
  std::lock_guard lock(mu_);
  Device* d = DeviceOf(fd);
  // Turns an offset from QUERYBUF back into a buffer index: 2 << 28 is buffer 2. A negative or
  // uneven offset becomes SIZE_MAX, which the range check below rejects.
  const size_t index = offset >= 0 && offset % kOffsetStep == 0 ? size_t(offset / kOffsetStep) : SIZE_MAX;
  if (d == nullptr || d->failing != 0 || index >= d->buffers.size() || length > d->buffer_length ||
      d->buffers[index].mapped) {
    *error = d != nullptr && d->failing != 0 ? d->failing : EINVAL;
    return nullptr;
  }
  d->buffers[index].mapped = true;
  ++mapped_;
  // The mapping is the buffer's own storage, so what DQBUF paints is visible without a copy. A
  // buffer can be mapped once at a time, and *error is written on failure alone.
  return d->buffers[index].bytes.data();
}

// Finds the buffer by its start address across the devices, without a descriptor, so it also works
// after Close. The address must be the one Map returned; others answer EINVAL.
int FakeV4l2Io::Unmap(void* address, size_t length) {
  (void)length;
  std::lock_guard lock(mu_);
  for (auto& [path, d] : devices_)
    for (auto& b : d->buffers)
      if (b.mapped && b.bytes.data() == address) {
        b.mapped = false;
        --mapped_;
        return 0;
      }
  return -EINVAL;
}

int FakeV4l2Io::Poll(int fd, int timeout_ms, short* revents) {
  std::unique_lock lock(mu_);
  // A negative timeout counts as 0 here, so it returns at once instead of waiting without end.
  const uint64_t deadline = win::DeadlineAfterMs(win::CurrentClock(), uint32_t(std::max(timeout_ms, 0)));
  for (;;) {
    // Looked up again on each pass because the wait releases the lock, and the descriptor may have
    // been closed meanwhile.
    Device* d = DeviceOf(fd);
    if (d == nullptr) return -EBADF;
    if (d->failing != 0) {
      *revents = POLLERR;
      return 1;
    }
    const bool queued = std::any_of(d->buffers.begin(), d->buffers.end(), [](const auto& b) { return b.queued; });
    const uint64_t now = win::SteadyNs();
    if (d->streaming && queued && now >= d->next_due_ns) {
      *revents = POLLIN | POLLRDNORM;
      return 1;
    }
    // Tested after the readiness check, so a timeout of 0 still reports a frame that is already
    // due.
    if (now >= deadline) return 0;
    // Without a running stream and a queued buffer no frame can become due, so it sleeps until the
    // deadline unless changed_ wakes it earlier.
    const uint64_t until = d->streaming && queued ? std::min(deadline, d->next_due_ns) : deadline;
    changed_.WaitUntilNs(lock, until);
  }
}

}  // namespace vgrab

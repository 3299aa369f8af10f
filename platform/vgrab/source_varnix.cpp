// Varnix cameras as engine sources and list entries, through the sibling library's
// C exports (the file named in the start-up record, bound by DllPrefix names).
//
// Threads: the library calls back (frames, parameter events, stills) on the camera's
// own thread, one call at a time. `mu_` is held across each callback's sink call, and
// Stop marks the source stopped under it before Varnix_Stop, which waits for that
// thread; Varnix_Stop runs outside `mu_` (the thread may be waiting for it).
//
// The camera handle the program reads through Interface(null) is not counted: a
// Varnix handle has no reference count, the program never releases it, and the
// engine alone ends it (Varnix_Stop in Stop, which also releases the library's
// handle). The program drops its copy when it frees the engine handle.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "device_sources.h"
#include "library_binding.h"
#include "source.h"
#include "varnix.h"
#include "win/clock.h"

namespace vgrab {
namespace {

constexpr int32_t kCodecParameter = 24;
constexpr int32_t kEventLost = -1;
constexpr int32_t kMaxListed = 64;
constexpr int32_t kMaxSide = 65535;

struct VarnixExports {
  decltype(&Varnix_Enum) enumerate = nullptr;
  decltype(&Varnix_Open) open = nullptr;
  decltype(&Varnix_StartPushMode) start = nullptr;
  decltype(&Varnix_Stop) stop = nullptr;
  decltype(&Varnix_get_Device) device = nullptr;
  decltype(&Varnix_put_Para) put_para = nullptr;
  decltype(&Varnix_get_Size) get_size = nullptr;
  decltype(&Varnix_get_CapSize) get_capsize = nullptr;
  decltype(&Varnix_get_Codec) get_codec = nullptr;
  decltype(&Varnix_get_HFlip) get_hflip = nullptr;
  decltype(&Varnix_get_VFlip) get_vflip = nullptr;
  decltype(&Varnix_Capture) capture = nullptr;

  explicit VarnixExports(void* lib)
      : enumerate(BindPrefixed<decltype(enumerate)>(lib, "Enum")),
        open(BindPrefixed<decltype(open)>(lib, "Open")),
        start(BindPrefixed<decltype(start)>(lib, "StartPushMode")),
        stop(BindPrefixed<decltype(stop)>(lib, "Stop")),
        device(BindPrefixed<decltype(device)>(lib, "get_Device")),
        put_para(BindPrefixed<decltype(put_para)>(lib, "put_Para")),
        get_size(BindPrefixed<decltype(get_size)>(lib, "get_Size")),
        get_capsize(BindPrefixed<decltype(get_capsize)>(lib, "get_CapSize")),
        get_codec(BindPrefixed<decltype(get_codec)>(lib, "get_Codec")),
        get_hflip(BindPrefixed<decltype(get_hflip)>(lib, "get_HFlip")),
        get_vflip(BindPrefixed<decltype(get_vflip)>(lib, "get_VFlip")),
        capture(BindPrefixed<decltype(capture)>(lib, "Capture")) {}
};

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The cameras of the library, as Varnix_Enum lists them (the count bounded by the
// room given).
std::vector<VarnixEnumEntry> ListCameras(const VarnixExports& api) {
  std::vector<VarnixEnumEntry> entries;
  if (api.enumerate == nullptr) return entries;
  entries.resize(kMaxListed);
  const int32_t count = api.enumerate(entries.data(), kMaxListed);
  entries.resize(size_t(std::clamp(count, 0, kMaxListed)));
  return entries;
}

// A frame or raw still of the library: bottom-up rows padded to 4 bytes, 24-bit
// B, G, R or 8-bit grey; `length` bytes at `data` (0: as the header says). False for
// a header that does not describe such rows within the bytes given.
bool ReadBitmap(const void* data, const VarnixBitmapHeader* header, size_t length,
                SourceFrame& frame) {
  if (data == nullptr || header == nullptr || header->biCompression != 0) return false;
  const int32_t width = header->biWidth, height = header->biHeight;
  if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) return false;
  const int bits = header->biBitCount;
  if (bits != 24 && bits != 8) return false;
  const size_t stride = BitmapStride(width, bits);
  const size_t bytes = stride * size_t(height);
  const size_t given = length != 0 ? length : header->biSizeImage;
  if (given < bytes) return false;
  frame.form = bits == 24 ? PixelForm::kBgr24 : PixelForm::kGrey;
  frame.width = width;
  frame.height = height;
  frame.stride = stride;
  frame.bottom_up = true;
  const auto* first = static_cast<const uint8_t*>(data);
  frame.data.assign(first, first + bytes);
  return true;
}

class VarnixSource final : public Source {
 public:
  VarnixSource(std::string id, const SourceContext& context)
      : id_(std::move(id)), api_(OpenCameraLibrary(context.sibling_library)) {}
  ~VarnixSource() override { Stop(); }

  int32_t Start(SourceSink& sink, const StartOptions& options) override {
    (void)options;  // the simulated and real Varnix cameras stream continuously
    if (camera_ != nullptr) return kEFail;
    if (api_.open == nullptr || api_.start == nullptr || api_.stop == nullptr) return kDeviceGone;
    bool listed = false;
    for (const VarnixEnumEntry& e : ListCameras(api_)) {
      if (FieldText(e.id) != id_) continue;
      if ((e.flags & VARNIX_ENUM_HELD) != 0) return kDeviceBusy;
      listed = true;
    }
    HVarnix camera = api_.open(id_.c_str());
    if (camera == nullptr) return listed ? kDeviceBusy : kDeviceGone;
    {
      std::lock_guard lock(mu_);
      sink_ = &sink;
      stopped_ = false;
      sequence_ = 0;
    }
    camera_ = camera;
    if (api_.start(camera, &VarnixSource::OnFrame, &VarnixSource::OnEvent, this) < 0) {
      Stop();
      return kEFail;
    }
    return 0;
  }

  void Stop() override {
    {
      std::lock_guard lock(mu_);
      stopped_ = true;
      sink_ = nullptr;
    }
    HVarnix camera = camera_;
    camera_ = nullptr;
    if (camera != nullptr) api_.stop(camera);
  }

  VideoSize Video() const override {
    VideoSize size;
    if (camera_ != nullptr && api_.get_size != nullptr)
      api_.get_size(camera_, &size.width, &size.height);
    return size;
  }

  VideoSize Still() const override {
    VideoSize size;
    if (camera_ != nullptr && api_.get_capsize != nullptr &&
        api_.get_capsize(camera_, &size.width, &size.height) >= 0 && size.width > 0 &&
        size.height > 0)
      return size;
    return Video();
  }

  std::vector<Capability> Capabilities(bool still) const override {
    std::vector<Capability> list;
    const VarnixDeviceInfo* info = Device();
    if (info == nullptr) return list;
    if (still) {
      const VideoSize s = Still();
      list.push_back({.width = s.width, .height = s.height});
      return list;
    }
    const uint32_t count = std::min<uint32_t>(info->size_count, VARNIX_MAX_SIZES);
    for (uint32_t i = 0; i < count; ++i)
      list.push_back(
          {.width = int32_t(info->sizes[i].width), .height = int32_t(info->sizes[i].height)});
    return list;
  }

  int32_t Flip() const override { return FlipBits(camera_, api_.get_hflip, api_.get_vflip); }

  bool CanSnapStill() const override { return camera_ != nullptr; }

  // Every camera takes stills through Varnix_Capture; the still comes to OnStill.
  int32_t SnapStill(int32_t raw, int32_t type) override {
    (void)raw;
    if (camera_ == nullptr || api_.capture == nullptr) return kEFail;
    {
      std::lock_guard lock(mu_);
      still_type_ = type;
    }
    return api_.capture(camera_, 0, &VarnixSource::OnStill, this) >= 0 ? 0 : kEFail;
  }

  void* Interface(const win::GUID* iid) override {
    return iid == nullptr ? static_cast<void*>(camera_) : nullptr;
  }

  // The codec by its index in the camera's list, or by its four-character code.
  int32_t PutCodec(uint32_t codec) override {
    const VarnixDeviceInfo* info = Device();
    if (info == nullptr || api_.put_para == nullptr || api_.get_codec == nullptr) return kENotImpl;
    uint32_t codes[64] = {};
    const int32_t count = std::clamp(api_.get_codec(info, codes), 0, 64);
    int32_t index = -1;
    if (codec < uint32_t(count)) {
      index = int32_t(codec);
    } else {
      const auto* at = std::find(codes, codes + count, codec);
      if (at != codes + count) index = int32_t(at - codes);
    }
    if (index < 0) return kEInvalidArg;
    return api_.put_para(camera_, kCodecParameter, index) >= 0 ? 0 : kEFail;
  }

 private:
  const VarnixDeviceInfo* Device() const {
    return camera_ != nullptr && api_.device != nullptr ? api_.device(camera_) : nullptr;
  }

  static void OnFrame(const void* rows, const VarnixBitmapHeader* header, void* ctx) {
    auto* self = static_cast<VarnixSource*>(ctx);
    std::lock_guard lock(self->mu_);
    if (self->stopped_ || self->sink_ == nullptr) return;
    SourceFrame frame;
    if (!ReadBitmap(rows, header, 0, frame)) return;
    frame.info.width = uint32_t(frame.width);
    frame.info.height = uint32_t(frame.height);
    frame.info.seq = ++self->sequence_;
    frame.info.timestamp = win::SteadyNs() / 1000u;
    frame.info.flag = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
    self->sink_->Deliver(std::move(frame));
  }

  static void OnEvent(void* ctx, int32_t id, int32_t value) {
    auto* self = static_cast<VarnixSource*>(ctx);
    std::lock_guard lock(self->mu_);
    if (self->stopped_ || self->sink_ == nullptr) return;
    if (id == kEventLost)
      self->sink_->Ended(true);
    else
      self->sink_->CameraEvent(id, value);
  }

  static void OnStill(void* ctx, const void* data, uint32_t length,
                      const VarnixBitmapHeader* header) {
    auto* self = static_cast<VarnixSource*>(ctx);
    std::lock_guard lock(self->mu_);
    if (self->stopped_ || self->sink_ == nullptr || data == nullptr || header == nullptr) return;
    SourceFrame still;
    if (header->biCompression == VARNIX_COMPRESSION_JPEG) {
      if (header->biWidth <= 0 || header->biWidth > kMaxSide || header->biHeight <= 0 ||
          header->biHeight > kMaxSide)
        return;
      still.form = PixelForm::kMjpeg;
      still.width = header->biWidth;
      still.height = header->biHeight;
      const auto* first = static_cast<const uint8_t*>(data);
      still.data.assign(first, first + length);
    } else if (!ReadBitmap(data, header, length, still)) {
      return;
    }
    self->sink_->StillTaken(std::move(still), self->still_type_);
  }

  const std::string id_;
  const VarnixExports api_;
  HVarnix camera_ = nullptr;  // set and cleared on the caller's thread

  std::mutex mu_;  // guards what follows; held across one camera callback
  SourceSink* sink_ = nullptr;
  bool stopped_ = true;
  uint32_t sequence_ = 0;
  int32_t still_type_ = 0;
};

}  // namespace

std::unique_ptr<Source> MakeVarnixSource(const CaptureSource& record,
                                         const SourceContext& context) {
  if (record.identifier == nullptr || record.identifier[0] == '\0') return nullptr;
  return std::make_unique<VarnixSource>(record.identifier, context);
}

void AppendVarnixCameras(const std::string& sibling_library, std::vector<ListedDevice>& out) {
  const VarnixExports api(OpenCameraLibrary(sibling_library));
  for (const VarnixEnumEntry& e : ListCameras(api)) {
    std::string id = FieldText(e.id);
    if (id.empty()) continue;
    std::string name = FieldText(e.display_name);
    if ((e.flags & VARNIX_ENUM_HELD) != 0) name += " (!)";
    out.push_back(
        {.id = std::move(id), .displayname = std::move(name), .kind = 2, .subkind = 0, .value = 0});
  }
}

}  // namespace vgrab

// An Ostrel camera as an engine source, through the camera library's C exports (the
// library named in the start-up record, bound by DllPrefix names).
//
// Threads: the camera announces images, stills and events on its own threads (pull
// mode with a callback), which only note them under `mu_`; the library refuses pulls
// from its own threads, so the source's thread pulls, converts raw samples and calls
// the sink, and it is the only thread that does. Stop ends that thread before it
// stops and closes the camera (Ostrel_Stop, Ostrel_Close on the caller's thread).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "frame_convert.h"
#include "kernels/bayer_arrangement.h"
#include "library_binding.h"
#include "source.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace vgrab {
namespace {

// Camera options the source reads (the library's option numbers).
constexpr uint32_t kOptionRaw = 4;
constexpr uint32_t kOptionBitDepth = 6;
constexpr uint32_t kOptionOutputFormat =
    12;  // 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16, 5 RGB64
constexpr uint32_t kOptionTrigger = 11;
constexpr uint32_t kOptionBinning = 23;
constexpr uint32_t kOptionUpsideDown = 35;  // 1 (the default): picture rows top-down
constexpr uint32_t kFourccMono = 0x59595959;  // "YYYY"
// Raw codes whose frames are not one sample a pixel. 4:2:2 frames (two bytes a pixel)
// become the picture here, since the library's demosaic export has no form for them;
// 4:1:1 and 4:4:4 luma and chroma and RGB bytes have no raw picture in the engine.
constexpr uint32_t kFourccUyvy = FourCc('U', 'Y', 'V', 'Y');  // U, luma 1, V, luma 2
constexpr uint32_t kFourccVuyy = FourCc('V', 'U', 'Y', 'Y');  // V, U, luma 1, luma 2
constexpr uint32_t kFourccY411 = FourCc('Y', '4', '1', '1');
constexpr uint32_t kFourccY444 = FourCc('Y', '4', '4', '4');
constexpr uint32_t kFourccRgb8 = FourCc('R', 'G', 'B', '8');
bool IsYuv422(uint32_t fourcc) { return fourcc == kFourccUyvy || fourcc == kFourccVuyy; }
bool IsSampleCode(uint32_t fourcc) {
  return !IsYuv422(fourcc) && fourcc != kFourccY411 && fourcc != kFourccY444 && fourcc != kFourccRgb8;
}

struct KeptOption {
  uint32_t option;
  int32_t value;
};

// The exports the source calls, bound once per source.
struct OstrelExports {
  decltype(&Ostrel_Open) open = nullptr;
  decltype(&Ostrel_Close) close = nullptr;
  decltype(&Ostrel_EnumV2) enumerate = nullptr;
  decltype(&Ostrel_StartPullModeWithCallback) start = nullptr;
  decltype(&Ostrel_Stop) stop = nullptr;
  decltype(&DllPullImageExt) pull = nullptr;
  decltype(&Ostrel_get_Option) get_option = nullptr;
  decltype(&Ostrel_put_Option) put_option = nullptr;
  decltype(&Ostrel_get_RawFormat) raw_format = nullptr;
  decltype(&Ostrel_get_Size) get_size = nullptr;
  decltype(&Ostrel_get_eSize) get_esize = nullptr;
  decltype(&Ostrel_put_eSize) put_esize = nullptr;
  decltype(&Ostrel_get_ResolutionNumber) resolutions = nullptr;
  decltype(&Ostrel_get_Resolution) resolution = nullptr;
  decltype(&Ostrel_get_StillResolutionNumber) still_resolutions = nullptr;
  decltype(&Ostrel_get_StillResolution) still_resolution = nullptr;
  decltype(&Ostrel_put_Roi) put_roi = nullptr;
  decltype(&Ostrel_get_Roi) get_roi = nullptr;
  decltype(&Ostrel_get_HFlip) get_hflip = nullptr;
  decltype(&Ostrel_get_VFlip) get_vflip = nullptr;
  decltype(&Ostrel_Snap) snap = nullptr;
  decltype(&Ostrel_deBayerV2) debayer = nullptr;

  explicit OstrelExports(void* lib)
      : open(BindPrefixed<decltype(open)>(lib, "Open")),
        close(BindPrefixed<decltype(close)>(lib, "Close")),
        enumerate(BindPrefixed<decltype(enumerate)>(lib, "EnumV2")),
        start(BindPrefixed<decltype(start)>(lib, "StartPullModeWithCallback")),
        stop(BindPrefixed<decltype(stop)>(lib, "Stop")),
        pull(BindPlain<decltype(pull)>(lib, "DllPullImageExt")),
        get_option(BindPrefixed<decltype(get_option)>(lib, "get_Option")),
        put_option(BindPrefixed<decltype(put_option)>(lib, "put_Option")),
        raw_format(BindPrefixed<decltype(raw_format)>(lib, "get_RawFormat")),
        get_size(BindPrefixed<decltype(get_size)>(lib, "get_Size")),
        get_esize(BindPrefixed<decltype(get_esize)>(lib, "get_eSize")),
        put_esize(BindPrefixed<decltype(put_esize)>(lib, "put_eSize")),
        resolutions(BindPrefixed<decltype(resolutions)>(lib, "get_ResolutionNumber")),
        resolution(BindPrefixed<decltype(resolution)>(lib, "get_Resolution")),
        still_resolutions(
            BindPrefixed<decltype(still_resolutions)>(lib, "get_StillResolutionNumber")),
        still_resolution(BindPrefixed<decltype(still_resolution)>(lib, "get_StillResolution")),
        put_roi(BindPrefixed<decltype(put_roi)>(lib, "put_Roi")),
        get_roi(BindPrefixed<decltype(get_roi)>(lib, "get_Roi")),
        get_hflip(BindPrefixed<decltype(get_hflip)>(lib, "get_HFlip")),
        get_vflip(BindPrefixed<decltype(get_vflip)>(lib, "get_VFlip")),
        snap(BindPrefixed<decltype(snap)>(lib, "Snap")),
        debayer(BindPrefixed<decltype(debayer)>(lib, "deBayerV2")) {}

  // What a start needs; the others are checked where they are used.
  bool Usable() const {
    return open != nullptr && close != nullptr && start != nullptr && stop != nullptr &&
           pull != nullptr;
  }
};

// The identifier without a configuration tail (";key=value"), as the list shows it.
std::string DevicePart(const std::string& id) {
  return id.substr(0, id.find(';'));
}

// Bytes of a sample of raw data `bits` deep.
size_t RawSampleBytes(int32_t bits) {
  return bits > 8 ? 2 : 1;
}

class OstrelSource final : public Source {
 public:
  OstrelSource(std::string id, const SourceContext& context)
      : id_(std::move(id)), context_(context), api_(OpenCameraLibrary(context.camera_library)) {}
  ~OstrelSource() override { Stop(); }

  int32_t Start(SourceSink& sink, const StartOptions& options) override {
    if (camera_ != nullptr) return kEFail;
    if (!api_.Usable()) return kDeviceGone;
    const std::string open_id = context_.rgb_gain ? id_ + ";wb=rgb" : id_;
    HOstrel camera = api_.open(open_id.c_str());
    if (camera == nullptr) return StillListed() ? kDeviceBusy : kDeviceGone;
    if (api_.put_option != nullptr) {
      // The program switches raw frames, deep samples and the output format through
      // the camera object while the camera is stopped; they hold across a stop and
      // start of the source.
      for (const KeptOption& kept : kept_options_)
        (void)api_.put_option(camera, kept.option, kept.value);
      if (raw_capture_ && Option(camera, kOptionRaw) == 0 && api_.put_option(camera, kOptionRaw, 1) >= 0)
        raw_for_capture_ = true;
      // Pictures bottom row first, the engine's published form: the frame thread then
      // takes the pulled buffer as it is instead of copying every row over (each pull
      // still reads the option, so top-down rows are turned as before).
      (void)api_.put_option(camera, kOptionUpsideDown, 0);
      // A camera without triggers streams continuously; its answer is no start failure.
      if (options.trigger_mode != 0)
        (void)api_.put_option(camera, kOptionTrigger, options.trigger_mode);
    }
    camera_ = camera;
    if (api_.get_esize != nullptr) {
      uint32_t index = 0;
      if (api_.get_esize(camera, &index) >= 0) still_index_ = index;
    }
    {
      std::lock_guard lock(mu_);
      sink_ = &sink;
      stopping_ = false;
      pending_ = {};
    }
    thread_ = std::make_unique<win::Thread>();
    if (!thread_->Start([this] { Run(); }, win::ThreadOptions{}.WithName("vgrab-ostrel"))) {
      Stop();
      return kEFail;
    }
    const HRESULT hr = api_.start(camera, &OstrelSource::OnEvent, this);
    if (hr < 0) {
      Stop();
      return hr;
    }
    return 0;
  }

  void Stop() override {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
      wake_.NotifyAll();
    }
    if (thread_ != nullptr && thread_->Started()) thread_->Join();
    thread_.reset();
    {
      std::lock_guard lock(mu_);
      sink_ = nullptr;
    }
    HOstrel camera = camera_;
    camera_ = nullptr;
    if (camera == nullptr) return;
    api_.stop(camera);
    kept_options_.clear();
    for (const uint32_t option : {kOptionRaw, kOptionBitDepth, kOptionOutputFormat}) {
      int32_t value = 0;
      if (api_.get_option != nullptr && api_.get_option(camera, option, &value) >= 0 && value != 0)
        kept_options_.push_back({option, value});
    }
    api_.close(camera);
  }

  VideoSize Video() const override {
    VideoSize size;
    if (camera_ != nullptr && api_.get_size != nullptr)
      api_.get_size(camera_, &size.width, &size.height);
    return size;
  }

  VideoSize Still() const override {
    VideoSize size;
    if (camera_ != nullptr && HasStillResolutions())
      api_.still_resolution(camera_, still_index_, &size.width, &size.height);
    else
      size = Video();
    return size;
  }

  std::vector<Capability> Capabilities(bool still) const override {
    std::vector<Capability> list;
    if (camera_ == nullptr) return list;
    const bool own_stills = still && HasStillResolutions();
    const auto count_of = own_stills ? api_.still_resolutions : api_.resolutions;
    const auto size_of = own_stills ? api_.still_resolution : api_.resolution;
    if (count_of == nullptr || size_of == nullptr) return list;
    const HRESULT count = count_of(camera_);
    for (HRESULT i = 0; i < count; ++i) {
      Capability c;
      if (size_of(camera_, uint32_t(i), &c.width, &c.height) >= 0) list.push_back(c);
    }
    return list;
  }

  int32_t PutEsize(int32_t index, bool still) override {
    if (camera_ == nullptr || index < 0) return kEInvalidArg;
    if (still) {
      if (HasStillResolutions() && index >= api_.still_resolutions(camera_)) return kEInvalidArg;
      still_index_ = uint32_t(index);
      return 0;
    }
    if (api_.put_esize == nullptr) return kENotImpl;
    // The library changes the resolution of a stopped camera only.
    return WhileStopped([&] { return api_.put_esize(camera_, uint32_t(index)); });
  }

  // A RAW capture takes the live frames' raw samples (a grab, every picture of a
  // time-lapse), which a camera hands only while it streams raw: for the RAW capture
  // format the camera is set to raw and its frames are demosaiced here, and set back
  // when another format is chosen. A camera the program itself set to raw stays so.
  int32_t PutCaptureFormat(int32_t format) override {
    const bool want = format == kVgrabRaw;
    if (camera_ == nullptr) {
      raw_capture_ = want;  // applied at Start
      return 0;
    }
    if (api_.put_option == nullptr) return want ? kENotImpl : 0;
    const bool on = Option(camera_, kOptionRaw) != 0;
    if (want == on || (!want && !raw_for_capture_)) {
      raw_capture_ = want;
      return 0;
    }
    const HRESULT hr = WhileStopped([&] { return api_.put_option(camera_, kOptionRaw, want ? 1 : 0); });
    if (hr >= 0) {
      raw_capture_ = want;
      raw_for_capture_ = want;
    }
    return hr;
  }

  int32_t PutRoi(int32_t x, int32_t y, int32_t width, int32_t height) override {
    if (camera_ == nullptr || api_.put_roi == nullptr) return kENotImpl;
    if (x < 0 || y < 0 || width < 0 || height < 0) return kEInvalidArg;
    return api_.put_roi(camera_, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height));
  }

  int32_t GetRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const override {
    if (camera_ == nullptr || api_.get_roi == nullptr) return kENotImpl;
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return kEInvalidArg;
    uint32_t v[4] = {};
    const HRESULT hr = api_.get_roi(camera_, &v[0], &v[1], &v[2], &v[3]);
    if (hr >= 0)
      *x = int32_t(v[0]), *y = int32_t(v[1]), *width = int32_t(v[2]), *height = int32_t(v[3]);
    return hr;
  }

  uint32_t RawStreamFourcc() const override {
    HOstrel camera = camera_;
    if (camera == nullptr || Option(camera, kOptionRaw) == 0) return 0;
    // The code of the frames as this source hands them (FlipRaw), of the region's size.
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (GetRoi(&x, &y, &width, &height) < 0 || width <= 0 || height <= 0) {
      const VideoSize size = Video();
      width = size.width;
      height = size.height;
    }
    const uint32_t code = RawCode(camera);
    if (!IsSampleCode(code)) return 0;  // no raw samples to record or save
    return FlippedCode(code, FlipBits(camera, api_.get_hflip, api_.get_vflip), width, height);
  }

  int32_t PutBin(int32_t bin) override {
    if (camera_ == nullptr || api_.put_option == nullptr) return kENotImpl;
    return api_.put_option(camera_, kOptionBinning, bin);
  }

  int32_t Flip() const override { return FlipBits(camera_, api_.get_hflip, api_.get_vflip); }

  bool CanSnapStill() const override { return true; }
  bool HasOwnStills() const override { return camera_ != nullptr && HasStillResolutions(); }
  // Raw frames are demosaiced here (or by the program's callback), not by the library.
  bool EngineProcesses() const override { return camera_ != nullptr && Option(camera_, kOptionRaw) != 0; }

  int32_t SnapStill(int32_t raw, int32_t type) override {
    (void)raw;  // the camera's raw option decides the still's form, as for live frames
    if (camera_ == nullptr || api_.snap == nullptr) return kENotImpl;
    still_type_.store(type);
    return api_.snap(camera_, still_index_);
  }

  void* Interface(const win::GUID* iid) override {
    if (iid != nullptr || camera_ == nullptr) return nullptr;
    // The handle is the camera's ICam: slot 1 of its table is AddRef.
    using AddRef = uint32_t (*)(void*);
    void* object = camera_;
    (*reinterpret_cast<AddRef* const*>(object))[1](object);
    return object;
  }

 private:
  bool HasStillResolutions() const {
    return api_.still_resolutions != nullptr && api_.still_resolution != nullptr &&
           api_.still_resolutions(camera_) > 0;
  }

  // A camera that did not open but is still listed is held by someone else.
  bool StillListed() const {
    if (api_.enumerate == nullptr) return false;
    std::vector<CameraDevice> devices(OSTREL_MAX_CAMERAS);
    const unsigned count = std::min<unsigned>(api_.enumerate(devices.data()), OSTREL_MAX_CAMERAS);
    const std::string wanted = DevicePart(id_);
    for (unsigned i = 0; i < count; ++i) {
      if (std::string(devices[i].id, strnlen(devices[i].id, sizeof devices[i].id)) == wanted)
        return true;
    }
    return false;
  }

  // Runs `change` (an HRESULT) on the camera; when the library refuses it while the
  // camera streams, the camera is stopped for it and started again, no frame being
  // pulled meanwhile.
  template <class Change>
  HRESULT WhileStopped(Change change) {
    const HRESULT hr = change();
    if (hr != kEUnexpected || api_.stop == nullptr) return hr;
    std::lock_guard pulling(pull_mu_);
    api_.stop(camera_);
    const HRESULT changed = change();
    const HRESULT restarted = api_.start(camera_, &OstrelSource::OnEvent, this);
    return changed < 0 ? changed : restarted;
  }

  int32_t Option(HOstrel camera, uint32_t option) const {
    int32_t value = 0;
    if (api_.get_option == nullptr || api_.get_option(camera, option, &value) < 0) return 0;
    return value;
  }

  // The camera's event thread only notes what happened: the library refuses pulls
  // from its own threads, so the source's thread pulls and hands over.
  static void OnEvent(unsigned event, void* ctx) {
    auto* self = static_cast<OstrelSource*>(ctx);
    std::lock_guard lock(self->mu_);
    if (self->stopping_) return;
    Pending& p = self->pending_;
    switch (event) {
      case OSTREL_EVENT_IMAGE:
        ++p.images;
        break;
      case OSTREL_EVENT_STILLIMAGE:
        ++p.stills;
        break;
      case OSTREL_EVENT_DISCONNECTED:
        p.lost = true;
        break;
      default:
        p.events.push_back(event);
        break;
    }
    self->wake_.NotifyAll();
  }

  // The source's thread: pulls what the camera announced and calls the sink, until
  // Stop. The only thread that calls the sink.
  void Run() {
    std::unique_lock lock(mu_);
    bool lost_told = false;
    for (;;) {
      wake_.Wait(lock, [this] {
        return stopping_ || pending_.images > 0 || pending_.stills > 0 || pending_.lost ||
               !pending_.events.empty();
      });
      if (stopping_) return;
      Pending work = std::move(pending_);
      pending_ = {};
      SourceSink* sink = sink_;
      lock.unlock();
      for (const unsigned event : work.events) sink->CameraEvent(int32_t(event), 0);
      for (; work.stills > 0; --work.stills) {
        SourceFrame still;
        if (LockedPull(*sink, true, still)) sink->StillTaken(std::move(still), still_type_.load());
      }
      for (; work.images > 0; --work.images) {
        SourceFrame frame;
        if (LockedPull(*sink, false, frame)) sink->Deliver(std::move(frame));
      }
      if (work.lost && !lost_told) {
        lost_told = true;
        sink->Ended(true);
      }
      lock.lock();
    }
  }

  bool LockedPull(SourceSink& sink, bool still, SourceFrame& frame) {
    std::lock_guard pulling(pull_mu_);
    return Pull(sink, still, frame);
  }

  // Pulls the announced image (on the source's thread) into buffers of the sink's
  // pool, which the library overwrites whole. False when there was none or it could
  // not be read: the image is then skipped.
  bool Pull(SourceSink& sink, bool still, SourceFrame& frame) {
    HOstrel camera = camera_;
    if (camera == nullptr) return false;
    FrameInfo peek{};
    if (api_.pull(camera, nullptr, still ? 1 : 0, 24, 0, &peek) < 0) return false;
    const int32_t width = int32_t(peek.width), height = int32_t(peek.height);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if (Option(camera, kOptionRaw) != 0) return PullRaw(sink, camera, still, width, height, frame);
    // Output formats of 16-bit samples come as 48-bit pixels, the others as 24-bit.
    const int32_t output = Option(camera, kOptionOutputFormat);
    const int bits = output == 1 || output == 4 || output == 5 ? 48 : 24;
    frame.form = bits == 48 ? PixelForm::kBgr48 : PixelForm::kBgr24;
    frame.width = width;
    frame.height = height;
    frame.stride = BitmapStride(width, bits);
    // The library hands top-down rows unless told to turn them over.
    frame.bottom_up = Option(camera, kOptionUpsideDown) == 0;
    frame.grey = RawCode(camera) == kFourccMono;
    frame.data = sink.Buffer(frame.stride * size_t(height));
    if (api_.pull(camera, frame.data.data(), still ? 1 : 0, bits, 0, &frame.info) < 0) return false;
    return int32_t(frame.info.width) == width && int32_t(frame.info.height) == height;
  }

  uint32_t RawCode(HOstrel camera) const {
    uint32_t fourcc = 0, depth = 0;
    if (api_.raw_format == nullptr || api_.raw_format(camera, &fourcc, &depth) < 0) return 0;
    return fourcc;
  }

  bool PullRaw(SourceSink& sink, HOstrel camera, bool still, int32_t width, int32_t height, SourceFrame& frame) {
    uint32_t fourcc = 0, depth = 0;
    if (api_.raw_format == nullptr || api_.raw_format(camera, &fourcc, &depth) < 0) return false;
    if (depth < 8 || depth > 16) return false;
    if (IsYuv422(fourcc)) return PullYuv422(camera, still, fourcc, width, height, frame);
    if (!IsSampleCode(fourcc)) return false;
    RawSamples& raw = frame.raw;
    raw.fourcc = fourcc;
    raw.bits = int32_t(depth);
    raw.data = sink.Buffer(size_t(width) * size_t(height) * RawSampleBytes(raw.bits));
    if (api_.pull(camera, raw.data.data(), still ? 1 : 0, 0, -1, &frame.info) < 0) return false;
    if (int32_t(frame.info.width) != width || int32_t(frame.info.height) != height) return false;
    FlipRaw(FlipBits(camera, api_.get_hflip, api_.get_vflip), width, height, raw);
    return Demosaic(sink, width, height, frame);
  }

  // A 4:2:2 camera's raw frame, two bytes a pixel, made the picture: reordered to
  // luma 1, U, luma 2, V and converted as a capture device's YUYV frame is, then
  // mirrored as the flips ask (the pairs make a mirror of the bytes wrong). The frame
  // carries no raw samples: a raw grab, FITS or SER of it is refused.
  bool PullYuv422(HOstrel camera, bool still, uint32_t fourcc, int32_t width, int32_t height,
                  SourceFrame& frame) {
    if (width % 2 != 0) return false;
    std::vector<uint8_t> yuv(size_t(width) * size_t(height) * 2);
    if (api_.pull(camera, yuv.data(), still ? 1 : 0, 0, -1, &frame.info) < 0) return false;
    if (int32_t(frame.info.width) != width || int32_t(frame.info.height) != height) return false;
    for (size_t i = 0; i + 4 <= yuv.size(); i += 4) {
      uint8_t* q = yuv.data() + i;
      const uint8_t a = q[0], b = q[1], c = q[2], d = q[3];
      if (fourcc == kFourccUyvy) {
        q[0] = b, q[1] = a, q[2] = d, q[3] = c;
      } else {  // VUYY
        q[0] = c, q[1] = b, q[2] = d, q[3] = a;
      }
    }
    frame.raw = {};
    frame.form = PixelForm::kBgr24;
    frame.width = width;
    frame.height = height;
    frame.stride = BitmapStride(width, 24);
    frame.bottom_up = false;
    frame.grey = false;
    frame.data.assign(frame.stride * size_t(height), 0);
    YuyvToBgr24(yuv.data(), size_t(width) * 2, width, height, frame.data.data(), ptrdiff_t(frame.stride),
                YuyvVectorAvailable() ? YuyvForm::kVector : YuyvForm::kPlain);
    const int32_t flip = FlipBits(camera, api_.get_hflip, api_.get_vflip);
    MirrorPixels(frame.data.data(), frame.stride, width, height, 3, (flip & 1) != 0, (flip & 2) != 0);
    return true;
  }

  // The library hands raw frames as the sensor reads them out, whatever the flips; the
  // program's pictures, grabs, stills and recordings of them follow the flips as its
  // RGB frames do, so raw samples are mirrored here, and the code with them: a mirrored
  // row of even width starts on the other cell.
  static void FlipRaw(int32_t flip, int32_t width, int32_t height, RawSamples& raw) {
    if ((flip & 3) == 0) return;
    const size_t sample = RawSampleBytes(raw.bits);
    MirrorPixels(raw.data.data(), size_t(width) * sample, width, height, sample, (flip & 1) != 0, (flip & 2) != 0);
    raw.fourcc = FlippedCode(raw.fourcc, flip, width, height);
  }

  static uint32_t FlippedCode(uint32_t fourcc, int32_t flip, int32_t width, int32_t height) {
    if (fourcc == kFourccMono) return fourcc;
    return ostrel::ShiftedFourcc(fourcc, (flip & 1) != 0 ? (width - 1) & 1 : 0, (flip & 2) != 0 ? (height - 1) & 1 : 0);
  }

  // Raw samples to top-down B, G, R rows padded to 4 bytes: 24 bits from 8-bit
  // samples, 48 above. The program's demosaic callback gets the very destination the
  // library's converter would fill, so either road gives the same frame form.
  bool Demosaic(SourceSink& sink, int32_t width, int32_t height, SourceFrame& frame) {
    const RawSamples& raw = frame.raw;
    const int out_bits = raw.bits > 8 ? 48 : 24;
    frame.form = out_bits == 48 ? PixelForm::kBgr48 : PixelForm::kBgr24;
    frame.width = width;
    frame.height = height;
    frame.stride = BitmapStride(width, out_bits);
    frame.bottom_up = false;
    frame.grey = raw.fourcc == kFourccMono;
    frame.data = sink.Buffer(frame.stride * size_t(height));
    if (context_.demosaic_callback != nullptr &&
        context_.demosaic_callback(raw.fourcc, width, height, raw.data.data(), frame.data.data(),
                                   uint8_t(raw.bits)) >= 0)
      return true;
    if (api_.debayer == nullptr) return false;
    return api_.debayer(raw.fourcc, width, height, raw.data.data(), frame.data.data(),
                        uint8_t(raw.bits), uint8_t(out_bits)) >= 0;
  }

  const std::string id_;
  const SourceContext context_;
  const OstrelExports api_;
  HOstrel camera_ = nullptr;  // set and cleared on the caller's thread
  uint32_t still_index_ = 0;
  std::vector<KeptOption> kept_options_;  // camera options carried to the next Start
  // User-interface thread: RAW is the capture format; the camera streams raw for it
  // (not because the program set it so).
  bool raw_capture_ = false;
  bool raw_for_capture_ = false;
  std::atomic<int32_t> still_type_{0};

  struct Pending {
    int images = 0, stills = 0;
    bool lost = false;
    std::vector<unsigned> events;
  };
  // Held while a frame is pulled and while a resolution change stops and restarts the
  // camera; never taken with mu_ held.
  std::mutex pull_mu_;
  std::mutex mu_;  // guards what follows
  win::ConditionVariable wake_;
  SourceSink* sink_ = nullptr;
  bool stopping_ = true;
  Pending pending_;
  std::unique_ptr<win::Thread> thread_;  // the source's thread while started
};

}  // namespace

std::unique_ptr<Source> MakeOstrelSource(const CaptureSource& record,
                                         const SourceContext& context) {
  if (record.identifier == nullptr || record.identifier[0] == '\0') return nullptr;
  return std::make_unique<OstrelSource>(record.identifier, context);
}

}  // namespace vgrab

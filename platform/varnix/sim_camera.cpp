#include "sim_camera.h"

#include "win/clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace varnix {
namespace {

constexpr int32_t kExposure = 1, kGain = 2, kTarget = 3, kAutoExposure = 11;
constexpr int32_t kFocusMode = 26, kZone = 27, kAfFeedback = 28, kVFlip = 36, kHFlip = 37, kColourMode = 38,
                  kLensMode = 42, kAperture = 44;
constexpr int32_t kAfSearching = 1, kAfFocused = 2;
constexpr int kJpegQuality = 92;

}  // namespace

bool HoldsDarkField(int width, int height) {
  for (const ModelRow& row : Models())
    if (row.still == StillKind::kRaw && int64_t(row.capture.width) == width && int64_t(row.capture.height) == height)
      return true;
  return false;
}

SimCamera::SimCamera(SimEntry entry) : entry_(std::move(entry)) {
  info_ = BuildRecord(entry_, &known_);
  for (int i = 0; i < VARNIX_PARAM_COUNT; ++i) values_[i] = info_.params[i].def;
  grey_ = entry_.row->mono;
}

SimCamera::~SimCamera() { Stop(); }

int32_t SimCamera::Start(VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event, void* ctx) {
  if (on_frame == nullptr) return VARNIX_E_INVALIDARG;
  if (unplugged_) return VARNIX_E_UNPLUGGED;
  std::lock_guard lock(mu_);
  if (started_) return VARNIX_E_FAIL;
  on_frame_ = on_frame;
  on_event_ = on_event;
  ctx_ = ctx;
  started_ = true;
  stop_ = false;
  if (!thread_.Start([this] { Run(); }, "varnix-sim")) {
    started_ = false;
    return VARNIX_E_FAIL;
  }
  return 0;
}

int32_t SimCamera::Stop() {
  const int32_t result = thread_.Stop(mu_, wake_, stop_);
  if (result < 0) return result;
  std::lock_guard lock(mu_);
  started_ = false;
  events_.clear();
  stills_.clear();
  return 0;
}

int32_t SimCamera::Size(int32_t* width, int32_t* height) const {
  if (width == nullptr || height == nullptr) return VARNIX_E_INVALIDARG;
  *width = int32_t(info_.sizes[0].width);
  *height = int32_t(info_.sizes[0].height);
  return 0;
}

int32_t SimCamera::CaptureSize(int32_t* width, int32_t* height) const {
  if (width == nullptr || height == nullptr) return VARNIX_E_INVALIDARG;
  *width = int32_t(entry_.row->capture.width);
  *height = int32_t(entry_.row->capture.height);
  return 0;
}

int32_t SimCamera::GetPara(int32_t id, int32_t* value) const {
  if (value == nullptr) return VARNIX_E_INVALIDARG;
  std::lock_guard lock(mu_);
  switch (id) {
    case VARNIX_PARA_STILL_GREY: *value = grey_; return 0;
    case VARNIX_PARA_STILL_VFLIP: *value = vflip_; return 0;
    case VARNIX_PARA_STILL_HFLIP: *value = hflip_; return 0;
    case VARNIX_PARA_STILL_NEGATIVE: *value = negative_; return 0;
    default: break;
  }
  if (!Known(id)) return VARNIX_E_FIXED;
  switch (id) {
    case kVFlip: *value = vflip_; break;
    case kHFlip: *value = hflip_; break;
    case kColourMode: *value = grey_; break;
    default: *value = values_[id]; break;
  }
  return 0;
}

int32_t SimCamera::PutPara(int32_t id, int32_t value) {
  if (unplugged_) return VARNIX_E_UNPLUGGED;
  if (!Known(id) || info_.params[id].fixed != 0) return VARNIX_E_FIXED;
  if (value < info_.params[id].minimum || value > info_.params[id].maximum) return VARNIX_E_FIXED;
  switch (id) {
    case kVFlip: return PutSwitch(Switch::kVFlip, value);
    case kHFlip: return PutSwitch(Switch::kHFlip, value);
    case kColourMode: return PutSwitch(Switch::kChrome, value);
    default: break;
  }
  std::lock_guard lock(mu_);
  // The aperture packs its index range with the current index; a put of an index
  // alone moves the current one.
  if (id == kAperture && value <= 0xFF) value = (values_[id] & 0xFFFF) | value << 16;
  if (values_[id] != value) {
    values_[id] = value;
    PostLocked(id, value);
  }
  // Choosing a zone or a focus mode starts a focus run: searching now, focused with
  // the next frame.
  if ((info_.flags & VARNIX_FLAG_AUTOFOCUS) != 0 && (id == kZone || id == kFocusMode || id == kLensMode)) {
    values_[kAfFeedback] = kAfSearching;
    af_pending_ = true;
    PostLocked(kAfFeedback, kAfSearching);
  }
  return 0;
}

int32_t SimCamera::GetSwitch(Switch which, int32_t* on) const {
  if (on == nullptr) return VARNIX_E_INVALIDARG;
  std::lock_guard lock(mu_);
  switch (which) {
    case Switch::kHFlip: *on = hflip_; break;
    case Switch::kVFlip: *on = vflip_; break;
    case Switch::kChrome: *on = info_.chrome_query != 0 ? 1 : grey_; break;
    case Switch::kNegative: *on = negative_; break;
  }
  return 0;
}

int32_t SimCamera::PutSwitch(Switch which, int32_t on) {
  if (unplugged_) return VARNIX_E_UNPLUGGED;
  const bool value = on != 0;
  std::lock_guard lock(mu_);
  bool* field = nullptr;
  int32_t id = 0;
  switch (which) {
    case Switch::kHFlip: field = &hflip_; id = kHFlip; break;
    case Switch::kVFlip: field = &vflip_; id = kVFlip; break;
    case Switch::kChrome:
      if (entry_.row->mono && !value) return VARNIX_E_FIXED;  // a grey sensor has no colour
      field = &grey_;
      id = kColourMode;
      break;
    case Switch::kNegative: field = &negative_; id = VARNIX_PARA_STILL_NEGATIVE; break;
  }
  if (*field != value) {
    *field = value;
    PostLocked(id, value);
  }
  return 0;
}

int32_t SimCamera::Capture(VARNIX_STILL_CALLBACK on_still, void* ctx) {
  if (on_still == nullptr) return VARNIX_E_INVALIDARG;
  if (unplugged_) return VARNIX_E_UNPLUGGED;
  std::lock_guard lock(mu_);
  if (!started_ || stop_) return VARNIX_E_FAIL;
  stills_.push_back({on_still, ctx});
  wake_.NotifyAll();
  return 0;
}

void SimCamera::Unplug() {
  std::lock_guard lock(mu_);
  if (unplugged_.exchange(true)) return;
  PostLocked(-1, 0);
}

void SimCamera::PostLocked(int32_t id, int32_t value) {
  // Events go out on the camera's thread; without a listener they have nowhere to go.
  if (!started_ || on_event_ == nullptr) return;
  events_.emplace_back(id, value);
  wake_.NotifyAll();
}

SimCamera::Settings SimCamera::SnapshotLocked() const {
  return {.exposure = values_[kExposure], .gain = values_[kGain], .hflip = hflip_, .vflip = vflip_,
          .grey = grey_, .negative = negative_};
}

void SimCamera::Run() {
  // Frame n is due at start + n periods; a late frame moves the schedule, so a slow
  // consumer gets fewer frames rather than a burst.
  const uint64_t period = 1000000000u / entry_.row->fps;
  uint64_t next = win::SteadyNs() + period;
  int64_t frame = 0;
  std::vector<uint8_t> pixels, header;
  std::unique_lock lock(mu_);
  while (!stop_) {
    const bool woken = wake_.WaitUntilNs(lock, next, [this] { return stop_ || !events_.empty() || !stills_.empty(); });
    if (stop_) break;
    if (woken) {
      auto events = std::move(events_);
      events_.clear();
      auto stills = std::move(stills_);
      stills_.clear();
      const Settings now = SnapshotLocked();
      const VARNIX_EVENT_CALLBACK on_event = on_event_;
      void* const ctx = ctx_;
      lock.unlock();
      try {
        for (const auto& [id, value] : events)
          if (on_event != nullptr) on_event(ctx, id, value);
        for (const Still& still : stills) DeliverStill(still, now, frame);
      } catch (...) {
      }
      lock.lock();
      continue;
    }
    if (unplugged_) {
      next = win::kNoDeadline;  // no more frames; events and Stop still wake the thread
      continue;
    }
    const uint64_t due = next;
    next = std::max(due + period, win::SteadyNs() + period / 2);
    const Settings now = SnapshotLocked();
    const bool auto_exposure = values_[kAutoExposure] != 0;
    if (af_pending_) {
      af_pending_ = false;
      values_[kAfFeedback] = kAfFocused;
      PostLocked(kAfFeedback, kAfFocused);
    }
    lock.unlock();
    const PatternLayout layout{.width = int(info_.sizes[0].width), .height = int(info_.sizes[0].height),
                           .mono = entry_.row->mono, .frame = entry_.still_pattern ? 0 : frame,
                           .exposure_us = now.exposure, .gain_percent = now.gain, .hflip = now.hflip,
                           .vflip = now.vflip, .grey = now.grey && !entry_.row->mono, .negative = now.negative};
    try {
      RenderPattern(layout, pixels, header);
      on_frame_(pixels.data(), reinterpret_cast<const VarnixBitmapHeader*>(header.data()), ctx_);
    } catch (...) {
    }
    if (auto_exposure && !now.negative) AdjustExposure(pixels);
    ++frame;
    lock.lock();
  }
}

void SimCamera::AdjustExposure(const std::vector<uint8_t>& pixels) {
  // The scene is linear in exposure, so one step lands on the target.
  uint64_t sum = 0, n = 0;
  for (size_t i = 0; i < pixels.size(); i += 61, ++n) sum += pixels[i];
  if (n == 0) return;
  const int64_t mean = int64_t(sum / n);
  std::lock_guard lock(mu_);
  const int32_t target = values_[kTarget];
  if (mean == 0 || std::abs(mean - target) <= 4) return;
  const VarnixParamInfo& range = info_.params[kExposure];
  const int64_t wanted = std::clamp<int64_t>(int64_t(values_[kExposure]) * target / mean, range.minimum, range.maximum);
  if (wanted != values_[kExposure]) {
    values_[kExposure] = int32_t(wanted);
    PostLocked(kExposure, int32_t(wanted));
  }
}

void SimCamera::DeliverStill(const Still& still, const Settings& now, int64_t frame) {
  // Stills come in the sensor's orientation and colours: the caller applies the
  // settings that parameters 128..131 report.
  const ModelRow& row = *entry_.row;
  const bool own_size = row.capture.width != 0 && row.capture.height != 0;
  PatternLayout layout{.width = int(own_size ? row.capture.width : info_.sizes[0].width),
                   .height = int(own_size ? row.capture.height : info_.sizes[0].height),
                   .frame = entry_.still_pattern ? 0 : frame, .exposure_us = now.exposure,
                   .gain_percent = now.gain};
  std::vector<uint8_t> pixels, header_block;
  RenderPattern(layout, pixels, header_block);
  VarnixBitmapHeader header;
  std::memcpy(&header, header_block.data(), sizeof header);
  if (row.still == StillKind::kJpeg) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels.data(), layout.width, layout.height, kJpegQuality);
    if (jpeg.empty()) return;
    header.biCompression = VARNIX_COMPRESSION_JPEG;
    header.biSizeImage = uint32_t(jpeg.size());
    still.callback(still.ctx, jpeg.data(), uint32_t(jpeg.size()), &header);
    return;
  }
  still.callback(still.ctx, pixels.data(), uint32_t(pixels.size()), &header);
}

}  // namespace varnix

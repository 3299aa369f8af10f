#include "player.h"

#include "device_record.h"
#include "sim_pattern.h"

#include <cmath>
#include <cstring>

namespace varnix {

std::shared_ptr<Player> Player::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  mediaio::MediaStatus status = mediaio::MediaStatus::kOk;
  std::unique_ptr<mediaio::MediaReader> reader = mediaio::MediaReader::Open(path, &status);
  if (reader == nullptr) return nullptr;
  return std::make_shared<Player>(std::move(reader), path);
}

Player::Player(std::unique_ptr<mediaio::MediaReader> reader, const std::string& path) : reader_(std::move(reader)) {
  const mediaio::MediaInfo& media = reader_->Info();
  PutText(info_.id, "*" + path);
  PutText(info_.display_name, path);
  PutText(info_.model, "File player");
  info_.sizes[0] = {uint32_t(media.width), uint32_t(media.height)};
  info_.size_count = 1;
  for (VarnixParamInfo& p : info_.params) p = {.fixed = 1, .minimum = 0, .maximum = 0, .def = 0};
  duration_ = media.frames;
  if (duration_ <= 0 && media.fps > 0 && media.duration_100ns > 0)
    duration_ = std::llround(double(media.duration_100ns) * media.fps / 1e7);
}

Player::~Player() { Stop(); }

int32_t Player::Start(VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK, void* ctx) {
  if (on_frame == nullptr) return VARNIX_E_INVALIDARG;
  std::lock_guard lock(mu_);
  if (started_) return VARNIX_E_FAIL;
  on_frame_ = on_frame;
  ctx_ = ctx;
  started_ = true;
  if (!thread_.Start([this] { Run(); }, "varnix-player")) {
    started_ = false;
    return VARNIX_E_FAIL;
  }
  return 0;
}

int32_t Player::Stop() {
  return thread_.Stop(mu_, wake_, stop_);
}

int32_t Player::Size(int32_t* width, int32_t* height) const {
  if (width == nullptr || height == nullptr) return VARNIX_E_INVALIDARG;
  *width = int32_t(info_.sizes[0].width);
  *height = int32_t(info_.sizes[0].height);
  return 0;
}

int32_t Player::Step() {
  std::lock_guard lock(mu_);
  if (!started_ || stop_ || ended_) return VARNIX_E_FAIL;
  ++steps_;
  wake_.NotifyAll();
  return 0;
}

int32_t Player::Duration(int32_t* frames) const {
  if (duration_ <= 0) return VARNIX_E_FAIL;
  *frames = duration_ > INT32_MAX ? INT32_MAX : int32_t(duration_);
  return 0;
}

int32_t Player::Position(int32_t* frames) const {
  *frames = position_.load();
  return 0;
}

void Player::Run() {
  std::unique_lock lock(mu_);
  while (true) {
    wake_.Wait(lock, [this] { return stop_ || steps_ > 0; });
    if (stop_) return;
    --steps_;
    lock.unlock();
    bool more = false;
    try {
      more = DeliverNext();
    } catch (...) {
    }
    lock.lock();
    if (!more) {
      ended_ = true;
      steps_ = 0;
    }
  }
}

bool Player::DeliverNext() {
  const mediaio::MediaStatus status = reader_->Read(frame_);
  const bool usable = status == mediaio::MediaStatus::kOk && frame_.width > 0 && frame_.height > 0 &&
                      (frame_.bits == 24 || frame_.bits == 48) &&
                      frame_.data.size() >= frame_.stride * size_t(frame_.height) &&
                      frame_.stride >= size_t(frame_.width) * size_t(frame_.bits / 8);
  if (!usable) {
    // The end, or a file that stops making sense: both end the video. The end is
    // marked before the callback says it, so a Step made on seeing it is refused.
    {
      std::lock_guard lock(mu_);
      ended_ = true;
      steps_ = 0;
    }
    on_frame_(nullptr, nullptr, ctx_);
    return false;
  }
  // Bottom-up 24-bit rows padded to 4 bytes; a deeper source keeps its high bytes.
  const int w = frame_.width, h = frame_.height;
  const size_t stride = RowStride(w, 24);
  rows_.assign(stride * size_t(h), 0);
  const size_t bytes = size_t(frame_.bits / 8);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = frame_.data.data() + size_t(y) * frame_.stride;
    uint8_t* dst = rows_.data() + size_t(h - 1 - y) * stride;
    if (bytes == 3) {
      std::memcpy(dst, src, size_t(w) * 3);
      continue;
    }
    for (size_t i = 0; i < size_t(w) * 3; ++i) dst[i] = src[i * 2 + 1];  // little-endian 16-bit samples
  }
  const VarnixBitmapHeader header = MakeHeader(w, h, 24);
  position_.fetch_add(1);
  on_frame_(rows_.data(), &header, ctx_);
  return true;
}

}  // namespace varnix

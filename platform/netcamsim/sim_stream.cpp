#include "netcamsim/sim_stream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "network/gige_protocol.h"
#include "win/clock.h"

namespace netcamsim {
namespace {

namespace gige = ostrel::gige;

uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void Set32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

// The payload bytes the start packet's size code asks for.
uint32_t PayloadOfCode(uint8_t code) {
  switch (code) {
    case 0: return 8000;
    case 2: return 4000;
    case 3: return 8800;
    default: return 1408;
  }
}

constexpr size_t kBatch = 64;
// Rounds of 5 ms without any progress of the host's acknowledgements before the
// camera gives up the frames in flight with a drop notice.
constexpr uint32_t kGiveUpRounds = 200;

}  // namespace

size_t SimStream::ImageBytes(uint32_t width, uint32_t height, uint8_t format) {
  const size_t pixels = size_t(width) * height;
  switch (format) {
    case 7: case 8: return 3 * pixels;            // YUV444, RGB888
    case 12: return 3 * pixels / 2;               // RAW12PACK
    case 0: case 5: case 6: case 9: case 11: return pixels;  // 8 bits a sample
    default: return 2 * pixels;
  }
}

void SimStream::TrailerValues(uint32_t frame, const DescriptionProfile& profile, size_t bytes,
                              const std::function<void(size_t at, uint8_t byte)>& put) {
  const size_t room = size_t(std::max(profile.extrabytes, 0));
  for (const ProfileFrameInfo& item : profile.frameinfo) {
    size_t size = 0;
    uint64_t value = 0;
    switch (item.id) {
      case 0: size = 4; value = frame; break;                                        // seq
      case 1: size = 8; value = uint64_t(double(frame) * kFrameMs * profile.tsclock); break;  // tsclock ticks
      case 2: size = 4; value = kExposureUs; break;
      case 3: size = 2; value = kGain; break;
      case 4: size = 2; value = frame & 0xFFFF; break;
      case 5: case 6: case 8: case 9: case 10: case 12: size = 4; value = frame + item.id; break;
      case 7: case 11: size = 8; value = uint64_t(frame) << 8 | item.id; break;
      default: break;
    }
    // Only items inside the trailer: the image and its counter stay as rendered.
    if (size == 0 || item.offset <= 0 || size_t(item.offset) < size || size_t(item.offset) > room ||
        size_t(item.offset) > bytes) {
      continue;
    }
    const size_t at = bytes - size_t(item.offset);
    for (size_t i = 0; i < size; ++i) put(at + i, uint8_t(value >> (8 * i)));
  }
}

void SimStream::RenderFrame(uint32_t frame, std::vector<uint8_t>& out, size_t bytes,
                            const DescriptionProfile& profile) {
  out.resize(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 7 + (i >> 8));
  if (bytes >= 4) Set32(out.data(), frame);
  TrailerValues(frame, profile, bytes, [&](size_t at, uint8_t byte) { out[at] = byte; });
}

SimStream::SimStream(uint32_t host_order_ip, DescriptionProfile profile)
    : profile_(std::move(profile)), own_(host_order_ip, profile_.stream_port),
      any_(INADDR_ANY, profile_.stream_port), ring_(kRing) {
  error_ = own_.error() ? own_.error() : any_.error();
  // A large send buffer, so an unpaced frame goes out in batches without blocking.
  const int size = 8 << 20;
  (void)::setsockopt(own_.fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  (void)::setsockopt(own_.fd(), SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (error_ == 0 && stop_fd_ >= 0) thread_ = std::thread([this] { Run(); });
}

SimStream::~SimStream() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

void SimStream::SetFaults(const StreamFaults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  random_.seed(faults.seed);
}

StreamTrace SimStream::Trace() {
  std::lock_guard lock(mutex_);
  StreamTrace t = trace_;
  t.datagrams_out = out_.load();
  return t;
}

bool SimStream::Draw(double p) {
  if (p <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(random_) < p;
}

void SimStream::Run() {
  for (;;) {
    const uint32_t limit = frame_limit_.load();
    const uint32_t period = period_ms_.load();
    const int32_t due_in = period == 0 ? 0 : int32_t(next_due_ - win::TickCount());
    const bool ready = streaming_ && (limit == 0 || started_frames_ < limit) &&
                       next_frame_ - 1 - acked_ < window_.load();
    const bool more = ready && due_in <= 0;
    pollfd p[3] = {{stop_fd_, POLLIN, 0}, {own_.fd(), POLLIN, 0}, {any_.fd(), POLLIN, 0}};
    const uint32_t wait = ready ? uint32_t(std::clamp(due_in, 0, 5)) : 5;
    const int n = ::poll(p, 3, more ? 0 : RealWaitMs(wait));
    if (n < 0 && errno != EINTR) return;
    if (p[0].revents) return;
    bool heard = false;
    while (auto d = own_.Receive(0)) {
      Handle(*d, true);
      heard = true;
    }
    while (auto d = any_.Receive(0)) {
      Handle(*d, false);
      heard = true;
    }
    SendPending();
    if (more) {
      SendFrame();
      continue;
    }
    if (n == 0 && !heard && streaming_ && acked_ < next_frame_ - 1) {
      // Waiting for the host: the acknowledgement tells it which frames exist, so it
      // asks again for what it misses.
      SendControl(gige::kAck, next_frame_ - 1);
      if (++idle_rounds_ > kGiveUpRounds) {
        SendControl(gige::kStreamDrop, next_frame_ - 1);
        acked_ = next_frame_ - 1;
        idle_rounds_ = 0;
        std::lock_guard lock(mutex_);
        trace_.settled = acked_;
      }
    }
  }
}

void SimStream::Handle(const ReceivedDatagram& d, bool own) {
  const uint32_t only = only_from_.load();
  if (only != 0 && d.from.sin_addr.s_addr != htonl(only)) return;
  const auto& b = d.bytes;
  if (b.size() < 4 || b[0] != gige::kMagic0 || b[1] != gige::kMagic1) return;
  const uint8_t kind = b[gige::kKindOffset];
  if (own && kind == gige::kStreamStart) return Start(b, d.from);
  if (own && kind == gige::kStreamStop) {
    streaming_ = false;
    std::lock_guard lock(mutex_);
    ++trace_.stops;
    return;
  }
  if (!streaming_ || b[gige::kSessionOffset] != session_ || b.size() < 8) return;
  if (kind == gige::kAck) {
    const uint32_t frame = Get32(&b[4]);
    if (frame > acked_ && frame < next_frame_) {
      acked_ = frame;
      idle_rounds_ = 0;
    }
    std::lock_guard lock(mutex_);
    ++trace_.host_acks;
    trace_.last_host_ack = frame;
    trace_.settled = acked_;
  } else if (kind == gige::kResend && b.size() >= 16) {
    Resend(Get32(&b[4]), Get32(&b[8]), Get32(&b[12]));
  }
}

void SimStream::Start(const std::vector<uint8_t>& b, const sockaddr_in& from) {
  {
    std::lock_guard lock(mutex_);
    ++trace_.starts;
    trace_.start = b;
  }
  if (ignore_starts_.load() > 0) {
    --ignore_starts_;
    return;
  }
  // The host repeats its start packet until something arrives: one stream per start.
  if (streaming_ && b.size() >= 3 && b[2] == session_) return;
  if (b.size() < 18) return;
  const uint8_t res = b[4];
  const uint8_t format = b[7];
  uint32_t width = uint32_t(b[12] | b[13] << 8);
  uint32_t height = uint32_t(b[14] | b[15] << 8);
  if ((width == 0 || height == 0) && res < profile_.res.size()) {
    width = uint32_t(profile_.res[res].width);
    height = uint32_t(profile_.res[res].height);
  }
  session_ = b[2];
  host_ = from;
  header_ = profile_.header_kind == 1 ? 18 : 16;
  payload_ = PayloadOfCode(b[6]);
  room_ = header_ + payload_;
  frame_bytes_ = ImageBytes(width, height, format) + size_t(std::max(profile_.extrabytes, 0));
  next_frame_ = 1;
  acked_ = 0;
  started_frames_ = 0;
  idle_rounds_ = 0;
  streaming_ = frame_bytes_ > 0;
  if (streaming_) Prerender();
  std::lock_guard lock(mutex_);
  trace_.settled = 0;
}

void SimStream::Flush(std::vector<std::pair<const uint8_t*, size_t>>& batch) {
  if (batch.empty()) return;
  mmsghdr msgs[kBatch];
  iovec iov[kBatch];
  size_t done = 0;
  while (done < batch.size()) {
    const size_t n = std::min(kBatch, batch.size() - done);
    for (size_t i = 0; i < n; ++i) {
      iov[i] = {const_cast<uint8_t*>(batch[done + i].first), batch[done + i].second};
      msgs[i] = {};
      msgs[i].msg_hdr.msg_name = &host_;
      msgs[i].msg_hdr.msg_namelen = sizeof host_;
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent = ::sendmmsg(own_.fd(), msgs, unsigned(n), 0);
    if (sent <= 0) {
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) break;
      // A full send buffer: wait a moment for the kernel to take the rest.
      pollfd p{own_.fd(), POLLOUT, 0};
      (void)::poll(&p, 1, 1);
      continue;
    }
    done += size_t(sent);
    out_ += uint64_t(sent);
  }
  batch.clear();
}

void SimStream::Prerender() {
  // Every frame is the same pattern but for its counter and the header's frame
  // number, so the ring's packets are rendered once per start.
  RenderFrame(0, frame_, frame_bytes_, profile_);
  const uint32_t count = uint32_t((frame_bytes_ + payload_ - 1) / payload_);
  const size_t room = header_ + payload_;
  const size_t lead = header_ - 16;
  for (Slot& slot : ring_) {
    slot.frame = 0;
    slot.count = count;
    slot.packets.assign(size_t(count) * room, 0);
    slot.lengths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* d = &slot.packets[size_t(i) * room];
      d[lead + 0] = gige::kMagic0;
      d[lead + 1] = gige::kMagic1;
      d[lead + 2] = session_;
      Set32(d + lead + 8, i);
      Set32(d + lead + 12, count);
      const size_t at = size_t(i) * payload_;
      const size_t n = std::min<size_t>(payload_, frame_bytes_ - at);
      std::memcpy(d + header_, frame_.data() + at, n);
      slot.lengths[i] = uint16_t(header_ + n);
    }
  }
}

void SimStream::SendFrame() {
  if (period_ms_.load() != 0) {
    // The next frame one period after this one's due time, or after now when the
    // camera fell behind (a real sensor does not send its missed frames in a burst).
    const uint32_t now = win::TickCount();
    next_due_ = (int32_t(now - next_due_) > int32_t(period_ms_.load()) ? now : next_due_) + period_ms_.load();
  }
  const uint32_t frame = next_frame_++;
  ++started_frames_;
  Slot& slot = ring_[frame % kRing];
  slot.frame = frame;
  const size_t room = header_ + payload_;
  const size_t lead = header_ - 16;
  for (uint32_t i = 0; i < slot.count; ++i) Set32(&slot.packets[size_t(i) * room + lead + 4], frame);
  // The frame counter in the first image bytes.
  uint8_t counter[4];
  Set32(counter, frame);
  std::memcpy(&slot.packets[header_], counter, std::min<size_t>(4, frame_bytes_));
  TrailerValues(frame, profile_, frame_bytes_, [&](size_t at, uint8_t byte) {
    slot.packets[at / payload_ * room + header_ + at % payload_] = byte;
  });
  std::vector<uint32_t> order(slot.count);
  for (uint32_t i = 0; i < slot.count; ++i) order[i] = i;
  std::vector<std::pair<const uint8_t*, size_t>> batch;
  batch.reserve(kBatch);
  {
    std::lock_guard lock(mutex_);
    if (faults_.reorder > 1) {
      for (size_t at = 0; at < order.size(); at += faults_.reorder) {
        const size_t end = std::min(order.size(), at + faults_.reorder);
        std::shuffle(order.begin() + long(at), order.begin() + long(end), random_);
      }
    }
    for (uint32_t i : order) {
      if (Draw(faults_.first_loss)) {
        ++trace_.lost_by_plan;
        trace_.lost.insert({frame, i});
        continue;
      }
      const int copies = Draw(faults_.duplicate) ? 2 : 1;
      for (int c = 0; c < copies; ++c) {
        batch.push_back({&slot.packets[size_t(i) * room], slot.lengths[i]});
        ++trace_.packets_sent;
        if (batch.size() == kBatch) Flush(batch);
      }
    }
    Flush(batch);
    ++trace_.frames_sent;
  }
  SendControl(gige::kAck, frame);
}

void SimStream::Resend(uint32_t frame, uint32_t first, uint32_t last) {
  const Slot& slot = ring_[frame % kRing];
  std::lock_guard lock(mutex_);
  ++trace_.resend_requests;
  if (slot.frame != frame || frame == 0) {
    ++trace_.drops;
    std::vector<uint8_t> d = {gige::kMagic0, gige::kMagic1, session_, gige::kStreamDrop, 0, 0, 0, 0};
    Set32(&d[4], frame);
    std::vector<std::pair<const uint8_t*, size_t>> one = {{d.data(), d.size()}};
    Flush(one);
    return;
  }
  const size_t room = header_ + payload_;
  std::vector<std::pair<const uint8_t*, size_t>> batch;
  for (uint64_t i = first; i <= last && i < slot.count; ++i) {
    trace_.requested.insert({frame, uint32_t(i)});
    ++trace_.resends_served;
    if (Draw(faults_.resend_loss)) {
      ++trace_.resend_lost;
      continue;
    }
    batch.push_back({&slot.packets[size_t(i) * room], slot.lengths[i]});
    if (batch.size() == kBatch) Flush(batch);
  }
  Flush(batch);
}

void SimStream::SendControl(uint8_t kind, uint32_t frame) {
  std::vector<uint8_t> d = {gige::kMagic0, gige::kMagic1, session_, kind, 0, 0, 0, 0};
  Set32(&d[4], frame);
  std::vector<std::pair<const uint8_t*, size_t>> one = {{d.data(), d.size()}};
  Flush(one);
  if (kind == gige::kStreamDrop) {
    std::lock_guard lock(mutex_);
    ++trace_.drops;
  }
}

}  // namespace netcamsim

namespace netcamsim {

void SimStream::SendRaw(std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(bytes));
}

void SimStream::Storm(uint32_t count, uint32_t oversized, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<uint8_t>> storm;
  const uint32_t header = profile_.header_kind == 1 ? 18 : 16;
  const uint32_t room = room_.load();
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> d;
    const uint32_t form = random() % 10;
    if (form == 0) {  // short
      d.resize(random() % 8);
    } else if (form == 1) {  // foreign
      d.resize(8 + random() % (room - 8));
      for (uint8_t& b : d) b = uint8_t(random());
      d[0] = 'Q';
    } else {
      d.assign(form == 2 ? header : header + random() % (room - header), 0);
      for (uint8_t& b : d) b = uint8_t(random());
      const size_t h = header - 16;
      d[0] = d[h] = gige::kMagic0;
      d[1] = d[h + 1] = gige::kMagic1;
      // Read as a control datagram: a kind that is neither acknowledgement nor drop.
      d[3] = 'z';
      {
        uint32_t frame = 0, packet = 0, frames_count = 0;
        switch (form) {
          case 2: frame = 1 + random() % 1000; packet = 0; frames_count = 1; break;  // header only
          case 3: frame = 0; packet = 0; frames_count = 4; break;
          case 4: frame = 7000; packet = 0; frames_count = 0; break;  // a frame of no packets
          case 5: frame = 5000; packet = 9; frames_count = 9; break;  // packet at its count
          case 6: frame = 5000; packet = 0; frames_count = 0x10000000; break;
          default: frame = 0; packet = 1; frames_count = 0; break;
        }
        Set32(&d[h + 4], frame);
        Set32(&d[h + 8], packet);
        Set32(&d[h + 12], frames_count);
      }
      if (form == 7) d[3] = uint8_t('a' + random() % 26);  // an unknown kind
      if (form == 8) {
        d.resize(8);
        d[3] = gige::kAck;  // a stray acknowledgement of a frame long gone
        Set32(&d[4], 1);
      }
      if (form == 9) {
        d.resize(8);
        d[3] = gige::kStreamDrop;  // a drop notice naming no frame
        Set32(&d[4], 0);
      }
    }
    storm.push_back(std::move(d));
  }
  for (uint32_t i = 0; i < oversized; ++i) storm.insert(storm.begin() + long(random() % (storm.size() + 1)),
                                                        std::vector<uint8_t>(room + 1 + random() % 64, 0x55));
  std::lock_guard lock(mutex_);
  for (auto& d : storm) pending_.push_back(std::move(d));
}

void SimStream::SendPending() {
  std::vector<std::vector<uint8_t>> pending;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty() || !streaming_) return;
    // One batch a round, so a storm mixes with the frames.
    const size_t n = std::min(kBatch, pending_.size());
    pending.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.begin() + long(n)));
    pending_.erase(pending_.begin(), pending_.begin() + long(n));
    trace_.raw_sent += uint32_t(n);
  }
  std::vector<std::pair<const uint8_t*, size_t>> batch;
  for (const auto& d : pending) {
    batch.push_back({d.data(), d.size()});
    if (batch.size() == kBatch) Flush(batch);
  }
  Flush(batch);
}

}  // namespace netcamsim

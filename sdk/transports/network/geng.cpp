#include "network/geng.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "network/gige_protocol.h"
#include "network/gige_socket.h"
#include "win/clock.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr int kReceiveBuffer = 16 << 20;
constexpr uint32_t kPollMs = 5;
constexpr uint32_t kIdleMs = 2;

const char* LoopName(int32_t v) {
  switch (v) {
    case GEng::kStop: return "stop";
    case GEng::kInterrupting: return "interrupting";
    case GEng::kInterrupted: return "interrupted";
    case GEng::kRun: return "run";
    default: return "na";
  }
}

int32_t SocketError(const char* tag) {
  const int e = errno;
  OSTREL_TRACE_ERROR("%s: errno = %u", tag, unsigned(e));
  return win::HresultFromErrno(e);
}

}  // namespace

GEng::GEng(const StreamEndpoint& endpoint, const StreamRequest& request, StreamChannel& channel)
    : endpoint_(endpoint), channel_(channel) {
  const char* sid = endpoint_.sid.c_str();
  OSTREL_TRACE("%s: sid = %s, res = %hhu, format = %hhu, wait percent = %u", "GEng", sid, request.resolution,
               request.pixel_format, request.wait_percent);
  StartPacketFields f;
  f.session = endpoint_.session;
  f.resolution = request.resolution;
  f.deep = IsDeepFormat(request.pixel_format);
  f.payload_bytes = endpoint_.payload_bytes;
  f.pixel_format = request.pixel_format;
  f.roi = request.roi;
  f.extra = request.extra;
  start_packet_ = BuildStartPacket(f, request.max_regions);
  if (start_packet_.empty()) {
    OSTREL_TRACE_ERROR("%s: too many regions, n = %zu", "startpkt", request.extra.size());
    start_result_ = kStreamInvalidArg;
  }
  if (start_result_ == 0) {
    start_result_ = ComputeStreamSizes(request.width, request.height, request.pixel_format, request.extrabytes,
                                       endpoint_.packet_bytes, endpoint_.payload_bytes, sizes_);
  }
  if (start_result_ == 0) {
    OSTREL_TRACE("%s: gsize = %u, maxnum = %u, mem = %llu", "GEng", sizes_.gsize, sizes_.maxnum,
                 static_cast<unsigned long long>(sizes_.pool_bytes));
  }
  // Without a pool the receiver still answers counters and statistics (zeros).
  receiver_ = std::make_unique<StreamReceiver>(start_result_ == 0 ? sizes_ : StreamSizes{}, endpoint_.header_bytes,
                                               endpoint_.payload_bytes, endpoint_.session, request.wait_percent,
                                               static_cast<AssemblySink&>(*this));
  receiver_->SetGvspLost(request.gvsplost);
  receiver_->Seed(uint32_t(win::SteadyNs()));
  if (start_result_ == 0) start_result_ = receiver_->status();
  if (start_result_ == 0) start_result_ = OpenSockets();
  if (start_result_ < 0) {
    eloop_ = kStop;
    return;
  }
  try {
    thread_ = std::thread([this] { loop(); });
  } catch (const std::system_error&) {
    OSTREL_TRACE_ERROR("%s: no thread", "GEng");
    start_result_ = kStreamOutOfMemory;
    eloop_ = kStop;
  }
}

int32_t GEng::OpenSockets() {
  in_addr camera{};
  if (::inet_pton(AF_INET, endpoint_.camera_ip.c_str(), &camera) != 1) {
    OSTREL_TRACE_ERROR("%s: bad ip, %s", "socknew", endpoint_.camera_ip.c_str());
    return kStreamInvalidArg;
  }
  stream_ = socknew(endpoint_.local, false);
  if (stream_ < 0) return SocketError("socknew");
  socklen_t length = sizeof local_;
  if (::getsockname(stream_, reinterpret_cast<sockaddr*>(&local_), &length) != 0) {
    const int32_t hr = SocketError("getsockname");
    sockclose(stream_);
    return hr;
  }
  // The system may clamp the size; a smaller buffer is no failure.
  if (::setsockopt(stream_, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0) {
    (void)::setsockopt(stream_, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  }
  length = sizeof receive_buffer_;
  (void)::getsockopt(stream_, SOL_SOCKET, SO_RCVBUF, &receive_buffer_, &length);
  OSTREL_TRACE("%s: rcvbuf = %d", "socknew", receive_buffer_);
  const sockaddr_in to = MakeAddress(ntohl(camera.s_addr), endpoint_.stream_port);
  if (::connect(stream_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    const int32_t hr = SocketError("sockconn");
    sockclose(stream_);
    return hr;
  }
  OSTREL_TRACE("%s: host = %s:%hu, camera = %s:%hu", "socknew", DottedText(local_.sin_addr).c_str(),
               ntohs(local_.sin_port), endpoint_.camera_ip.c_str(), endpoint_.stream_port);
  reply_ = socknew(endpoint_.local, true);
  if (reply_ >= 0) {
    const sockaddr_in all = MakeAddress(INADDR_BROADCAST, endpoint_.stream_port);
    if (::connect(reply_, reinterpret_cast<const sockaddr*>(&all), sizeof all) != 0) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "sockconn", unsigned(errno));
    }
  }
  return 0;
}

GEng::~GEng() {
  OSTREL_TRACE("%s: %s", "~GEng", endpoint_.sid.c_str());
  eloop_ = kStop;
  if (thread_.joinable()) thread_.join();
  const StreamStatistics s = statdrv();
  OSTREL_TRACE("%s: %s, totalframe = %u, recv = %llu, lost = %llu, ack = %u, drop = %u, discard = %u, "
               "duplicated = %llu",
               "~GEng", endpoint_.camera_ip.c_str(), s.totalframe, static_cast<unsigned long long>(s.recv),
               static_cast<unsigned long long>(s.lost), s.ack, s.drop, s.discard,
               static_cast<unsigned long long>(s.duplicated));
  sockclose(stream_);
  sockclose(reply_);
}

bool GEng::OnReceiveThread() const { return thread_id_.load() == std::this_thread::get_id(); }

void GEng::SendReply(std::span<const uint8_t> datagram) { (void)socksend(reply_, datagram); }

void GEng::loop() {
  thread_id_ = std::this_thread::get_id();
  OSTREL_TRACE("%s: send start pkt", "loop");
  (void)socksend(stream_, start_packet_);
  loopsock();
  OSTREL_TRACE("%s: send stop pkt", "loop");
  const uint8_t stop[] = {gige::kMagic0, gige::kMagic1, endpoint_.session, gige::kStreamStop};
  (void)socksend(stream_, stop);
}

void GEng::loopsock() {
  OSTREL_TRACE("%s: <--", "loopsock");
  StreamReceiver& r = *receiver_;
  while (eloop_.load() != kStop) {
    r.ServeFlush();
    int32_t expected = kInterrupting;
    eloop_.compare_exchange_strong(expected, kInterrupted);
    if (eloop_.load() == kInterrupted) {
      win::SleepMs(kIdleMs);
      continue;
    }
    r.ServePause();
    GPkt* b = r.TakeBuffer();
    if (b == nullptr) {
      win::SleepMs(kIdleMs);
      continue;
    }
    // MSG_TRUNC answers the datagram's real length, so an oversized one shows.
    const ssize_t n = ::recv(stream_, b->datagram(), r.packet_bytes(), MSG_TRUNC);
    if (n < 0) {
      const int e = errno;
      r.ReturnBuffer(b);
      // ECONNREFUSED: an ICMP error while the camera's port is not open yet.
      if (e == EAGAIN || e == EWOULDBLOCK || e == ECONNREFUSED || e == EINTR) {
        pollfd p{stream_, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollWaitMs(kPollMs));
        if (ready == 0 && r.counters().recv.load(std::memory_order_relaxed) == 0) {
          OSTREL_TRACE("%s: send start pkt", "loopsock");
          (void)socksend(stream_, start_packet_);
        }
        continue;
      }
      OSTREL_TRACE_ERROR("%s: errno = %u", "loopsock", unsigned(e));
      fatal(kFatalReceive);
      break;
    }
    if (size_t(n) > r.packet_bytes()) {
      r.ReturnBuffer(b);
      if (const uint32_t reason = r.OnOversized(); reason != 0) {
        fatal(reason);
        break;
      }
      continue;
    }
    r.OnDatagram(b, size_t(n), win::TickCount());
  }
  OSTREL_TRACE("%s: -->", "loopsock");
}

void GEng::fatal(uint32_t reason) {
  if (fatal_reported_.exchange(true)) return;
  OSTREL_TRACE("%s: %u", "fatal", reason);
  eloop_ = kStop;
  if (channel_.HasSession()) channel_.OnFatal(0x80000000u | reason);
}

bool GEng::interrupt_grab(bool enter) {
  if (!thread_.joinable() || OnReceiveThread()) {
    if (OnReceiveThread()) OSTREL_TRACE("%s: ignore, wrong thread", "interrupt_grab");
    return false;
  }
  OSTREL_TRACE("%s: enter = %d, eloop = %s", "interrupt_grab", enter ? 1 : 0, LoopName(eloop_.load()));
  if (!enter) {
    int32_t expected = kInterrupted;
    eloop_.compare_exchange_strong(expected, kRun);
    OSTREL_TRACE("%s: <--, true, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
    return true;
  }
  int32_t expected = kRun;
  if (eloop_.compare_exchange_strong(expected, kInterrupting)) {
    while (eloop_.load() == kInterrupting) win::SleepMs(kIdleMs);
    if (eloop_.load() == kInterrupted) {
      OSTREL_TRACE("%s: <--, true, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
      return true;
    }
  }
  OSTREL_TRACE("%s: <--, false, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
  return false;
}

StreamStatistics GEng::statdrv() const { return receiver_->counters().Snapshot(); }

bool GEng::put(uint32_t id, int32_t value) {
  switch (id) {
    case kStreamWaitPercent: receiver_->SetWaitPercent(uint32_t(value)); return true;
    case kStreamFlush: receiver_->RequestFlush(); return true;
    case kStreamPause: receiver_->SetPause(value != 0); return true;
    case kStreamGvspLost: receiver_->SetGvspLost(uint32_t(value)); return true;
    default: return false;
  }
}

std::shared_ptr<GEng> MakeGEng(const StreamEndpoint& endpoint, const StreamRequest& request,
                               StreamChannel& channel) {
  return std::shared_ptr<GEng>(new GEng(endpoint, request, channel), [](GEng* engine) {
    if (!engine->OnReceiveThread()) {
      delete engine;
      return;
    }
    // Destruction joins the receive thread: never on that thread itself.
    engine->RequestStop();
    try {
      std::thread([engine] { delete engine; }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the loop ends, the engine stays (a leak beats a self-join).
    }
  });
}

}  // namespace ostrel
